// A stop of the worker whose exchange waits for a silent module ends the wait at once, reports
// and counts nothing, and leaves the line in a known state: a reply that comes late is dropped
// before the next request goes out.
#include "link/service_link.h"

#include "pty_pair.h"
#include "recording_prompts.h"
#include "recording_store.h"
#include "scripted_peer.h"
#include "silent_peer.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

const ServiceRequest kCounters{fn::kRead, 0x00C0, 2, {}};
const ModbusReadRequest kValues{1, 3, 0, 4};

// The request of an exchange of `kind`, and a reply to it carrying `data`.
Bytes Request(ReplyKind kind)
{
    if (kind == ReplyKind::Service) {
        std::array<std::uint8_t, kRequestBufferSize> frame{};
        return Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(BuildServiceRequest(kCounters, frame)));
    }
    const auto frame = BuildModbusRequest(kValues);
    return Bytes(frame.begin(), frame.end());
}

Bytes Reply(ReplyKind kind, std::uint8_t data)
{
    if (kind == ReplyKind::Service)
        return ServiceReadReply(fn::kRead, 0x00C0, 2, {data, data});
    Bytes reply = {kValues.slave, kValues.function, static_cast<std::uint8_t>(2 * kValues.count)};
    reply.resize(reply.size() + 2 * kValues.count, data);
    return WithModbusCrc(reply);
}

// One exchange of `kind`, stopped by `stop`.
TransactionResult RunExchange(CServiceLink& link, IReplyStore& store, ReplyKind kind, std::stop_token stop)
{
    const Bytes frame = Request(kind);
    auto exchange = link.BeginExchange(kind, std::move(stop));
    exchange.SendFrame(frame.data(), frame.size());
    return kind == ReplyKind::Service ? exchange.ReceiveServiceReply(store, ServiceReplyLength(kCounters))
                                      : exchange.ReceiveModbusReply(store, ModbusReplyLength(kValues));
}

class LinkStop : public ::testing::TestWithParam<ReplyKind> {
protected:
    LinkStop() : link_(prompts_, StringTable::BuiltIn(Language::English))
    {
        link_.SetPort(1, pty_.SlavePath());
        link_.SetReplyTimeout(static_cast<std::uint32_t>(kUnwaitableTimeout.count()));
        EXPECT_EQ(link_.OpenPort(), 1);
    }

    // Starts an exchange on a thread of its own, as a worker makes it.
    std::future<TransactionResult> Start(ReplyKind kind, std::stop_token stop)
    {
        return std::async(std::launch::async, [this, kind, stop] { return RunExchange(link_, store_, kind, stop); });
    }

    PtyPair pty_;
    RecordingPrompts prompts_;
    RecordingStore store_;
    CServiceLink link_;
};

std::string KindName(const ::testing::TestParamInfo<ReplyKind>& info)
{
    return info.param == ReplyKind::Service ? "Service" : "Modbus";
}

}  // namespace

TEST_P(LinkStop, AStopEndsTheWaitForASilentModuleAsStoppedNotFailed)
{
    SilentPeer peer(pty_);
    std::stop_source stop;
    auto exchange = Start(GetParam(), stop.get_token());
    ASSERT_TRUE(peer.WaitForRequests(1));
    stop.request_stop();
    ASSERT_EQ(exchange.wait_for(kStopBound), std::future_status::ready) << "the stop waited for the time-out";
    EXPECT_EQ(exchange.get(), result::kStopped);
    // No message, no error count, nothing stored.
    EXPECT_TRUE(prompts_.Messages().empty());
    EXPECT_TRUE(prompts_.Sounds().empty());
    EXPECT_EQ(link_.Statistics().exchanges, 0);
    EXPECT_EQ(link_.Statistics().Failures(), 0);
    EXPECT_TRUE(store_.Calls().empty());
}

TEST_P(LinkStop, AStopBeforeTheRequestSendsNothing)
{
    ScriptedPeer peer(pty_, [&](const Bytes&) { return Reply(GetParam(), 1); });
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(RunExchange(link_, store_, GetParam(), stop.get_token()), result::kStopped);
    // The peer has read all that came before the next request once it has answered that.
    EXPECT_EQ(RunExchange(link_, store_, GetParam(), {}), result::kSuccess);
    Bytes seen;
    for (const Bytes& r : peer.Requests())
        seen.insert(seen.end(), r.begin(), r.end());
    EXPECT_EQ(seen, Request(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, LinkStop, ::testing::Values(ReplyKind::Service, ReplyKind::Modbus), KindName);

// The module stays silent to the first request and answers the others; the test sends the late
// reply to the first itself.
class LateReplyAfterStop : public LinkStop {
protected:
    LateReplyAfterStop()
        : peer_(pty_, [this](const Bytes&) {
              if (++requests_ == 1) {
                  first_.set_value();
                  return Bytes{};
              }
              if (!lateSent_)
                  ++answeredEarly_;
              answered_.set_value();
              return Reply(ReplyKind::Service, 0x01);
          })
    {
    }

    // An exchange stopped while it waits for the module's reply.
    void StopWhileWaiting()
    {
        std::stop_source stop;
        auto stopped = Start(ReplyKind::Service, stop.get_token());
        ASSERT_EQ(first_.get_future().wait_for(kStopBound), std::future_status::ready);
        stop.request_stop();
        ASSERT_EQ(stopped.wait_for(kStopBound), std::future_status::ready);
        ASSERT_EQ(stopped.get(), result::kStopped);
    }

    // The next exchange, during which the late reply comes: its request waits for it. A request
    // that would not wait reaches the module well within a moment, and then before the late reply.
    void ExpectTheNextExchangeToDropTheLateReply()
    {
        auto next = Start(ReplyKind::Service, {});
        answered_.get_future().wait_for(kMoment);
        lateSent_ = true;
        pty_.Send(Reply(ReplyKind::Service, 0xAA));
        ASSERT_EQ(next.wait_for(kStopBound), std::future_status::ready);
        EXPECT_EQ(next.get(), result::kSuccess);
        EXPECT_EQ(answeredEarly_, 0) << "a request went out while the late reply could still come";
        ASSERT_EQ(store_.Calls().size(), 1u);
        EXPECT_EQ(store_.Calls()[0].data, (Bytes{0x01, 0x01}));
        EXPECT_TRUE(prompts_.Messages().empty());
    }

    std::atomic<int> requests_{0};
    static constexpr std::chrono::milliseconds kMoment{500};
    std::promise<void> first_;
    std::promise<void> answered_;
    std::atomic<bool> lateSent_{false};
    std::atomic<int> answeredEarly_{0};
    ScriptedPeer peer_;  // last: its thread ends first
};

TEST_F(LateReplyAfterStop, IsDroppedBeforeTheNextRequest)
{
    StopWhileWaiting();
    ExpectTheNextExchangeToDropTheLateReply();
}

TEST_F(LateReplyAfterStop, IsStillAwaitedAfterAStopWhileTheLineSettled)
{
    StopWhileWaiting();
    // Another worker's exchange, stopped before its request could go out: nothing is sent, and
    // the late reply is still to come.
    std::stop_source stop;
    auto settling = Start(ReplyKind::Service, stop.get_token());
    stop.request_stop();
    ASSERT_EQ(settling.wait_for(kStopBound), std::future_status::ready);
    EXPECT_EQ(settling.get(), result::kStopped);
    ExpectTheNextExchangeToDropTheLateReply();
}
