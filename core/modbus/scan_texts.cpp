/*
 * Puts a bus scan into words for display, every sentence from a string-table template filled by
 * FormatText: durations, the scan's estimate, the notes on refused line settings and garbled
 * answers, and the device type found.
 */
#include "modbus/scan_texts.h"

#include "base/string_ids.h"
#include "base/text_format.h"

namespace qtm {

std::string ScanTimeText(std::chrono::milliseconds time, const StringTable& strings)
{
    // Rounded up first: 1500 ms becomes 2 s, and 3725 s shows as 1 h 2 min with the 5 s dropped.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(time).count();
    constexpr long long kMinute = 60;
    constexpr long long kHour = 60 * kMinute;
    if (seconds >= kHour)
        return FormatText(strings.Text(ids::kScanHours), {seconds / kHour, (seconds % kHour) / kMinute});
    if (seconds >= kMinute)
        return FormatText(strings.Text(ids::kScanMinutes), {seconds / kMinute, seconds % kMinute});
    return FormatText(strings.Text(ids::kScanSeconds), {seconds});
}

std::string ScanEstimateText(const BusScanSettings& settings, const StringTable& strings)
{
    return FormatText(strings.Text(ids::kScanEstimate),
                      {ScanAddressCount(settings), static_cast<int>(ScanLines(settings).size()),
                       ScanTimeText(EstimatedScanTime(settings), strings)});
}

std::vector<std::string> ScanNotes(const ScanOutcome& outcome, const StringTable& strings)
{
    std::vector<std::string> notes;
    // One note per refused line setting, then one for garbled answers only when there were any.
    for (const LineSettings& line : outcome.refusedLines)
        notes.push_back(FormatText(strings.Text(ids::kScanLineRefused), {LineSettingsText(line)}));
    if (outcome.garbled > 0)
        notes.push_back(FormatText(strings.Text(ids::kScanGarbled), {outcome.garbled}));
    return notes;
}

std::string DeviceTypeText(const FoundDevice& device, const StringTable& strings)
{
    // Every outcome other than Qtm502k reads as another device.
    return strings.Text(device.outcome == ProbeOutcome::Qtm502k ? ids::kScanQtm502k : ids::kScanOtherDevice);
}

}  // namespace qtm
