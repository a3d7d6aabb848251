/*
 * Builds frames as the module sends them: each is sealed by appending two CRC bytes, and error
 * replies are padded from the request's header to the length the program waits for.
 */
#include "frames.h"

#include "link/checksums.h"

#include <algorithm>

namespace qtm::sim {

Block WithServiceCrc(Block frame)
{
    const std::uint16_t crc = ServiceCrc16(frame.data(), static_cast<std::uint16_t>(frame.size()));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return frame;
}

Block WithModbusCrc(Block frame)
{
    CVCrc16 crc;
    const std::uint16_t swapped = crc.Compute(frame.data(), static_cast<std::int32_t>(frame.size()));
    frame.push_back(static_cast<std::uint8_t>(swapped >> 8));
    frame.push_back(static_cast<std::uint8_t>(swapped & 0xFF));
    return frame;
}

std::size_t ServiceReplyLength(std::span<const std::uint8_t> request)
{
    const std::uint8_t function = request[1];
    // Example: a function 3 request with a quantity of 16 in bytes 4 and 5 expects 8 + 16 = 24
    // bytes; any function other than 2 or 3 expects 8.
    return 8 + ((function == 2 || function == 3) ? Be16(request.data() + 4) : 0);
}

Block ServiceErrorReply(std::span<const std::uint8_t> request, std::uint8_t code)
{
    Block frame(request.begin(), request.begin() + 6);
    frame[0] = 0x16;
    frame[1] = 0x80;
    frame.push_back(code);
    // Seven bytes are present here; a write request pads to 9 - 2 = 7, a read of 16 to 22, and the
    // CRC adds two.
    frame.resize(std::max<std::size_t>(ServiceReplyLength(request), 9) - 2, 0);
    return WithServiceCrc(std::move(frame));
}

Block ModbusErrorReply(std::span<const std::uint8_t> request, std::uint8_t code, std::size_t length)
{
    // Example: length 7 still gives 7 zeros, enough for the code at byte 6, and 9 bytes with the
    // CRC.
    Block frame(std::max<std::size_t>(length, 9) - 2, 0);
    frame[0] = request[0];
    frame[1] = 0x80;
    frame[6] = code;
    return WithModbusCrc(std::move(frame));
}

}  // namespace qtm::sim
