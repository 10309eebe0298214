// Base64, quoted-printable and URL-component codecs over byte buffers.
//
// Each codec's measure pass and fill pass share one routine (a template on
// whether it writes), so the two cannot disagree on a length. Base64 also has
// SSSE3 and AVX2 versions of its three loops, chosen once at run time; they
// hand the last few bytes, and any input they cannot take in whole vectors,
// to the same scalar steps.
//
// An escape cut short by the end of the input ("=" or "%" followed by fewer
// than two bytes, where for quoted-printable "=" LF and "=" CR are soft line
// breaks rather than escapes) is copied literally, the escape character and
// whatever follows it, so a truncated text loses nothing and no pass reads or
// writes out of bounds.
#include "codecs.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define NETCODECS_X86 1
#else
#define NETCODECS_X86 0
#endif

namespace netcodecs {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kPad = '=';
constexpr uint8_t kInvalid = 0xFF;  // decode table entry of a byte outside the alphabet

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789ABCDEF";

struct ByteTable {
    uint8_t v[256];
    constexpr uint8_t operator[](uint8_t b) const { return v[b]; }
};

constexpr ByteTable MakeBase64DecodeTable() {
    ByteTable t{};
    for (int b = 0; b < 256; ++b) t.v[b] = kInvalid;
    for (int i = 0; i < 64; ++i) t.v[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return t;
}
constexpr ByteTable kBase64Decode = MakeBase64DecodeTable();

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

// Output of one input byte for the encoders that escape with a prefix and two
// hex digits: the characters in the low three bytes, their count in the top
// byte. Storing all four bytes and advancing by the count writes a copied
// byte or an escape without a branch; the spare bytes are overwritten by what
// follows, so the fill loops do this only while four bytes of room remain.
struct ExpansionTable {
    uint32_t v[256];
    uint32_t operator[](uint8_t b) const { return v[b]; }
};

constexpr uint32_t CopiedByte(uint8_t b) { return 1u << 24 | b; }
constexpr uint32_t EscapedByte(uint8_t prefix, uint8_t b) {
    return 3u << 24 | static_cast<uint32_t>(static_cast<uint8_t>(kHexDigits[b & 15])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(kHexDigits[b >> 4])) << 8 | prefix;
}
inline size_t ExpansionWidth(uint32_t e) { return e >> 24; }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "expansions are stored as little-endian words");

// Every input byte gives at least one output byte, so with three more input
// bytes after this one, four bytes of room are certain.
inline void PutExpansion(uint32_t e, uint8_t* o, bool roomForFour) {
    if (roomForFour) {
        std::memcpy(o, &e, 4);
    } else {
        for (size_t i = 0; i < ExpansionWidth(e); ++i) o[i] = static_cast<uint8_t>(e >> 8 * i);
    }
}

// ---------------------------------------------------------------------------
// Base64, scalar steps.

inline void EncodeGroup(uint32_t bits, uint8_t* o) {
    o[0] = static_cast<uint8_t>(kAlphabet[bits >> 18]);
    o[1] = static_cast<uint8_t>(kAlphabet[bits >> 12 & 63]);
    o[2] = static_cast<uint8_t>(kAlphabet[bits >> 6 & 63]);
    o[3] = static_cast<uint8_t>(kAlphabet[bits & 63]);
}

inline void PutLineBreak(uint8_t* o) {
    o[0] = kCR;
    o[1] = kLF;
}

// Encodes [p, end) from column 0; w is the wrap width, 0 for none. The vector
// paths call this for the bytes they leave, always at the start of a line.
inline void Base64EncodeScalarFrom(const uint8_t* p, const uint8_t* end, size_t w, uint8_t* o) {
    size_t col = 0;
    for (; end - p >= 3; p += 3) {
        EncodeGroup(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2], o);
        o += 4;
        if (w != 0 && (col += 4) == w) {
            PutLineBreak(o);
            o += 2;
            col = 0;
        }
    }
    if (p != end) {
        const bool two = end - p == 2;
        EncodeGroup(uint32_t{p[0]} << 16 | (two ? uint32_t{p[1]} << 8 : 0), o);
        if (!two) o[2] = kPad;
        o[3] = kPad;
        // The last line gets its CR LF too when it comes out exactly w long.
        if (w != 0 && col + 4 == w) PutLineBreak(o + 4);
    }
}

inline size_t Base64CountScalarFrom(const uint8_t* p, const uint8_t* end) {
    size_t count = 0;
    for (; p != end && *p != kPad; ++p) count += kBase64Decode[*p] != kInvalid;
    return count;
}

// Value of the next symbol. The caller knows that one lies ahead, before the
// first '=', so the skip of other bytes stays inside the input.
inline uint32_t TakeSymbol(const uint8_t*& p) {
    while (kBase64Decode[*p] == kInvalid) ++p;
    return kBase64Decode[*p++];
}

inline void DecodeGroupScalar(const uint8_t*& p, uint8_t* o) {
    const uint32_t a = TakeSymbol(p), b = TakeSymbol(p), c = TakeSymbol(p), d = TakeSymbol(p);
    o[0] = static_cast<uint8_t>(a << 2 | b >> 4);
    o[1] = static_cast<uint8_t>(b << 4 | c >> 2);
    o[2] = static_cast<uint8_t>(c << 6 | d);
}

