#include "config/configuration_page.h"

#include "base/string_ids.h"
#include "base/text_format.h"

#include <algorithm>

namespace qtm {

namespace {

constexpr int kModuleNameCount = 12;
constexpr int kFirstNamedType = 100;

// Entries 1 and 2 name the two modules; every other entry is unknown.
int ModuleNameId(int entry)
{
    switch (entry) {
    case 1:
        return ids::kReportQtm202kDescription;
    case 2:
        return ids::kReportQtm502kDescription;
    default:
        return ids::kReportUnknownDevice;
    }
}

struct SupportedGroup {
    int family;
    int suffixId;
};

constexpr SupportedGroup kSupportedGroups[] = {
    {0x01, ids::kConfigGroupDs2401}, {0x10, ids::kConfigGroupDs1820},  {0x22, ids::kConfigGroupDs1822},
    {0x26, ids::kConfigGroupDs2438}, {0x28, ids::kConfigGroupDs18b20}, {0x29, ids::kConfigGroupDs2408},
};

using enum EnableRule;

constexpr ControlEnable kEnables[] = {
    {1030, Always},   {1033, Always},                                                            // firmware, read
    {1003, Never},    {1018, Never},    {1005, Never},    {1008, Never},                         // fixed settings
    {1133, Hidden},   {1032, Hidden},   {1048, Hidden},                                          // communication log
    {1029, WithFlag}, {1000, WithFlag}, {1097, WithFlag}, {1004, WithFlag}, {1021, WithFlag},   // configuration
    {1035, WithFlag}, {1025, WithFlag}, {1010, WithFlag}, {1009, WithFlag}, {1095, WithFlag},
    {1096, WithFlag}, {1196, WithFlag}, {1197, WithFlag},
    {1046, WithFlag}, {1044, WithFlag}, {1060, WithFlag}, {1028, WithFlag}, {1066, WithFlag},   // diagnostics
    {1050, WithFlag}, {1074, WithFlag}, {1072, WithFlag}, {1057, WithFlag}, {1055, WithFlag},
    {1053, WithFlag},
};

constexpr int kProtocolItems[] = {ids::kConfigProtocolModbusSlave, ids::kConfigProtocolSms};
constexpr int kDataBitsItems[] = {ids::kReportFiveBits, ids::kReportSixBits, ids::kReportSevenBits,
                                  ids::kReportEightBits};
constexpr int kParityItems[] = {ids::kReportParityNone, ids::kReportParityEven, ids::kReportParityOdd};
constexpr int kStopBitsItems[] = {ids::kReportOneBit, ids::kReportTwoBits};
constexpr int kOneWireSpeedItems[] = {ids::kConfigOneWireStandard, ids::kConfigOneWireOverdrive};
constexpr int kDataFormatItems[] = {ids::kConfigDataFormatSignedInt, ids::kConfigDataFormatEngineeringUnits,
                                    ids::kConfigDataFormatFsr, ids::kConfigDataFormatThc};

constexpr ConfigurationList kLists[] = {
    {1003, "protocol", kProtocolItems},   {1018, "bytesize1", kDataBitsItems},
    {1021, "parity1", kParityItems},      {1035, "stopbits1", kStopBitsItems},
    {1005, "baudrate2", kOneWireSpeedItems}, {1008, "dataformat", kDataFormatItems},
};

}  // namespace

std::span<const ConfigurationList> ConfigurationLists()
{
    return kLists;
}

std::string ModuleLineText(const ModuleConfig& config, const StringTable& strings)
{
    const int entry =
        config.moduleType < kFirstNamedType ? 0 : std::min(config.moduleType - kFirstNamedType, kModuleNameCount - 1);
    return FormatText("%d - %s", {config.moduleType, strings.Text(ModuleNameId(entry))});
}

std::vector<std::string> GroupListLines(const ModuleConfig& config, const StringTable& strings)
{
    std::vector<std::string> lines;
    for (int i = 0; i < std::min(config.groupCount, kMaxGroups); ++i) {
        const int family = config.groups[static_cast<std::size_t>(i)];
        const auto* supported = std::find_if(std::begin(kSupportedGroups), std::end(kSupportedGroups),
                                             [family](const SupportedGroup& g) { return g.family == family; });
        std::string line = FormatText("%02X - ", {family});
        if (supported != std::end(kSupportedGroups))
            line += strings.Text(ids::kConfigSupportedGroup) + strings.Text(supported->suffixId);
        else
            line += strings.Text(ids::kConfigUnsupportedGroup);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::span<const ControlEnable> ConfigurationPageEnables()
{
    return kEnables;
}

}  // namespace qtm
