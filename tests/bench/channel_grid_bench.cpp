// What the channel grid costs to paint at its size on the page of a 1024 x 768 window: the whole
// grid after the page said every record may have changed (as after a read of all channels), the
// same with a new readout of every channel so that every row shown is computed anew, and the one
// row a monitor readout changed. Offscreen, with the channels of the example plant file.
#include "base/string_table.h"
#include "gui/pages/channels/channel_table_model.h"
#include "gui/pages/channels/v502k_cfg_ug.h"
#include "link/block_addresses.h"
#include "model/qtm_util_doc.h"
#include "recording_prompts.h"

#include <QApplication>
#include <QHeaderView>

#include <benchmark/benchmark.h>

namespace {

using namespace qtm;

// The grid's size on the channels page of a 1024 x 768 window.
constexpr QSize kPageGridSize(780, 500);

// A readout of a channel: status byte and value, as the module's status block carries them.
void StoreReadout(CQtmUtilDoc& doc, int channel, int status, std::int16_t value)
{
    const std::uint8_t data[kChannelStatusSize] = {static_cast<std::uint8_t>(status),
                                                   static_cast<std::uint8_t>(value >> 8),
                                                   static_cast<std::uint8_t>(value & 0xFF)};
    doc.StoreChannelStatus(data, static_cast<std::uint16_t>(kBlockAddresses.channelStatusBase +
                                                            kChannelStatusSize * channel));
}

// The grid on a document whose channels are all configured (the file's sensors over and over)
// and measured.
struct GridBench {
    test::RecordingPrompts prompts;
    CQtmUtilDoc doc;
    ChannelTableModel model{doc, StringTable::BuiltIn(Language::English), prompts};
    CV502KCfgUG grid{model, prompts, QStringLiteral("Channel")};

    GridBench()
    {
        doc.OnOpenDocument(QTM_EXAMPLE_UTL, StringTable::BuiltIn(Language::English));
        doc.channelCount = kMaxChannels;
        int sensors = 0;
        while (sensors < kMaxChannels && !doc.Channel(sensors).sensorsn.empty())
            ++sensors;
        for (int channel = 0; channel < kMaxChannels; ++channel) {
            if (sensors > 0)
                doc.Channel(channel) = doc.Channel(channel % sensors);
            StoreReadout(doc, channel, 0x26, static_cast<std::int16_t>(2000 + channel));
        }
        grid.resize(kPageGridSize);
        grid.show();
        QApplication::processEvents();
    }
};

void BM_FullGridRepaint(benchmark::State& state)
{
    GridBench bench;
    for (auto _ : state) {
        bench.model.AllChanged();
        bench.grid.repaint();  // with the locked columns over it
    }
}
BENCHMARK(BM_FullGridRepaint)->Unit(benchmark::kMillisecond);

void BM_FullGridRepaintNewReadouts(benchmark::State& state)
{
    GridBench bench;
    std::int16_t value = 0;
    for (auto _ : state) {
        ++value;
        for (int channel = 0; channel < kMaxChannels; ++channel)
            StoreReadout(bench.doc, channel, 0x26, value);
        bench.model.AllChanged();
        bench.grid.repaint();
    }
}
BENCHMARK(BM_FullGridRepaintNewReadouts)->Unit(benchmark::kMillisecond);

// The monitor's readout of one channel in view: the changed row is found, computed and painted
// again.
void BM_MonitorRowUpdate(benchmark::State& state)
{
    constexpr int kShownRow = 5;
    GridBench bench;
    std::int16_t value = 0;
    for (auto _ : state) {
        StoreReadout(bench.doc, kShownRow, 0x26, ++value);
        bench.model.StatesChanged();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MonitorRowUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
