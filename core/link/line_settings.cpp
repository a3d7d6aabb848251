/*
 * Holds the module's baud-rate and data-bit lists. Turns monitoring-list indices into line
 * settings, a baud rate into the silence that ends a Modbus frame, and settings into short text.
 */
#include "link/line_settings.h"

#include <algorithm>
#include <array>

namespace qtm {

namespace {

constexpr std::array<std::uint32_t, 18> kBaudRates = {
    300, 600, 1200, 1800, 2400, 4800, 7200, 9600, 14400,
    19200, 28800, 38400, 57600, 76800, 115200, 230400, 460800, 921600,
};
constexpr std::array<std::uint8_t, 4> kDataBits = {5, 6, 7, 8};

}  // namespace

std::span<const std::uint32_t> BaudRateList()
{
    return kBaudRates;
}

LineSettings ServiceLineSettings()
{
    return LineSettings{};
}

// Every other field stays 0, so with no multiplier a read is bounded by replyTimeoutMs alone.
SerialTimeouts ServiceTimeouts(std::uint32_t replyTimeoutMs)
{
    SerialTimeouts t;
    t.readTotalConstant = replyTimeoutMs;
    return t;
}

LineSettings MonitoringLineSettings(LineSettings base, int baudIndex, int dataBitsIndex,
                                    int parityIndex, int stopBitsIndex)
{
    LineSettings s = base;
    // An out-of-range baud index keeps the base's rate, but an out-of-range data-bits index falls
    // back to 8.
    if (baudIndex >= 0 && baudIndex < static_cast<int>(kBaudRates.size()))
        s.baudRate = kBaudRates[static_cast<std::size_t>(baudIndex)];
    s.dataBits = (dataBitsIndex >= 0 && dataBitsIndex < static_cast<int>(kDataBits.size()))
                     ? kDataBits[static_cast<std::size_t>(dataBitsIndex)]
                     : 8;
    // List index 1 means even and 2 means odd, the reverse of the Parity enum's values; any other
    // index gives no parity.
    s.parity = parityIndex == 1 ? Parity::Even : parityIndex == 2 ? Parity::Odd : Parity::None;
    s.stopBits = stopBitsIndex == 1 ? StopBits::Two : StopBits::One;
    return s;
}

std::chrono::microseconds FrameGap(std::uint32_t baudRate)
{
    constexpr std::chrono::microseconds kShortest{2000};
    if (baudRate == 0)
        return kShortest;
    // 3.5 characters of 11 bits each: 38.5 bit times.
    const std::chrono::microseconds gap{(385ull * 100000ull + baudRate - 1) / baudRate};
    return std::max(gap, kShortest);
}

std::string LineSettingsText(const LineSettings& line)
{
    const char parity = line.parity == Parity::Even ? 'E' : line.parity == Parity::Odd ? 'O' : 'N';
    const int stopBits = line.stopBits == StopBits::Two ? 2 : 1;
    return std::to_string(line.baudRate) + ' ' + std::to_string(line.dataBits) + parity + std::to_string(stopBits);
}

}  // namespace qtm
