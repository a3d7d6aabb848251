// The poller against the virtual module: faults, the log's lines, start and stop.
#include "modbus/modbus_poller.h"

#include "virtual_module_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

using namespace qtm;
using namespace std::chrono_literals;

namespace {

class PollerOnModule : public test::VirtualModuleLink, public ::testing::Test {
protected:
    PollerOnModule() : test::VirtualModuleLink(64) { doc.channelCount = 64; }

    bool Cycles(ModbusPoller& poller, int cycles)
    {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (poller.CompletedCycles() < cycles) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    CQtmUtilDoc doc;
    CommunicationLog log;
    ModbusPoller poller{link, doc, log, [](std::chrono::milliseconds) {}};
};

}  // namespace

TEST_F(PollerOnModule, AFailedBlockKeepsItsImageAndLogsThreeLines)
{
    link.ClosePort();
    link.SetReplyTimeout(100);  // ten silent replies a cycle
    ASSERT_EQ(link.OpenPort(), 1);
    link.SetMessageBoxSwitch(true);
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
    ASSERT_TRUE(Cycles(poller, 1));
    poller.Stop();
    const ModbusImage good = doc.GetModbusImage();
    EXPECT_EQ(good.temp[0] / 100, 21);

    struct FaultCase {
        sim::FaultType type;
        const char* statusText;
    };
    for (const FaultCase f : {FaultCase{sim::FaultType::NoReply, "Program QtmUtil - None module connection."},
                              FaultCase{sim::FaultType::BadCrc, "Program QtmUtil - CRC error"},
                              FaultCase{sim::FaultType::WrongStart, "Program QtmUtil - Incomplete frame"}}) {
        SCOPED_TRACE(f.statusText);
        module.SetFault(sim::RequestKind::Modbus, {f.type, 0, 1.0});
        // Change what the module holds: a block that fails must keep the old image all the same.
        module.Change([](sim::ModuleState& s) { s.memory.SetValue(0, 9999); });
        log.Clear();
        const int before = poller.CompletedCycles();
        ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
        ASSERT_TRUE(Cycles(poller, before + 1));
        poller.Stop();
        EXPECT_EQ(doc.GetModbusImage().temp[0], good.temp[0]);
        const auto lines = log.Lines();
        // Oldest last: request, what went wrong, the reply as it came.
        ASSERT_GE(lines.size(), 3u);
        const std::size_t last = lines.size() - 1;
        EXPECT_EQ(lines[last], "Tx : 01 03 00 00 00 40 44 3A ");
        EXPECT_EQ(lines[last - 1].rfind(f.statusText, 0), 0u) << lines[last - 1];
        EXPECT_EQ(lines[last - 2].rfind("Rx : ", 0), 0u);
        if (f.type == sim::FaultType::NoReply) {
            EXPECT_EQ(lines[last - 2], "Rx : ");
        }
    }
}

TEST_F(PollerOnModule, WithMessageBoxesTheErrorLineIsEmpty)
{
    module.SetFault(sim::RequestKind::Modbus, {sim::FaultType::BadCrc, 0, 1.0});
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
    ASSERT_TRUE(Cycles(poller, 1));
    poller.Stop();
    const auto lines = log.Lines();
    ASSERT_GE(lines.size(), 30u);  // three lines for each of the ten requests
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_GE(prompts.Messages().size(), 10u);
}

TEST_F(PollerOnModule, StartAndStopWhileTheGuiReadsTheImage)
{
    std::atomic<bool> reading{true};
    std::atomic<int> lamps{0};
    std::thread gui([&] {
        while (reading)
            (void)doc.GetModbusImage().temp[3];
    });
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}, [&](Lamp) { ++lamps; }));
    EXPECT_FALSE(poller.Start({1, 7, 3, 0, 0, 3}));
    ASSERT_TRUE(Cycles(poller, 2));
    poller.Stop();
    reading = false;
    gui.join();
    EXPECT_FALSE(poller.Running());
    EXPECT_GT(lamps, 20);
    // The port is back on the service link: a service request goes through.
    EXPECT_EQ(link.Transact(doc, {fn::kRead, 0x0040, 128, {}}), result::kSuccess);
}

TEST_F(PollerOnModule, AStopWaitsForAReplyThatTakesItsTime)
{
    module.SetFault(sim::RequestKind::Modbus, {sim::FaultType::Delay, 300, 1.0});
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
    std::this_thread::sleep_for(50ms);  // the first request is out, its reply 300 ms away
    poller.Stop();
    EXPECT_FALSE(poller.Running());
    // Only after the worker ended was the port given back: the next service exchange is clean.
    module.SetFault(sim::RequestKind::Modbus, {});
    std::this_thread::sleep_for(350ms);  // let the late reply pass before the next request
    EXPECT_EQ(link.Transact(doc, {fn::kRead, 0x0040, 128, {}}), result::kSuccess);
}

