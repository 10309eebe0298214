// Whole-string byte work of the utility plug-in, with no host calls: the CRC
// of ModBus RTU messages and the XOR of every byte with one key.
#ifndef TAVORA_QVRUTIL_BYTE_CHECKS_H
#define TAVORA_QVRUTIL_BYTE_CHECKS_H

#include <cstddef>
#include <cstdint>

namespace bytechecks {

// CRC-16/MODBUS: register from 0xFFFF, reflected polynomial 0xA001, no final
// XOR. The low byte of the result is the one ModBus sends first. `in` may be
// null only when n is 0.
uint16_t ModBusCRC(const uint8_t* in, size_t n);

// out[i] = in[i] ^ key for i < n; `out` may be `in`.
void XorBytes(const uint8_t* in, size_t n, uint8_t key, uint8_t* out);

}  // namespace bytechecks

#endif
