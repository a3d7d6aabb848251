// Everything the virtual module knows: its memory, the sensors on its 1-Wire bus, a firmware
// upload in progress, and what the module does on its commands.
#pragma once

#include "faults.h"
#include "module_memory.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace qtm::sim {

struct ModuleOptions {
    int channels = 100;              // 64 or 100: the hardware version the module reports
    std::uint8_t firmwareMajor = 2;
    std::uint8_t firmwareMinor = 5;
    std::uint8_t slaveAddress = 1;   // the Modbus address in the configuration
    std::uint32_t seed = 1;          // drift and fault chances repeat for the same seed
    // Values swing slowly about their nominal values and now and then cross a channel's limit,
    // as on a real bus; without it they stay close to them, which tests rely on.
    bool moving = false;
};

// A sensor on the bus. Values are raw, in the unit of the sensor's usual channel type.
struct BusSensor {
    Rom rom;
    std::int16_t nominal;  // the value it drifts around
    std::int16_t step;     // how far one conversion may move it
    std::int16_t value;
    bool answers = true;  // found by the last search
    // With moving values: how far the slow swing takes the value either side of its nominal
    // value, the conversions one swing lasts, where in it the sensor starts (radians), and
    // what the sensor can read at all.
    std::int16_t swing = 0;
    int period = 1;
    double phase = 0;
    std::int16_t lowest = std::numeric_limits<std::int16_t>::min();
    std::int16_t highest = std::numeric_limits<std::int16_t>::max();
};

// A 1-Wire fault the module made, for its log.
struct SensorFaultEvent {
    FaultType type;
    int channel;
};

struct FirmwareUpload {
    static constexpr std::size_t kPageSize = 256;
    static constexpr std::size_t kBufferSize = 133120 + kPageSize;

    bool active = false;       // between the begin and the end command
    bool complete = false;     // an end command closed an upload
    bool crcMatches = false;   // the image's CRC word matched its pages
    int pagesReceived = 0;
    std::vector<std::uint8_t> image;  // 0xFF where no page arrived
};

class ModuleState {
public:
    explicit ModuleState(const ModuleOptions& options);

    ModuleMemory memory;
    std::vector<BusSensor> sensors;
    FirmwareUpload firmware;
    std::mt19937 rng;
    // The swings' own randomness: fault chances repeat for a seed whether values move or not.
    std::mt19937 motion;
    std::uint64_t conversions = 0;  // the swings' clock
    std::chrono::steady_clock::time_point lastConversion;
    FaultPlan::SensorFaults sensorFaults{};   // by channel
    std::vector<SensorFaultEvent> faultsMade;  // since the owner last took them

    // Command 200: the bus controller restarts and forgets what it found.
    void ResetBus();
    // Command 201: every sensor measures; values drift, statuses follow the channels' limits.
    void Convert();
    // Command 202: the bus is searched; count and flags describe what answered.
    void Search();

    void BeginUpload();
    // False when no upload is under way or the page lies outside the image.
    bool StorePage(std::uint16_t page, const std::uint8_t* data);
    void EndUpload();

    // A reply to a frame whose CRC failed counts as a frame error on RS485.
    void CountFrameError();

private:
    // True when the reading of the channel's sensor failed its CRC and was dropped.
    bool UpdateStatus(int channel);
    BusSensor* Sensor(const Rom& rom);
    // Whether the fault planned for the channel's sensor strikes now; counts it when it does.
    bool SensorFault(int channel, FaultType type);
    // One more in counter `index` of the counter block, which stops at 255.
    void CountError(int index);

    // The next value of a sensor: a random walk about its nominal value, or its swing.
    std::int16_t Drift(const BusSensor& sensor);
    std::int16_t Swing(const BusSensor& sensor);

    bool moving_;
    bool searched_ = false;  // sensors count as detected only after a search
};

}  // namespace qtm::sim
