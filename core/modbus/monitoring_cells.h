// What the monitoring grid shows, from the Modbus images; the progress bar's fill; which channels
// sound the alarm.
#pragma once

#include "base/colours.h"
#include "base/string_table.h"
#include "model/modbus_image.h"

#include <optional>
#include <string>
#include <vector>

namespace qtm {

class CQtmUtilDoc;

// The monitoring grid's columns.
namespace monitoring {
enum Column : int {
    kSerialNumber, kPlace, kLow, kHigh, kOffset, kEnable, kAssigned, kBar, kValue, kUnit,
    kBelowLo, kAboveHi, kEnabled, kAssignedBit, kBusy, kDetected, kCrc,  // status bits
};
}  // namespace monitoring

inline constexpr int kMonitoringColumns = monitoring::kCrc + 1;

struct MonitoringCell {
    bool changed = false;  // false: the cell keeps what it showed (a channel without data)
    std::string text;
    std::optional<Rgb> background;
    std::optional<int> check;  // monitoring::kEnable and monitoring::kAssigned
};

// The bit of the status register that a status column (monitoring::kBelowLo on) shows.
int StatusColumnBit(int column);

// A channel without data reads 0xFFFF in its status register.
bool HasData(const ModbusImage& image, int channel);

MonitoringCell ComputeMonitoringCell(const ModbusImage& image, int channel, int column, const StringTable& strings);

// A channel's reading as numbers in the units the grid shows them in. Nothing for a channel
// without data, or whose value is a bit pattern rather than a quantity.
struct ChannelReading {
    double value;
    double low;
    double high;
};
std::optional<ChannelReading> ReadingOf(const ModbusImage& image, int channel);

// The Value cell's colours, as they show from the next redraw: blue below Lo, red above Hi (red
// wins), else green. Nothing for a channel without data: it keeps its colours.
struct ValueColours {
    Rgb background;
    Rgb text;
};
std::optional<ValueColours> ValueCellColours(const ModbusImage& image, int channel);

// The bar cells' range: refuses an empty or reversed range and keeps the one it had.
class ProgressRange {
public:
    bool SetRange(int lower, int upper);
    // The filled share of a cell whose number truncates to `value`: 0-100, integer arithmetic.
    int Percent(int value) const;
    int Lower() const { return lower_; }
    int Upper() const { return upper_; }

private:
    int lower_ = -55;
    int upper_ = 125;
};

// The channels in use whose live Modbus status has data and is below Lo or above Hi, as the grid
// shows them: each beeps once per alarm tick.
std::vector<int> AlarmingChannels(const CQtmUtilDoc& doc);

}  // namespace qtm
