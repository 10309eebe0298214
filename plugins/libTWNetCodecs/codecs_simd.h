// The vector building blocks of the SSSE3 and AVX2 paths: the Base64 codec
// written once for both vector widths, Vec16 (16 bytes, SSSE3) and Vec32 (32
// bytes, AVX2, where the including file is compiled for it), and what their
// quoted-printable encoders share. Byte shuffles
// work within 16-byte lanes, so every lookup table is 16 bytes, repeated in
// each lane.
//
// Base64 encoding spreads each three input bytes over a 32-bit lane, cuts
// out the four 6-bit indices with two 16-bit multiplies, and turns indices
// into characters by adding an offset chosen per index range. Decoding
// classifies bytes by their two nibbles through two table lookups, turns
// symbols into values by adding an offset chosen by the high nibble, and
// packs four values into three bytes with two multiply-adds.
//
// Vectors are stored whole, and only where the output has room for the whole
// store; the bytes past the part that counts are overwritten by what comes
// next.
#ifndef TAVORA_NETCODECS_CODECS_SIMD_H
#define TAVORA_NETCODECS_CODECS_SIMD_H

#include "codecs_internal.h"

#include <immintrin.h>

namespace netcodecs {
namespace {

// A 16-byte lookup table, stored once for each lane of the widest vector so
// that a vector of either width can take it straight from memory.
struct LaneTable {
    alignas(32) int8_t bytes[32];
};

// `upper` is added to the entries of the upper lane.
constexpr LaneTable InBothLanes(const int8_t (&t)[16], int8_t upper = 0) {
    LaneTable table{};
    for (int i = 0; i < 16; ++i) {
        table.bytes[i] = t[i];
        table.bytes[16 + i] = static_cast<int8_t>(t[i] + upper);
    }
    return table;
}

// Order of the input bytes in each 32-bit lane: b1 b0 b2 b1, so that each
// 16-bit half holds the two bytes one pair of indices is cut from. The upper
// lane of a 32-byte vector is loaded four bytes early.
constexpr LaneTable kSpread = InBothLanes({1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10}, 4);
// Offsets from index to character, by index range: 'a' - 26 for 26..51 (class
// 0), '0' - 52 for 52..61 (classes 1 to 10), '+' - 62, '/' - 63, 'A' for 0..25
// (class 13).
constexpr LaneTable kEncodeOffsets = InBothLanes({
    'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
    '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A',      0,        0});
// Validity by nibbles: a byte is a symbol when the bits of its low nibble's
// entry and its high nibble's entry do not meet. Bit 0x01 stands for high
// nibble 2 ("+" and "/"), 0x02 for 3 (digits), 0x04 for 4 and 6 (A-O, a-o),
// 0x08 for 5 and 7 (P-Z, p-z), 0x10 for the high nibbles without symbols;
// a low nibble's entry holds the bits of the high nibbles it makes no symbol
// with.
constexpr LaneTable kHighNibbleClasses = InBothLanes({0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                       0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10});
constexpr LaneTable kLowNibbleMisses = InBothLanes({0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                     0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A});
// Symbol value minus byte, by high nibble; "/" looks up the entry before its
// nibble's, as it does not follow "+" in the alphabet.
constexpr LaneTable kDecodeOffsets = InBothLanes({0, 63 - '/', 62 - '+', 52 - '0', 0 - 'A', 0 - 'A', 26 - 'a',
                                                   26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0});
// The three bytes of each 32-bit lane after packing, most significant first.
constexpr LaneTable kPackedOrder = InBothLanes({2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1});

// For each pattern of symbols among eight bytes (bit k: byte k), the shuffle
// that moves them to the front in order, and how many there are.
struct CompactionTable {
    alignas(8) uint8_t shuffle[256][8];
    uint8_t count[256];
};

constexpr CompactionTable MakeCompactionTable() {
    CompactionTable t{};
    for (int pattern = 0; pattern < 256; ++pattern) {
        int at = 0;
        for (int byte = 0; byte < 8; ++byte) {
            if (pattern >> byte & 1) t.shuffle[pattern][at++] = static_cast<uint8_t>(byte);
        }
        t.count[pattern] = static_cast<uint8_t>(at);
    }
    return t;
}
constexpr CompactionTable kCompaction = MakeCompactionTable();

// The shuffle of 16 bytes that moves the symbols of each half (bit k of
// `symbols`: byte k) to the front of that half.
inline __m128i CompactionShuffle16(uint32_t symbols) {
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompaction.shuffle[symbols & 0xFF]));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompaction.shuffle[symbols >> 8 & 0xFF]));
    return _mm_add_epi8(_mm_unpacklo_epi64(low, high), _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8));
}

