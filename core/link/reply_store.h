// Where a checked reply's data go: the document implements this, tests record it.
#pragma once

#include <cstdint>
#include <span>

namespace qtm {

// The ten register blocks of the module's Modbus map, by their first register.
enum class ModbusBlock {
    Temp,        // 0: measured values
    StateTemp,   // 200: channel status, bus flags in the high byte of register 200
    SensorType,  // 300: family code and sensor type
    SensorSN,    // 400: ROM codes, 4 registers a channel
    Place,       // 800: locations, 5 registers a channel
    TempLo,      // 1300: low limits
    TempHi,      // 1400: high limits
    TempOffset,  // 1500: corrections
    Enable,      // 1600: enable flags
    Set,         // 1700: assignment flags
};

class IReplyStore {
public:
    virtual ~IReplyStore() = default;

    // Service replies: the data bytes of the reply (quantity = data.size()) and, where the
    // block holds more than one record, the reply's start address.
    virtual void StoreConfigBlock(std::span<const std::uint8_t> data) = 0;
    virtual void StoreRs485Counters(std::span<const std::uint8_t> data) = 0;
    virtual void StoreOneWireCounters(std::span<const std::uint8_t> data) = 0;
    virtual void StoreRestartCounters(std::span<const std::uint8_t> data) = 0;
    virtual void StoreChannelBlock(std::span<const std::uint8_t> data, std::uint16_t start) = 0;
    virtual void StoreBusStatus(std::span<const std::uint8_t> data, std::uint16_t start) = 0;
    virtual void StoreChannelStatus(std::span<const std::uint8_t> data, std::uint16_t start) = 0;

    // A Modbus read reply: the register bytes as received (big-endian) and the first register.
    virtual void StoreModbusRegisters(ModbusBlock block, std::span<const std::uint8_t> data, std::uint16_t start) = 0;
};

}  // namespace qtm
