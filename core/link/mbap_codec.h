// A Modbus TCP gateway: each RTU frame the link writes goes out as one MBAP frame (a transaction
// number, protocol 0, the length, the module's address as the unit id, the PDU; no CRC), and the
// gateway's reply comes back to the link as the RTU frame the module would have sent, its CRC
// computed here. A reply to an earlier request that has given up is dropped by its transaction
// number, so that it never passes for the answer to the next one.
#pragma once

#include "link/stream_codec.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qtm {

inline constexpr std::size_t kMbapHeaderSize = 7;  // transaction, protocol, length, unit id
// The length field counts the unit id and the PDU: at most 1 + 253 bytes.
inline constexpr std::size_t kMbapLongestLength = 254;

class MbapCodec final : public IStreamCodec {
public:
    void Greet(std::vector<std::uint8_t>&) override {}
    // `bytes` must be one whole RTU frame (address, PDU, CRC); anything shorter is not sent.
    void Encode(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& wire) override;
    void Decode(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data,
                std::vector<std::uint8_t>& answer) override;
    void SetLine(const LineSettings&, std::vector<std::uint8_t>&) override {}
    void Purge(PurgeQueue, std::vector<std::uint8_t>&) override {}

private:
    std::uint16_t nextTransaction_ = 1;
    std::optional<std::uint16_t> awaited_;  // the transaction of the request last sent
    std::vector<std::uint8_t> pending_;     // the start of a frame still coming in
};

}  // namespace qtm
