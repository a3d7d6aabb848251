/*
 * Builds and runs one virtual module. The constructor fills the configuration, puts the default
 * sensors on the bus and in their channels, then searches and converts once so that statuses start
 * filled. Search decides which sensors answer, Convert moves every value and rebuilds each
 * channel's status from its block, and ResetBus makes later conversions detect nothing until the
 * next Search. Fault draws use rng and swings use motion, so a seed gives the same faults whether
 * values move or not.
 */
#include "module_state.h"

#include "sensor_scales.h"

#include "link/checksums.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qtm::sim {

namespace {

// The sensors a fresh virtual module has, and the channels they are assigned to. Limits and
// corrections are the raw bytes of the channel block; values are raw, in the channel's unit.
struct DefaultSensor {
    // A channel below zero, or at or past the module's channel count (70 on a 64-channel module),
    // puts the sensor on the bus with no channel block.
    int channel;  // -1: on the bus, assigned to no channel
    std::uint8_t family;
    std::uint8_t type;
    std::int16_t nominal;
    std::int16_t step;
    std::int16_t swing;  // either side of nominal, with moving values
    std::uint8_t lo, hi;
    std::int8_t correction;
    bool enabled;
    const char* place;
};

// With moving values Hall A touches its Hi at the top of its swing, the cold room and the boiler
// go in and out of their alarms, the others stay within their limits.
constexpr DefaultSensor kDefaultSensors[] = {
    {0, family::kDS18B20, 0, 2150, 6, 900, 10, 30, 0, true, "Hall A"},
    {1, family::kDS18B20, 0, 420, 4, 200, 5, 12, -25, true, "Cold room"},    // below its Lo
    {2, family::kDS1822, 0, 3510, 8, 600, 10, 30, 0, true, "Boiler"},        // above its Hi
    {3, family::kDS1820, 0, 1900, 5, 250, 15, 25, 10, true, "Office"},
    {5, family::kDS2438, 1, 10132, 3, 40, 95, 105, 0, true, "Barometer"},    // 1013.2 hPa
    {6, family::kDS2438, 2, 4550, 20, 1500, 20, 80, 0, true, "Humidity"},    // 45.50 % RH
    {7, family::kDS2438, 7, 650, 10, 250, 3, 10, 0, true, "CO2 meter"},      // 650 ppm
    {9, family::kDS2408, 1, 0xA5, 0, 0, 0, 0, 0, true, "Inputs"},
    {10, family::kDS2408, 0, 0x0F, 0, 0, 0, 0, 0, true, "Outputs"},
    {12, family::kDS2762, 1, 2315, 5, 150, 0, 25, 0, true, "Oven"},          // 231.5 degC on a PT100
    {14, family::kDS2401, 0, 0, 0, 0, 0, 0, 0, true, "Door ID"},
    {20, family::kDS18B20, 0, 2200, 6, 500, 10, 30, 0, false, "Spare"},      // assigned, not enabled
    {70, family::kDS18B20, 0, 1850, 6, 400, 10, 30, 0, true, "Far end"},     // only a 100-channel module has it
    {-1, family::kDS18B20, 0, 2050, 6, 300, 0, 0, 0, false, ""},             // found by a search, not assigned
};

// One swing lasts two to five minutes of a module that measures once a second.
constexpr int kShortestSwing = 120;
constexpr int kLongestSwing = 300;
constexpr double kTwoPi = 6.283185307179586;

// Counters in the counter block.
constexpr int kFrameErrors = 0;
constexpr int kSearchErrors = 2;
constexpr int kReadErrors = 3;

constexpr std::uint8_t kConfigPattern = 0xA5;  // undecoded bytes hold a pattern, so that keeping them shows

// Byte 3 gives each default sensor its own ROM: serials 0 to 13 give 1 to 222. Byte 7 is the CRC-8
// of the first seven bytes, and UpdateStatus expects the CRC over all eight to come out zero.
Rom MakeRom(std::uint8_t familyCode, int serial)
{
    Rom rom = {familyCode, 0x3C, 0x7E, static_cast<std::uint8_t>(serial * 17 + 1), 0x0B, 0x00, 0x00, 0x00};
    CVCrc8 crc;
    rom[7] = crc.Compute(rom.data(), 7);
    return rom;
}

// Little-endian: bytes 0x00 and 0x02 at `at` give 512; at + 1 must lie inside the vector.
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

ModuleState::ModuleState(const ModuleOptions& options)
    : rng(options.seed), motion(options.seed), moving_(options.moving)
{
    auto& c = memory.config;
    // Every byte starts as the pattern XOR its index, so byte 20 is 0xA5 ^ 0x14 = 0xB1; the known
    // fields below overwrite their own bytes.
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<std::uint8_t>(kConfigPattern ^ i);
    c[cfg::kModuleType] = 102;
    c[1] = 0;
    // Any count other than 64 reports hardware minor 2, which ChannelCount turns into 100
    // channels.
    c[cfg::kHwMinor] = options.channels == 64 ? 1 : 2;
    c[cfg::kHwMajor] = 1;
    c[cfg::kFwMinor] = options.firmwareMinor;
    c[cfg::kFwMajor] = options.firmwareMajor;
    c[cfg::kBaudIndex] = 7;        // 9600 bps
    c[cfg::kLineFormat] = 0x06;    // 8 data bits, one stop bit, no parity
    c[cfg::kFrameInterval] = 4;
    c[27] = 0;                     // Modbus RTU
    c[cfg::kBusStatusCopy] = 0x03;
    c[cfg::kLineFormat2] = 0x06;
    c[cfg::kDeviceAddress] = options.slaveAddress;
    c[83] = 0;
    c[85] = 0;                     // 1-Wire at standard speed
    c[cfg::kReadStep] = 1;
    c[87] = 0;
    c[90] = 0;
    c[cfg::kApcTemperature] = 25;
    const std::uint8_t groups[] = {family::kDS1820, family::kDS18B20, family::kDS1822, family::kDS2438,
                                   family::kDS2408, family::kDS2762, family::kDS2401};
    // Seven families are listed. The ten group bytes are zeroed first, so the three after the list
    // hold 0 and not the pattern.
    c[cfg::kGroupCount] = sizeof groups;
    std::fill(c.begin() + cfg::kGroups, c.begin() + cfg::kGroups + 10, 0);
    std::copy(std::begin(groups), std::end(groups), c.begin() + cfg::kGroups);

    memory.counters = {3, 1, 2, 5, 0, 4, 1, 0};

    // Every channel starts empty, with a ROM of all 0xFF and flags 0 from the zeroed array.
    for (int i = 0; i < kMaxChannels; ++i) {
        const auto block = memory.Channel(i);
        std::fill(block.begin() + ch::kRom, block.begin() + ch::kRom + 8, 0xFF);
        block[ch::kSensorConfig] = 0x7F;
    }
    int serial = 0;
    std::uniform_int_distribution<int> period(kShortestSwing, kLongestSwing);
    std::uniform_real_distribution<double> phase(0, kTwoPi);
    // Every default sensor joins the bus, so Search counts even the unassigned one. Period and
    // phase come from motion, so later draws from rng do not depend on them.
    for (const DefaultSensor& d : kDefaultSensors) {
        const Rom rom = MakeRom(d.family, serial++);
        const ValueRange range = RangeOf(d.family, d.type);
        sensors.push_back({rom, d.nominal, d.step, d.nominal, true, d.swing, period(motion), phase(motion),
                           range.lowest, range.highest});
        if (d.channel < 0 || d.channel >= memory.ChannelCount())
            continue;
        const auto block = memory.Channel(d.channel);
        block[ch::kFlags] = static_cast<std::uint8_t>(0x01 | (d.enabled ? 0x02 : 0));
        std::copy(rom.begin(), rom.end(), block.begin() + ch::kRom);
        block[ch::kHi] = d.hi;
        block[ch::kLo] = d.lo;
        block[ch::kCorrection] = static_cast<std::uint8_t>(d.correction);
        block[ch::kType] = d.type;
        // strncpy zero-fills the rest of the nine-byte field. Places such as "Cold room" fill it
        // exactly.
        std::strncpy(reinterpret_cast<char*>(block.data() + ch::kPlace), d.place, ch::kPlaceLength);
    }
    // Search must come first: UpdateStatus reports a sensor as detected only once searched_ is
    // set.
    Search();
    Convert();
}

// Only the count and the flags are cleared. Byte 6 and each sensor's answers stay, but with
// searched_ false the next Convert marks no channel detected and clears the error flag.
void ModuleState::ResetBus()
{
    memory.busStatus[0] = 0;
    memory.busStatus[1] = bits::kBusController;
    searched_ = false;
}

// Every sensor answers again at first. Then each channel of this module whose ROM matches a bus
// sensor may lose that sensor to a planned NoReply fault, counted as a search error. Sensors with
// no channel in range always answer.
void ModuleState::Search()
{
    for (BusSensor& s : sensors)
        s.answers = true;
    for (int i = 0; i < memory.ChannelCount(); ++i) {
        BusSensor* sensor = Sensor(memory.ChannelRom(i));
        if (sensor != nullptr && SensorFault(i, FaultType::NoReply)) {
            sensor->answers = false;
            CountError(kSearchErrors);
        }
    }
    const auto found = std::count_if(sensors.begin(), sensors.end(), [](const BusSensor& s) { return s.answers; });
    // The count saturates at 255. With the 14 default sensors and no fault it is 14.
    memory.busStatus[0] = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(found, 255));
    memory.busStatus[1] = static_cast<std::uint8_t>(bits::kBusController | bits::kBusThreeWire |
                                                    (found == 0 ? 0 : bits::kBusFound));
    memory.busStatus[6] = memory.config[cfg::kBusStatusCopy];
    searched_ = true;
}

