// Quoted-printable decoding of any bytes; then the bytes encoded on every code
// path against the scalar one, decoded back, and their lines checked: CR LF
// only, at most 76 characters, printable characters, tab and space only.
#include "codec_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t decodedLength = netcodecs::QuotedPrintableDecodedLength(data, size);
    FUZZ_CHECK(decodedLength <= size);
    const fuzz::Output decoded(decodedLength,
                               [&](uint8_t* out) { netcodecs::QuotedPrintableDecode(data, size, out); });

    netcodecs::detail::UseCodePath(fuzz::CodePath::Scalar);
    const size_t length = netcodecs::QuotedPrintableEncodedLength(data, size);
    FUZZ_CHECK(length != SIZE_MAX);
    const fuzz::Output text(length, [&](uint8_t* out) { netcodecs::QuotedPrintableEncode(data, size, out); });
    fuzz::OnEveryPath([&](fuzz::CodePath) {
        FUZZ_CHECK(netcodecs::QuotedPrintableEncodedLength(data, size) == length);
        FUZZ_CHECK(fuzz::Output(length, [&](uint8_t* out) { netcodecs::QuotedPrintableEncode(data, size, out); }) ==
                   text);
    });

    const fuzz::Output back(netcodecs::QuotedPrintableDecodedLength(text.data(), text.size()),
                            [&](uint8_t* out) { netcodecs::QuotedPrintableDecode(text.data(), text.size(), out); });
    FUZZ_CHECK(back.Holds(data, size));

    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = text.data()[i];
        if (c == '\r' || c == '\n') {
            FUZZ_CHECK(c == '\r' && i + 1 < text.size() && text.data()[i + 1] == '\n');
            FUZZ_CHECK(i - lineStart <= 76);
            lineStart = i + 2;
            ++i;
        } else {
            FUZZ_CHECK(c == '\t' || (c >= 0x20 && c <= 0x7E));
        }
    }
    FUZZ_CHECK(text.size() - lineStart <= 76);
    return 0;
}
