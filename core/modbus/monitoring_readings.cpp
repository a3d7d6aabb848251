/*
 * Builds a recording's rows from one completed poll cycle. For each channel up to the channel
 * count, ReadingRead finds whether the cycle's requests covered its Temp, StateTemp and SensorType
 * registers and how they went; MonitoringReadings then fills a Reading from the monitoring grid's
 * cell texts, or from a failure text when a read failed. RecordMonitoringCycle stamps the rows
 * with the wall-clock time and hands them to the recorder.
 */
#include "modbus/monitoring_readings.h"

#include "base/string_ids.h"
#include "link/block_addresses.h"
#include "modbus/monitoring_cells.h"
#include "model/qtm_util_doc.h"

#include <algorithm>
#include <optional>

namespace qtm {

namespace {

// The blocks a reading's value, unit and status come from.
constexpr ModbusBlock kReadingBlocks[] = {ModbusBlock::Temp, ModbusBlock::StateTemp, ModbusBlock::SensorType};

// How the requests for channel k's reading went in a cycle: the first failure, or success;
// nothing when the cycle did not ask for all of them.
std::optional<TransactionResult> ReadingRead(const std::vector<PollOutcome>& cycle, int channel)
{
    TransactionResult read = result::kSuccess;
    for (const ModbusBlock block : kReadingBlocks) {
        // Request addresses are made relative to the block's first address: with first 100, a
        // request at 110 for 20 registers covers channels 10 to 29.
        const int first = kBlockAddresses.modbusBlocks[static_cast<std::size_t>(block)];
        const auto asked = std::find_if(cycle.begin(), cycle.end(), [&](const PollOutcome& o) {
            return o.request.block == block && channel >= o.request.start - first &&
                   channel < o.request.start - first + o.request.count;
        });
        // One block not covered is enough to leave the channel out of this cycle.
        if (asked == cycle.end())
            return std::nullopt;
        // Keeps the first failure in block order; later results do not overwrite it.
        if (read == result::kSuccess)
            read = asked->result;
    }
    return read;
}

}  // namespace

std::vector<Reading> MonitoringReadings(const ModbusImage& image, int channelCount, const StringTable& strings,
                                        const std::vector<PollOutcome>& cycle)
{
    std::vector<Reading> readings;
    const int channels = std::min(channelCount, ModbusImage::kChannels);
    for (int k = 0; k < channels; ++k) {
        const std::optional<TransactionResult> read = ReadingRead(cycle, k);
        // Channels this cycle did not cover, or without data, give no row at all rather than an
        // empty one.
        if (!read || !HasData(image, k))
            continue;
        auto text = [&](int column) { return ComputeMonitoringCell(image, k, column, strings).text; };
        // A failed read records only the serial number and place, with value, unit and status left
        // empty and the failure as its text.
        if (*read != result::kSuccess) {
            readings.push_back({k, text(monitoring::kSerialNumber), text(monitoring::kPlace), {}, {}, {},
                                ReadFailureText(*read, strings)});
            continue;
        }
        Reading r{k, text(monitoring::kSerialNumber), text(monitoring::kPlace), text(monitoring::kValue),
                  text(monitoring::kUnit), {}, strings.Text(ids::kRecordReadOk)};
        // Status texts follow the grid's status columns in order from kBelowLo.
        for (int bit = 0; bit < kReadingStatusBits; ++bit)
            r.status[static_cast<std::size_t>(bit)] = text(monitoring::kBelowLo + bit);
        readings.push_back(std::move(r));
    }
    return readings;
}

bool RecordMonitoringCycle(ReadingRecorder& recorder, const CQtmUtilDoc& doc, const StringTable& strings,
                           const std::vector<PollOutcome>& cycle)
{
    const auto when = std::chrono::system_clock::now();
    return recorder.Append(MonitoringReadings(doc.GetModbusImage(), doc.channelCount, strings, cycle), when);
}

}  // namespace qtm
