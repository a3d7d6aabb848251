// What the Modbus monitoring page costs: one refresh of the grid's 100 rows, the program's share of
// a core while it monitors a module on a 9600 baud line, the time unticking Monitoring takes on a
// silent module, and the memory the log holds after many poll cycles. Runs on Qt's offscreen
// platform.
#include "app_fixture.h"
#include "child_process.h"
#include "recording_trace.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/modbus/log_model.h"
#include "gui/pages/modbus/monitoring_grid.h"
#include "gui/pages/modbus/monitoring_model.h"
#include "gui/pages/modbus/v502k_mb_view.h"
#include "gui/widgets/control_id.h"
#include "link/frame_log.h"
#include "model/qtm_util_doc.h"
#include "modbus/communication_log.h"
#include "sim/virtual_module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <time.h>

namespace {

namespace controls = qtm::controls;

constexpr int kChannels = qtm::ModbusImage::kChannels;
constexpr int kLookMs = 250;

// Big-endian registers of one block for every channel.
std::vector<std::uint8_t> Registers(const std::function<std::uint16_t(int)>& value, int perChannel = 1)
{
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < kChannels * perChannel; ++k) {
        const std::uint16_t v = value(k / perChannel);
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return bytes;
}

// 100 DS18B20 channels between 10 and 30 °C, their values one step apart from `base`.
void FillImage(qtm::CQtmUtilDoc& doc, int base)
{
    using qtm::ModbusBlock;
    doc.StoreModbusRegisters(ModbusBlock::SensorType, Registers([](int) { return 0x2800; }), 300);
    doc.StoreModbusRegisters(ModbusBlock::SensorSN, Registers([](int k) { return 0x2800 + k; }, 4), 400);
    doc.StoreModbusRegisters(ModbusBlock::Place, Registers([](int) { return 0x4141; }, 5), 800);
    doc.StoreModbusRegisters(ModbusBlock::TempLo, Registers([](int) { return 10; }), 1300);
    doc.StoreModbusRegisters(ModbusBlock::TempHi, Registers([](int) { return 30; }), 1400);
    doc.StoreModbusRegisters(ModbusBlock::Enable, Registers([](int) { return 1; }), 1600);
    doc.StoreModbusRegisters(ModbusBlock::Set, Registers([](int) { return 1; }), 1700);
    doc.StoreModbusRegisters(ModbusBlock::Temp, Registers([&](int k) { return 500 + base + 40 * k; }), 0);
    // Every other refresh half the channels cross their high limit.
    doc.StoreModbusRegisters(ModbusBlock::StateTemp,
                             Registers([&](int k) { return (k + base) % 2 == 0 ? 0x26 : 0x36; }), 200);
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One tick of the refresh timer with every value changed: the model recomputes its 1700 cells and
// the grid, 1024 x 768 on screen, repaints what it was told of.
void BM_GridRefresh(benchmark::State& state)
{
    const qtm::StringTable& strings = qtm::StringTable::BuiltIn(qtm::Language::English);
    qtm::CQtmUtilDoc doc;
    MonitoringModel model(strings);
    model.SetDocument(&doc);
    CV502KMBUG grid(model, QStringLiteral("Channel"));
    grid.resize(760, 500);
    grid.show();
    int base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillImage(doc, base++ % 2);
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.Refresh());
        grid.viewport()->repaint();
    }
}
BENCHMARK(BM_GridRefresh)->Unit(benchmark::kMillisecond);

// The program monitoring the virtual module, a process of its own on a 9600 baud line, as the
// page polls it: the CPU time of the program's process over the time that passed.
void BM_MonitoringCpuShare(benchmark::State& state)
{
    qtm::test::ChildProcess module(QTM_SIM_BINARY, {"--wire-baud", "9600"});
    const std::string device = module.FirstLine();
    if (device.empty()) {
        state.SkipWithError("qtm-sim did not start");
        return;
    }
    AppFixture fixture;
    fixture.SetDevices({{"ttyQtmSim", "virtual module", device}});  // a serial name, as the port list wants
    fixture.WriteSettings("[serial]\ncomport=" + device + "\n");
    if (!fixture.Start({QStringLiteral("--lang"), QStringLiteral("en")})) {
        state.SkipWithError("QTMUtil did not start");
        return;
    }
    CMainFrame& frame = fixture.Frame();
    frame.Tree().setCurrentItem(frame.Tree().ItemOf(qtm::ids::kNavigationModbus));
    QApplication::processEvents();
    auto* page = static_cast<CV502KMBView*>(frame.Pages().View(qtm::PageId::Modbus));
    page->findChild<QAbstractButton*>(ControlName(controls::kModbusMonitoringCheck))->click();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const int until = page->CompletedCycles() + 1;
        QElapsedTimer elapsed;
        elapsed.start();
        const double before = ProcessCpuSeconds();
        // The event loop waits as the program's does; a slow timer looks at the cycles.
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (page->CompletedCycles() >= until)
                loop.quit();
        });
        look.start(kLookMs);
        loop.exec();
        const double seconds = static_cast<double>(elapsed.nsecsElapsed()) * 1e-9;
        cpu += ProcessCpuSeconds() - before;
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    page->findChild<QAbstractButton*>(ControlName(controls::kModbusMonitoringCheck))->click();
}
BENCHMARK(BM_MonitoringCpuShare)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

