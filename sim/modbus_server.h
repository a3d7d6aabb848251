// The module as a Modbus RTU slave: functions 3 and 4 over its register map.
//
//   0 + k     measured value of channel k, signed
//   200 + k   status byte of channel k; register 200 carries the bus flags D0-D5 in its high
//             byte; a channel without a sensor reads 0xFFFF (register 200: flags and 0xFF)
//   300 + k   family code (high byte) and sensor type (low byte)
//   400 + 4k  the sensor's ROM code, 4 registers, bytes in register order
//   800 + 5k  location, 10 bytes: the 9 characters the module keeps and a zero
//   1300 + k  low limit, 1400 + k high limit, 1500 + k correction, signed
//   1600 + k  enabled (0/1), 1700 + k assigned (0/1)
// k runs over the module's channels (64 or 100); other registers are illegal addresses.
#pragma once

#include "module_state.h"

#include <optional>
#include <span>

namespace qtm::sim {

inline constexpr std::uint16_t kMaxModbusRegisters = 125;

std::optional<std::uint16_t> RegisterValue(const ModuleMemory& memory, std::uint16_t reg);

// The reply to a request frame, or nothing when the frame is broken or meant for another slave.
std::optional<Block> ServeModbus(const ModuleState& module, std::span<const std::uint8_t> frame);

}  // namespace qtm::sim
