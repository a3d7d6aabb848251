#include "channels/cell_rules.h"

#include "base/text_format.h"
#include "model/rom_code.h"
#include "model/sensor_scales.h"

namespace qtm {

namespace {

constexpr const char* kNoUnit = "   ";

struct UnitIds {
    int column6;
    int column10;
};

UnitIds UnitOf(int f, int type)
{
    static constexpr int kDs2438[] = {0, 32944, 32947, 32945, 32948, 32949, 32950,
                                      32951, 32952, 32954, 32953, 32955, 32956};  // types 1-12
    static constexpr int kDs2762[] = {0, 32952, 32954, 32953};                   // types 1-3
    switch (f) {
    case family::kDS2401: return {32957, 32957};
    case family::kDS1820:
    case family::kDS1822:
    case family::kDS18B20: return {32946, 32946};
    case family::kDS2438:
        if (type == 0)
            return {32964, 32965};
        return type >= 1 && type <= 12 ? UnitIds{kDs2438[type], kDs2438[type]} : UnitIds{32965, 32965};
    case family::kDS2408:
        if (type == 0)
            return {32964, 32959};
        return type == 1 ? UnitIds{32958, 32958} : type == 2 ? UnitIds{32959, 32959} : UnitIds{32965, 32965};
    case family::kDS2762:
        return type >= 1 && type <= 3 ? UnitIds{kDs2762[type], kDs2762[type]} : UnitIds{32965, 32965};
    default: return {32966, 32966};
    }
}

struct StatusColumn {
    int bit;
    int setId, clearId;
    Rgb setColour, clearColour;
};

// Columns 11 to 17.
constexpr StatusColumn kStatusColumns[] = {
    {3, 32967, 32968, colour::kLightYellow, colour::kWhite},  // V<VL
    {4, 32967, 32968, colour::kLightYellow, colour::kWhite},  // V>VH
    {2, 32942, 32943, colour::kWhite, colour::kLightYellow},  // enabled
    {5, 32942, 32943, colour::kWhite, colour::kLightYellow},  // assigned
    {0, 32942, 32943, colour::kLightYellow, colour::kWhite},  // busy
    {1, 32942, 32943, colour::kWhite, colour::kLightYellow},  // detected
    {7, 32939, 32938, colour::kLightYellow, colour::kWhite},  // CRC
};

}  // namespace

bool RomCodeCheck(const std::string& sensorsn)
{
    RomCode rom;
    return sensorsn.size() == 16 && IsRomCodeValid(sensorsn, rom);
}

std::string ScaledValueText(int f, int type, std::int16_t raw)
{
    if (f == family::kDS2408)
        return FormatText(type <= 2 ? "%04X" : "%02X", {static_cast<std::uint16_t>(raw)});
    float divisor = 100.0f;
    if ((f == family::kDS2438 && (type == 1 || (type >= 8 && type <= 10))) ||
        (f == family::kDS2762 && type >= 1 && type <= 3))
        divisor = 10.0f;
    else if (f == family::kDS2438 && type == 7)
        divisor = 1.0f;
    const bool known = IsKnownFamily(f);
    const float shown = static_cast<float>(raw) / divisor;
    return FormatText(known ? "%7.2f" : "!%7.2f", {static_cast<double>(shown)});
}

ChannelCell ComputeChannelCell(CQtmUtilDoc& doc, int row, int column, const StringTable& strings)
{
    ChannelConfig& rec = doc.Channel(row);
    ChannelCell cell;
    if (column <= 8)
        cell.background = rec.modified == 1 ? colour::kPink : colour::kWhite;
    const bool romValid = RomCodeCheck(rec.sensorsn);
    const bool hasSensor = !rec.sensorsn.empty() && romValid;
    const UnitIds units = UnitOf(rec.sensorfamily, rec.sensortype);

    switch (column) {
    case 0:
        cell.text = rec.sensorsn;
        rec.snCheckText = strings.Text(rec.sensorsn.empty() ? 32940 : romValid ? 32938 : 32939);
        return cell;
    case 1:
        cell.text = rec.snCheckText;
        // The serial number's verdict colours its cell.
        cell.background = rec.sensorsn.empty() || !romValid ? colour::kRed : colour::kGreen;
        return cell;
    case 2: cell.text = rec.place; return cell;
    case 3: cell.text = rec.templo; return cell;
    case 4: cell.text = rec.temphi; return cell;
    case 5: cell.text = rec.tempoffset; return cell;
    case 6:
        cell.text = hasSensor ? strings.Text(units.column6) : kNoUnit;
        if (rec.sensorfamily == family::kDS2408)
            cell.listEntries = "1- " + strings.Text(32958) + "\n2- " + strings.Text(32959) + "\n";
        return cell;
    case 7: cell.check = rec.enable; return cell;
    case 8: cell.check = rec.set; return cell;
    default: break;
    }

    const ChannelState state = doc.GetChannelState(row);
    if (state.status == kStatusNotRead || column < 9 || column >= kGridColumns)
        return cell;
    if (column == 9) {
        if (hasSensor) {
            cell.text = ScaledValueText(rec.sensorfamily, rec.sensortype, state.value);
            doc.SetValueText(row, cell.text);
        } else {
            cell.text = kNoUnit;
        }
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
    if (column == 10) {
        cell.text = hasSensor ? strings.Text(units.column10) : kNoUnit;
        return cell;
    }
    const StatusColumn& s = kStatusColumns[column - 11];
    const bool set = (state.status >> s.bit) & 1;
    cell.text = strings.Text(set ? s.setId : s.clearId);
    cell.background = set ? s.setColour : s.clearColour;
    return cell;
}

}  // namespace qtm
