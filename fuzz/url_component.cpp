// URL-component decoding of any bytes; then the bytes encoded, checked to
// hold only unreserved characters and escapes, and decoded back.
#include "codec_paths.h"

namespace {

// Letters, digits, '-', '.' and '_' pass unescaped; '~' does not, so an encoder that left it bare
// would fail the check below.
bool IsUnreserved(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// Lowercase digits fail, so an escape written "%2f" instead of "%2F" stops the run.
bool IsUpperHexDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t decodedLength = netcodecs::URLComponentDecodedLength(data, size);
    FUZZ_CHECK(decodedLength <= size);
    const fuzz::Output decoded(decodedLength, [&](uint8_t* out) { netcodecs::URLComponentDecode(data, size, out); });

    const size_t length = netcodecs::URLComponentEncodedLength(data, size);
    FUZZ_CHECK(length != SIZE_MAX);
    const fuzz::Output text(length, [&](uint8_t* out) { netcodecs::URLComponentEncode(data, size, out); });
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* c = text.data() + i;
        if (*c == '%') {
            // An escape needs both digits inside the text: for "A%4", size 3, i is 1 and 1 + 2 < 3
            // fails; after a good escape, i += 2 and the loop's ++i land just past it.
            FUZZ_CHECK(i + 2 < text.size() && IsUpperHexDigit(c[1]) && IsUpperHexDigit(c[2]));
            i += 2;
        } else {
            FUZZ_CHECK(IsUnreserved(*c));
        }
    }
    const fuzz::Output back(netcodecs::URLComponentDecodedLength(text.data(), text.size()),
                            [&](uint8_t* out) { netcodecs::URLComponentDecode(text.data(), text.size(), out); });
    // Decoding the encoded text must give back exactly the input bytes.
    FUZZ_CHECK(back.Holds(data, size));
    return 0;
}
