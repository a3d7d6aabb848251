// What the system sets on a serial line, and the read/write time-outs it works with.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace qtm {

enum class Parity : std::uint8_t { None = 0, Odd = 1, Even = 2 };
enum class StopBits : std::uint8_t { One = 0, Two = 2 };

struct LineSettings {
    std::uint32_t baudRate = 9600;
    std::uint8_t dataBits = 8;  // 5 to 8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool parityCheck = false;
    bool dtrOn = true;  // DTR raised while the device is open
    bool rtsOn = true;  // RTS raised while the device is open
};

// Milliseconds, in the order of the classic five-value time-outs record. A read may last
// readTotalMultiplier * n + readTotalConstant; readIntervalTimeout bounds the gap between bytes.
struct SerialTimeouts {
    std::uint32_t readIntervalTimeout = 0;
    std::uint32_t readTotalMultiplier = 0;
    std::uint32_t readTotalConstant = 0;
    std::uint32_t writeTotalMultiplier = 0;
    std::uint32_t writeTotalConstant = 0;

    friend bool operator==(const SerialTimeouts&, const SerialTimeouts&) = default;
};

// The service link: 9600 8N1, DTR and RTS on, a read waits for the whole reply or replyTimeoutMs.
inline constexpr std::uint32_t kServiceQueueSize = 4096;
LineSettings ServiceLineSettings();
SerialTimeouts ServiceTimeouts(std::uint32_t replyTimeoutMs);

// The baud rates a module's RS485 line and the monitoring page offer, by list index 0-17.
std::span<const std::uint32_t> BaudRateList();

// The Modbus monitoring page's four lists, index to value. An index out of range keeps the
// base's baud rate, and gives 8 data bits, no parity, one stop bit.
LineSettings MonitoringLineSettings(LineSettings base, int baudIndex, int dataBitsIndex,
                                    int parityIndex, int stopBitsIndex);

// The silence that ends a frame on a line of `baudRate`: 3.5 characters of 11 bits, never less
// than 2 ms (a USB adapter and the scheduler blur anything shorter).
std::chrono::microseconds FrameGap(std::uint32_t baudRate);

// The settings as a technician writes them: "19200 8E1".
std::string LineSettingsText(const LineSettings& line);

}  // namespace qtm
