// The scalar code path: Base64 a group at a time and quoted-printable encoding
// byte by byte, for processors without SSSE3 and as the reference the vector
// paths are tested against.
#include "codecs_internal.h"

namespace netcodecs {
namespace {

void Base64EncodeScalar(const uint8_t* in, size_t n, size_t w, uint8_t* out) {
    Base64EncodeScalarFrom(in, in + n, w, out, 0);
}

// Symbols and pads among bytes, summed four bytes at a time: a symbol adds 1,
// a pad kPadSeen, which leaves the four to the byte steps that stop at it.
constexpr uint16_t kPadSeen = 0x100;

struct SymbolOrPadTable {
    uint16_t v[256];
};

constexpr SymbolOrPadTable MakeSymbolOrPadTable() {
    SymbolOrPadTable t{};
    for (int b = 0; b < 256; ++b) t.v[b] = b == kPad ? kPadSeen : kBase64Decode[static_cast<uint8_t>(b)] != kInvalid;
    return t;
}
constexpr SymbolOrPadTable kSymbolOrPad = MakeSymbolOrPadTable();

size_t Base64CountScalar(const uint8_t* in, size_t n) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    size_t count = 0;
    for (; end - p >= 4; p += 4) {
        const uint32_t sum = kSymbolOrPad.v[p[0]] + kSymbolOrPad.v[p[1]] + kSymbolOrPad.v[p[2]] + kSymbolOrPad.v[p[3]];
        if (sum >= kPadSeen) break;
        count += sum;
    }
    return count + Base64CountScalarFrom(p, end);
}

void Base64DecodeScalar(const uint8_t* in, size_t, size_t symbols, uint8_t* out) {
    Base64DecodeScalarFrom(in, symbols, out);
}

// Quoted-printable encoding. The shortcuts below serve bytes whose output
// does not depend on the next byte, far enough from the end: more input than
// a line takes and four bytes more remain, so they need no end checks, and as
// every byte gives at least one output byte, their four-byte stores fit.
inline bool QuotedPrintableShortcutFits(const uint8_t* p, const uint8_t* end) {
    return static_cast<size_t>(end - p) > kQPFastInput && ExpansionWidth(kQPEncode[*p]) != 0;
}

// Below column 68 neither limit can be reached by the next byte, even an
// escape, so a run of such bytes goes without the checks. Space and tab look
// at the next byte here; a CR ends the run.
template <bool Fill>
inline void QuotedPrintablePlainRun(const uint8_t*& p, uint8_t* out, QPLine& line) {
    size_t col = line.col;
    do {
        uint32_t e = kQPEncode[*p];
        if (ExpansionWidth(e) == 0) {
            if (*p == kCR) break;
            e = IsLineBreakByte(p[1]) ? EscapedByte('=', *p) : CopiedByte(*p);
        }
        if (Fill) std::memcpy(out + line.len + (col - line.col), &e, 4);
        col += ExpansionWidth(e);
        ++p;
    } while (col < kQPEscapeWrapColumn);
    line.len += col - line.col;
    line.col = col;
}

// At column 68 or beyond, an escape goes to a new line and a copy may fill
// the line. Decided without branches, as random text mixes copies and escapes
// unpredictably.
template <bool Fill>
inline void QuotedPrintableLateStep(const uint8_t*& p, uint8_t* out, QPLine& line) {
    const uint32_t e = kQPEncode[*p++];
    const size_t width = ExpansionWidth(e);
    const size_t before = width >> 1;
    if (Fill) {
        std::memcpy(out + line.len, &kSoftBreakWord, 4);
        std::memcpy(out + line.len + 3 * before, &e, 4);
    }
    line.len += 3 * before + width;
    line.col = (line.col & (before - 1)) + width;
    const size_t after = line.col > kQPLineLimit;
    if (Fill) std::memcpy(out + line.len, &kSoftBreakWord, 4);
    line.len += 3 * after;
    line.col &= after - 1;
}

// Runs the encoder and returns the output length; writes only when Fill.
// Measuring gives up with SIZE_MAX once the length passes kMaxResultLength;
// each turn of the loop adds less than a line, so the count cannot wrap.
template <bool Fill>
size_t QuotedPrintableEncodeScalar(const uint8_t* in, size_t n, uint8_t* out) {
    QPLine line;
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    while (p != end) {
        if (!Fill && line.len > kMaxResultLength) return SIZE_MAX;
        if (!QuotedPrintableShortcutFits(p, end)) {
            QuotedPrintableStep<Fill>(p, end, out, line);
        } else if (line.col < kQPEscapeWrapColumn) {
            QuotedPrintablePlainRun<Fill>(p, out, line);
        } else {
            QuotedPrintableLateStep<Fill>(p, out, line);
        }
    }
    if (!Fill && line.len > kMaxResultLength) return SIZE_MAX;
    return line.len;
}

size_t QuotedPrintableMeasureScalar(const uint8_t* in, size_t n) {
    return QuotedPrintableEncodeScalar<false>(in, n, nullptr);
}

void QuotedPrintableFillScalar(const uint8_t* in, size_t n, uint8_t* out) {
    QuotedPrintableEncodeScalar<true>(in, n, out);
}

}  // namespace

const detail::Kernels detail::kScalarKernels = {Base64EncodeScalar, Base64CountScalar, Base64DecodeScalar,
                                                QuotedPrintableMeasureScalar, QuotedPrintableFillScalar};

}  // namespace netcodecs
