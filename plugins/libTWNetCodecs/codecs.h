// The byte-level core of the internet-encodings plug-in: Base64,
// quoted-printable and URL-component encoding and decoding over plain byte
// buffers, with no host calls.
//
// Every codec runs in two passes over the same input: a measure pass that
// gives the exact result length, then a fill pass into a buffer of exactly
// that length. A fill function writes exactly the measured number of bytes,
// never one more, and reads nothing past in[n - 1]; `in` may be null only when
// n is 0. The caller allocates the result and adds the terminating NUL.
//
// Host strings are at most 2^31 - 1 bytes long. An encoder's length function
// returns SIZE_MAX when the encoded text would be longer than that, and the
// caller must then refuse instead of calling the fill function. Decoded
// lengths never exceed the input length.
#ifndef TAVORA_NETCODECS_CODECS_H
#define TAVORA_NETCODECS_CODECS_H

#include <cstddef>
#include <cstdint>

namespace netcodecs {

// Longest result a host string can hold.
constexpr size_t kMaxResultLength = 0x7FFFFFFF;

// Base64 text with CR LF after every w characters, w = lineWrap & ~3 when
// that is positive; below 4 (negative values included) there is no wrapping.
size_t Base64EncodedLength(size_t n, int32_t lineWrap);
void Base64Encode(const uint8_t* in, size_t n, int32_t lineWrap, uint8_t* out);

// Number of alphabet symbols before the first '='. Every other byte (line
// breaks, spaces, anything outside the alphabet) is skipped when decoding.
size_t Base64CountSymbols(const uint8_t* in, size_t n);
// A lone trailing symbol yields nothing. Written without 3 * symbols, which
// would overflow a 32-bit size_t for the longest inputs.
inline size_t Base64DecodedLength(size_t symbols) {
    return symbols / 4 * 3 + symbols % 4 * 3 / 4;
}
// `symbols` must not exceed Base64CountSymbols(in, n).
void Base64Decode(const uint8_t* in, size_t n, size_t symbols, uint8_t* out);

// The decoders copy an escape cut short by the end of the text ("=" or "%"
// with fewer than two bytes after it) as it stands; "=" LF and "=" CR are soft
// line breaks even there.
size_t QuotedPrintableEncodedLength(const uint8_t* in, size_t n);
void QuotedPrintableEncode(const uint8_t* in, size_t n, uint8_t* out);
size_t QuotedPrintableDecodedLength(const uint8_t* in, size_t n);
void QuotedPrintableDecode(const uint8_t* in, size_t n, uint8_t* out);

size_t URLComponentEncodedLength(const uint8_t* in, size_t n);
void URLComponentEncode(const uint8_t* in, size_t n, uint8_t* out);
size_t URLComponentDecodedLength(const uint8_t* in, size_t n);
void URLComponentDecode(const uint8_t* in, size_t n, uint8_t* out);

namespace detail {

// The Base64 functions and the quoted-printable encoder pick the fastest code
// path this processor runs, once. Tests and benchmarks may pin a slower one to
// compare the paths on the same input; a path the processor lacks falls back
// to the best one it has.
enum class CodePath { Scalar, SSSE3, AVX2 };
CodePath FastestCodePath();
CodePath CurrentCodePath();
void UseCodePath(CodePath path);

}  // namespace detail
}  // namespace netcodecs

#endif
