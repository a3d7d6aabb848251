/*
 * Turns one monitor cycle's per-channel read results into recorded readings. ChannelReadings
 * builds each row from the same cell texts the channel grid shows, through ComputeChannelCell, and
 * RecordChannelCycle stamps the rows with the current system time and appends them to the
 * recorder.
 */
#include "channels/monitor_readings.h"

#include "base/string_ids.h"
#include "channels/cell_rules.h"

#include <algorithm>

namespace qtm {

std::vector<Reading> ChannelReadings(const CQtmUtilDoc& doc, const StringTable& strings,
                                     const std::vector<TransactionResult>& reads)
{
    std::vector<Reading> readings;
    // Only channels that have both a record and a read result are listed: with 5 channels and 3
    // results, channels 3 and 4 are skipped.
    const int channels = std::min(doc.channelCount, static_cast<int>(reads.size()));
    for (int i = 0; i < channels; ++i) {
        auto text = [&](int column) { return ComputeChannelCell(doc, i, column, strings).text; };
        const TransactionResult read = reads[static_cast<std::size_t>(i)];
        // A failed read still gives a row, with its serial number and place, empty value, unit and
        // status fields, and the failure's text.
        if (read != result::kSuccess) {
            readings.push_back({i, text(grid::kSerialNumber), text(grid::kPlace), {}, {}, {},
                                ReadFailureText(read, strings)});
            continue;
        }
        // A channel whose status was never read gives no row at all.
        if (doc.GetChannelState(i).status == kStatusNotRead)
            continue;
        Reading r{i, text(grid::kSerialNumber), text(grid::kPlace), text(grid::kValue), text(grid::kValueUnit), {},
                  strings.Text(ids::kRecordReadOk)};
        for (int bit = 0; bit < kReadingStatusBits; ++bit)
            r.status[static_cast<std::size_t>(bit)] = text(grid::kBelowLo + bit);
        readings.push_back(std::move(r));
    }
    return readings;
}

bool RecordChannelCycle(ReadingRecorder& recorder, const CQtmUtilDoc& doc, const StringTable& strings,
                        const std::vector<TransactionResult>& reads)
{
    const auto when = std::chrono::system_clock::now();
    return recorder.Append(ChannelReadings(doc, strings, reads), when);
}

}  // namespace qtm