struct Vec16 {
    using Vec = __m128i;
    static constexpr size_t kBytes = 16;
    static constexpr uint32_t kAllBytes = 0xFFFF;  // a mask with every byte's bit
    // Encoding a vector takes kBytes / 4 * 3 input bytes and reads this many.
    static constexpr size_t kEncodeReads = 16;

    static Vec Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint8_t* o, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v); }
    static Vec Table(const LaneTable& t) { return _mm_load_si128(reinterpret_cast<const __m128i*>(t.bytes)); }
    static Vec Bytes(int b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static Vec Words(uint32_t w) { return _mm_set1_epi32(static_cast<int>(w)); }
    static Vec Zero() { return _mm_setzero_si128(); }
    static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static Vec Add(Vec a, Vec b) { return _mm_add_epi8(a, b); }
    static Vec Sub(Vec a, Vec b) { return _mm_sub_epi8(a, b); }
    static Vec SubSaturated(Vec a, Vec b) { return _mm_subs_epu8(a, b); }
    static Vec Greater(Vec a, Vec b) { return _mm_cmpgt_epi8(a, b); }
    static Vec Equal(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
    static Vec Shuffle(Vec table, Vec indices) { return _mm_shuffle_epi8(table, indices); }
    static Vec HighNibbles(Vec v) { return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F)); }
    static Vec MulHigh16(Vec a, Vec b) { return _mm_mulhi_epu16(a, b); }
    static Vec MulLow16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
    static Vec MulAddBytes(Vec a, Vec b) { return _mm_maddubs_epi16(a, b); }
    static Vec MulAddWords(Vec a, Vec b) { return _mm_madd_epi16(a, b); }
    static uint32_t Mask(Vec v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }

    static Vec SpreadForEncoding(const uint8_t* p) { return Shuffle(Load(p), Table(kSpread)); }
    // The packed bytes lie in the first 12 bytes.
    static void StorePacked(uint8_t* o, Vec packed) { Store(o, packed); }
    static size_t SumBytes(Vec counts) {
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        return static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    static Vec CompactionShuffle(uint32_t symbols) { return CompactionShuffle16(symbols); }
    // Stores the first kCompaction.count bytes of each half, side by side,
    // and returns their number; writes 16 bytes at most.
    static size_t StoreHalves(uint8_t* to, Vec halves, uint32_t symbols) {
        const size_t low = kCompaction.count[symbols & 0xFF];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), halves);
        _mm_storeh_pi(reinterpret_cast<__m64*>(to + low), _mm_castsi128_ps(halves));
        return low + kCompaction.count[symbols >> 8 & 0xFF];
    }
};

#if defined(__AVX2__)
struct Vec32 {
    using Vec = __m256i;
    static constexpr size_t kBytes = 32;
    static constexpr uint32_t kAllBytes = 0xFFFFFFFF;
    static constexpr size_t kEncodeReads = 24;