TEST_F(PollerOnModule, AnUnpluggedDeviceEndsThePollWithOneLogLine)
{
    link.SetMessageBoxSwitch(true);
    std::atomic<int> cyclesRead{0};
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}, {}, [&](const std::vector<PollOutcome>&) { ++cyclesRead; }));
    ASSERT_TRUE(Cycles(poller, 1));
    module.Stop();
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (poller.Running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(poller.Running());
    const std::vector<PollOutcome> last = poller.LastCycle();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().result, result::kDeviceGone);
    const std::string gone = "Program QtmUtil - The serial device has gone (unplugged?).\n"
                             "Plug it in again and choose the port once more.";
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), gone), 1);
    // Each completed cycle was told, the one the unplug cut short was not.
    EXPECT_EQ(cyclesRead, poller.CompletedCycles());
    poller.Stop();
}

TEST_F(PollerOnModule, TheLogTellsItsListenerEveryLineTheWorkerWrites)
{
    std::mutex mutex;
    std::vector<std::string> told;
    // The listener may look at the log: it is called outside the log's lock.
    log.SetListener([&](const LogLine& line) {
        EXPECT_GT(log.Size(), 0u);
        std::lock_guard lock(mutex);
        told.insert(told.begin(), line.text);
    });
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
    ASSERT_TRUE(Cycles(poller, 1));
    poller.Stop();
    std::lock_guard lock(mutex);
    EXPECT_GE(told.size(), 20u);
    EXPECT_EQ(told, log.Lines());
}

TEST_F(PollerOnModule, ARequestedStopEndsTheWorkerWithoutWaitingForIt)
{
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
    ASSERT_TRUE(Cycles(poller, 1));
    poller.RequestStop();
    // The caller keeps doing its own work while the worker finishes its request.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (poller.Running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(poller.Running());
    const std::size_t lines = log.Size();
    poller.Stop();
    EXPECT_EQ(log.Size(), lines);
    EXPECT_EQ(link.Transact(doc, {fn::kRead, 0x0040, 128, {}}), result::kSuccess);
}

namespace {

// A poller whose pauses are recorded, at either pace.
class PollerAtEitherPace : public test::VirtualModuleLink, public ::testing::TestWithParam<test::Pace> {
protected:
    PollerAtEitherPace() : test::VirtualModuleLink(64)
    {
        doc.channelCount = 64;
        UsePace(GetParam());
    }

    std::vector<std::chrono::milliseconds> Pauses() const
    {
        std::lock_guard lock(mutex);
        return pauses;
    }

    CQtmUtilDoc doc;
    CommunicationLog log;
    mutable std::mutex mutex;
    std::vector<std::chrono::milliseconds> pauses;
    ModbusPoller poller{link, doc, log, [this](std::chrono::milliseconds d) {
                            std::lock_guard lock(mutex);
                            pauses.push_back(d);
                        }};
};

}  // namespace

TEST_P(PollerAtEitherPace, CyclesReadEveryBlockAndPauseOnlyAtTheStandardPace)
{
    poller.StopAfter(2);
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
    ASSERT_TRUE(poller.WaitForCycles(2));
    poller.Stop();
    EXPECT_EQ(Received().size(), 20u);  // nothing after the last cycle
    EXPECT_EQ(doc.GetModbusImage().temp[0] / 100, 21);
    ASSERT_EQ(poller.LastCycle().size(), 10u);
    for (const PollOutcome& o : poller.LastCycle())
        EXPECT_EQ(o.result, result::kSuccess);
    // At the standard pace: after each send, each reply and between the cycles.
    const std::vector<std::chrono::milliseconds> standard(2 * 20 + 1, 50ms);
    EXPECT_EQ(Pauses(), GetParam() == test::Pace::Fast ? std::vector<std::chrono::milliseconds>{} : standard);
}

INSTANTIATE_TEST_SUITE_P(Paces, PollerAtEitherPace, test::kBothPaces, test::PaceName);

TEST_F(PollerOnModule, AStopEndsTheWaitForTheNextScanAtOnce)
{
    link.SetFastTransfers(true);
    poller.SetScanInterval(std::chrono::hours(1));
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
    ASSERT_TRUE(poller.WaitForCycles(1));
    poller.Stop();  // would wait the hour if the scan's wait missed the stop
    EXPECT_FALSE(poller.Running());
    EXPECT_EQ(Received().size(), 10u);
}

TEST_F(PollerOnModule, WaitingForCyclesEndsWithTheWorker)
{
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
    ASSERT_TRUE(poller.WaitForCycles(1));
    module.Stop();
    EXPECT_FALSE(poller.WaitForCycles(1000));
    poller.Stop();
}