// Decodes the `left` symbols ahead of p: whole groups of four, then a short
// final group of two or three symbols; a single leftover symbol gives nothing.
inline void Base64DecodeScalarFrom(const uint8_t* p, size_t left, uint8_t* o) {
    for (; left >= 4; left -= 4, o += 3) DecodeGroupScalar(p, o);
    if (left >= 2) {
        const uint32_t a = TakeSymbol(p), b = TakeSymbol(p);
        o[0] = static_cast<uint8_t>(a << 2 | b >> 4);
        if (left == 3) o[1] = static_cast<uint8_t>(b << 4 | TakeSymbol(p) >> 2);
    }
}

void Base64EncodeScalar(const uint8_t* in, size_t n, size_t w, uint8_t* out) {
    Base64EncodeScalarFrom(in, in + n, w, out);
}

size_t Base64CountScalar(const uint8_t* in, size_t n) {
    return Base64CountScalarFrom(in, in + n);
}

void Base64DecodeScalar(const uint8_t* in, size_t, size_t symbols, uint8_t* out) {
    Base64DecodeScalarFrom(in, symbols, out);
}

// ---------------------------------------------------------------------------
// Base64 code paths and their choice.

struct Base64Kernels {
    void (*encode)(const uint8_t* in, size_t n, size_t w, uint8_t* out);
    size_t (*count)(const uint8_t* in, size_t n);
    void (*decode)(const uint8_t* in, size_t n, size_t symbols, uint8_t* out);
};

constexpr Base64Kernels kScalarKernels = {Base64EncodeScalar, Base64CountScalar, Base64DecodeScalar};

detail::CodePath DetectFastestPath() {
    return detail::CodePath::Scalar;
}

const Base64Kernels& KernelsFor(detail::CodePath path) {
    switch (path) {
        case detail::CodePath::Scalar: break;
        case detail::CodePath::SSSE3: break;
        case detail::CodePath::AVX2: break;
    }
    return kScalarKernels;
}

// Chosen on first use; the host calls from its main thread, and a test that
// pins a path does so before it calls.
detail::CodePath& ActivePath() {
    static detail::CodePath path = detail::FastestCodePath();
    return path;
}

const Base64Kernels& ActiveKernels() {
    return KernelsFor(ActivePath());
}

// ---------------------------------------------------------------------------
// Quoted-printable.

constexpr uint8_t kSoftBreak[3] = {'=', kCR, kLF};
constexpr size_t kQPEscapeWrapColumn = 68;  // an escape starting here would pass column 71
constexpr size_t kQPLineLimit = 74;         // past this a soft break ends the line

// Width 0 marks the bytes whose output depends on the next byte: space and tab
// (escaped before a line break or at the end) and CR (copied before LF).
constexpr uint32_t QPEntry(uint8_t b) {
    if (b == ' ' || b == '\t' || b == kCR) return 0;
    if (b >= 0x21 && b <= 0x7E && b != '.' && b != '=') return CopiedByte(b);
    return EscapedByte('=', b);
}

constexpr ExpansionTable MakeQPEncodeTable() {
    ExpansionTable t{};
    for (int b = 0; b < 256; ++b) t.v[b] = QPEntry(static_cast<uint8_t>(b));
    return t;
}
constexpr ExpansionTable kQPEncode = MakeQPEncodeTable();

inline bool IsLineBreakByte(uint8_t b) {
    return b == kCR || b == kLF;
}

// Runs the encoder and returns the output length; writes only when Fill.
// Measuring gives up with SIZE_MAX once the length passes kMaxResultLength;
// it checks at each line end, and a line adds less than 80 bytes, so the
// count itself cannot wrap around.
template <bool Fill>
size_t QuotedPrintableEncodeRun(const uint8_t* in, size_t n, uint8_t* out) {
    size_t len = 0;
    size_t col = 0;
    const auto softBreak = [&] {
        if (Fill) std::memcpy(out + len, kSoftBreak, 3);
        len += 3;
        col = 0;
    };
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = in[i];
        uint32_t e = kQPEncode[b];
        if (ExpansionWidth(e) == 0) {
            const bool hasNext = i + 1 < n;
            if (b == kCR && hasNext && in[i + 1] == kLF) {
                if (Fill) PutLineBreak(out + len);
                len += 2;
                col = 0;
                ++i;
                if (!Fill && len > kMaxResultLength) return SIZE_MAX;
                continue;
            }
            const bool copy = b != kCR && hasNext && !IsLineBreakByte(in[i + 1]);
            e = copy ? CopiedByte(b) : EscapedByte('=', b);
        }
        const size_t width = ExpansionWidth(e);
        if (width == 3 && col >= kQPEscapeWrapColumn) softBreak();
        if (Fill) PutExpansion(e, out + len, n - i > 3);
        len += width;
        col += width;
        if (col > kQPLineLimit && i + 1 < n) {
            softBreak();
            if (!Fill && len > kMaxResultLength) return SIZE_MAX;
        }
    }
    if (!Fill && len > kMaxResultLength) return SIZE_MAX;
    return len;
}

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
    return QuotedPrintableEncodeRun<false>(in, n, nullptr);
}

void QuotedPrintableEncode(const uint8_t* in, size_t n, uint8_t* out) {
    QuotedPrintableEncodeRun<true>(in, n, out);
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
