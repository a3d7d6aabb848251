// What each cell of the channel grid shows, computed from the document's records. The GUI's
// table model is a thin map over this.
#pragma once

#include "base/colours.h"
#include "base/string_table.h"
#include "model/qtm_util_doc.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qtm {

// The channel grid's columns.
namespace grid {
enum Column : int {
    kSerialNumber, kSerialCheck, kPlace, kLow, kHigh, kOffset, kUnit, kEnable, kAssigned,  // configuration
    kValue, kValueUnit, kBelowLo, kAboveHi, kEnabled, kAssignedBit, kBusy, kDetected, kCrc,  // diagnostics
};
}  // namespace grid

inline constexpr int kGridColumns = grid::kCrc + 1;

struct ChannelCell {
    std::string text;                // empty and white when nothing is known
    Rgb background = colour::kWhite;
    std::optional<Rgb> textColour;   // the cell's own text colour, when it has one
    std::optional<int> check;        // grid::kEnable and grid::kAssigned
    std::string listEntries;         // the unit list of a DS2408 (grid::kUnit)
};

// The cell of `column` of channel `row`, from the record and its readout alone: any cell can be
// computed by itself, in any order, and computing one changes nothing.
ChannelCell ComputeChannelCell(const CQtmUtilDoc& doc, int row, int column, const StringTable& strings);

// Keeps the value that grid::kValue shows in the channel's valueText, once a readout of a channel
// whose serial number names a sensor came in; otherwise the stored text stays as it was.
void StoreValueText(CQtmUtilDoc& doc, int row);

// The serial number check: 16 characters whose CRC-8 checks.
bool RomCodeCheck(const std::string& sensorsn);

// The shown value of a raw measurement, by family and type.
std::string ScaledValueText(int family, int type, std::int16_t raw);
// The same as a number in the sensor's units; nothing for a bit pattern (a switch's state).
std::optional<double> ScaledValue(int family, int type, std::int16_t raw);

}  // namespace qtm
