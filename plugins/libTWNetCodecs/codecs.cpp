// Base64, quoted-printable and URL-component codecs over byte buffers: the
// public entry points, the codecs with one code path, and the choice of path
// for the others.
//
// Base64 and the quoted-printable encoder have a scalar path
// (codecs_scalar.cpp) and SSSE3 and AVX2 paths (codecs_ssse3.cpp,
// codecs_avx2.cpp), chosen once at run time; the vector paths hand the last
// bytes, and any input they cannot take in whole vectors, to the same scalar
// steps (codecs_internal.h).
//
// A codec's measure pass and fill pass share one routine (a template on
// whether it writes), so the two cannot disagree on a length; only the URL
// encoder's length, the input length plus two per escaped byte, is counted
// apart.
//
// An escape cut short by the end of the input ("=" or "%" followed by fewer
// than two bytes, where for quoted-printable "=" LF and "=" CR are soft line
// breaks rather than escapes) is copied literally, the escape character and
// whatever follows it, so a truncated text loses nothing and no pass reads or
// writes out of bounds.
#include "codecs_internal.h"

namespace netcodecs {
namespace {

// Value of a hexadecimal digit of either case; any other byte contributes zero.
constexpr ByteTable MakeHexValueTable() {
    ByteTable t{};
    for (int i = 0; i < 10; ++i) t.v['0' + i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        t.v['A' + i] = static_cast<uint8_t>(10 + i);
        t.v['a' + i] = static_cast<uint8_t>(10 + i);
    }
    return t;
}
constexpr ByteTable kHexValue = MakeHexValueTable();

inline uint8_t HexByte(uint8_t high, uint8_t low) {
    return static_cast<uint8_t>(kHexValue[high] << 4 | kHexValue[low]);
}

// ---------------------------------------------------------------------------
// Quoted-printable decoding.

inline bool IsBlank(uint8_t b) {
    return b == ' ' || b == '\t';
}

template <bool Fill>
size_t QuotedPrintableDecodeRun(const uint8_t* in, size_t n, uint8_t* out) {
    size_t len = 0;
    const auto put = [&](uint8_t b) {
        if (Fill) out[len] = b;
        ++len;
    };
    size_t i = 0;
    while (i < n) {
        const uint8_t b = in[i];
        if (b == '=') {
            const size_t after = n - i - 1;
            if (after >= 1 && in[i + 1] == kLF) {
                i += 2;
            } else if (after >= 1 && in[i + 1] == kCR) {
                // "=" CR without its LF, also at the very end, still ends the line.
                i += after >= 2 && in[i + 2] == kLF ? 3 : 2;
            } else if (after >= 2) {
                put(HexByte(in[i + 1], in[i + 2]));
                i += 3;
            } else {
                for (; i < n; ++i) put(in[i]);
            }
        } else if (IsBlank(b)) {
            // Blanks at the end of a line or of the text were added in transit.
            size_t j = i + 1;
            while (j < n && IsBlank(in[j])) ++j;
            if (j < n && !IsLineBreakByte(in[j])) {
                for (; i < j; ++i) put(in[i]);
            }
            i = j;
        } else {
            put(b);
            ++i;
        }
    }
    return len;
}

// ---------------------------------------------------------------------------
// URL component.

constexpr bool IsURLSafe(uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
           b == '.' || b == '_';
}

constexpr ExpansionTable MakeURLEncodeTable() {
    ExpansionTable t{};
    for (int b = 0; b < 256; ++b) {
        const uint8_t c = static_cast<uint8_t>(b);
        t.v[b] = IsURLSafe(c) ? CopiedByte(c) : EscapedByte('%', c);
    }
    return t;
}
constexpr ExpansionTable kURLEncode = MakeURLEncodeTable();

template <bool Fill>
size_t URLComponentDecodeRun(const uint8_t* in, size_t n, uint8_t* out) {
    size_t len = 0;
    size_t i = 0;
    while (i < n) {
        if (in[i] == '%' && n - i > 2) {
            if (Fill) out[len] = HexByte(in[i + 1], in[i + 2]);
            i += 3;
        } else {
            if (Fill) out[len] = in[i];
            ++i;
        }
        ++len;
    }
    return len;
}

// ---------------------------------------------------------------------------
// Code paths and their choice.

detail::CodePath DetectFastestPath() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return detail::CodePath::AVX2;
    if (__builtin_cpu_supports("ssse3")) return detail::CodePath::SSSE3;
    return detail::CodePath::Scalar;
}

// Indexed by CodePath.
const detail::Kernels* const kPathKernels[] = {&detail::kScalarKernels, &detail::kSsse3Kernels,
                                               &detail::kAvx2Kernels};

// Chosen on first use; the host calls from its main thread, and a test that
// pins a path does so before it calls.
detail::CodePath& ActivePath() {
    static detail::CodePath path = detail::FastestCodePath();
    return path;
}

const detail::Kernels& ActiveKernels() {
    return *kPathKernels[static_cast<int>(ActivePath())];
}

}  // namespace

