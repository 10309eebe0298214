#include "byte_checks.h"

#include <array>
#include <cstring>

namespace bytechecks {
namespace {

constexpr uint16_t kModBusPolynomial = 0xA001;  // 0x8005, reflected

// Slicing by eight: kSlices[k][b] is the register's change from byte b
// followed by k zero bytes, so eight bytes cost eight lookups and no shifts
// through the bit loop.
using SliceTables = std::array<std::array<uint16_t, 256>, 8>;

constexpr SliceTables MakeSlices() {
    SliceTables t{};
    for (int b = 0; b < 256; ++b) {
        uint16_t crc = uint16_t(b);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ kModBusPolynomial) : uint16_t(crc >> 1);
        t[0][b] = crc;
    }
    for (int k = 1; k < 8; ++k)
        for (int b = 0; b < 256; ++b) t[k][b] = uint16_t((t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF]);
    return t;
}

constexpr SliceTables kSlices = MakeSlices();

}  // namespace

uint16_t ModBusCRC(const uint8_t* in, size_t n) {
    uint32_t crc = 0xFFFF;
    // Only the first two bytes of a block meet the register; the other six
    // enter as they are, each advanced by the bytes that follow it.
    for (; n >= 8; in += 8, n -= 8) {
        crc = kSlices[7][(in[0] ^ crc) & 0xFF] ^ kSlices[6][in[1] ^ (crc >> 8)] ^ kSlices[5][in[2]] ^
              kSlices[4][in[3]] ^ kSlices[3][in[4]] ^ kSlices[2][in[5]] ^ kSlices[1][in[6]] ^ kSlices[0][in[7]];
    }
    for (; n > 0; ++in, --n) crc = (crc >> 8) ^ kSlices[0][(crc ^ *in) & 0xFF];
    return uint16_t(crc);
}

void XorBytes(const uint8_t* in, size_t n, uint8_t key, uint8_t* out) {
    // Eight bytes a word; the compiler widens this loop to vectors.
    const uint64_t wide = 0x0101010101010101ULL * key;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, in + i, 8);
        word ^= wide;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < n; ++i) out[i] = in[i] ^ key;
}

}  // namespace bytechecks
