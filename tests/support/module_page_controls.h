// The module page's controls by the rule that enables them: what the page's rule table must say
// and what the page on the screen must do.
#pragma once

#include "base/control_ids.h"

namespace qtm::test::module_page {

namespace controls = qtm::controls;

inline constexpr int kAlways[] = {controls::kChangeFirmwareButton, controls::kReadConfigButton};
inline constexpr int kNever[] = {controls::kProtocolCombo, controls::kDataBitsCombo, controls::kOneWireBaudRateCombo,
                                 controls::kDataFormatCombo};
inline constexpr int kHidden[] = {controls::kModuleCommLogGroup, controls::kModuleCommLogList,
                                  controls::kDeleteModuleCommLogButton};
// Enabled once a configuration has been read.
inline constexpr int kWithRead[] = {
    controls::kSaveConfigButton,           controls::kModuleAddressEdit,
    controls::kSystemAlarmCheck,           controls::kRs485BaudRateCombo,
    controls::kParityCombo,                controls::kStopBitsCombo,
    controls::kFrameIntervalEdit,          controls::kGroupList,
    controls::kReadoutPauseEdit,           controls::kAutoAssignCheck,
    controls::kAutoAssignTemperatureEdit,  controls::kSingleReadingCheck,
    controls::kWriteThTlCheck,             controls::kReadRs485CountersButton,
    controls::kDeleteRs485CountersButton,  controls::kBusDiagnosticsList,
    controls::kReadBusDiagnosticsButton,   controls::kReadOneWireCountersButton,
    controls::kDeleteOneWireCountersButton, controls::kReadRestartCountersButton,
    controls::kDeleteBrownOutCounterButton, controls::kDeleteButtonCounterButton,
    controls::kDeletePowerOnCounterButton, controls::kDeleteWatchdogCounterButton};

}  // namespace qtm::test::module_page
