// Reply frames as a module would send them, for scripted peers: well-formed ones and the
// malformed variants the tests need.
#pragma once

#include "sim/frames.h"

#include <cstdint>
#include <vector>

namespace qtm::test {

using Bytes = std::vector<std::uint8_t>;

// Bytes 0, 1, 2, ... as a recognisable payload.
inline Bytes Pattern(std::size_t n, std::uint8_t first = 0)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

using sim::WithModbusCrc;
using sim::WithServiceCrc;

inline Bytes ServiceHeader(std::uint8_t function, std::uint16_t start, std::uint16_t quantity, std::uint8_t startByte = 0x16)
{
    return {startByte,
            function,
            static_cast<std::uint8_t>(start >> 8),
            static_cast<std::uint8_t>(start),
            static_cast<std::uint8_t>(quantity >> 8),
            static_cast<std::uint8_t>(quantity)};
}

// A read reply carrying `data` (or the pattern of the quantity's length).
inline Bytes ServiceReadReply(std::uint8_t function, std::uint16_t start, std::uint16_t quantity, const Bytes& data)
{
    const Bytes header = ServiceHeader(function, start, quantity);
    // Room for all of it at once: growing the header in place trips GCC 12's array-bounds
    // check where the optimiser inlines the move of its six bytes.
    Bytes frame;
    frame.reserve(header.size() + data.size() + 2);
    frame.insert(frame.end(), header.begin(), header.end());
    frame.insert(frame.end(), data.begin(), data.end());
    return WithServiceCrc(frame);
}

inline Bytes ServiceEcho(std::uint8_t function, std::uint16_t start, std::uint16_t quantity)
{
    return WithServiceCrc(ServiceHeader(function, start, quantity));
}

// An error reply of `length` bytes in all: the code at byte 6, zeros up to the CRC.
inline Bytes ServiceErrorReply(std::uint8_t function, std::uint16_t start, std::uint16_t quantity, std::uint8_t code,
                               std::size_t length)
{
    Bytes frame = ServiceHeader(function, start, quantity);
    frame.push_back(code);
    frame.resize(length - 2, 0);
    return WithServiceCrc(frame);
}

inline Bytes SwapCrc(Bytes frame)
{
    std::swap(frame[frame.size() - 1], frame[frame.size() - 2]);
    return frame;
}

}  // namespace qtm::test
