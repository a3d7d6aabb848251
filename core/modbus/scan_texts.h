// The words a bus scan is shown in, shared by the command line and the window.
#pragma once

#include "base/string_table.h"
#include "modbus/bus_scan.h"

#include <chrono>
#include <string>
#include <vector>

namespace qtm {

// "45 s", "3 min 05 s", "1 h 12 min"; seconds rounded up, so that a wait never shows as 0 s.
std::string ScanTimeText(std::chrono::milliseconds time, const StringTable& strings);
// "247 addresses at 3 line settings: about 1 min 02 s"
std::string ScanEstimateText(const BusScanSettings& settings, const StringTable& strings);
// What the scan has to add to its results: the line settings the port refused, the answers that
// were no frame. One sentence each.
std::vector<std::string> ScanNotes(const ScanOutcome& outcome, const StringTable& strings);
// "QTM-502K" or "another device".
std::string DeviceTypeText(const FoundDevice& device, const StringTable& strings);

}  // namespace qtm
