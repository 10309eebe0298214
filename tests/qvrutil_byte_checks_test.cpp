// The utility plug-in's whole-string byte work: the ModBus CRC against the
// published check values and a bit-at-a-time model, the XOR against a plain
// loop, on every length around the eight-byte blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "byte_checks.h"

namespace {

// CRC-16/MODBUS as ModBus describes it, one bit at a time.
uint16_t ModBusCRCBitByBit(const std::vector<uint8_t>& bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct CRCCase {
    const char* what;
    std::vector<uint8_t> bytes;
    uint16_t crc;
};

TEST(ModBusCRC, GivesTheKnownValues) {
    const CRCCase cases[] = {
        {"the check string", Bytes("123456789"), 0x4B37},
        {"nothing leaves the register as it starts", {}, 0xFFFF},
        {"a read request, sent as 84 0A", {0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 0x0A84},
    };
    for (const CRCCase& c : cases)
        EXPECT_EQ(bytechecks::ModBusCRC(c.bytes.data(), c.bytes.size()), c.crc) << c.what;
}

TEST(ModBusCRC, MatchesTheBitLoopOnEveryLength) {
    std::mt19937 random(11);
    for (size_t n = 0; n <= 70; ++n) {
        std::vector<uint8_t> bytes(n);
        for (uint8_t& b : bytes) b = uint8_t(random());
        EXPECT_EQ(bytechecks::ModBusCRC(bytes.data(), n), ModBusCRCBitByBit(bytes)) << n << " bytes";
    }
}

TEST(XorBytes, FlipsEveryByteWithTheKeyOnEveryLength) {
    std::mt19937 random(5);
    for (size_t n = 0; n <= 40; ++n) {
        std::vector<uint8_t> in(n), out(n + 1, 0xEE);
        for (uint8_t& b : in) b = uint8_t(random());
        bytechecks::XorBytes(in.data(), n, 0x5A, out.data());
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], in[i] ^ 0x5A) << n << " bytes, byte " << i;
        EXPECT_EQ(out[n], 0xEE) << "nothing is written past " << n << " bytes";
        // In place, twice, gives the bytes back.
        bytechecks::XorBytes(out.data(), n, 0x5A, out.data());
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << n << " bytes";
    }
}

}  // namespace