// Sensors with step 0, such as the switch and ID defaults, keep their value. The bus-errors flag
// reflects this conversion alone.
void ModuleState::Convert()
{
    ++conversions;
    lastConversion = std::chrono::steady_clock::now();
    for (BusSensor& s : sensors) {
        if (s.step != 0)
            s.value = moving_ ? Swing(s) : Drift(s);
    }
    bool readErrors = false;
    for (int i = 0; i < memory.ChannelCount(); ++i)
        readErrors = UpdateStatus(i) || readErrors;
    memory.busStatus[1] = static_cast<std::uint8_t>(readErrors ? memory.busStatus[1] | bits::kBusErrors
                                                               : memory.busStatus[1] & ~bits::kBusErrors);
}

// The pull is a quarter of the gap, truncated toward zero. At 2200 with nominal 2150 it adds -12,
// and the jitter adds up to step either way.
std::int16_t ModuleState::Drift(const BusSensor& s)
{
    std::uniform_int_distribution<int> jitter(-s.step, s.step);
    // A random walk pulled back toward the nominal value, so readings stay plausible.
    const int next = s.value + jitter(rng) + (s.nominal - s.value) / 4;
    return static_cast<std::int16_t>(std::clamp<int>(next, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

// The angle goes once round every `period` conversions. Period 120 at conversion 30 gives a
// quarter turn, so with phase 0 the value sits near nominal plus swing. The result is clamped to
// what the sensor can read, not to the int16 range as in Drift.
std::int16_t ModuleState::Swing(const BusSensor& s)
{
    std::uniform_int_distribution<int> noise(-s.step, s.step);
    const double angle = kTwoPi * static_cast<double>(conversions % static_cast<std::uint64_t>(s.period)) / s.period;
    const int next = s.nominal + static_cast<int>(std::lround(s.swing * std::sin(angle + s.phase))) + noise(motion);
    return static_cast<std::int16_t>(std::clamp<int>(next, s.lowest, s.highest));
}

BusSensor* ModuleState::Sensor(const Rom& rom)
{
    for (BusSensor& s : sensors)
        if (s.rom == rom)
            return &s;
    return nullptr;
}

// The channel indexes the plan directly, so it must lie within it. Strikes gets rng only when the
// type matches, and every fault that strikes is logged in faultsMade.
bool ModuleState::SensorFault(int channel, FaultType type)
{
    const Fault& fault = sensorFaults[static_cast<std::size_t>(channel)];
    if (fault.type != type || !Strikes(fault, rng))
        return false;
    faultsMade.push_back({type, channel});
    return true;
}

void ModuleState::CountError(int index)
{
    if (memory.counters[static_cast<std::size_t>(index)] < 255)
        ++memory.counters[static_cast<std::size_t>(index)];
}

bool ModuleState::UpdateStatus(int channel)
{
    bool readFailed = false;
    const auto block = memory.Channel(channel);
    const Rom rom = memory.ChannelRom(channel);
    std::uint8_t status = 0;
    if (block[ch::kFlags] & 0x01)
        status |= bits::kAssigned;
    const bool enabled = block[ch::kFlags] & 0x02;
    if (enabled)
        status |= bits::kEnabled;

    // An all-0xFF ROM is an empty channel: its status keeps only the assigned and enabled bits,
    // and its value stays as it was.
    const bool noSensor = std::all_of(rom.begin(), rom.end(), [](std::uint8_t b) { return b == 0xFF; });
    if (!noSensor) {
        CVCrc8 crc;
        // The check byte is included, so a valid ROM gives zero. A bad one sets the error bit even
        // if the sensor is then read normally.
        if (crc.Compute(rom.data(), 8) != 0)
            status |= bits::kCrcError;
        const BusSensor* sensor = searched_ ? Sensor(rom) : nullptr;
        const bool answers = sensor != nullptr && sensor->answers;
        // BadCrc is tried only on a sensor that answered.
        readFailed = answers && SensorFault(channel, FaultType::BadCrc);
        if (readFailed) {
            // The value read is dropped; the last good one stays.
            CountError(kReadErrors);
            status |= bits::kDetected | bits::kCrcError;
        } else if (answers) {
            status |= bits::kDetected;
            const SensorScale scale = ScaleOf(rom[0], block[ch::kType]);
            int value = sensor->value;
            if (scale.hasLimits) {
                const auto correction = static_cast<std::int8_t>(block[ch::kCorrection]);
                // Only scales with limits take the signed correction byte, converted into raw
                // steps. With correctionUnit 0.1 and valueUnit 0.01, a byte of -3 adds -30.
                value += static_cast<int>(std::lround(correction * scale.correctionUnit / scale.valueUnit));
                value = std::clamp(value, -32768, 32767);
            }
            memory.SetValue(channel, static_cast<std::int16_t>(value));
            // The value is stored even for a disabled channel; only the limit bits need enabled.
            // With valueUnit 0.01 and limitUnit 1, raw 2150 reads as 21.5 against Lo 10 and Hi 30,
            // so neither bit is set.
            if (enabled && scale.hasLimits) {
                const double shown = value * scale.valueUnit;
                if (shown < LimitValue(block[ch::kLo], scale) * scale.limitUnit)
                    status |= bits::kBelowLo;
                if (shown > LimitValue(block[ch::kHi], scale) * scale.limitUnit)
                    status |= bits::kAboveHi;
            }
        }
    }
    memory.Status(channel)[0] = status;
    return readFailed;
}

void ModuleState::BeginUpload()
{
    firmware.active = true;
    firmware.complete = false;
    firmware.crcMatches = false;
    firmware.pagesReceived = 0;
    firmware.image.assign(FirmwareUpload::kBufferSize, 0xFF);
}

// Page n lands at n*256 and must end inside the image: 133376 bytes give pages 0 to 520.
// pagesReceived counts stores, so a repeated page counts twice. data must hold 256 bytes.
bool ModuleState::StorePage(std::uint16_t page, const std::uint8_t* data)
{
    const std::size_t offset = static_cast<std::size_t>(page) * FirmwareUpload::kPageSize;
    if (!firmware.active || offset + FirmwareUpload::kPageSize > firmware.image.size())
        return false;
    std::copy(data, data + FirmwareUpload::kPageSize, firmware.image.begin() + static_cast<std::ptrdiff_t>(offset));
    ++firmware.pagesReceived;
    return true;
}

// complete is set even when the image has no usable header. crcMatches then stays as it was, which
// is false after BeginUpload.
void ModuleState::EndUpload()
{
    firmware.active = false;
    firmware.complete = true;
    const auto& image = firmware.image;
    // The words read below lie in bytes 512 to 521.
    if (image.size() < 522)
        return;
    // The image names its page count and size; its CRC word follows the pages, low byte first.
    const std::size_t size = static_cast<std::size_t>(Le16(image, 512)) * Le16(image, 514);
    // Four pages of 256 give size 1024. The CRC covers bytes 0 to 1023 and is read from 1024 and
    // 1025, so size + 2 must fit.
    if (size == 0 || size + 2 > image.size())
        return;
    const std::uint16_t crc = ServiceCrc16(image.data(), static_cast<std::uint16_t>(size));
    firmware.crcMatches = crc == Le16(image, size);
    if (firmware.crcMatches) {
        // The high byte is the major number: bytes 0x05 and 0x02 give 0x0205, which is major 2,
        // minor 5.
        const std::uint16_t version = Le16(image, 520);
        memory.config[cfg::kFwMajor] = static_cast<std::uint8_t>(version >> 8);
        memory.config[cfg::kFwMinor] = static_cast<std::uint8_t>(version & 0xFF);
    }
}

void ModuleState::CountFrameError()
{
    CountError(kFrameErrors);
}

}  // namespace qtm::sim
