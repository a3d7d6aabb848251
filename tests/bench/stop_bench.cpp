// How long a stop takes to end each worker while it waits for a silent module at the default
// reply time-out of 10 s: the time from the stop to the worker's return, which must stay well
// under half a second, never a time-out.
#include "channels/sensor_monitor.h"
#include "health/port_diagnosis.h"
#include "modbus/bus_scan.h"
#include "modbus/modbus_poller.h"
#include "recording_prompts.h"
#include "sim/virtual_module.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

using namespace qtm;
using namespace qtm::test;

namespace {

using Clock = std::chrono::steady_clock;

// The virtual module, answering nothing, that tells when a request has reached it.
class SilentModule {
public:
    SilentModule()
        : module_([this] {
              sim::VirtualModuleOptions options;
              options.log = [this](const std::string& line) {
                  if (line.rfind("Rx", 0) != 0)
                      return;
                  {
                      std::lock_guard lock(mutex_);
                      ++requests_;
                  }
                  arrived_.notify_all();
              };
              options.faults.Set(sim::RequestKind::Any, {sim::FaultType::NoReply, 0, 1.0});
              return options;
          }())
    {
        started_ = module_.Start(&error_);
    }

    bool Started() const { return started_; }
    const std::string& Device() const { return module_.DevicePath(); }
    // Waits for a request after the `seen` counted before.
    void WaitForRequestAfter(int seen)
    {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return requests_ > seen; });
    }
    int Requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    int requests_ = 0;
    std::string error_;
    bool started_ = false;
    sim::VirtualModule module_;
};

// A link of its own for each stop: a stopped exchange leaves its line unsettled for the next
// request, which is not what is measured.
struct FreshLink {
    explicit FreshLink(const SilentModule& module) : link(prompts, StringTable::BuiltIn(Language::English))
    {
        link.SetPort(1, module.Device());
        link.SetReplyTimeout(kDefaultReplyTimeoutMs);
        opened = link.OpenPort() == 1;
    }

    RecordingPrompts prompts;
    CServiceLink link;
    bool opened = false;
};

// Each iteration starts a worker with `start`, waits until its request has reached the module,
// then times `stop` until the worker has returned.
void MeasureStops(benchmark::State& state, const std::function<std::function<void()>(CServiceLink&)>& start)
{
    SilentModule module;
    if (!module.Started()) {
        state.SkipWithError("the virtual module did not start");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        FreshLink fresh(module);
        if (!fresh.opened) {
            state.SkipWithError("cannot open the virtual module's device");
            break;
        }
        const int seen = module.Requests();
        const std::function<void()> stop = start(fresh.link);
        module.WaitForRequestAfter(seen);
        const auto from = Clock::now();
        stop();
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["longest_ms"] = longest * 1000;
}

void BM_StopModbusPoller(benchmark::State& state)
{
    CQtmUtilDoc doc;
    doc.channelCount = 100;
    CommunicationLog log;
    std::unique_ptr<ModbusPoller> poller;
    MeasureStops(state, [&](CServiceLink& link) -> std::function<void()> {
        poller = std::make_unique<ModbusPoller>(link, doc, log);
        poller->Start({1, 0, 0, 0, 0, 3});
        return [&] { poller->Stop(); };
    });
}
BENCHMARK(BM_StopModbusPoller)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StopSensorMonitor(benchmark::State& state)
{
    CQtmUtilDoc doc;
    doc.channelCount = 100;
    std::unique_ptr<SensorMonitor> monitor;
    MeasureStops(state, [&](CServiceLink& link) -> std::function<void()> {
        monitor = std::make_unique<SensorMonitor>(link, doc);
        monitor->Start({});
        return [&] { monitor->Stop(); };
    });
}
BENCHMARK(BM_StopSensorMonitor)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StopBusScan(benchmark::State& state)
{
    BusScanSettings settings;
    settings.bauds = {9600};
    settings.parities = {Parity::None};
    settings.moduleLatency = std::chrono::milliseconds(kDefaultReplyTimeoutMs);
    std::stop_source source;
    std::future<ScanOutcome> scan;
    MeasureStops(state, [&](CServiceLink& link) -> std::function<void()> {
        source = {};
        scan = std::async(std::launch::async, [&] { return ScanLink(link, settings, {}, {}, source.get_token()); });
        return [&] {
            source.request_stop();
            scan.wait();
        };
    });
}
BENCHMARK(BM_StopBusScan)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StopPortDiagnosis(benchmark::State& state)
{
    DiagnosisPlan plan;
    plan.addresses = {1};
    plan.lines = {LineSettings{}};
    plan.serviceWait = std::chrono::milliseconds(kDefaultReplyTimeoutMs);
    std::stop_source source;
    std::future<std::optional<PortDiagnosis>> diagnosis;
    MeasureStops(state, [&](CServiceLink& link) -> std::function<void()> {
        source = {};
        diagnosis = std::async(std::launch::async, [&] { return DiagnoseLinkPort(link, plan, source.get_token()); });
        return [&] {
            source.request_stop();
            diagnosis.wait();
        };
    });
}
BENCHMARK(BM_StopPortDiagnosis)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
