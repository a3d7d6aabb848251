/*
 * Turns the per-channel registers of a ModbusImage into what the monitoring grid shows: each
 * cell's text, background and check state, the Value cell's colours, a channel's reading as
 * numbers, and which channels are in alarm. Each channel's status word in stateTemp decides
 * whether it has data: 0xFFFF means none, and most columns then leave the cell unchanged. The
 * sensor type register is split into its high and low byte and looked up with SensorOf, whose row
 * supplies the number format, the scaling factors and the unit. Status columns map through
 * kStatusColumns, indexed from monitoring::kBelowLo, to a bit, two texts and two colours;
 * ProgressRange keeps the bar's range apart from all of this.
 */
#include "modbus/monitoring_cells.h"

#include "base/string_ids.h"
#include "base/text_format.h"

#include <algorithm>
#include "model/qtm_util_doc.h"
#include "model/sensor_catalogue.h"

namespace qtm {

namespace {

// Reinterprets the signed register as its 16-bit pattern, so that -1 compares equal to 0xFFFF and
// shifts and masks see no sign extension.
std::uint16_t Word(std::int16_t v)
{
    return static_cast<std::uint16_t>(v);
}

// One status column: the status bit it tests, and the string id and background it shows when that
// bit is set or clear.
struct StatusColumn {
    int bit;
    int setId, clearId;
    Rgb setColour, clearColour;
};

// The status columns, from monitoring::kBelowLo on.
constexpr StatusColumn kStatusColumns[] = {
    {3, ids::kMarkAlarm, ids::kMarkNoAlarm, colour::kLightYellow, colour::kWhite},
    {4, ids::kMarkAlarm, ids::kMarkNoAlarm, colour::kLightYellow, colour::kWhite},
    {2, ids::kMarkYes, ids::kMarkNo, colour::kWhite, colour::kLightYellow},
    {5, ids::kMarkYes, ids::kMarkNo, colour::kWhite, colour::kLightYellow},
    {0, ids::kMarkYes, ids::kMarkNo, colour::kLightYellow, colour::kWhite},
    {1, ids::kMarkYes, ids::kMarkNo, colour::kWhite, colour::kLightYellow},
    {7, ids::kMarkError, ids::kMarkOk, colour::kLightYellow, colour::kWhite},
};

}  // namespace

// Expects a status column, kBelowLo through kCrc; for example kAboveHi picks entry 1, which tests
// bit 4.
int StatusColumnBit(int column)
{
    return kStatusColumns[column - monitoring::kBelowLo].bit;
}

bool HasData(const ModbusImage& image, int channel)
{
    return Word(image.stateTemp[static_cast<std::size_t>(channel)]) != 0xFFFF;
}

// Out-of-range channel or column gives a cell with changed false; serial number, place, enable and
// assigned are filled even without data, every other column only when the status word is not
// 0xFFFF.
MonitoringCell ComputeMonitoringCell(const ModbusImage& image, int channel, int column, const StringTable& strings)
{
    MonitoringCell cell;
    if (channel < 0 || channel >= ModbusImage::kChannels || column < 0 || column >= kMonitoringColumns)
        return cell;
    const auto k = static_cast<std::size_t>(channel);
    const std::uint16_t status = Word(image.stateTemp[k]);
    // The high byte goes to f and the low byte to t: sensorType 0x0203 gives f = 2, t = 3.
    const int f = Word(image.sensorType[k]) >> 8;
    const int t = Word(image.sensorType[k]) & 0xFF;
    const SensorRow& sensor = SensorOf(f, t);
    // Numbers in the sensor's display units, as the row's format prints them.
    auto number = [&](double value) { return FormatText(sensor.format.number, {value}); };
    // Divides the raw register by the row's divisor: raw 2534 with divisor 100 prints 25.34 in the
    // row's number format.
    auto scaled = [&](std::int16_t raw, int divisor) { return number(raw * (1.0 / divisor)); };
    const std::int16_t v = image.temp[k];

    // Eight bytes per channel, starting at 8 * k, as sixteen hex digits; all 0x00 or all 0xFF
    // shows as empty text.
    if (column == monitoring::kSerialNumber) {
        std::string text;
        bool zeros = true, ones = true;
        for (std::size_t i = 0; i < 8; ++i) {
            const std::uint8_t b = image.sensorSN[8 * k + i];
            text += FormatText("%02X", {b});
            zeros = zeros && b == 0x00;
            ones = ones && b == 0xFF;
        }
        return {true, zeros || ones ? std::string() : text, {}, {}};
    }
    if (column == monitoring::kPlace) {
        // Place records lie 10 bytes apart; the text ends at the first zero byte or after
        // kPlaceLength bytes and is decoded with the image's code page.
        const auto record = image.place.begin() + static_cast<std::ptrdiff_t>(10 * k);
        const auto end = std::find(record, record + kPlaceLength, 0);
        return {true, DecodeNarrow(std::string(record, end), image.placeCodePage), {}, {}};
    }
    if (column == monitoring::kEnable || column == monitoring::kAssigned)
        return {true, {}, {}, column == monitoring::kEnable ? image.enable[k] : image.set[k]};
    if (status == 0xFFFF)
        return cell;

    switch (column) {
    // Limits are stored so that they are multiplied by limitFactor, not divided, to reach display
    // units.
    case monitoring::kLow: return {true, number(image.tempLo[k] * static_cast<double>(sensor.scale.limitFactor)), {}, {}};
    case monitoring::kHigh: return {true, number(image.tempHi[k] * static_cast<double>(sensor.scale.limitFactor)), {}, {}};
    case monitoring::kOffset: return {true, scaled(image.tempOffset[k], sensor.scale.correctionFactor), {}, {}};
    // The bar's text ignores the sensor's scaling: always value / 100 with two decimals in seven
    // characters, so 2534 shows as "  25.34".
    case monitoring::kBar: return {true, FormatText("%7.2f", {v / 100.0}), {}, {}};
    case monitoring::kValue:
        // A bit pattern shows as two hexadecimal digits here, whatever the channel grid shows.
        if (sensor.format.hexValue)
            return {true, FormatText("%02X", {Word(v)}), {}, {}};
        return {true, scaled(v, sensor.scale.valueDivisor), {}, {}};
    case monitoring::kUnit: {
        const int unit = sensor.units.monitoringUnit;
        // Unit id 0 means the sensor has no unit, and the cell keeps what it showed.
        return unit == 0 ? cell : MonitoringCell{true, strings.Text(unit), {}, {}};
    }
    default: {
        const StatusColumn& s = kStatusColumns[column - monitoring::kBelowLo];
        // Tests this column's bit of the status word; the set or clear text and colour follow from
        // it.
        const bool set = (status >> s.bit) & 1;
        return {true, strings.Text(set ? s.setId : s.clearId), set ? s.setColour : s.clearColour, {}};
    }
    }
}

std::optional<ChannelReading> ReadingOf(const ModbusImage& image, int channel)
{
    if (channel < 0 || channel >= ModbusImage::kChannels || !HasData(image, channel))
        return std::nullopt;
    const auto k = static_cast<std::size_t>(channel);
    const SensorRow& sensor = SensorOf(Word(image.sensorType[k]) >> 8, Word(image.sensorType[k]) & 0xFF);
    if (sensor.format.hexValue)
        return std::nullopt;
    const double limitFactor = sensor.scale.limitFactor;
    // Same scaling as the grid: the value divided by valueDivisor, the limits multiplied by
    // limitFactor.
    return ChannelReading{image.temp[k] / static_cast<double>(sensor.scale.valueDivisor), image.tempLo[k] * limitFactor,
                          image.tempHi[k] * limitFactor};
}

std::optional<ValueColours> ValueCellColours(const ModbusImage& image, int channel)
{
    // Expects a channel within 0 to ModbusImage::kChannels - 1, as it indexes the image without a
    // range check of its own.
    if (!HasData(image, channel))
        return std::nullopt;
    const std::uint16_t status = Word(image.stateTemp[static_cast<std::size_t>(channel)]);
    // Bit 4 (above Hi) is tested before bit 3 (below Lo), so red wins when both are set.
    if (status & 0x10)
        return ValueColours{colour::kRed, colour::kWhite};
    if (status & 0x08)
        return ValueColours{colour::kBlue, colour::kWhite};
    return ValueColours{colour::kGreen, colour::kBlack};
}

bool ProgressRange::SetRange(int lower, int upper)
{
    // An empty or reversed range is refused and the old one kept, so Percent divides by a positive
    // width.
    if (upper <= lower)
        return false;
    lower_ = lower;
    upper_ = upper;
    return true;
}

int ProgressRange::Percent(int value) const
{
    if (upper_ == lower_)
        return 0;
    // Default -55 to 125 with value 35: (35 + 55) * 100 / 180 = 50; values outside the range clamp
    // to 0 or 100, and the 64-bit arithmetic keeps extreme ints from overflowing.
    const long long percent = (static_cast<long long>(value) - lower_) * 100 / (upper_ - lower_);
    return static_cast<int>(std::clamp<long long>(percent, 0, 100));
}

std::vector<int> AlarmingChannels(const CQtmUtilDoc& doc)
{
    // V<VL and V>VH: the bits of the grid's two alarm columns.
    constexpr std::uint16_t kAlarmBits = (1u << kStatusColumns[0].bit) | (1u << kStatusColumns[1].bit);
    // Takes one copy of the image so that every channel is checked against the same state.
    const ModbusImage image = doc.GetModbusImage();
    // Channels beyond what the image holds are never looked at.
    const int count = std::min(doc.channelCount, ModbusImage::kChannels);
    std::vector<int> channels;
    for (int k = 0; k < count; ++k) {
        if (HasData(image, k) && (Word(image.stateTemp[static_cast<std::size_t>(k)]) & kAlarmBits) != 0)
            channels.push_back(k);
    }
    return channels;
}

}  // namespace qtm