// ---------------------------------------------------------------------------
// Public entry points.

size_t Base64EncodedLength(size_t n, int32_t lineWrap) {
    const size_t groups = n / 3 + (n % 3 != 0);
    if (groups > kMaxResultLength / 4) return SIZE_MAX;
    const size_t length = 4 * groups;
    const int32_t w = lineWrap & ~3;
    if (w <= 0) return length;
    const size_t breaks = length / static_cast<size_t>(w);
    if (breaks > (kMaxResultLength - length) / 2) return SIZE_MAX;
    return length + 2 * breaks;
}

void Base64Encode(const uint8_t* in, size_t n, int32_t lineWrap, uint8_t* out) {
    if (n == 0) return;
    const int32_t w = lineWrap & ~3;
    ActiveKernels().encode(in, n, w > 0 ? static_cast<size_t>(w) : 0, out);
}

size_t Base64CountSymbols(const uint8_t* in, size_t n) {
    if (n == 0) return 0;
    return ActiveKernels().count(in, n);
}

void Base64Decode(const uint8_t* in, size_t n, size_t symbols, uint8_t* out) {
    if (symbols < 2) return;
    ActiveKernels().decode(in, n, symbols, out);
}

size_t QuotedPrintableEncodedLength(const uint8_t* in, size_t n) {
    if (n > kMaxResultLength) return SIZE_MAX;
    return ActiveKernels().qpMeasure(in, n);
}

void QuotedPrintableEncode(const uint8_t* in, size_t n, uint8_t* out) {
    ActiveKernels().qpFill(in, n, out);
}

size_t QuotedPrintableDecodedLength(const uint8_t* in, size_t n) {
    return QuotedPrintableDecodeRun<false>(in, n, nullptr);
}

void QuotedPrintableDecode(const uint8_t* in, size_t n, uint8_t* out) {
    QuotedPrintableDecodeRun<true>(in, n, out);
}

size_t URLComponentEncodedLength(const uint8_t* in, size_t n) {
    if (n > kMaxResultLength) return SIZE_MAX;
    size_t escaped = 0;
    for (size_t i = 0; i < n; ++i) escaped += ExpansionWidth(kURLEncode[in[i]]) == 3;
    if (escaped > (kMaxResultLength - n) / 2) return SIZE_MAX;
    return n + 2 * escaped;
}

void URLComponentEncode(const uint8_t* in, size_t n, uint8_t* out) {
    // Four-byte stores while three more input bytes follow, as they leave
    // room for them; exact writes for the last three.
    size_t i = 0;
    for (; n - i > 3; ++i) {
        const uint32_t e = kURLEncode[in[i]];
        std::memcpy(out, &e, 4);
        out += ExpansionWidth(e);
    }
    for (; i < n; ++i) {
        const uint32_t e = kURLEncode[in[i]];
        PutExpansion(e, out, false);
        out += ExpansionWidth(e);
    }
}

size_t URLComponentDecodedLength(const uint8_t* in, size_t n) {
    return URLComponentDecodeRun<false>(in, n, nullptr);
}

void URLComponentDecode(const uint8_t* in, size_t n, uint8_t* out) {
    URLComponentDecodeRun<true>(in, n, out);
}

namespace detail {

CodePath FastestCodePath() {
    static const CodePath fastest = DetectFastestPath();
    return fastest;
}

CodePath CurrentCodePath() {
    return ActivePath();
}

void UseCodePath(CodePath path) {
    ActivePath() = path > FastestCodePath() ? FastestCodePath() : path;
}

}  // namespace detail
}  // namespace netcodecs
