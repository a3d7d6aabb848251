// Start addresses of the module's register blocks, as requests name them.
#pragma once

#include <array>
#include <cstdint>

namespace qtm {

struct BlockAddressTable {
    std::uint16_t configRead = 0x0040;       // function 3, 128 bytes
    std::uint16_t configWrite = 0x0050;      // function 16, 76 bytes
    std::uint16_t rs485Counters = 0x00C0;    // function 3 read, function 16 reset, 2 bytes
    std::uint16_t oneWireCounters = 0x00C2;  // function 3 read, function 16 reset, 2 bytes
    std::uint16_t restartCounters = 0x00C4;  // function 3 read, 4 bytes
    std::array<std::uint16_t, 4> restartCounter = {0x00C4, 0x00C5, 0x00C6, 0x00C7};  // reset one, 1 byte
    std::uint16_t channelConfigBase = 0x0200;  // + channel * 24
    std::uint16_t busStatus = 0x0500;          // function 2, 7 bytes
    std::uint16_t channelStatusBase = 0x0600;  // + channel * 12
    // First registers of the Modbus blocks, in the order of ModbusBlock.
    std::array<std::uint16_t, 10> modbusBlocks = {0, 200, 300, 400, 800, 1300, 1400, 1500, 1600, 1700};
};

inline constexpr BlockAddressTable kBlockAddresses{};
inline constexpr std::uint16_t kChannelConfigSize = 24;
inline constexpr std::uint16_t kChannelStatusSize = 12;

}  // namespace qtm
