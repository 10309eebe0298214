// Base64 decoding of any bytes, with the full symbol count and a smaller one,
// on every code path against the scalar one; then the bytes encoded at a
// wrap width picked by the first byte, on every path, and decoded back.
#include "codec_paths.h"

namespace {

const int32_t kWraps[] = {76, 0, 4, 5, 16, 32, 64, 77, -1, 1000, 0x7FFFFFFF, 20};

fuzz::Output Decode(const uint8_t* in, size_t n, size_t symbols) {
    return fuzz::Output(netcodecs::Base64DecodedLength(symbols),
                        [&](uint8_t* out) { netcodecs::Base64Decode(in, n, symbols, out); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    netcodecs::detail::UseCodePath(fuzz::CodePath::Scalar);
    const size_t count = netcodecs::Base64CountSymbols(data, size);
    FUZZ_CHECK(count <= size);
    const fuzz::Output whole = Decode(data, size, count);
    const fuzz::Output part = Decode(data, size, count / 2);
    FUZZ_CHECK(std::memcmp(whole.data(), part.data(), part.size()) == 0);
    fuzz::OnEveryPath([&](fuzz::CodePath) {
        FUZZ_CHECK(netcodecs::Base64CountSymbols(data, size) == count);
        FUZZ_CHECK(Decode(data, size, count) == whole);
        FUZZ_CHECK(Decode(data, size, count / 2) == part);
    });

    const int32_t wrap = size != 0 ? kWraps[data[0] % (sizeof kWraps / sizeof kWraps[0])] : 76;
    const size_t length = netcodecs::Base64EncodedLength(size, wrap);
    FUZZ_CHECK(length != SIZE_MAX);
    netcodecs::detail::UseCodePath(fuzz::CodePath::Scalar);
    const fuzz::Output text(length, [&](uint8_t* out) { netcodecs::Base64Encode(data, size, wrap, out); });
    fuzz::OnEveryPath([&](fuzz::CodePath) {
        FUZZ_CHECK(fuzz::Output(length, [&](uint8_t* out) { netcodecs::Base64Encode(data, size, wrap, out); }) == text);
        const size_t symbols = netcodecs::Base64CountSymbols(text.data(), text.size());
        FUZZ_CHECK(Decode(text.data(), text.size(), symbols).Holds(data, size));
    });
    return 0;
}
