/*
 * Builds the configuration report as plain text lines from the document's module configuration and
 * channels, with every wording looked up in the string table by id. The general sections come
 * first: identity, system alarms, RS485, 1-Wire, measurement and auto-assign, each closed by a gap
 * line. Then comes the page-break marker, then the channel list. PaginateReport puts the lines
 * before the marker on page 1 and prints the marker nowhere.
 */
#include "model/report.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/line_settings.h"
#include "model/qtm_util_doc.h"
#include "model/sensor_catalogue.h"

namespace qtm {

namespace {

constexpr const char* kSectionGap = "   ";

}  // namespace

bool IsPageBreak(std::string_view line)
{
    // Only a two-character "e1" or "E1" matches, so "e1 " or "e10" do not.
    return line.size() == 2 && (line[0] == 'e' || line[0] == 'E') && line[1] == '1';
}

std::vector<std::string> BuildReportLines(const CQtmUtilDoc& doc, const StringTable& strings)
{
    const ModuleConfig& c = doc.Config();
    auto t = [&](int id) { return strings.Text(id); };
    // A text followed by the entry of a list of texts, or nothing when the value is off the list.
    auto choice = [&](std::vector<std::string>& lines, int headId, int value, int firstId, int count) {
        // The list's ids must be consecutive from firstId. Example: bytesize1 3 with count 4 picks
        // kReportFiveBits + 3. A value of 4 or -1 drops the line entirely.
        if (value >= 0 && value < count)
            lines.push_back(t(headId) + t(firstId + value));
    };

    std::vector<std::string> lines;
    lines.push_back(t(ids::kReportModuleSpecification));
    std::string module;
    std::string shortName;
    if (c.moduleType == kQtm202k) {
        module = t(ids::kReportQtm202kDescription);
        shortName = t(ids::kReportQtm202k);
    } else if (c.moduleType == kQtm502k) {
        module = t(ids::kReportQtm502kDescription);
        shortName = t(ids::kReportQtm502k);
    } else {
        // For an unrecognised type, such as 7, both texts become the unknown-device text plus " -
        // 7". The channel lines then reuse it as the short name.
        module = t(ids::kReportUnknownDevice) + " - " + std::to_string(c.moduleType);
        shortName = module;
    }
    lines.push_back(module);
    lines.push_back(t(ids::kReportHardwareVersion) + c.hwVersionText);
    lines.push_back(t(ids::kReportFirmwareVersion) + c.fwVersionText);
    lines.push_back(kSectionGap);

    lines.push_back(t(ids::kReportSystemAlarms));
    lines.push_back(FormatText(t(ids::kReportSoundAlarm), {c.sysalarmsnd}));
    lines.push_back(kSectionGap);

    lines.push_back(t(ids::kReportRs485Configuration));
    lines.push_back(FormatText(t(ids::kReportModuleAddress), {c.devaddress}));
    // Only protocol 0 is named, as Modbus; any other value prints the unknown-protocol text.
    lines.push_back(t(c.protocol == 0 ? ids::kReportProtocolModbus : ids::kReportProtocolUnknown));
    const auto bauds = BaudRateList();
    // baudrate1 is an index into BaudRateList. An index outside the list omits the line.
    if (c.baudrate1 >= 0 && c.baudrate1 < static_cast<int>(bauds.size()))
        lines.push_back(t(ids::kReportRs485Baudrate) + std::to_string(bauds[static_cast<std::size_t>(c.baudrate1)]) +
                        " bps");
    choice(lines, ids::kReportDataBits, c.bytesize1, ids::kReportFiveBits, 4);
    choice(lines, ids::kReportParity, c.parity1, ids::kReportParityNone, 3);
    choice(lines, ids::kReportStopBits, c.stopbits1, ids::kReportOneBit, 2);
    lines.push_back(FormatText(t(ids::kReportFrameInterval), {c.frameinterval1}));
    lines.push_back(kSectionGap);

    lines.push_back(t(ids::kReportOneWireConfiguration));
    choice(lines, ids::kReportOneWireBaudrate, c.baudrate2, ids::kReportSpeedStandard, 2);
    if (c.groupCount > 0) {
        lines.push_back(t(ids::kReportSupportedGroups));
        lines.push_back(FormatText(t(ids::kReportSearchGroups), {c.groupCount}));
        // The kMaxGroups bound keeps the loop inside groups even when groupCount is larger.
        for (int i = 0; i < c.groupCount && i < kMaxGroups; ++i) {
            const int code = c.groups[static_cast<std::size_t>(i)];
            // Example: code 0x28 prints "28 - " followed by its family's group text. A code not in
            // the family list gets the unsupported-group text.
            lines.push_back(FormatText("%02X - ", {code}) + t(FamilyOf(code).groupTextId));
        }
    }
    lines.push_back(kSectionGap);

    lines.push_back(t(ids::kReportMeasurementConfiguration));
    lines.push_back(t(ids::kReportDataFormat) +
                    t(c.dataformat == 0 ? ids::kReportDataFormatSignedInt : ids::kReportDataFormatUnknown));
    lines.push_back(FormatText(t(ids::kReportReadoutPause), {c.tempreadstep}));
    lines.push_back(kSectionGap);
    lines.push_back(t(ids::kReportAutoAssignHeading));
    lines.push_back(FormatText(t(ids::kReportAutoAssignEnabled), {c.apcmode}));
    lines.push_back(FormatText(t(ids::kReportAutoAssignTemperature), {c.apcmodetemp}));
    lines.push_back(kSectionGap);
    // This marker is what separates page 1 from the channel pages when printing.
    lines.push_back(kPageBreakMarker);

    lines.push_back(t(ids::kReportChannelsHeading));
    // A channel with an empty serial number is skipped. Each listed channel adds four lines plus a
    // gap line.
    for (int i = 0; i < doc.channelCount; ++i) {
        const ChannelConfig& ch = doc.Channel(i);
        if (ch.sensorsn.empty())
            continue;
        const std::string unit = t(SensorOf(ch.sensorfamily, ch.sensortype).units.reportUnit);
        // The channel number printed is the zero-based index i.
        lines.push_back(FormatText(t(ids::kReportChannelSensor), {i, ch.sensorsn, shortName, c.devaddress}));
        lines.push_back(FormatText(t(ids::kReportChannelLocation), {ch.place}));
        lines.push_back(
            FormatText(t(ids::kReportChannelLimits), {ch.templo, unit, ch.temphi, unit, ch.tempoffset, unit}));
        lines.push_back(t(ids::kReportChannelEnable) + t(ch.enable ? ids::kReportYes : ids::kReportNo) +
                        t(ids::kReportChannelAssigned) + t(ch.set ? ids::kReportYes : ids::kReportNo));
        lines.push_back(kSectionGap);
    }
    return lines;
}

}  // namespace qtm
