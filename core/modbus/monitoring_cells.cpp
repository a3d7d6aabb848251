#include "modbus/monitoring_cells.h"

#include "base/text_format.h"

#include <algorithm>
#include "model/qtm_util_doc.h"
#include "model/sensor_scales.h"

namespace qtm {

namespace {

std::uint16_t Word(std::int16_t v)
{
    return static_cast<std::uint16_t>(v);
}

struct Scale {
    bool known;              // a family the tables name; others get a leading "!"
    double limitFactor;      // limits: raw x factor
    double correctionFactor; // correction: raw x factor
    double valueFactor;      // value: raw x factor
};

Scale MonitoringScale(int f, int t)
{
    switch (f) {
    case family::kDS2401:
    case family::kDS1820:
    case family::kDS1822:
    case family::kDS18B20:
        return {true, 1, 0.01, 0.01};
    case family::kDS2408:
        return {true, 1, 0.01, 1};  // its value shows as hexadecimal
    case family::kDS2438:
        if (t == 1 || (t >= 8 && t <= 10))
            return {true, 10, 0.1, 0.1};
        if (t == 7)
            return {true, 100, 1, 1};
        if (t >= 2 && t <= 6)
            return {true, 1, 0.1, 0.01};
        return {true, 1, 0.01, 0.01};
    case family::kDS2762:
        if (t >= 1 && t <= 3)
            return {true, 10, 0.1, 0.1};
        return {true, 1, 0.01, 0.01};
    default:
        return {false, 1, 0.01, 0.01};
    }
}

// The unit id, or 0 where the cell stays as it was (a DS2408 of another type).
int UnitId(int f, int t)
{
    static constexpr int kDs2438[] = {32944, 32947, 32945, 32948, 32949, 32950,
                                      32951, 32952, 32954, 32953, 32955, 32956};  // types 1-12
    static constexpr int kDs2762[] = {32952, 32954, 32953};                      // types 1-3
    switch (f) {
    case family::kDS2401: return 32957;
    case family::kDS1820:
    case family::kDS1822:
    case family::kDS18B20: return 32946;
    case family::kDS2438: return t >= 1 && t <= 12 ? kDs2438[t - 1] : 32965;
    case family::kDS2408: return t == 1 ? 32958 : (t == 0 || t == 2) ? 32959 : 0;
    case family::kDS2762: return t >= 1 && t <= 3 ? kDs2762[t - 1] : 32965;
    default: return 32966;
    }
}

struct StatusColumn {
    int bit;
    int setId, clearId;
    Rgb setColour, clearColour;
};

// Columns 10 to 16.
constexpr StatusColumn kStatusColumns[] = {
    {3, 32967, 32968, colour::kLightYellow, colour::kWhite},
    {4, 32967, 32968, colour::kLightYellow, colour::kWhite},
    {2, 32942, 32943, colour::kWhite, colour::kLightYellow},
    {5, 32942, 32943, colour::kWhite, colour::kLightYellow},
    {0, 32942, 32943, colour::kLightYellow, colour::kWhite},
    {1, 32942, 32943, colour::kWhite, colour::kLightYellow},
    {7, 32939, 32938, colour::kLightYellow, colour::kWhite},
};

std::string Number(bool known, double value)
{
    return FormatText(known ? "%7.2f" : "!%7.2f", {value});
}

// A byte of the module's 8-bit text as UTF-8 (Latin-1 code points).
void AppendByte(std::string& out, std::uint8_t b)
{
    if (b < 0x80) {
        out += static_cast<char>(b);
    } else {
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
    }
}

}  // namespace

bool HasData(const ModbusImage& image, int channel)
{
    return Word(image.stateTemp[static_cast<std::size_t>(channel)]) != 0xFFFF;
}

MonitoringCell ComputeMonitoringCell(const ModbusImage& image, int channel, int column, const StringTable& strings)
{
    MonitoringCell cell;
    if (channel < 0 || channel >= ModbusImage::kChannels || column < 0 || column >= kMonitoringColumns)
        return cell;
    const auto k = static_cast<std::size_t>(channel);
    const std::uint16_t status = Word(image.stateTemp[k]);
    const int f = Word(image.sensorType[k]) >> 8;
    const int t = Word(image.sensorType[k]) & 0xFF;
    const Scale scale = MonitoringScale(f, t);
    const std::int16_t v = image.temp[k];

    if (column == 0) {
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
    if (column == 1) {
        std::string text;
        for (std::size_t i = 0; i < 9 && image.place[10 * k + i] != 0; ++i)
            AppendByte(text, image.place[10 * k + i]);
        return {true, text, {}, {}};
    }
    if (column == 5 || column == 6)
        return {true, {}, {}, column == 5 ? image.enable[k] : image.set[k]};
    if (status == 0xFFFF)
        return cell;

    switch (column) {
    case 2: return {true, Number(scale.known, image.tempLo[k] * scale.limitFactor), {}, {}};
    case 3: return {true, Number(scale.known, image.tempHi[k] * scale.limitFactor), {}, {}};
    case 4: return {true, Number(scale.known, image.tempOffset[k] * scale.correctionFactor), {}, {}};
    case 7: return {true, FormatText("%7.2f", {v / 100.0}), {}, {}};
    case 8:
        if (f == family::kDS2408)
            return {true, FormatText("%02X", {Word(v)}), {}, {}};
        return {true, Number(scale.known, v * scale.valueFactor), {}, {}};
    case 9: {
        const int unit = UnitId(f, t);
        return unit == 0 ? cell : MonitoringCell{true, strings.Text(unit), {}, {}};
    }
    default: {
        const StatusColumn& s = kStatusColumns[column - 10];
        const bool set = (status >> s.bit) & 1;
        return {true, strings.Text(set ? s.setId : s.clearId), set ? s.setColour : s.clearColour, {}};
    }
    }
}

std::optional<ValueColours> ValueCellColours(const ModbusImage& image, int channel)
{
    if (!HasData(image, channel))
        return std::nullopt;
    const std::uint16_t status = Word(image.stateTemp[static_cast<std::size_t>(channel)]);
    if (status & 0x10)
        return ValueColours{colour::kRed, colour::kWhite};
    if (status & 0x08)
        return ValueColours{colour::kBlue, colour::kWhite};
    return ValueColours{colour::kGreen, colour::kBlack};
}

bool ProgressRange::SetRange(int lower, int upper)
{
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
    const long long percent = (static_cast<long long>(value) - lower_) * 100 / (upper_ - lower_);
    return static_cast<int>(std::clamp<long long>(percent, 0, 100));
}

std::vector<int> AlarmingChannels(const CQtmUtilDoc& doc)
{
    std::vector<int> channels;
    for (int i = 0; i < doc.channelCount; ++i) {
        const int status = doc.GetChannelState(i).status;
        if (status == kStatusNotRead || (status & 0x18) != 0)
            channels.push_back(i);
    }
    return channels;
}

}  // namespace qtm
