// Modbus TCP frames as a gateway in front of the module handles them: the MBAP header (transaction
// id, protocol id 0, length of unit id and PDU, unit id, all big-endian) turned into an RTU frame
// for the module's line, and the module's RTU reply turned back.
#pragma once

#include "module_memory.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qtm::sim {

inline constexpr std::size_t kMbapHeaderLength = 7;  // transaction, protocol, length, unit id
// The length field counts the unit id and a PDU of 1 to 253 bytes.
inline constexpr std::uint16_t kMbapShortestLength = 2;
inline constexpr std::uint16_t kMbapLongestLength = 254;

struct MbapHeader {
    std::uint16_t transaction = 0;
    std::uint16_t protocol = 0;
    std::uint16_t length = 0;
    std::uint8_t unit = 0;
};

// The header at the start of `bytes`, which holds at least kMbapHeaderLength of them.
MbapHeader ReadMbapHeader(std::span<const std::uint8_t> bytes);

// Whether the header belongs to a Modbus request a gateway can pass on: protocol 0 and a length
// the protocol allows. Anything else means the stream is not Modbus TCP, or out of step.
bool IsModbusRequest(const MbapHeader& header);

// The RTU frame for a whole MBAP request: the unit id as slave address, the PDU, the CRC.
Block RtuFromMbap(std::span<const std::uint8_t> request);

// The MBAP reply to `request` carrying the PDU of the slave's RTU `reply`; nothing when the reply
// fails its CRC or comes from another slave, as a gateway passes on no such reply.
std::optional<Block> MbapFromRtu(const MbapHeader& request, std::span<const std::uint8_t> reply);

}  // namespace qtm::sim
