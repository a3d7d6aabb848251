/*
 * Computes each channel-grid cell from one channel record and its last readout, without changing
 * the document. Most configuration cells come straight from the record, with a pink background
 * while it is modified. Diagnostic cells stay empty until a readout exists; then they show the
 * scaled value, or one status bit each through kStatusColumns. Unit and value texts appear only
 * when RomCodeCheck accepts the serial number, and scaling uses the catalogue row found by family
 * and type.
 */
#include "channels/cell_rules.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "model/rom_code.h"
#include "model/sensor_catalogue.h"

namespace qtm {

namespace {

// Three blanks: the unit and value text of a channel whose serial number does not check.
constexpr const char* kNoUnit = "   ";

// One diagnostic column: the status bit it shows, and its text ids and backgrounds for that bit
// set and clear.
struct StatusColumn {
    int bit;
    int setId, clearId;
    Rgb setColour, clearColour;
};

// The status columns, from grid::kBelowLo on.
constexpr StatusColumn kStatusColumns[] = {
    {3, ids::kMarkAlarm, ids::kMarkNoAlarm, colour::kLightYellow, colour::kWhite},  // V<VL
    {4, ids::kMarkAlarm, ids::kMarkNoAlarm, colour::kLightYellow, colour::kWhite},  // V>VH
    {2, ids::kMarkYes, ids::kMarkNo, colour::kWhite, colour::kLightYellow},  // enabled
    {5, ids::kMarkYes, ids::kMarkNo, colour::kWhite, colour::kLightYellow},  // assigned
    {0, ids::kMarkYes, ids::kMarkNo, colour::kLightYellow, colour::kWhite},  // busy
    {1, ids::kMarkYes, ids::kMarkNo, colour::kWhite, colour::kLightYellow},  // detected
    {7, ids::kMarkError, ids::kMarkOk, colour::kLightYellow, colour::kWhite},  // CRC
};

// The entries of a unit list: each type from 1 up, numbered, with its unit.
std::string TypeList(int f, const StringTable& strings)
{
    std::string entries;
    // Only rows covering exactly one type, numbered 1 or more, make an entry, written as "3- "
    // followed by the unit text and a line end.
    for (const SensorRow& sensor : SensorRows())
        if (sensor.family == f && sensor.types.first == sensor.types.last && sensor.types.first >= 1)
            entries += std::to_string(sensor.types.first) + "- " + strings.Text(sensor.units.gridUnit) + "\n";
    return entries;
}

}  // namespace

bool RomCodeCheck(const std::string& sensorsn)
{
    RomCode rom;
    // The length is checked first, so a text of the wrong length never reaches IsRomCodeValid.
    return sensorsn.size() == 16 && IsRomCodeValid(sensorsn, rom);
}

std::string ScaledValueText(int f, int type, std::int16_t raw)
{
    const SensorRow& sensor = SensorOf(f, type);
    // A bit-pattern sensor prints raw as an unsigned 16-bit value, so -1 shows as 65535 in that
    // format.
    if (sensor.format.hexValue)
        return FormatText(sensor.format.hexValue, {static_cast<std::uint16_t>(raw)});
    // Divided in float before formatting: raw 400 with divisor 16 shows 25.
    const float shown = static_cast<float>(raw) / static_cast<float>(sensor.scale.valueDivisor);
    return FormatText(sensor.format.number, {static_cast<double>(shown)});
}

std::optional<double> ScaledValue(int f, int type, std::int16_t raw)
{
    const SensorRow& sensor = SensorOf(f, type);
    if (sensor.format.hexValue)
        return std::nullopt;
    return raw / static_cast<double>(sensor.scale.valueDivisor);
}

ChannelCell ComputeChannelCell(const CQtmUtilDoc& doc, int row, int column, const StringTable& strings)
{
    const ChannelConfig& rec = doc.Channel(row);
    ChannelCell cell;
    if (column <= grid::kAssigned)
        cell.background = rec.modified == 1 ? colour::kPink : colour::kWhite;
    // Only a serial number that checks names a sensor: the unit and value columns show nothing for any other.
    const bool hasSensor = RomCodeCheck(rec.sensorsn);
    const SensorUnits& units = SensorOf(rec.sensorfamily, rec.sensortype).units;

    switch (column) {
    case grid::kSerialNumber: cell.text = rec.sensorsn; return cell;
    case grid::kSerialCheck:
        // The serial number's verdict, in the texts shown: the edit rules' marks never reach the grid.
        cell.text =
            strings.Text(rec.sensorsn.empty() ? ids::kMarkLengthError : hasSensor ? ids::kMarkOk : ids::kMarkError);
        cell.background = hasSensor ? colour::kGreen : colour::kRed;
        return cell;
    case grid::kPlace: cell.text = rec.place; return cell;
    case grid::kLow: cell.text = rec.templo; return cell;
    case grid::kHigh: cell.text = rec.temphi; return cell;
    case grid::kOffset: cell.text = rec.tempoffset; return cell;
    case grid::kUnit:
        cell.text = hasSensor ? strings.Text(units.gridUnit) : kNoUnit;
        if (FamilyOf(rec.sensorfamily).typeList)
            cell.listEntries = TypeList(rec.sensorfamily, strings);
        return cell;
    case grid::kEnable: cell.check = rec.enable; return cell;
    case grid::kAssigned: cell.check = rec.set; return cell;
    default: break;
    }

    const ChannelState state = doc.GetChannelState(row);
    // Before any readout, every diagnostic cell stays empty and white.
    if (state.status == kStatusNotRead || column < grid::kValue || column >= kGridColumns)
        return cell;
    if (column == grid::kValue) {
        cell.text = hasSensor ? ScaledValueText(rec.sensorfamily, rec.sensortype, state.value) : kNoUnit;
        // Bit 3 (V<VL in kStatusColumns) wins over bit 4 (V>VH) when both are set; with neither,
        // the value is green on black text.
        if (state.status & 0x08) {
            cell.background = colour::kBlue;
            cell.textColour = colour::kWhite;
        } else if (state.status & 0x10) {
            cell.background = colour::kRed;
            cell.textColour = colour::kWhite;
        } else {
            cell.background = colour::kGreen;
            cell.textColour = colour::kBlack;
        }
        return cell;
    }
    if (column == grid::kValueUnit) {
        cell.text = hasSensor ? strings.Text(units.gridValueUnit) : kNoUnit;
        return cell;
    }
    // Columns kBelowLo to kCrc index kStatusColumns in order: kBusy is entry 4, which reads bit 0.
    const StatusColumn& s = kStatusColumns[column - grid::kBelowLo];
    const bool set = (state.status >> s.bit) & 1;
    cell.text = strings.Text(set ? s.setId : s.clearId);
    cell.background = set ? s.setColour : s.clearColour;
    return cell;
}

void StoreValueText(CQtmUtilDoc& doc, int row)
{
    const ChannelConfig& rec = doc.Channel(row);
    const ChannelState state = doc.GetChannelState(row);
    if (state.status != kStatusNotRead && RomCodeCheck(rec.sensorsn))
        doc.SetValueText(row, ScaledValueText(rec.sensorfamily, rec.sensortype, state.value));
}

}  // namespace qtm
