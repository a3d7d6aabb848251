// Checksums of the service protocol, of Modbus RTU and of 1-Wire ROM codes.
#pragma once

#include <cstdint>

namespace qtm {

// CRC-16/CCITT-FALSE (poly 0x1021, init 0xFFFF, not reflected, no final xor), bit by bit.
// The length is 16 bits wide on purpose: a larger count wraps, as the module's own routine does.
// Placed high byte first behind the bytes it covers, the CRC over the whole frame is 0.
std::uint16_t ServiceCrc16(const std::uint8_t* bytes, std::uint16_t length);

// CRC-16/MODBUS (reflected poly 0x8005 = 0xA001, init 0xFFFF, no final xor).
// Compute returns the CRC with its two bytes swapped, so that storing the result high byte
// first puts the CRC on the wire low byte first, as Modbus RTU wants.
class CVCrc16 {
public:
    std::uint16_t Compute(const std::uint8_t* bytes, std::int32_t length);
    std::uint16_t Result() const { return result_; }

private:
    std::uint16_t result_ = 0;
};

// Dallas/Maxim 1-Wire CRC-8 (reflected poly 0x31 = 0x8C, init 0), table-driven.
// The running CRC and byte count carry over between calls: one object serves one check.
class CVCrc8 {
public:
    std::uint8_t Compute(const std::uint8_t* bytes, std::int32_t length);
    std::uint8_t Crc() const { return crc_; }
    std::uint32_t ByteCount() const { return count_; }

private:
    std::uint8_t crc_ = 0;
    std::uint32_t count_ = 0;
};

}  // namespace qtm
