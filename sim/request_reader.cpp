#include "request_reader.h"

#include "frames.h"

#include "link/checksums.h"

namespace qtm::sim {

namespace {

constexpr std::uint8_t kServiceStart = 0x16;
constexpr std::size_t kModbusRequestLength = 8;  // functions 3 and 4
constexpr std::size_t kLongestServiceFrame = 1024;

// The length of a service frame from its header: a write carries its quantity of data, a
// firmware page 256 bytes, everything else none.
std::size_t ServiceFrameLength(std::span<const std::uint8_t> header)
{
    const std::uint16_t quantity = Be16(header.data() + 4);
    if (header[1] == 16)
        return 8 + quantity;
    if (header[1] == 5 && quantity == 0x0100)
        return 8 + 0x0100;
    return 8;
}

bool ModbusCrcHolds(std::span<const std::uint8_t> frame)
{
    CVCrc16 crc;
    return crc.Compute(frame.data(), static_cast<std::int32_t>(frame.size())) == 0;
}

}  // namespace

void RequestReader::Feed(std::span<const std::uint8_t> bytes)
{
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Request> RequestReader::Take(std::size_t length, bool modbus)
{
    Request r{Block(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length)), modbus};
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
    return r;
}

std::optional<Request> RequestReader::Next()
{
    while (!buffer_.empty()) {
        const bool serviceStart = buffer_[0] == kServiceStart;
        if (mode_ != Sw1Mode::Modbus && serviceStart) {
            if (buffer_.size() < 6)
                return std::nullopt;
            const std::size_t length = ServiceFrameLength(buffer_);
            // In automatic mode an 8-byte Modbus request to slave 0x16 looks like a service
            // header; its own CRC tells them apart.
            if (mode_ == Sw1Mode::Automatic && buffer_.size() >= kModbusRequestLength &&
                ModbusCrcHolds({buffer_.data(), kModbusRequestLength}) &&
                (length != kModbusRequestLength ||
                 ServiceCrc16(buffer_.data(), kModbusRequestLength) != 0))
                return Take(kModbusRequestLength, true);
            if (length > kLongestServiceFrame) {
                buffer_.erase(buffer_.begin());  // no such frame: resynchronise
                continue;
            }
            if (buffer_.size() < length)
                return std::nullopt;
            return Take(length, false);
        }
        if (mode_ == Sw1Mode::Service) {
            buffer_.erase(buffer_.begin());  // the module hears only service frames
            continue;
        }
        if (buffer_.size() < kModbusRequestLength)
            return std::nullopt;
        return Take(kModbusRequestLength, true);
    }
    return std::nullopt;
}

}  // namespace qtm::sim
