#include "channels/monitor_readings.h"

#include "channels/cell_rules.h"

namespace qtm {

std::vector<Reading> ChannelReadings(CQtmUtilDoc& doc, const StringTable& strings)
{
    std::vector<Reading> readings;
    for (int i = 0; i < doc.channelCount; ++i) {
        if (doc.GetChannelState(i).status == kStatusNotRead)
            continue;
        auto text = [&](int column) { return ComputeChannelCell(doc, i, column, strings).text; };
        Reading r{i, text(grid::kSerialNumber), text(grid::kPlace), text(grid::kValue), text(grid::kValueUnit), {}};
        for (int bit = 0; bit < kReadingStatusBits; ++bit)
            r.status[static_cast<std::size_t>(bit)] = text(grid::kBelowLo + bit);
        readings.push_back(std::move(r));
    }
    return readings;
}

bool RecordChannelCycle(ReadingRecorder& recorder, CQtmUtilDoc& doc, const StringTable& strings)
{
    const auto when = std::chrono::system_clock::now();
    return recorder.Append(ChannelReadings(doc, strings), when);
}

}  // namespace qtm
