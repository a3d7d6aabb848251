#include "model/report.h"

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
    return line.size() == 2 && (line[0] == 'e' || line[0] == 'E') && line[1] == '1';
}

std::vector<std::string> BuildReportLines(const CQtmUtilDoc& doc, const StringTable& strings)
{
    const ModuleConfig& c = doc.Config();
    auto t = [&](int id) { return strings.Text(id); };
    // A text followed by the entry of a list of texts, or nothing when the value is off the list.
    auto choice = [&](std::vector<std::string>& lines, int headId, int value, int firstId, int count) {
        if (value >= 0 && value < count)
            lines.push_back(t(headId) + t(firstId + value));
    };

    std::vector<std::string> lines;
    lines.push_back(t(33216));
    std::string module;
    std::string shortName;
    if (c.moduleType == kQtm202k) {
        module = t(33217);
        shortName = t(33219);
    } else if (c.moduleType == kQtm502k) {
        module = t(33218);
        shortName = t(33220);
    } else {
        module = t(33221) + " - " + std::to_string(c.moduleType);
        shortName = module;
    }
    lines.push_back(module);
    lines.push_back(t(33222) + c.hwVersionText);
    lines.push_back(t(33223) + c.fwVersionText);
    lines.push_back(kSectionGap);

    lines.push_back(t(33225));
    lines.push_back(FormatText(t(33226), {c.sysalarmsnd}));
    lines.push_back(kSectionGap);

    lines.push_back(t(33232));
    lines.push_back(FormatText(t(33233), {c.devaddress}));
    lines.push_back(t(c.protocol == 0 ? 33235 : 33234));
    const auto bauds = BaudRateList();
    if (c.baudrate1 >= 0 && c.baudrate1 < static_cast<int>(bauds.size()))
        lines.push_back(t(33236) + std::to_string(bauds[static_cast<std::size_t>(c.baudrate1)]) + " bps");
    choice(lines, 33237, c.bytesize1, 33246, 4);
    choice(lines, 33239, c.parity1, 33240, 3);
    choice(lines, 33243, c.stopbits1, 33244, 2);
    lines.push_back(FormatText(t(33250), {c.frameinterval1}));
    lines.push_back(kSectionGap);

    lines.push_back(t(33252));
    choice(lines, 33253, c.baudrate2, 33255, 2);
    if (c.groupCount > 0) {
        lines.push_back(t(33257));
        lines.push_back(FormatText(t(33269), {c.groupCount}));
        for (int i = 0; i < c.groupCount && i < kMaxGroups; ++i) {
            const int code = c.groups[static_cast<std::size_t>(i)];
            lines.push_back(FormatText("%02X - ", {code}) + t(FamilyOf(code).groupTextId));
        }
    }
    lines.push_back(kSectionGap);

    lines.push_back(t(33271));
    lines.push_back(t(33272) + t(c.dataformat == 0 ? 33274 : 33273));
    lines.push_back(FormatText(t(33275), {c.tempreadstep}));
    lines.push_back(kSectionGap);
    lines.push_back(t(33277));
    lines.push_back(FormatText(t(33278), {c.apcmode}));
    lines.push_back(FormatText(t(33279), {c.apcmodetemp}));
    lines.push_back(kSectionGap);
    lines.push_back(kPageBreakMarker);

    lines.push_back(t(33281));
    for (int i = 0; i < doc.channelCount; ++i) {
        const ChannelConfig& ch = doc.Channel(i);
        if (ch.sensorsn.empty())
            continue;
        const std::string unit = t(SensorOf(ch.sensorfamily, ch.sensortype).units.reportUnit);
        lines.push_back(FormatText(t(33282), {i, ch.sensorsn, shortName, c.devaddress}));
        lines.push_back(FormatText(t(33283), {ch.place}));
        lines.push_back(FormatText(t(33291), {ch.templo, unit, ch.temphi, unit, ch.tempoffset, unit}));
        lines.push_back(t(33292) + t(ch.enable ? 33294 : 33295) + t(33293) + t(ch.set ? 33294 : 33295));
        lines.push_back(kSectionGap);
    }
    return lines;
}

}  // namespace qtm
