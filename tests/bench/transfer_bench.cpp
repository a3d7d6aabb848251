// Whole operations against the virtual module on a line of a given speed (its wire baud), at the
// standard pace and with fast transfers. Each run reports its floor beside the time it took: the
// pauses the operation keeps plus the time its replies spend on the wire, a reply counting only
// where it outlasts the waits that run meanwhile (the pre-read pause, the poller's pause after a
// send), and the frame gap of the port's line between two exchanges with fast transfers. The
// service link's line is 9600 baud whatever the wire: at 115200 its gap stays that of 9600 baud,
// while the Modbus poll runs its line at the wire's speed. "ratio" is the time
// over the floor; "cost_ms" the time beyond the floor per exchange: what the program, the
// pseudo-terminal and the scheduler add; "cpu_ms" the processor time per exchange of the program
// and the virtual module together.
//
// Arguments of every benchmark: wire baud, fast transfers (0/1)[, channels].
#include "channels/channel_transfers.h"
#include "config/firmware_update.h"
#include "config/module_configuration.h"
#include "link/line_settings.h"
#include "modbus/modbus_poller.h"
#include "operation/operation_context.h"

#include "firmware_image.h"
#include "recording_progress.h"
#include "recording_prompts.h"
#include "test_files.h"

#include "sim/virtual_module.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <unistd.h>

using namespace qtm;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Adds up the floor of the exchanges and pauses it is told of, in the order they happen.
class FloorTrace : public ILinkTrace {
public:
    FloorTrace(std::uint32_t wireBaud, std::uint32_t lineBaud, bool fast, std::chrono::milliseconds preRead)
        : baud_(wireBaud), gap_(FrameGap(lineBaud)), fast_(fast), preRead_(fast ? 0ms : preRead)
    {
    }

    void Frame(Clock::time_point, FrameDirection direction, std::span<const std::uint8_t> bytes) override
    {
        std::lock_guard lock(mutex_);
        if (direction == FrameDirection::Tx) {
            if (fast_ && exchanges_ > 0)
                floor_ += gap_;
            inExchange_ = true;
            window_ = preRead_;
            return;
        }
        // The virtual module holds a reply back for its time on the wire, in whole milliseconds.
        const std::chrono::milliseconds wire(bytes.size() * 10 * 1000 / baud_);
        floor_ += std::max<Clock::duration>(window_, wire);
        inExchange_ = false;
        ++exchanges_;
    }
    void Result(Clock::time_point, TransactionResult) override {}

    // A pause of the operation: inside an exchange it runs while the reply travels.
    void Pause(std::chrono::milliseconds d)
    {
        std::lock_guard lock(mutex_);
        (inExchange_ ? window_ : floor_) += d;
    }

    Clock::duration Floor() const
    {
        std::lock_guard lock(mutex_);
        return floor_;
    }
    int Exchanges() const
    {
        std::lock_guard lock(mutex_);
        return exchanges_;
    }

private:
    const std::uint32_t baud_;
    const std::chrono::microseconds gap_;
    const bool fast_;
    const std::chrono::milliseconds preRead_;
    mutable std::mutex mutex_;
    Clock::duration floor_{};
    Clock::duration window_{};
    bool inExchange_ = false;
    int exchanges_ = 0;
};

// The virtual module at the benchmark's wire baud, the link to it at the benchmark's pace, and
// an operation context whose pauses really wait and are counted into the floor.
struct Bench {
    explicit Bench(const benchmark::State& state, int channels = 100)
        : wireBaud(static_cast<std::uint32_t>(state.range(0))), fast(state.range(1) != 0),
          module(Options(channels, wireBaud)), link(prompts, StringTable::BuiltIn(Language::English))
    {
        std::string error;
        started = module.Start(&error);
        link.SetPort(1, module.DevicePath());
        link.SetReplyTimeout(5000);
        opened = started && link.OpenPort() == 1;
    }

    static sim::VirtualModuleOptions Options(int channels, std::uint32_t wireBaud)
    {
        sim::VirtualModuleOptions o;
        o.module.channels = channels;
        o.module.seed = 3;
        o.wireBaud = wireBaud;
        return o;
    }

    // Runs `operation` once as the timed iteration, at the benchmark's pace, and reports it.
    // `lineBaud`: the baud rate of the port's line while the operation runs.
    void Measure(benchmark::State& state, const std::function<bool(OperationContext&)>& operation,
                 std::uint32_t lineBaud = ServiceLineSettings().baudRate)
    {
        if (!opened) {
            state.SkipWithError("cannot reach the virtual module");
            return;
        }
        link.SetFastTransfers(fast);
        auto floor = std::make_shared<FloorTrace>(wireBaud, lineBaud, fast, CCSerial::kDefaultPreReadPause);
        link.SetTrace(floor);
        OperationContext ctx{link, doc, StringTable::BuiltIn(Language::English), prompts, progress,
                             [floor](std::chrono::milliseconds d) {
                                 floor->Pause(d);
                                 SleepPause(d);
                             }};
        for (auto _ : state) {
            const auto start = Clock::now();
            const std::clock_t cpuStart = std::clock();
            const bool ok = operation(ctx);
            const std::chrono::duration<double> took = Clock::now() - start;
            const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
            if (!ok) {
                state.SkipWithError("the operation failed");
                break;
            }
            Report(state, took, cpu, *floor);
        }
        link.SetTrace(nullptr);
    }

