// The bus scan's time per silent address, against the wire's floor at that speed: the request's
// frame time and the reply's budget (ProbeBudget), which a probe must wait out before it may call
// an address silent. The bus is the virtual module's, on a pseudo-terminal, with nobody at the
// addresses probed.
#include "link/service_link.h"
#include "modbus/bus_scan.h"
#include "sim/virtual_module.h"

#include "recording_prompts.h"

#include <benchmark/benchmark.h>

using namespace qtm;

namespace {

constexpr std::uint8_t kFirstSilent = 100;
constexpr std::uint8_t kSilentCount = 10;

void BM_SilentAddress(benchmark::State& state)
{
    const auto baud = static_cast<std::uint32_t>(state.range(0));
    sim::VirtualModuleOptions options;
    options.bus = {{1, baud, Parity::None}};  // a module, but not at the addresses probed
    sim::VirtualModule module(options);
    std::string error;
    if (!module.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    test::RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, module.DevicePath());
    if (link.OpenPort() != 1) {
        state.SkipWithError("cannot open the virtual module's device");
        return;
    }
    BusScanSettings settings;
    settings.firstAddress = kFirstSilent;
    settings.lastAddress = kFirstSilent + kSilentCount - 1;
    settings.bauds = {baud};
    settings.parities = {Parity::None};
    std::chrono::steady_clock::duration scanning{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ScanOutcome outcome = ScanLink(link, settings, {}, {}, {});
        if (!outcome.found.empty() || outcome.portFailed) {
            state.SkipWithError("an address that should be silent was not");
            break;
        }
        scanning += std::chrono::steady_clock::now() - start;
    }
    LineSettings line = settings.base;
    line.baudRate = baud;
    const double floorMs =
        std::chrono::duration<double, std::milli>(ProbeBudget(line, settings.moduleLatency)).count();
    state.counters["floor_ms"] = floorMs;
    const double probes = static_cast<double>(kSilentCount) * static_cast<double>(state.iterations());
    const double perAddressMs = std::chrono::duration<double, std::milli>(scanning).count() / probes;
    state.counters["per_address_ms"] = perAddressMs;
    // What the scan spends beyond the wire: the quiet that ends late bytes, the tty and the host.
    state.counters["over_floor_ms"] = perAddressMs - floorMs;
}
BENCHMARK(BM_SilentAddress)->Arg(9600)->Arg(115200)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
