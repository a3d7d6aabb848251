// The sensor monitor: a worker thread that searches the bus, converts and reads every channel's
// status over and over, so that the channel grid follows the module.
#pragma once

#include "base/lamp.h"
#include "base/worker_thread.h"
#include "channels/channel_transfers.h"

#include <atomic>
#include <functional>
#include <stop_token>
#include <vector>

namespace qtm {

// Called on the worker thread: the GUI forwards them to its own thread.
struct MonitorHooks {
    std::function<void(Lamp)> lamp;
    std::function<void()> redrawGrid;
    // After each completed cycle: every channel's status read, with how each read went (by channel).
    std::function<void(const std::vector<TransactionResult>&)> cycleRead;
    // The worker has ended, asked to or by itself (the device went away).
    std::function<void()> ended;
};

// How a stop went; each has its text. A run that ended after a failed request did not close
// correctly: it ended as asked with a request failed (incorrect), or by itself when the device
// went away (aborted).
enum class MonitorStop { Ended, EndedAfterFailure, Aborted, TimedOut, NotRunning };
int MonitorStopTextId(MonitorStop stop);

class SensorMonitor {
public:
    static constexpr std::chrono::milliseconds kStopWait{6000};

    // Without a `pause` the monitor keeps its real pace, which a stop cuts short.
    SensorMonitor(CServiceLink& link, CQtmUtilDoc& doc, Pause pause = {});
    SensorMonitor(const SensorMonitor&) = delete;
    SensorMonitor& operator=(const SensorMonitor&) = delete;

    // False while a worker still runs (also one whose stop timed out).
    bool Start(MonitorHooks hooks);
    // Asks the worker to stop, which ends the wait of its exchange in progress, and waits up to
    // `wait`. A worker that has not ended by then (a message box of its last exchange holds it)
    // starts no other exchange; Running() tells when it has really ended.
    MonitorStop Stop(std::chrono::milliseconds wait = kStopWait);
    // Asks the worker to stop, which ends the wait of its exchange in progress, without waiting:
    // also from its hooks.
    void RequestStop() { worker_.RequestStop(); }
    bool Running() const { return worker_.Running(); }
    int CompletedCycles() const { return cycles_; }
    // The worker ends by itself once this many cycles are complete, before it sends anything
    // more; 0, the default: never. Set before Start.
    void StopAfter(int cycles) { cycleLimit_ = cycles; }
    // Blocks until `cycles` cycles are complete or the worker has ended; true for the former.
    bool WaitForCycles(int cycles);
    // The text of the last failed request of the run (search, conversion or status read, or the
    // device gone), or 0.
    int LastFailureTextId() const { return lastFailure_; }

private:
    void Work(std::stop_token stop, const MonitorHooks& hooks);
    // One request with its lamp and pauses; `stop` ends its wait for the reply.
    TransactionResult Exchange(const ServiceRequest& request, const MonitorHooks& hooks,
                               std::chrono::milliseconds beforeReply, std::chrono::milliseconds afterReply,
                               std::stop_token stop);
    void Pace(std::chrono::milliseconds duration, std::stop_token stop);
    // Notes a failed request's text (the device's when it is gone, which also stops the worker).
    void NoteFailure(TransactionResult r, int textId);

    CServiceLink& link_;
    CQtmUtilDoc& doc_;
    Pause pause_;
    std::atomic<int> cycles_{0};
    std::atomic<int> cycleLimit_{0};
    std::atomic<int> lastFailure_{0};
    // Last, so destroyed first: the monitor's end stops the worker and waits for it, however long
    // its exchange takes, while everything it uses is still there.
    WorkerThread worker_;
};

// After a stop: with automatic assignment on, a notice that the channels are read, and a read of
// every channel, whose result the page applies as after its read-all button. Without it nothing
// is read and there is nothing to apply.
TransferResult AfterMonitoring(OperationContext& ctx, const ChannelPageHooks& hooks = {});

}  // namespace qtm