    static Vec Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* o, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), v); }
    static Vec Table(const LaneTable& t) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(t.bytes)); }
    static Vec Bytes(int b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static Vec Words(uint32_t w) { return _mm256_set1_epi32(static_cast<int>(w)); }
    static Vec Zero() { return _mm256_setzero_si256(); }
    static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static Vec Add(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
    static Vec Sub(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
    static Vec SubSaturated(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
    static Vec Greater(Vec a, Vec b) { return _mm256_cmpgt_epi8(a, b); }
    static Vec Equal(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    static Vec Shuffle(Vec table, Vec indices) { return _mm256_shuffle_epi8(table, indices); }
    static Vec HighNibbles(Vec v) { return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F)); }
    static Vec MulHigh16(Vec a, Vec b) { return _mm256_mulhi_epu16(a, b); }
    static Vec MulLow16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
    static Vec MulAddBytes(Vec a, Vec b) { return _mm256_maddubs_epi16(a, b); }
    static Vec MulAddWords(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
    static uint32_t Mask(Vec v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }

    // Reads exactly 24 bytes: the upper lane is loaded from p + 8 and spread
    // from its fifth byte on.
    static Vec SpreadForEncoding(const uint8_t* p) {
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
        return Shuffle(bytes, Table(kSpread));
    }
    // Each lane packs 12 bytes; the permutation puts them side by side.
    static void StorePacked(uint8_t* o, Vec packed) {
        Store(o, _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7)));
    }
    static size_t SumBytes(Vec counts) {
        const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
        const __m128i pairs = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return static_cast<size_t>(_mm_cvtsi128_si32(pairs)) +
               static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(pairs, 8)));
    }
    static Vec CompactionShuffle(uint32_t symbols) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(CompactionShuffle16(symbols & 0xFFFF)),
                                       CompactionShuffle16(symbols >> 16), 1);
    }
    static size_t StoreHalves(uint8_t* to, Vec halves, uint32_t symbols) {
        const size_t low = Vec16::StoreHalves(to, _mm256_castsi256_si128(halves), symbols & 0xFFFF);
        return low + Vec16::StoreHalves(to + low, _mm256_extracti128_si256(halves, 1), symbols >> 16);
    }
};
#endif

// ---------------------------------------------------------------------------
// Base64 encoding.

// Encodes kBytes / 4 * 3 bytes at p into kBytes characters.
template <class V>
inline void EncodeVector(const uint8_t* p, uint8_t* o) {
    const auto spread = V::SpreadForEncoding(p);
    const auto first3rd = V::MulHigh16(V::And(spread, V::Words(0x0FC0FC00)), V::Words(0x04000040));
    const auto second4th = V::MulLow16(V::And(spread, V::Words(0x003F03F0)), V::Words(0x01000010));
    const auto indices = V::Or(first3rd, second4th);
    auto range = V::SubSaturated(indices, V::Bytes(51));
    range = V::Or(range, V::And(V::Greater(V::Bytes(26), indices), V::Bytes(13)));
    V::Store(o, V::Add(indices, V::Shuffle(V::Table(kEncodeOffsets), range)));
}

// Whole lines of w >= kBytes characters go vector by vector, the last vector
// of a line ending with the line and overlapping the one before.
template <class V>
inline void EncodeWholeLines(const uint8_t*& p, const uint8_t* end, size_t w, uint8_t*& o) {
    const size_t lineInput = w / 4 * 3;
    // How far the reads of the overlapping vector reach past the line's input.
    const size_t overread = V::kEncodeReads - V::kBytes / 4 * 3;
    for (; static_cast<size_t>(end - p) >= lineInput + overread; p += lineInput, o += w + 2) {
        size_t col = 0;
        for (; col + V::kBytes <= w; col += V::kBytes) EncodeVector<V>(p + col / 4 * 3, o + col);
        if (col < w) EncodeVector<V>(p + (w - V::kBytes) / 4 * 3, o + w - V::kBytes);
        PutLineBreak(o + w);
    }
}

