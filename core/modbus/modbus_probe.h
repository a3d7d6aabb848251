// One probe of one Modbus slave address: is anyone there, and is it a QTM-502K?
//
// The module's Modbus map carries no type or version register, so the probe recognises it by
// what its map holds. It reads the enabled flag of channel 63 (register 1663), which every
// QTM-502K has and which reads 0 or 1; when that looks like the module, one more read of
// channel 99's flag (register 1699) tells 100 channels (0 or 1 comes back) from 64 (the module
// refuses the address with exception 2). A silent address costs one request and its budget.
#pragma once

#include "link/line_settings.h"
#include "link/modbus_frame.h"
#include "link/serial_port.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qtm {

enum class ProbeOutcome { Silent, Qtm502k, OtherDevice, Garbled };

struct ProbeResult {
    ProbeOutcome outcome = ProbeOutcome::Silent;
    int channels = 0;                  // 64 or 100 for a QTM-502K
    std::vector<std::uint8_t> bytes;   // what came back (for Garbled/OtherDevice reports)
};

// The two reads of a probe, for slave `address`.
ModbusReadRequest ProbeIdentityRead(std::uint8_t address);
ModbusReadRequest ProbeChannelCountRead(std::uint8_t address);

// The time of one character on `line`: start bit, data bits, parity bit, stop bits.
std::chrono::microseconds CharacterTime(const LineSettings& line);

// The time one probe may wait at these line settings: request + reply frame times + gaps +
// moduleLatency. A probe that finds a module spends it once more on the channel-count read.
std::chrono::milliseconds ProbeBudget(const LineSettings& line, std::chrono::milliseconds moduleLatency);

// What the bytes that came back for `request` say, without looking at their meaning.
enum class ReplyShape { Silent, Registers, Exception, OtherFrame, Garbled };
ReplyShape ShapeOfReply(const ModbusReadRequest& request, std::span<const std::uint8_t> reply);

// Classifies the replies of a probe of `address`: `identity` came back for the identity read,
// `channelCount` for the channel-count read (consulted only when the identity reply looks like
// the module).
ProbeResult ClassifyProbe(std::uint8_t address, std::span<const std::uint8_t> identity,
                          std::span<const std::uint8_t> channelCount);

// Sends one short read (that a QTM-502K answers and that tells its type/channel count) to
// `address` on an already opened port whose line is set to `line`, and classifies what comes
// back within the budget. Bytes still coming from an earlier probe are dropped first.
ProbeResult ProbeAddress(CCSerial& port, std::uint8_t address, const LineSettings& line,
                         std::chrono::milliseconds moduleLatency);

}  // namespace qtm
