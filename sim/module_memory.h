// The virtual module's memory, kept as the raw bytes the service protocol reads and writes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qtm::sim {

inline constexpr int kMaxChannels = 100;

// Service addresses and lengths of the module's blocks, in bytes of its memory.
namespace addr {
inline constexpr std::uint16_t kConfig = 64;             // 128 bytes, read
inline constexpr std::uint16_t kConfigLength = 128;
inline constexpr std::uint16_t kConfigWrite = 80;        // 76 bytes, write: config bytes 16-91
inline constexpr std::uint16_t kConfigWriteLength = 76;
inline constexpr std::uint16_t kCounters = 192;          // 8 bytes: RS485 pair, 1-Wire pair, 4 restarts
inline constexpr std::uint16_t kCountersLength = 8;
inline constexpr std::uint16_t kChannels = 512;          // 24 bytes a channel
inline constexpr std::uint16_t kChannelLength = 24;
inline constexpr std::uint16_t kBusStatus = 1280;        // 7 bytes
inline constexpr std::uint16_t kBusStatusLength = 7;
inline constexpr std::uint16_t kStatus = 1536;           // 12 bytes a channel
inline constexpr std::uint16_t kStatusLength = 12;
}  // namespace addr

// Offsets inside the configuration block.
namespace cfg {
inline constexpr int kModuleType = 0;
inline constexpr int kHwMinor = 2;
inline constexpr int kHwMajor = 3;
inline constexpr int kFwMinor = 4;
inline constexpr int kFwMajor = 5;
inline constexpr int kBaudIndex = 16;
inline constexpr int kLineFormat = 17;
inline constexpr int kFrameInterval = 18;
inline constexpr int kBusStatusCopy = 32;  // the module mirrors bus status byte 6 here
inline constexpr int kLineFormat2 = 33;
inline constexpr int kDeviceAddress = 49;
inline constexpr int kReadStep = 86;
inline constexpr int kApcTemperature = 91;
inline constexpr int kGroupCount = 113;
inline constexpr int kGroups = 114;
}  // namespace cfg

// Offsets inside a channel block and a channel status block.
namespace ch {
inline constexpr int kFlags = 0;  // bit 0 assigned, bit 1 enabled, bit 2 write TH/TL
inline constexpr int kRom = 1;    // 8 bytes, 0xFF x 8: no sensor
inline constexpr int kHi = 9;
inline constexpr int kLo = 10;
inline constexpr int kSensorConfig = 11;
inline constexpr int kCorrection = 12;
inline constexpr int kType = 13;
inline constexpr int kPlace = 15;  // 9 characters, zero-filled
inline constexpr int kPlaceLength = 9;
}  // namespace ch

// Bits of a channel status byte and of the bus flags.
namespace bits {
inline constexpr std::uint8_t kBusy = 0x01;
inline constexpr std::uint8_t kDetected = 0x02;
inline constexpr std::uint8_t kEnabled = 0x04;
inline constexpr std::uint8_t kBelowLo = 0x08;
inline constexpr std::uint8_t kAboveHi = 0x10;
inline constexpr std::uint8_t kAssigned = 0x20;
inline constexpr std::uint8_t kCrcError = 0x80;

inline constexpr std::uint8_t kBusShort = 0x01;       // D0
inline constexpr std::uint8_t kBusFound = 0x02;       // D1
inline constexpr std::uint8_t kBusThreeWire = 0x04;   // D2
inline constexpr std::uint8_t kBusTwoWire = 0x08;     // D3
inline constexpr std::uint8_t kBusErrors = 0x10;      // D4
inline constexpr std::uint8_t kBusController = 0x20;  // D5
}  // namespace bits

using Block = std::vector<std::uint8_t>;
using Rom = std::array<std::uint8_t, 8>;

struct ModuleMemory {
    std::array<std::uint8_t, addr::kConfigLength> config{};
    std::array<std::uint8_t, addr::kCountersLength> counters{};
    // Channel blocks and channel status blocks lie one after the other, as in the module.
    std::array<std::uint8_t, kMaxChannels * addr::kChannelLength> channels{};
    std::array<std::uint8_t, kMaxChannels * addr::kStatusLength> status{};
    std::array<std::uint8_t, addr::kBusStatusLength> busStatus{};

    friend bool operator==(const ModuleMemory&, const ModuleMemory&) = default;

    int ChannelCount() const { return config[cfg::kHwMinor] > 1 ? kMaxChannels : 64; }
    std::uint8_t SlaveAddress() const { return config[cfg::kDeviceAddress]; }
    std::span<std::uint8_t, addr::kChannelLength> Channel(int channel);
    std::span<const std::uint8_t, addr::kChannelLength> Channel(int channel) const;
    std::span<std::uint8_t, addr::kStatusLength> Status(int channel);
    std::span<const std::uint8_t, addr::kStatusLength> Status(int channel) const;
    Rom ChannelRom(int channel) const;
    std::int16_t Value(int channel) const;
    void SetValue(int channel, std::int16_t value);
};

}  // namespace qtm::sim