    static void Report(benchmark::State& state, std::chrono::duration<double> took, double cpuSeconds,
                       const FloorTrace& floor)
    {
        const std::chrono::duration<double> f = floor.Floor();
        state.SetIterationTime(took.count());
        state.counters["floor_s"] = f.count();
        state.counters["ratio"] = took / f;
        state.counters["exchanges"] = floor.Exchanges();
        const int exchanges = std::max(1, floor.Exchanges());
        state.counters["cost_ms"] = (took - f).count() * 1000 / exchanges;
        state.counters["cpu_ms"] = cpuSeconds * 1000 / exchanges;
    }

    // Fills the document's channels quickly, outside the measurement.
    bool ReadChannelsFirst()
    {
        link.SetFastTransfers(true);
        OperationContext ctx{link, doc, StringTable::BuiltIn(Language::English), prompts, progress,
                             [](std::chrono::milliseconds) {}};
        return ReadConfiguration(ctx) && ReadAllChannels(ctx).ok;
    }

    std::uint32_t wireBaud;
    bool fast;
    sim::VirtualModule module;
    test::RecordingPrompts prompts;
    test::RecordingProgress progress;
    CServiceLink link;
    CQtmUtilDoc doc{&prompts};
    bool started = false;
    bool opened = false;
};

void BM_ReadConfig(benchmark::State& state)
{
    Bench bench(state);
    bench.Measure(state, [](OperationContext& ctx) { return ReadConfiguration(ctx); });
}

void BM_ReadChannels(benchmark::State& state)
{
    Bench bench(state, static_cast<int>(state.range(2)));
    bench.doc.channelCount = static_cast<int>(state.range(2));
    bench.Measure(state, [](OperationContext& ctx) { return ReadAllChannels(ctx).ok; });
}

// Every channel of a 64-channel module changed and written back, then the conversion.
void BM_SaveChannels(benchmark::State& state)
{
    Bench bench(state, 64);
    if (!bench.ReadChannelsFirst()) {
        state.SkipWithError("cannot read the channels first");
        return;
    }
    for (int k = 0; k < bench.doc.channelCount; ++k)
        bench.doc.Channel(k).modified = 1;
    bench.Measure(state, [&](OperationContext& ctx) {
        bench.prompts.AnswerNext(true);  // save the channels?
        return SaveChangedChannels(ctx).ok;
    });
}

// One cycle of the Modbus poller on a line of the wire's baud rate; the scan interval is 0.
void BM_PollCycle(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(2));
    Bench bench(state, channels);
    bench.doc.channelCount = channels;
    const auto bauds = BaudRateList();
    const int baudIndex = static_cast<int>(std::find(bauds.begin(), bauds.end(), bench.wireBaud) - bauds.begin());
    CommunicationLog log;
    bench.link.SetMessageBoxSwitch(true);
    bench.Measure(
        state,
        [&](OperationContext& ctx) {
            ModbusPoller poller(ctx.link, ctx.doc, log, ctx.pause);
            poller.StopAfter(1);
            poller.Start({1, baudIndex, 3, 0, 0, 3});
            const bool done = poller.WaitForCycles(1);
            poller.Stop();
            return done && poller.FailedRequests() == 0;
        },
        bench.wireBaud);
}

// A firmware image of 64 pages: the configuration read that checks the version, then the upload.
void BM_FirmwareUpload(benchmark::State& state)
{
    Bench bench(state);
    const test::TempFolder folder("qtm-bench");
    const std::string path = folder.File("firmware.bin");
    test::WriteFile(path, test::MakeFirmware({64}));
    bench.Measure(state, [&](OperationContext& ctx) {
        bench.prompts.AnswerNext(true);  // send the firmware?
        return UpdateFirmware(ctx, path) == FirmwareUpdateResult::Done;
    });
}

// Wire baud x fast transfers, with the channel counts given.
void Paces(benchmark::internal::Benchmark* b, std::initializer_list<int> channels)
{
    for (int baud : {9600, 115200})
        for (int fast : {0, 1}) {
            if (channels.size() == 0)
                b->Args({baud, fast});
            for (int n : channels)
                b->Args({baud, fast, n});
        }
    if (channels.size() == 0)
        b->ArgNames({"baud", "fast"});
    else
        b->ArgNames({"baud", "fast", "channels"});
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadConfig)->Name("read-config")->Apply([](auto* b) { Paces(b, {}); });
BENCHMARK(BM_ReadChannels)->Name("read-channels")->Apply([](auto* b) { Paces(b, {64, 100}); });
BENCHMARK(BM_SaveChannels)->Name("save-channels-64")->Apply([](auto* b) { Paces(b, {}); });
BENCHMARK(BM_PollCycle)->Name("poll-cycle")->Apply([](auto* b) { Paces(b, {64, 100}); });
BENCHMARK(BM_FirmwareUpload)->Name("firmware-64-pages")->Apply([](auto* b) { Paces(b, {}); });

}  // namespace

BENCHMARK_MAIN();
