/*
 * Runs the monitoring poll. Start sets the link to the chosen RS485 line, clears the failure count
 * and the last cycle, and starts a worker that repeats cycles. Each cycle sends the ten requests
 * from PollCycle through link exchanges, logging each frame, and records each outcome. After a
 * full cycle the worker publishes the outcomes under a mutex, calls cycleRead, counts the cycle
 * and wakes WaitForCycles. Stop joins the worker before switching the port back to the service
 * line.
 */
#include "modbus/modbus_poller.h"

#include "link/block_addresses.h"
#include "link/frame_log.h"
#include "link/line_settings.h"

namespace qtm {

namespace {

// The fixed pause after a send, after a reply and between cycles when fast transfers are off.
constexpr std::chrono::milliseconds kPace{50};

}  // namespace

MonitoringSettings MonitoringSettings::FromConfig(const ModuleConfig& config)
{
    // Fields in order: address, the four line indexes, then function 3.
    return {config.devaddress, config.baudrate1, config.bytesize1, config.parity1, config.stopbits1, 3};
}

std::vector<PollRequest> PollCycle(int channelCount, int cycle)
{
    // Only exactly 100 channels selects 100-register blocks and 20-channel slices; any other count
    // gets 64 and 16.
    const bool hundred = channelCount == 100;
    const int b = hundred ? 100 : 64;  // registers of a one-register-per-channel block
    const int s = hundred ? 20 : 16;   // channels of a serial-number and location slice
    // For 64 channels, pages is 1 and slices is 4, so i stays 0 and j cycles 0..3. For 100
    // channels, j cycles 0..4. For 128 channels, pages is 2 and i alternates.
    const int pages = channelCount / b;
    const int slices = channelCount / s;
    const int i = pages > 1 ? cycle % pages : 0;
    const int j = slices > 1 ? cycle % slices : 0;
    const auto& first = kBlockAddresses.modbusBlocks;
    auto at = [&](ModbusBlock block, int offset, int count) {
        return PollRequest{block, static_cast<std::uint16_t>(first[static_cast<std::size_t>(block)] + offset),
                           static_cast<std::uint16_t>(count)};
    };
    // A slice reads 4 registers per channel of serial numbers and 5 of locations. For 64 channels,
    // cycle 2 reads SensorSN from offset 128 for 64 registers and Place from offset 160 for 80.
    return {
        at(ModbusBlock::Temp, b * i, b),          at(ModbusBlock::StateTemp, b * i, b),
        at(ModbusBlock::SensorType, b * i, b),    at(ModbusBlock::SensorSN, 4 * s * j, 4 * s),
        at(ModbusBlock::Place, 5 * s * j, 5 * s), at(ModbusBlock::TempLo, b * i, b),
        at(ModbusBlock::TempHi, b * i, b),        at(ModbusBlock::TempOffset, b * i, b),
        at(ModbusBlock::Enable, b * i, b),        at(ModbusBlock::Set, b * i, b),
    };
}

ModbusPoller::ModbusPoller(CServiceLink& link, CQtmUtilDoc& doc, CommunicationLog& log, Pause pause)
    : link_(link), doc_(doc), log_(log), pause_(std::move(pause))
{
}

bool ModbusPoller::Start(const MonitoringSettings& settings, std::function<void(Lamp)> indicator,
                         std::function<void(const std::vector<PollOutcome>&)> cycleRead)
{
    // Checked before reconfiguring, so a running poll's line is never changed under it.
    if (worker_.Running())
        return false;
    // The module answers on its RS485 line settings; a refusal is not fatal: the worker then
    // runs on whatever the port has.
    link_.ReconfigureLine(MonitoringLineSettings(ServiceLineSettings(), settings.baudIndex, settings.dataBitsIndex,
                                                 settings.parityIndex, settings.stopBitsIndex));
    address_ = settings.slaveAddress;
    function_ = settings.function;
    failed_ = 0;
    {
        // lastCycle_ is cleared under its mutex because LastCycle may read it from another thread.
        std::lock_guard lock(outcomesMutex_);
        lastCycle_.clear();
    }
    // The lambda owns the moved callbacks for the worker's life; Work borrows them by reference.
    auto work = [this, indicator = std::move(indicator), cycleRead = std::move(cycleRead)](std::stop_token stop) {
        Work(stop, indicator, cycleRead);
    };
    return worker_.Start(std::move(work));
}

std::vector<PollOutcome> ModbusPoller::LastCycle() const
{
    std::lock_guard lock(outcomesMutex_);
    return lastCycle_;
}

bool ModbusPoller::WaitForCycles(int cycles)
{
    // The predicate reads the atomic cycles_, and Work calls Notify after each increment so the
    // wait checks it again.
    return worker_.WaitFor([&] { return cycles_ >= cycles; });
}

void ModbusPoller::Stop()
{
    // Joining first ensures the worker's last exchange is over before the line changes.
    worker_.RequestStop();
    worker_.Join();
    link_.ReconfigureLine(ServiceLineSettings());
}

void ModbusPoller::Pace(std::stop_token stop)
{
    // An injected pause replaces the real wait and does not see the stop token. The default wait
    // ends early on a stop.
    if (pause_)
        pause_(kPace);
    else
        worker_.WaitUntil(stop, std::chrono::steady_clock::now() + kPace);
}

void ModbusPoller::Work(std::stop_token stop, const std::function<void(Lamp)>& indicator,
                        const std::function<void(const std::vector<PollOutcome>&)>& cycleRead)
{
    auto light = [&](Lamp lamp) {
        if (indicator)
            indicator(lamp);
    };
    // Read once per run, so a later change to the document's channel count does not affect this
    // poll.
    const int channels = doc_.channelCount;
    std::vector<PollOutcome> outcomes;
    for (int cycle = 0; !stop.stop_requested(); ++cycle) {
        const auto cycleStart = std::chrono::steady_clock::now();
        // Read at the start of each cycle, so turning fast transfers on or off takes effect from
        // the next cycle.
        const bool fast = link_.FastTransfers();
        outcomes.clear();
        for (const PollRequest& r : PollCycle(channels, cycle)) {
            // Address and function are loaded for each request, so SetSlaveAddress takes effect in
            // the middle of a cycle.
            const ModbusReadRequest request{static_cast<std::uint8_t>(address_.load()),
                                            static_cast<std::uint8_t>(function_.load()), r.start, r.count};
            const auto frame = BuildModbusRequest(request);
            // The Tx line is logged and the lamp turned red before the stop check, so a request
            // that a stop then prevents still appears in the log.
            log_.Insert(FormatFrameLog(frame.data(), frame.size(), FrameLogMode::Hex, "Tx : "));
            light(Lamp::Red);
            if (stop.stop_requested())
                break;
            auto exchange = link_.BeginExchange(ReplyKind::Modbus, stop);
            exchange.SendFrame(frame.data(), frame.size());
            // In slow mode a pause separates the send from reading the reply.
            if (!fast)
                Pace(stop);
            const TransactionResult outcome = exchange.ReceiveModbusReply(doc_, ModbusReplyLength(request));
            // Asked to end while waiting: nothing failed, and the cycle is not complete.
            if (outcome == result::kStopped)
                break;
            // Between the request and its reply: what went wrong.
            if (outcome != result::kSuccess)
                log_.Insert(link_.StatusText());
            log_.Insert(link_.LastFrameLog());
            light(Lamp::Green);
            outcomes.push_back({r, outcome});
            if (outcome != result::kSuccess)
                ++failed_;
            // An unplugged device ends the poll: every further request would fail the same way.
            if (outcome == result::kDeviceGone) {
                worker_.RequestStop();
                std::lock_guard lock(outcomesMutex_);
                lastCycle_ = outcomes;
            }
            if (stop.stop_requested())
                break;
            if (!fast)
                Pace(stop);
        }
        // A stop in the middle of a cycle leaves lastCycle_ holding the previous full cycle.
        if (stop.stop_requested())
            break;
        {
            std::lock_guard lock(outcomesMutex_);
            lastCycle_ = outcomes;
        }
        if (cycleRead)
            cycleRead(outcomes);
        ++cycles_;
        worker_.Notify();
        light(Lamp::Grey);
        // Checked after the count is raised, so the limit is reached after a whole cycle has been
        // published.
        if (cycleLimit_ > 0 && cycles_ >= cycleLimit_)
            break;
        // Fast mode waits until cycleStart plus the interval, so time spent in the cycle counts
        // against it. An interval of 0 gives a deadline already past.
        if (fast)
            worker_.WaitUntil(stop, cycleStart + scanInterval_.load());
        else
            Pace(stop);
    }
    // The lamp ends grey however the loop ended, including a stop in the middle of a request.
    light(Lamp::Grey);
}

}  // namespace qtm
