// What an installation check reads from the module, before any verdict is drawn.
#pragma once

#include "link/service_link.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qtm {

// The module's eight counters in the order of its counter block.
namespace counter {
enum Index : int { kFrame, kParity, kSearch, kRead, kWatchdog, kPowerOn, kButton, kBrownOut };
}  // namespace counter
using CounterValues = std::array<int, 8>;

// Failures of one kind in a row after which the check asks no more for the item they belong to:
// the rest would fail alike, each after a whole time-out.
constexpr int kFailuresThatEndAnItem = 3;

// One channel's status and measurement in one pass over the assigned channels.
struct ChannelSample {
    int channel = 0;
    std::optional<int> status;  // none: the read failed
    std::int16_t value = 0;
};

struct ModbusProbe {
    int address = 1;
    int requests = 0;  // sent; the probe stops early when the module stays silent
    ExchangeStatistics statistics;
};

struct HealthReadings {
    std::string device;  // the port the readings came through
    bool configRead = false;
    // Read twice, `elapsed` apart.
    std::optional<CounterValues> firstCounters;
    std::optional<CounterValues> secondCounters;
    std::chrono::milliseconds elapsed{0};
    // The bus status after the last search; none when it could not be read.
    std::optional<int> busFlags;
    int foundSensors = 0;
    std::vector<int> assignedChannels;
    bool channelsRead = false;  // every channel's configuration came
    // Each pass over the assigned channels (at the start, in the middle and at the end of the
    // interval), the channels in their order.
    std::vector<std::vector<ChannelSample>> passes;
    bool statusesEnded = false;  // the status reads failed alike too often: the rest were not asked
    // The device hung up: the check ended there, and nothing after it was read.
    bool deviceGone = false;
    ExchangeStatistics service;  // the service protocol's exchanges of the whole check
    std::optional<ModbusProbe> modbus;
};

}  // namespace qtm
