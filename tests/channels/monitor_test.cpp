#include "channels/sensor_monitor.h"

#include "operation_fixture.h"
#include "silent_peer.h"

#include "base/string_ids.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

class Monitor : public OperationFixture, public ::testing::Test {
protected:
    Monitor() : OperationFixture(64) { doc.channelCount = 64; }

    // Waits (bounded) until the condition holds.
    template <typename F>
    bool Eventually(F condition, std::chrono::milliseconds limit = 10s)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    std::size_t StatusReadsReceived() const
    {
        std::size_t n = 0;
        for (const std::string& line : Received())
            n += line.rfind("Rx : 16 02 06", 0) == 0;
        return n;
    }

    SensorMonitor monitor{link, doc, [](std::chrono::milliseconds) {}};
    std::atomic<int> redraws{0};
    std::atomic<int> lastLamp{-1};
    std::atomic<int> cyclesRead{0};
    std::vector<TransactionResult> lastReads;  // the worker's, until it has ended
    MonitorHooks hooks{[this](Lamp l) { lastLamp = static_cast<int>(l); }, [this] { ++redraws; },
                       [this](const std::vector<TransactionResult>& reads) {
                           lastReads = reads;
                           ++cyclesRead;
                       },
                       {}};
};

}  // namespace

TEST_F(Monitor, CyclesWhileTheGuiReadsAndStopsWhenAsked)
{
    std::atomic<bool> reading{true};
    std::thread gui([&] {
        while (reading) {
            for (int i = 0; i < 64; ++i)
                (void)doc.GetChannelState(i).statusLetters.size();
        }
    });
    ASSERT_TRUE(monitor.Start(hooks));
    EXPECT_FALSE(monitor.Start(hooks));  // one worker at most
    EXPECT_TRUE(Eventually([&] { return monitor.CompletedCycles() >= 2; }));
    EXPECT_EQ(monitor.Stop(), MonitorStop::Ended);
    reading = false;
    gui.join();
    EXPECT_FALSE(monitor.Running());
    EXPECT_EQ(lastLamp, static_cast<int>(Lamp::Grey));
    EXPECT_GE(redraws, 2 * 64);
    EXPECT_EQ(cyclesRead, monitor.CompletedCycles());  // told of each, and of no cycle cut short
    EXPECT_EQ(lastReads, std::vector<TransactionResult>(64, result::kSuccess));  // each channel's read
    EXPECT_EQ(doc.GetChannelState(1).status, 0x2E);  // the cold room below its Lo
    EXPECT_EQ(monitor.LastFailureTextId(), 0);
    EXPECT_EQ(monitor.Stop(), MonitorStop::NotRunning);
}

// Asked for a number of cycles, the worker ends by itself after the last of them, however late
// its owner looks: nothing more goes to the module.
TEST_F(Monitor, EndsByItselfAfterTheCyclesAskedFor)
{
    monitor.StopAfter(2);
    ASSERT_TRUE(monitor.Start(hooks));
    EXPECT_TRUE(monitor.WaitForCycles(2));
    EXPECT_EQ(monitor.Stop(), MonitorStop::Ended);
    EXPECT_EQ(monitor.CompletedCycles(), 2);
    EXPECT_EQ(cyclesRead, 2);
    EXPECT_EQ(Received().size(), 2u * (2u + 64u));  // a search, a conversion and every channel's status, twice
    EXPECT_FALSE(monitor.WaitForCycles(3));  // ended: no wait for a cycle that will not come
}