// Whole vectors from column col, as far as they fit on the line (w, 0 for no
// wrapping) and the input lasts.
template <class V>
inline void EncodeOnLine(const uint8_t*& p, const uint8_t* end, size_t w, uint8_t*& o, size_t& col) {
    for (; static_cast<size_t>(end - p) >= V::kEncodeReads && (w == 0 || col + V::kBytes <= w); col += V::kBytes) {
        EncodeVector<V>(p, o);
        p += V::kBytes / 4 * 3;
        o += V::kBytes;
    }
}

// ---------------------------------------------------------------------------
// Base64 decoding and counting.

template <class V>
inline typename V::Vec SymbolBytes(typename V::Vec bytes, typename V::Vec high) {
    const auto low = V::And(bytes, V::Bytes(0x0F));
    const auto misses = V::And(V::Shuffle(V::Table(kLowNibbleMisses), low), V::Shuffle(V::Table(kHighNibbleClasses), high));
    return V::Equal(misses, V::Zero());
}

// Values of the kBytes bytes at p, and a mask of those that are symbols.
template <class V>
inline uint32_t Classify(const uint8_t* p, typename V::Vec& values) {
    const auto bytes = V::Load(p);
    const auto high = V::HighNibbles(bytes);
    const auto slash = V::Equal(bytes, V::Bytes('/'));
    values = V::Add(bytes, V::Shuffle(V::Table(kDecodeOffsets), V::Add(high, slash)));
    return V::Mask(SymbolBytes<V>(bytes, high));
}

// Stores kBytes bytes, the kBytes / 4 * 3 decoded from kBytes values first.
template <class V>
inline void Pack(typename V::Vec values, uint8_t* o) {
    const auto pairs = V::MulAddBytes(values, V::Words(0x01400140));
    const auto lanes = V::MulAddWords(pairs, V::Words(0x00011000));
    V::StorePacked(o, V::Shuffle(lanes, V::Table(kPackedOrder)));
}

// Appends the values of the symbols among the vector's bytes (bit k of
// `symbols`: byte k) to `to`, side by side, and returns their number. Writes
// up to kBytes bytes at `to`; what lies past the symbols is overwritten by
// what comes next.
template <class V>
inline size_t AppendSymbols(typename V::Vec values, uint32_t symbols, uint8_t* to) {
    if (symbols == V::kAllBytes) {
        V::Store(to, values);
        return V::kBytes;
    }
    return V::StoreHalves(to, V::Shuffle(values, V::CompactionShuffle(symbols)), symbols);
}

// Input blocks gathered per round: enough to keep the decoding of whole
// vectors of values busy, few enough for the values to stay in the first
// level cache.
constexpr size_t kGatheredBlocks = 16;

