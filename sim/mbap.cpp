#include "mbap.h"

#include "frames.h"

#include "link/checksums.h"

namespace qtm::sim {

namespace {

constexpr std::size_t kRtuCrcLength = 2;

void PutBe16(Block& frame, std::uint16_t value)
{
    frame.push_back(static_cast<std::uint8_t>(value >> 8));
    frame.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

MbapHeader ReadMbapHeader(std::span<const std::uint8_t> bytes)
{
    return {Be16(bytes.data()), Be16(bytes.data() + 2), Be16(bytes.data() + 4), bytes[6]};
}

bool IsModbusRequest(const MbapHeader& header)
{
    return header.protocol == 0 && header.length >= kMbapShortestLength && header.length <= kMbapLongestLength;
}

Block RtuFromMbap(std::span<const std::uint8_t> request)
{
    // The unit id (the header's last byte) is the slave address: it and the PDU make the frame.
    return WithModbusCrc(Block(request.begin() + kMbapHeaderLength - 1, request.end()));
}

std::optional<Block> MbapFromRtu(const MbapHeader& request, std::span<const std::uint8_t> reply)
{
    CVCrc16 crc;
    // A slave address, at least one byte of PDU and the CRC.
    if (reply.size() < 1 + 1 + kRtuCrcLength ||
        crc.Compute(reply.data(), static_cast<std::int32_t>(reply.size())) != 0 || reply[0] != request.unit)
        return std::nullopt;
    const auto pdu = reply.subspan(1, reply.size() - 1 - kRtuCrcLength);
    Block frame;
    frame.reserve(kMbapHeaderLength + pdu.size());
    PutBe16(frame, request.transaction);
    PutBe16(frame, 0);
    PutBe16(frame, static_cast<std::uint16_t>(1 + pdu.size()));
    frame.push_back(request.unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

}  // namespace qtm::sim
