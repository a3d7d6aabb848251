// Frames as the module sends them: sealed with their CRC, error replies sized for the program.
#pragma once

#include "module_memory.h"

#include <cstdint>
#include <span>

namespace qtm::sim {

inline std::uint16_t Be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Appends the service CRC, high byte first.
Block WithServiceCrc(Block frame);
// Appends the Modbus CRC, low byte first.
Block WithModbusCrc(Block frame);

// The length of the reply the program waits for after this service request header.
std::size_t ServiceReplyLength(std::span<const std::uint8_t> request);

// 0x16, 0x80, the request's address and quantity, the code at byte 6, zeros, CRC. As long as
// the reply the program waits for, so that it reads the whole of it, and at least 9 bytes so that
// the code and the CRC both fit. (After a write or a command the program waits for 8 bytes: it
// then reads a frame cut short by one, and sees a CRC error instead of the code.)
Block ServiceErrorReply(std::span<const std::uint8_t> request, std::uint8_t code);

// The program's own layout of a Modbus error reply: slave, 0x80, zeros, the code at byte 6,
// padded to `length` (at least 9) with the CRC.
Block ModbusErrorReply(std::span<const std::uint8_t> request, std::uint8_t code, std::size_t length);

}  // namespace qtm::sim
