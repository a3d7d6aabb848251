#include "modbus/monitoring_readings.h"

#include "modbus/monitoring_cells.h"
#include "model/qtm_util_doc.h"

#include <algorithm>

namespace qtm {

std::vector<Reading> MonitoringReadings(const ModbusImage& image, int channelCount, const StringTable& strings)
{
    std::vector<Reading> readings;
    const int channels = std::min(channelCount, ModbusImage::kChannels);
    for (int k = 0; k < channels; ++k) {
        if (!HasData(image, k))
            continue;
        auto text = [&](int column) { return ComputeMonitoringCell(image, k, column, strings).text; };
        Reading r{k, text(monitoring::kSerialNumber), text(monitoring::kPlace), text(monitoring::kValue),
                  text(monitoring::kUnit), {}};
        for (int bit = 0; bit < kReadingStatusBits; ++bit)
            r.status[static_cast<std::size_t>(bit)] = text(monitoring::kBelowLo + bit);
        readings.push_back(std::move(r));
    }
    return readings;
}

bool RecordMonitoringCycle(ReadingRecorder& recorder, const CQtmUtilDoc& doc, const StringTable& strings)
{
    const auto when = std::chrono::system_clock::now();
    return recorder.Append(MonitoringReadings(doc.GetModbusImage(), doc.channelCount, strings), when);
}

}  // namespace qtm