// Unticking Monitoring while the reply of a silent module is awaited at the default 10 s reply
// time-out: the time until the click has returned, the poller ended. After each stop the next
// request first waits out what a late reply could still bring (up to two time-outs), so only a
// few stops are timed.
void BM_UntickMonitoringOnASilentModule(benchmark::State& state)
{
    AppFixture fixture;
    if (!fixture.StartWithModule({QStringLiteral("--lang"), QStringLiteral("en")})) {
        state.SkipWithError("QTMUtil did not start");
        return;
    }
    CMainFrame& frame = fixture.Frame();
    frame.Link().ApplyReplyTimeout(qtm::kDefaultReplyTimeoutMs);
    fixture.Module().SetMode(qtm::sim::Sw1Mode::Modbus);
    fixture.Module().SetFault(qtm::sim::RequestKind::Modbus, {qtm::sim::FaultType::NoReply, 0, 1.0});
    frame.Tree().setCurrentItem(frame.Tree().ItemOf(qtm::ids::kNavigationModbus));
    QApplication::processEvents();
    auto* page = static_cast<CV502KMBView*>(frame.Pages().View(qtm::PageId::Modbus));
    auto* monitoring = page->findChild<QAbstractButton*>(ControlName(controls::kModbusMonitoringCheck));
    const auto requests = std::make_shared<qtm::test::SentFrameCount>();
    frame.Link().SetTrace(requests);
    double longest = 0;
    for (auto _ : state) {
        const int before = requests->sent;
        monitoring->click();
        // The event loop runs as the program's does until the request has gone out.
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (requests->sent > before)
                loop.quit();
        });
        look.start(1);
        loop.exec();
        QElapsedTimer elapsed;
        elapsed.start();
        monitoring->click();
        const double seconds = static_cast<double>(elapsed.nsecsElapsed()) * 1e-9;
        if (page->Monitoring()) {
            state.SkipWithError("the poller still runs after the stop");
            break;
        }
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["longest_ms"] = longest * 1000;
    frame.Link().SetTrace(nullptr);
}
BENCHMARK(BM_UntickMonitoringOnASilentModule)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The lines of many poll cycles through the log and the page's list, as the poller writes them
// (10 requests, 10 replies of up to 205 bytes, each a line): resident memory after 1 000 cycles and
// after 100 000.
void BM_LogMemoryAfterManyCycles(benchmark::State& state)
{
    const std::vector<std::uint8_t> request(8, 0x01), reply(205, 0x5A);
    const std::string tx = qtm::FormatFrameLog(request.data(), request.size(), qtm::FrameLogMode::Hex, "Tx : ");
    const std::string rx = qtm::FormatFrameLog(reply.data(), reply.size(), qtm::FrameLogMode::Hex, "Rx : ");
    for (auto _ : state) {
        qtm::CommunicationLog log;
        LogModel model(qtm::CommunicationLog::kDefaultCap);
        model.Follow(log);
        const auto cycles = [&](int n) {
            for (int c = 0; c < n; ++c) {
                for (int r = 0; r < 10; ++r) {
                    log.Insert(tx);
                    log.Insert(rx);
                }
                QApplication::processEvents();
            }
        };
        cycles(1000);
        const long after1000 = ResidentKilobytes();
        cycles(99000);
        const long after100000 = ResidentKilobytes();
        state.counters["rss_kb_1000"] = static_cast<double>(after1000);
        state.counters["rss_kb_100000"] = static_cast<double>(after100000);
        state.counters["growth_percent"] = 100.0 * static_cast<double>(after100000 - after1000) / static_cast<double>(after1000);
    }
}
BENCHMARK(BM_LogMemoryAfterManyCycles)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
