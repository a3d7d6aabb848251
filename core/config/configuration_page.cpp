/*
 * Holds the configuration page's fixed tables and turns the module's configuration into display
 * text. ConfigurationLists pairs each combo box with a key string and its item texts, and
 * ConfigurationPageEnables gives each listed control its enable rule. ModuleLineText shows the
 * module type number with a name, and GroupListLines shows each family code in the group list,
 * marking it as supported or unsupported.
 */
#include "config/configuration_page.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "base/text_format.h"

#include <algorithm>

namespace qtm {

namespace {

// Caps the module-name entry at 11; only entries 1 and 2 have their own names.
constexpr int kModuleNameCount = 12;
// The lowest module type that maps to an entry above 0.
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

// Family codes shown as supported, each with the suffix text appended to its line; any code not
// listed is shown as unsupported.
constexpr SupportedGroup kSupportedGroups[] = {
    {0x01, ids::kConfigGroupDs2401}, {0x10, ids::kConfigGroupDs1820},  {0x22, ids::kConfigGroupDs1822},
    {0x26, ids::kConfigGroupDs2438}, {0x28, ids::kConfigGroupDs18b20}, {0x29, ids::kConfigGroupDs2408},
};

using enum EnableRule;

// One enable rule for each control listed; the page applies them.
constexpr ControlEnable kEnables[] = {
    // firmware, read
    {controls::kChangeFirmwareButton, Always}, {controls::kReadConfigButton, Always},
    // fixed settings
    {controls::kProtocolCombo, Never}, {controls::kDataBitsCombo, Never}, {controls::kOneWireBaudRateCombo, Never},
    {controls::kDataFormatCombo, Never},
    // communication log
    {controls::kModuleCommLogGroup, Hidden}, {controls::kModuleCommLogList, Hidden},
    {controls::kDeleteModuleCommLogButton, Hidden},
    // configuration
    {controls::kSaveConfigButton, WithFlag}, {controls::kModuleAddressEdit, WithFlag},
    {controls::kSystemAlarmCheck, WithFlag}, {controls::kRs485BaudRateCombo, WithFlag},
    {controls::kParityCombo, WithFlag}, {controls::kStopBitsCombo, WithFlag},
    {controls::kFrameIntervalEdit, WithFlag}, {controls::kGroupList, WithFlag},
    {controls::kReadoutPauseEdit, WithFlag}, {controls::kAutoAssignCheck, WithFlag},
    {controls::kAutoAssignTemperatureEdit, WithFlag}, {controls::kSingleReadingCheck, WithFlag},
    {controls::kWriteThTlCheck, WithFlag},
    // diagnostics
    {controls::kReadRs485CountersButton, WithFlag}, {controls::kDeleteRs485CountersButton, WithFlag},
    {controls::kBusDiagnosticsList, WithFlag}, {controls::kReadBusDiagnosticsButton, WithFlag},
    {controls::kReadOneWireCountersButton, WithFlag}, {controls::kDeleteOneWireCountersButton, WithFlag},
    {controls::kReadRestartCountersButton, WithFlag}, {controls::kDeleteBrownOutCounterButton, WithFlag},
    {controls::kDeleteButtonCounterButton, WithFlag}, {controls::kDeletePowerOnCounterButton, WithFlag},
    {controls::kDeleteWatchdogCounterButton, WithFlag},
};

constexpr int kProtocolItems[] = {ids::kConfigProtocolModbusSlave, ids::kConfigProtocolSms};
constexpr int kDataBitsItems[] = {ids::kReportFiveBits, ids::kReportSixBits, ids::kReportSevenBits,
                                  ids::kReportEightBits};
constexpr int kParityItems[] = {ids::kReportParityNone, ids::kReportParityEven, ids::kReportParityOdd};
constexpr int kStopBitsItems[] = {ids::kReportOneBit, ids::kReportTwoBits};
constexpr int kOneWireSpeedItems[] = {ids::kConfigOneWireStandard, ids::kConfigOneWireOverdrive};
constexpr int kDataFormatItems[] = {ids::kConfigDataFormatSignedInt, ids::kConfigDataFormatEngineeringUnits,
                                    ids::kConfigDataFormatFsr, ids::kConfigDataFormatThc};

// Each combo is paired with a key string and the text ids of its items. The spans returned point
// into these namespace-scope arrays, which live as long as the program.
constexpr ConfigurationList kLists[] = {
    {controls::kProtocolCombo, "protocol", kProtocolItems},
    {controls::kDataBitsCombo, "bytesize1", kDataBitsItems},
    {controls::kParityCombo, "parity1", kParityItems},
    {controls::kStopBitsCombo, "stopbits1", kStopBitsItems},
    {controls::kOneWireBaudRateCombo, "baudrate2", kOneWireSpeedItems},
    {controls::kDataFormatCombo, "dataformat", kDataFormatItems},
};

}  // namespace

std::span<const ConfigurationList> ConfigurationLists()
{
    return kLists;
}

std::string ModuleLineText(const ModuleConfig& config, const StringTable& strings)
{
    // Types below 100 give entry 0, the unknown name; 101 gives entry 1 and 102 entry 2; 150 is
    // capped at entry 11, also unknown. So type 102 shows as "102 - " followed by the second
    // module's description.
    const int entry =
        config.moduleType < kFirstNamedType ? 0 : std::min(config.moduleType - kFirstNamedType, kModuleNameCount - 1);
    return FormatText("%d - %s", {config.moduleType, strings.Text(ModuleNameId(entry))});
}

std::vector<std::string> GroupListLines(const ModuleConfig& config, const StringTable& strings)
{
    std::vector<std::string> lines;
    // The count is capped at kMaxGroups so that no index goes past the array; a count of zero or
    // less gives no lines.
    for (int i = 0; i < std::min(config.groupCount, kMaxGroups); ++i) {
        const int family = config.groups[static_cast<std::size_t>(i)];
        const auto* supported = std::find_if(std::begin(kSupportedGroups), std::end(kSupportedGroups),
                                             [family](const SupportedGroup& g) { return g.family == family; });
        // The family code is printed as two hex digits: family 0x28 starts its line with "28 - ",
        // followed by the supported text and its suffix.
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