// Decodes whole groups, vector by vector, in rounds: the values of the
// symbols of up to kGatheredBlocks input blocks are gathered side by side,
// skipping every other byte, then whole vectors of values are decoded. The
// blocks follow each other at a fixed step, whatever they hold, so a block
// never waits for the outcome of the one before.
//
// A round takes only as many blocks as leave more than kSpareSymbols of the
// symbols asked for ungathered, even if every block were all symbols. So no
// byte of them can be a pad or lie past the last symbol asked for, and every
// whole-vector store has room. Values of an unfinished group at the end are
// not decoded; p is moved back to the first of their symbols, for the next
// step to take them again.
template <class V>
inline void DecodeVectors(const uint8_t*& p, const uint8_t* end, uint8_t*& o, size_t& left) {
    // With this many symbols still to come, the output has room for the
    // spare bytes of a whole-vector store.
    constexpr size_t kSpareSymbols = 16;
    alignas(32) uint8_t values[(kGatheredBlocks + 1) * V::kBytes];
    size_t have = 0;  // values gathered and not decoded, at the front of `values`
    for (;;) {
        const size_t ungathered = left - have;
        size_t blocks = ungathered > kSpareSymbols ? (ungathered - kSpareSymbols) / V::kBytes : 0;
        if (blocks > static_cast<size_t>(end - p) / V::kBytes) blocks = static_cast<size_t>(end - p) / V::kBytes;
        if (blocks == 0) break;
        if (blocks > kGatheredBlocks) blocks = kGatheredBlocks;
        for (; blocks != 0; --blocks, p += V::kBytes) {
            typename V::Vec blockValues;
            const uint32_t symbols = Classify<V>(p, blockValues);
            if (symbols == V::kAllBytes && have == 0) {
                // Text without line breaks goes straight through.
                Pack<V>(blockValues, o);
                o += V::kBytes / 4 * 3;
                left -= V::kBytes;
            } else {
                have += AppendSymbols<V>(blockValues, symbols, values + have);
            }
        }
        size_t done = 0;
        for (; have - done >= V::kBytes; done += V::kBytes, o += V::kBytes / 4 * 3) {
            Pack<V>(V::Load(values + done), o);
        }
        left -= done;
        have -= done;
        V::Store(values, V::Load(values + done));
    }
    // Whole groups of what is left, then the symbols of an unfinished group
    // are given back.
    const uint8_t* v = values;
    for (; have >= 4; have -= 4, left -= 4, v += 4, o += 3) {
        o[0] = static_cast<uint8_t>(v[0] << 2 | v[1] >> 4);
        o[1] = static_cast<uint8_t>(v[1] << 4 | v[2] >> 2);
        o[2] = static_cast<uint8_t>(v[2] << 6 | v[3]);
    }
    while (have != 0) have -= kBase64Decode[*--p] != kInvalid;
}

// Symbols are counted in bytes of a vector and summed every 255 vectors, before
// a byte could overflow; a vector holding "=" is left to the narrower or
// scalar count, which stops at it.
template <class V>
inline size_t CountVectors(const uint8_t*& p, const uint8_t* end) {
    size_t count = 0;
    bool padSeen = false;
    while (!padSeen && static_cast<size_t>(end - p) >= V::kBytes) {
        auto counts = V::Zero();
        for (int i = 0; i < 255 && static_cast<size_t>(end - p) >= V::kBytes; ++i, p += V::kBytes) {
            const auto bytes = V::Load(p);
            if (V::Mask(V::Equal(bytes, V::Bytes(kPad))) != 0) {
                padSeen = true;
                break;
            }
            counts = V::Sub(counts, SymbolBytes<V>(bytes, V::HighNibbles(bytes)));
        }
        count += V::SumBytes(counts);
    }
    return count;
}

// ---------------------------------------------------------------------------
// Quoted-printable encoding, a block of 16 or 32 bytes at a time.
//
// A block's bytes are classified at once (copied or escaped, CR LF pairs,
// space and tab by the byte after them), and the column each byte starts at
// is a running sum of the widths. Columns only matter near a line end: a
// block whose bytes all start below column 68 just adds its width, and one
// that reaches 68 finds its line end in closed form, from the first escape or
// CR LF pair and the number of copies that would fill the line. Output is
// built per four bytes by a shuffle of their slots, chosen by which of them
// are escaped and where a soft break goes, if any. Line ends are found with
// branches: they let the column of the next block be guessed, where a
// computed choice would make every block wait for the one before.

// Each input byte gets a four-byte slot: the byte itself or "=", then its two
// hex digits, then one byte of the soft break "=" CR LF, which the first three
// slots of a group of four hold between them, so one shuffle can place it.
constexpr int kQPSlotBytes = 4;
constexpr int kQPSoftBreakInSlot = 3;

// Shuffles of a group's slots, by an index that holds the four bytes' escape
// bits in its low nibble and their break bits (at most one) in its high one.
struct QPExpansionTable {
    alignas(16) uint8_t shuffle[256][16];
    uint8_t length[256];
};

