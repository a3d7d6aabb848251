/*
 * Runs the sensor monitor's polling loop on a worker thread: each cycle sends a search and a
 * conversion command, then reads every channel's status, reporting lamp colours, grid redraws and
 * the cycle's read results through the hooks. Failed requests are noted in lastFailure_, which
 * Stop turns into the kind of stop once the worker has ended; a device that goes away stops the
 * worker by itself. Pauses use the injected pause function when there is one, otherwise a wait on
 * the worker that a stop cuts short. AfterMonitoring runs on the caller's side after a stop.
 */
#include "channels/sensor_monitor.h"

#include "base/string_ids.h"
#include "channels/channel_transfers.h"

namespace qtm {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAfterCommand{25};
constexpr milliseconds kAroundStatus{10};
constexpr milliseconds kAfterStop{1000};

void Light(const MonitorHooks& hooks, Lamp lamp)
{
    if (hooks.lamp)
        hooks.lamp(lamp);
}

}  // namespace

int MonitorStopTextId(MonitorStop stop)
{
    switch (stop) {
    case MonitorStop::Ended: return ids::kMonitorClosedCorrect;
    case MonitorStop::EndedAfterFailure: return ids::kMonitorClosedIncorrect;
    case MonitorStop::Aborted: return ids::kMonitorClosedAborted;
    case MonitorStop::TimedOut: return ids::kMonitorClosedTimeout;
    default: return ids::kMonitorClosedUnknown;
    }
}

SensorMonitor::SensorMonitor(CServiceLink& link, CQtmUtilDoc& doc, Pause pause)
    : link_(link), doc_(doc), pause_(std::move(pause))
{
}

// lastFailure_ is cleared so that Stop reports only this run. The ended hook is copied out before
// the lambda's capture moves hooks away, since reading it afterwards would find it empty.
bool SensorMonitor::Start(MonitorHooks hooks)
{
    if (worker_.Running())
        return false;
    lastFailure_ = 0;
    std::function<void()> ended = hooks.ended;
    return worker_.Start([this, hooks = std::move(hooks)](std::stop_token stop) { Work(stop, hooks); },
                         std::move(ended));
}

// A worker that is not joinable gives NotRunning; otherwise the kind comes from lastFailure_ once
// the worker has ended: 0 is Ended, the device-gone text Aborted, any other text
// EndedAfterFailure.
MonitorStop SensorMonitor::Stop(milliseconds wait)
{
    if (!worker_.Joinable())
        return MonitorStop::NotRunning;
    worker_.RequestStop();
    if (!worker_.WaitForEnd(wait))
        return MonitorStop::TimedOut;
    if (lastFailure_ == 0)
        return MonitorStop::Ended;
    return lastFailure_ == ids::kServiceDeviceGone ? MonitorStop::Aborted : MonitorStop::EndedAfterFailure;
}

bool SensorMonitor::WaitForCycles(int cycles)
{
    return worker_.WaitFor([&] { return cycles_ >= cycles; });
}

TransactionResult SensorMonitor::Exchange(const ServiceRequest& request, const MonitorHooks& hooks,
                                          milliseconds beforeReply, milliseconds afterReply, std::stop_token stop)
{
    std::uint8_t frame[kRequestBufferSize];
    const std::size_t length = BuildServiceRequest(request, frame);
    auto exchange = link_.BeginExchange(ReplyKind::Service, stop);
    exchange.SendFrame(frame, length);
    Light(hooks, Lamp::Red);
    if (beforeReply.count() > 0)
        Pace(beforeReply, stop);
    const TransactionResult r = exchange.ReceiveServiceReply(doc_, ServiceReplyLength(request));
    // Only status reads redraw the grid; red marks the wait for the reply and green its end.
    if (request.function == fn::kReadStatus && hooks.redrawGrid)
        hooks.redrawGrid();
    Light(hooks, Lamp::Green);
    if (afterReply.count() > 0)
        Pace(afterReply, stop);
    return r;
}

void SensorMonitor::Pace(milliseconds duration, std::stop_token stop)
{
    // An injected pause replaces the real wait and does not see the stop token.
    if (pause_)
        pause_(duration);
    else
        worker_.WaitUntil(stop, std::chrono::steady_clock::now() + duration);
}

void SensorMonitor::NoteFailure(TransactionResult r, int textId)
{
    // A success or an exchange cut short by a stop leaves the noted failure as it is; a later
    // failure overwrites an earlier one, so only the last is kept.
    if (r == result::kSuccess || r == result::kStopped)
        return;
    // An unplugged device ends the monitor: every further request would fail the same way.
    if (r == result::kDeviceGone) {
        lastFailure_ = ids::kServiceDeviceGone;
        worker_.RequestStop();
    } else {
        lastFailure_ = textId;
    }
}

void SensorMonitor::Work(std::stop_token stop, const MonitorHooks& hooks)
{
    const int n = doc_.channelCount;
    std::vector<TransactionResult> reads(static_cast<std::size_t>(n));
    while (!stop.stop_requested()) {
        // The pauses around a status read only space the requests: fast transfers leave them to
        // the link's frame gap. Those after the commands give the module time for its work.
        const milliseconds around = link_.FastTransfers() ? milliseconds(0) : kAroundStatus;
        NoteFailure(Exchange({fn::kCommand, command::kSearch, 1, {}}, hooks, kAfterCommand, kAfterCommand, stop),
                    ids::kMonitorSearchFailed);
        // The stop is checked between the commands and before each status read, so a stop in
        // mid-cycle skips the rest of the cycle and its cycleRead call.
        if (stop.stop_requested())
            break;
        NoteFailure(Exchange({fn::kCommand, command::kConversion, 1, {}}, hooks, milliseconds(0), kAfterCommand, stop),
                    ids::kMonitorConversionFailed);
        for (int i = 0; i < n && !stop.stop_requested(); ++i) {
            const TransactionResult read = Exchange(ChannelStatusRead(i), hooks, around, around, stop);
            reads[static_cast<std::size_t>(i)] = read;
            NoteFailure(read, ids::kMonitorStatusNotRead);
            Light(hooks, Lamp::Grey);
        }
        if (stop.stop_requested())
            break;
        // The reads vector is reused from cycle to cycle, so the hook sees each cycle's results
        // only during its call.
        if (hooks.cycleRead)
            hooks.cycleRead(reads);
        ++cycles_;
        // Wakes WaitForCycles, which rechecks the count.
        worker_.Notify();
        // With StopAfter(2) the loop ends right after the second cycle is counted, before another
        // search is sent.
        if (cycleLimit_ > 0 && cycles_ >= cycleLimit_)
            break;
    }
    Light(hooks, Lamp::Grey);
}

TransferResult AfterMonitoring(OperationContext& ctx, const ChannelPageHooks& hooks)
{
    // Only apcmode 1 leads to a read of all channels; any other value returns a success with
    // nothing to apply, after a single pause.
    ctx.pause(kAfterStop);
    if (ctx.doc.Config().apcmode != 1)
        return {true, std::nullopt};
    ctx.Show(ids::kAutoAssignOnReadChannels, ids::kCaptionInformation, MessageIcon::Information);
    ctx.pause(kAfterStop);
    return ReadAllChannels(ctx, hooks);
}

}  // namespace qtm
