// The Modbus poller: a worker that reads the module's ten register blocks over and over as a
// Modbus RTU master would, into the document's Modbus images, logging every frame.
#pragma once

#include "base/lamp.h"
#include "base/worker_thread.h"
#include "operation/operation_context.h"
#include "link/modbus_frame.h"
#include "modbus/communication_log.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stop_token>
#include <vector>

namespace qtm {

// The monitoring page's choices. The line-setting indexes map as the page's lists do.
struct MonitoringSettings {
    int slaveAddress = 1;  // 1-247
    int baudIndex = 0;
    int dataBitsIndex = 0;
    int parityIndex = 0;
    int stopBitsIndex = 0;
    int function = 3;  // 3 or 4

    // The page's start values: the module's own address and RS485 line.
    static MonitoringSettings FromConfig(const ModuleConfig& config);
};

// One request of a cycle.
struct PollRequest {
    ModbusBlock block;
    std::uint16_t start;
    std::uint16_t count;
};

// The ten requests of cycle `cycle` for a module of `channelCount` channels: every block of
// values, statuses, types, limits, corrections and flags, and one slice of serial numbers and
// locations, the slice turning with the cycles.
std::vector<PollRequest> PollCycle(int channelCount, int cycle);

// How one request of a cycle ended.
struct PollOutcome {
    PollRequest request;
    TransactionResult result;
};

class ModbusPoller {
public:
    // Without a `pause` the poll keeps its real pace, which a stop cuts short.
    ModbusPoller(CServiceLink& link, CQtmUtilDoc& doc, CommunicationLog& log, Pause pause = {});
    ModbusPoller(const ModbusPoller&) = delete;
    ModbusPoller& operator=(const ModbusPoller&) = delete;

    // Switches the port to the monitoring line and starts the worker; false while one runs.
    // `cycleRead` is called on the worker after each completed cycle, the image complete, with
    // how each of the cycle's requests went.
    bool Start(const MonitoringSettings& settings, std::function<void(Lamp)> indicator = {},
               std::function<void(const std::vector<PollOutcome>&)> cycleRead = {});
    // Asks the worker to end, without waiting; its wait for a reply ends at once. A caller that
    // must keep serving the worker's message boxes waits for Running() to fall, then calls Stop().
    void RequestStop() { worker_.RequestStop(); }
    // Stops the worker, waits until it has really ended (a message box it waits for may hold
    // it), then switches the port back to the service link's line.
    void Stop();
    bool Running() const { return worker_.Running(); }
    int CompletedCycles() const { return cycles_; }
    // Blocks until `cycles` cycles are complete or the worker has ended; true for the former.
    bool WaitForCycles(int cycles);
    // Every request of the last completed cycle with its result; when the device went away, the
    // requests of the cycle it ended, the last one with that result.
    std::vector<PollOutcome> LastCycle() const;
    // Failed requests since the start.
    int FailedRequests() const { return failed_; }

    // Take effect from the next request, as the page's address edit and function list do.
    void SetSlaveAddress(int address) { address_ = address; }
    void SetFunction(int function) { function_ = function; }
    // With the link's fast transfers on, the poll is paced by this time from the start of one
    // cycle to the start of the next (0: back to back) instead of the fixed pauses after each
    // send, reply and cycle. Takes effect from the next cycle.
    void SetScanInterval(std::chrono::milliseconds interval) { scanInterval_ = interval; }
    // The worker ends by itself once this many cycles are complete; 0, the default: never.
    void StopAfter(int cycles) { cycleLimit_ = cycles; }

private:
    void Work(std::stop_token stop, const std::function<void(Lamp)>& indicator,
              const std::function<void(const std::vector<PollOutcome>&)>& cycleRead);
    void Pace(std::stop_token stop);

    CServiceLink& link_;
    CQtmUtilDoc& doc_;
    CommunicationLog& log_;
    Pause pause_;
    std::atomic<int> cycles_{0};
    std::atomic<int> failed_{0};
    mutable std::mutex outcomesMutex_;
    std::vector<PollOutcome> lastCycle_;
    std::atomic<int> address_{1};
    std::atomic<int> function_{3};
    std::atomic<int> cycleLimit_{0};
    std::atomic<std::chrono::milliseconds> scanInterval_{std::chrono::milliseconds(0)};
    // Last, so destroyed first: the poller's end stops the worker and waits for it while
    // everything it uses is still there.
    WorkerThread worker_;
};

}  // namespace qtm
