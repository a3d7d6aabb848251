#include "link/mbap_codec.h"

#include "link/checksums.h"

namespace qtm {

namespace {

constexpr std::size_t kRtuAddressAndCrc = 3;
constexpr std::size_t kCrcSize = 2;

std::uint16_t BigEndian(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

void MbapCodec::Encode(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& wire)
{
    // A frame without even a function code has nothing a gateway could pass on; a late reply to
    // the request before must not pass for its answer.
    if (bytes.size() <= kRtuAddressAndCrc || bytes.size() - kCrcSize > kMbapLongestLength) {
        awaited_.reset();
        return;
    }
    const std::uint16_t transaction = nextTransaction_++;
    awaited_ = transaction;
    AppendBigEndian(wire, transaction);
    AppendBigEndian(wire, 0);
    AppendBigEndian(wire, static_cast<std::uint16_t>(bytes.size() - kCrcSize));
    wire.insert(wire.end(), bytes.begin(), bytes.end() - kCrcSize);
}

void MbapCodec::Decode(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data,
                       std::vector<std::uint8_t>&)
{
    pending_.insert(pending_.end(), wire.begin(), wire.end());
    std::size_t start = 0;
    while (pending_.size() - start >= kMbapHeaderSize) {
        const std::uint8_t* header = pending_.data() + start;
        const std::uint16_t length = BigEndian(header + 4);
        if (BigEndian(header + 2) != 0 || length < 2 || length > kMbapLongestLength) {
            // Not Modbus TCP: there is no frame boundary left to find in the stream. What came
            // is dropped, and the link's wait for its reply runs out.
            pending_.clear();
            return;
        }
        const std::size_t frameSize = kMbapHeaderSize - 1 + length;
        if (pending_.size() - start < frameSize)
            break;
        if (BigEndian(header) == awaited_) {
            const auto first = data.size();
            data.insert(data.end(), header + kMbapHeaderSize - 1, header + frameSize);
            CVCrc16 crc;
            const std::uint16_t swapped = crc.Compute(data.data() + first, static_cast<std::int32_t>(length));
            AppendBigEndian(data, swapped);
            awaited_.reset();
        }
        start += frameSize;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
}

}  // namespace qtm
