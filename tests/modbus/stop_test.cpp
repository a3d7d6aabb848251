// A stop of the Modbus poller or of a bus scan ends its wait for a silent module at once: the
// worker ends long before the reply time-out, and nothing counts as failed.
#include "modbus/bus_scan.h"
#include "modbus/modbus_poller.h"

#include "pty_pair.h"
#include "recording_prompts.h"
#include "silent_peer.h"

#include <gtest/gtest.h>

#include <future>

using namespace qtm;
using namespace qtm::test;

namespace {

class StopOnSilentModule : public ::testing::Test {
protected:
    StopOnSilentModule() : link(prompts, StringTable::BuiltIn(Language::English))
    {
        link.SetPort(1, pty.SlavePath());
        link.SetReplyTimeout(static_cast<std::uint32_t>(kUnwaitableTimeout.count()));
        EXPECT_EQ(link.OpenPort(), 1);
    }

    PtyPair pty;
    SilentPeer peer{pty};
    RecordingPrompts prompts;
    CServiceLink link;
};

}  // namespace

TEST_F(StopOnSilentModule, ThePollerEndsWithoutAFailure)
{
    CQtmUtilDoc doc;
    doc.channelCount = 64;
    CommunicationLog log;
    ModbusPoller poller(link, doc, log);
    ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
    ASSERT_TRUE(peer.WaitForRequests(1));
    auto stopped = std::async(std::launch::async, [&] { poller.Stop(); });
    ASSERT_EQ(stopped.wait_for(kStopBound), std::future_status::ready) << "the stop waited for the time-out";
    EXPECT_FALSE(poller.Running());
    EXPECT_EQ(poller.CompletedCycles(), 0);
    EXPECT_EQ(poller.FailedRequests(), 0);
    EXPECT_TRUE(prompts.Messages().empty());
    // The request, and nothing about a failure or a reply.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(StopOnSilentModule, TheBusScanEndsCancelledWithinItsProbe)
{
    BusScanSettings settings;
    settings.bauds = {9600};
    settings.parities = {Parity::None};
    settings.moduleLatency = kUnwaitableTimeout;
    std::stop_source stop;
    auto scan = std::async(std::launch::async, [&] { return ScanLink(link, settings, {}, {}, stop.get_token()); });
    ASSERT_TRUE(peer.WaitForRequests(1));
    stop.request_stop();
    ASSERT_EQ(scan.wait_for(kStopBound), std::future_status::ready) << "the stop waited for the probe's budget";
    const ScanOutcome outcome = scan.get();
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.portFailed);
    EXPECT_TRUE(outcome.found.empty());
    EXPECT_EQ(outcome.garbled, 0);
}