TEST_F(Monitor, AStopDuringADelayedReplyEndsItsWaitAndTheNextRunDropsTheLateReply)
{
    module.SetFault(sim::RequestKind::ChannelStatus, {sim::FaultType::Delay, 300, 1.0});
    ASSERT_TRUE(monitor.Start(hooks));
    ASSERT_TRUE(Eventually([&] { return StatusReadsReceived() >= 1; }));
    EXPECT_EQ(monitor.Stop(), MonitorStop::Ended);
    EXPECT_EQ(StatusReadsReceived(), 1u);  // nothing after the exchange in progress
    EXPECT_EQ(monitor.CompletedCycles(), 0);
    // The reply still comes; the next run is not misled by it.
    module.SetFault(sim::RequestKind::ChannelStatus, {});
    ASSERT_TRUE(monitor.Start(hooks));
    EXPECT_TRUE(Eventually([&] { return monitor.CompletedCycles() >= 1; }));
    EXPECT_EQ(monitor.Stop(), MonitorStop::Ended);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(Monitor, AStopThatCannotWaitForTheWorkerTellsItRunsOn)
{
    // The worker held in a hook, as by a message box it waits for.
    std::promise<void> held;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::once_flag once;
    MonitorHooks holding = hooks;
    holding.redrawGrid = [&, released] {
        std::call_once(once, [&] { held.set_value(); });
        released.wait();
    };
    ASSERT_TRUE(monitor.Start(holding));
    held.get_future().wait();
    EXPECT_EQ(monitor.Stop(20ms), MonitorStop::TimedOut);
    EXPECT_TRUE(monitor.Running());
    EXPECT_FALSE(monitor.Start(hooks));
    release.set_value();
    EXPECT_TRUE(Eventually([&] { return !monitor.Running(); }));
    EXPECT_EQ(monitor.CompletedCycles(), 0);
    // Once it has ended, monitoring can start again.
    ASSERT_TRUE(monitor.Start(hooks));
    EXPECT_EQ(monitor.Stop(), MonitorStop::Ended);
}

TEST_F(Monitor, AModuleThatNeverAnswersKeepsItCycling)
{
    link.ClosePort();
    link.SetReplyTimeout(50);
    ASSERT_EQ(link.OpenPort(), 1);
    link.SetMessageBoxSwitch(true);  // failures beep into the status text instead of boxes
    module.SetMode(sim::Sw1Mode::Modbus);
    ASSERT_TRUE(monitor.Start(hooks));
    EXPECT_TRUE(Eventually([&] { return prompts.Sounds().size() >= 5; }));
    const MonitorStop stop = monitor.Stop();
    EXPECT_EQ(stop, MonitorStop::EndedAfterFailure);
    EXPECT_EQ(MonitorStopTextId(stop), ids::kMonitorClosedIncorrect);  // ended as asked, the sensors not read
    EXPECT_EQ(monitor.LastFailureTextId(), ids::kMonitorStatusNotRead);
    EXPECT_GE(prompts.Sounds().size(), 5u);
    EXPECT_EQ(link.StatusText(), "QtmUtil Software - None module connection.\n"
                                 "Check connection of module with computer.");

    // The next run starts clean: answered throughout, it closes correctly.
    module.SetMode(sim::Sw1Mode::Automatic);
    const int before = monitor.CompletedCycles();
    ASSERT_TRUE(monitor.Start(hooks));
    EXPECT_TRUE(Eventually([&] { return monitor.CompletedCycles() > before; }));
    EXPECT_EQ(MonitorStopTextId(monitor.Stop()), ids::kMonitorClosedCorrect);
    EXPECT_EQ(monitor.LastFailureTextId(), 0);
}

TEST_F(Monitor, AfterAStopWithAutomaticAssignmentTheChannelsAreReadAgain)
{
    doc.Config().apcmode = 1;
    AfterMonitoring(ctx);
    EXPECT_EQ(Said().front(), "Option of assignments automatic sensor to measuring channel has been ON.\n"
                              "Read channel configuration.");
    EXPECT_EQ(prompts.Messages().front().caption, "INFORMATION..");
    EXPECT_TRUE(doc.channelsRead);
    EXPECT_EQ(progress.calls.front(), "Pause:1000");

    doc.Config().apcmode = 0;
    prompts.Clear();
    AfterMonitoring(ctx);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(Monitor, TheReadAfterAStopTellsHowTheTransfersEnd)
{
    doc.Config().apcmode = 1;
    module.SetFault(sim::RequestKind::ChannelRead, {sim::FaultType::WrongAddress, 0, 1.0});
    const TransferResult read = AfterMonitoring(ctx);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.enableControls, std::optional<bool>(false));
    EXPECT_FALSE(doc.channelsRead);

    // Without automatic assignment nothing is read, and the controls stay as they are.
    doc.Config().apcmode = 0;
    EXPECT_EQ(AfterMonitoring(ctx).enableControls, std::nullopt);
}

// An unplugged adapter ends the monitor at once with one message, instead of failing every request
// of every cycle after it.
TEST_F(Monitor, AnUnpluggedDeviceEndsTheMonitorWithOneMessage)
{
    ASSERT_TRUE(monitor.Start(hooks));
    ASSERT_TRUE(Eventually([&] { return monitor.CompletedCycles() >= 1; }));
    module.Stop();
    EXPECT_TRUE(Eventually([&] { return !monitor.Running(); }, 5s));
    EXPECT_EQ(monitor.LastFailureTextId(), ids::kServiceDeviceGone);
    const std::vector<std::string> said = Said();
    EXPECT_EQ(std::count(said.begin(), said.end(),
                         "QtmUtil Software - The serial device has gone (unplugged?).\n"
                         "Plug it in again and choose the port once more."),
              1);
    // The worker has ended by itself: the stop waits for nothing, and does not call it correct.
    const MonitorStop stop = monitor.Stop();
    EXPECT_EQ(stop, MonitorStop::Aborted);
    EXPECT_EQ(MonitorStopTextId(stop), ids::kMonitorClosedAborted);
}

namespace {

// A monitor whose pauses are recorded, at either pace.
class MonitorAtEitherPace : public OperationFixture, public ::testing::TestWithParam<Pace> {
protected:
    MonitorAtEitherPace() : OperationFixture(64)
    {
        doc.channelCount = 64;
        UsePace(GetParam());
    }

    std::mutex mutex;
    std::vector<std::chrono::milliseconds> pauses;
    SensorMonitor monitor{link, doc, [this](std::chrono::milliseconds d) {
                              std::lock_guard lock(mutex);
                              pauses.push_back(d);
                          }};
};

}  // namespace

TEST_P(MonitorAtEitherPace, KeepsThePausesAfterTheCommandsAndSpacesStatusReadsOnlyAtTheStandardPace)
{
    ASSERT_TRUE(monitor.Start({}));
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (monitor.CompletedCycles() < 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(monitor.Stop(), MonitorStop::Ended);
    EXPECT_EQ(monitor.LastFailureTextId(), 0);
    std::lock_guard lock(mutex);
    // The search's before and after its reply, the conversion's after its reply; then two for
    // each of the 64 status reads at the standard pace.
    std::vector<std::chrono::milliseconds> cycle{25ms, 25ms, 25ms};
    if (GetParam() == Pace::Standard)
        cycle.insert(cycle.end(), 2 * 64, 10ms);
    ASSERT_GE(pauses.size(), cycle.size());
    EXPECT_EQ(std::vector<std::chrono::milliseconds>(pauses.begin(), pauses.begin() + static_cast<long>(cycle.size())),
              cycle);
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 10ms) == 0, GetParam() == Pace::Fast);
}

INSTANTIATE_TEST_SUITE_P(Paces, MonitorAtEitherPace, kBothPaces, PaceName);

TEST(MonitorStop, EndsTheWaitForASilentModuleAtOnce)
{
    PtyPair pty;
    SilentPeer peer(pty);
    RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, pty.SlavePath());
    link.SetReplyTimeout(static_cast<std::uint32_t>(kUnwaitableTimeout.count()));
    ASSERT_EQ(link.OpenPort(), 1);
    CQtmUtilDoc doc;
    doc.channelCount = 64;
    SensorMonitor monitor(link, doc);
    ASSERT_TRUE(monitor.Start({}));
    ASSERT_TRUE(peer.WaitForRequests(1));
    // Ended as asked, with nothing failed: not timed out, not ended after a failure.
    EXPECT_EQ(monitor.Stop(kStopBound), MonitorStop::Ended);
    EXPECT_EQ(monitor.LastFailureTextId(), 0);
    EXPECT_TRUE(prompts.Messages().empty());
}
