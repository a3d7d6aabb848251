// How long the desktop program takes from its start to its first frame: the application object
// exists (as the platform plugin needs it first), then the main window with its pages is built,
// shown maximised and painted, the virtual module started and its port opened. Offscreen.
#include "app_fixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

void FirstFrame(benchmark::State& state, bool withModule)
{
    for (auto _ : state) {
        auto fixture = std::make_unique<AppFixture>();
        QElapsedTimer clock;
        clock.start();
        const bool started = withModule ? fixture->StartWithModule({QStringLiteral("--lang"), QStringLiteral("en")})
                                        : fixture->Start({QStringLiteral("--lang"), QStringLiteral("en")});
        const qint64 elapsedNs = clock.nsecsElapsed();
        if (!started) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::nanoseconds(elapsedNs)).count());
        state.PauseTiming();
        fixture.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_FirstFrame(benchmark::State& state)
{
    FirstFrame(state, false);
}

void BM_FirstFrameOnTheVirtualModule(benchmark::State& state)
{
    FirstFrame(state, true);
}

}  // namespace

// The goal: the first frame within 150 ms.
BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstFrameOnTheVirtualModule)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