constexpr QPExpansionTable MakeQPExpansionTable() {
    QPExpansionTable t{};
    for (int index = 0; index < 256; ++index) {
        uint8_t* const x = t.shuffle[index];
        for (int i = 0; i < 16; ++i) x[i] = 0x80;
        int at = 0;
        for (int byte = 0; byte < 4; ++byte) {
            if (index >> (4 + byte) & 1) {
                for (int k = 0; k < 3 && at < 16; ++k) x[at++] = static_cast<uint8_t>(k * kQPSlotBytes + kQPSoftBreakInSlot);
            }
            const int count = index >> byte & 1 ? 3 : 1;
            for (int k = 0; k < count && at < 16; ++k) x[at++] = static_cast<uint8_t>(byte * kQPSlotBytes + k);
        }
        t.length[index] = static_cast<uint8_t>(at);
    }
    return t;
}
constexpr QPExpansionTable kQPExpansion = MakeQPExpansionTable();

// The four nibbles of a 16-bit mask, one to a byte.
inline uint32_t NibblesToBytes(uint32_t mask) {
    const uint32_t pairs = (mask | mask << 8) & 0x00FF00FF;
    return (pairs | pairs << 4) & 0x0F0F0F0F;
}

// Printable bytes other than space, "." and "=" by their nibbles, as for
// Base64: bit 0x01 stands for high nibble 2, 0x02 for 3, 0x04 for 4 to 6,
// 0x08 for 7; a low nibble's entry holds the bits of the high nibbles it
// makes a copied byte with.
constexpr LaneTable kQPHighNibbleClasses = InBothLanes({0, 0, 0x01, 0x02, 0x04, 0x04, 0x04, 0x08,
                                                         0, 0, 0,    0,    0,    0,    0,    0});
constexpr LaneTable kQPLowNibbleHits = InBothLanes({0x0E, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,
                                                     0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0D, 0x0E, 0x07});

// What planning leaves for expanding a block.
struct QPBlockPlan {
    uint32_t escaped;   // bit k: byte k is escaped
    uint32_t breaks;    // bit k: a soft break before byte k
    size_t outStart;    // where the block's output starts
};

// Filling plans several blocks (their line ends, where their output starts)
// before it expands them: the line ends form one chain from block to block,
// and the expansions, which hang on it, would otherwise crowd it out of the
// processor's window. Blocks::Plan places a block on its lines, or declines
// one with a CR LF pair across its end; Blocks::Expand writes it.
constexpr int kQPPlannedBlocks = 8;

template <class Blocks, bool Fill>
size_t QuotedPrintableEncodeBlocks(const uint8_t* in, size_t n, uint8_t* out) {
    QPLine line;
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    QPBlockPlan plans[kQPPlannedBlocks];
    while (p != end) {
        // Each turn adds some hundred bytes, so the count cannot wrap.
        if (!Fill && line.len > kMaxResultLength) return SIZE_MAX;
        int planned = 0;
        const uint8_t* q = p;
        while (planned < kQPPlannedBlocks && static_cast<size_t>(end - q) > kQPFastInput &&
               Blocks::Plan(q, line, plans[planned])) {
            q += Blocks::kBytes;
            ++planned;
        }
        if (Fill) {
            for (int k = 0; k < planned; ++k) Blocks::Expand(p + Blocks::kBytes * k, out, plans[k]);
        }
        p = q;
        if (planned == kQPPlannedBlocks) continue;
        // Near the end, one byte at a time; else past a CR LF pair across the block's end.
        const uint8_t* const stop = static_cast<size_t>(end - p) > kQPFastInput ? p + Blocks::kBytes : p + 1;
        while (p < stop) QuotedPrintableStep<Fill>(p, end, out, line);
    }
    if (!Fill && line.len > kMaxResultLength) return SIZE_MAX;
    return line.len;
}

}  // namespace
}  // namespace netcodecs

#endif
