#include "modbus/modbus_poller.h"

#include "link/block_addresses.h"
#include "link/frame_log.h"
#include "link/line_settings.h"

namespace qtm {

namespace {

constexpr std::chrono::milliseconds kPace{50};

}  // namespace

MonitoringSettings MonitoringSettings::FromConfig(const ModuleConfig& config)
{
    return {config.devaddress, config.baudrate1, config.bytesize1, config.parity1, config.stopbits1, 3};
}

std::vector<PollRequest> PollCycle(int channelCount, int cycle)
{
    const bool hundred = channelCount == 100;
    const int b = hundred ? 100 : 64;  // registers of a one-register-per-channel block
    const int s = hundred ? 20 : 16;   // channels of a serial-number and location slice
    const int pages = channelCount / b;
    const int slices = channelCount / s;
    const int i = pages > 1 ? cycle % pages : 0;
    const int j = slices > 1 ? cycle % slices : 0;
    const auto& first = kBlockAddresses.modbusBlocks;
    auto at = [&](ModbusBlock block, int offset, int count) {
        return PollRequest{block, static_cast<std::uint16_t>(first[static_cast<std::size_t>(block)] + offset),
                           static_cast<std::uint16_t>(count)};
    };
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

ModbusPoller::~ModbusPoller()
{
    RequestStop();
    if (worker_.joinable())
        worker_.join();
}

bool ModbusPoller::Start(const MonitoringSettings& settings, std::function<void(Lamp)> indicator,
                         std::function<void(const std::vector<PollOutcome>&)> cycleRead)
{
    if (running_)
        return false;
    if (worker_.joinable())
        worker_.join();
    // The module answers on its RS485 line settings; a refusal is not fatal: the worker then
    // runs on whatever the port has.
    link_.ReconfigureLine(MonitoringLineSettings(ServiceLineSettings(), settings.baudIndex, settings.dataBitsIndex,
                                                 settings.parityIndex, settings.stopBitsIndex));
    address_ = settings.slaveAddress;
    function_ = settings.function;
    stop_ = false;
    failed_ = 0;
    {
        std::lock_guard lock(outcomesMutex_);
        lastCycle_.clear();
    }
    running_ = true;
    worker_ = std::thread(
        [this, indicator = std::move(indicator), cycleRead = std::move(cycleRead)] { Work(indicator, cycleRead); });
    return true;
}

std::vector<PollOutcome> ModbusPoller::LastCycle() const
{
    std::lock_guard lock(outcomesMutex_);
    return lastCycle_;
}

void ModbusPoller::RequestStop()
{
    stop_ = true;
    Notify();
}

void ModbusPoller::Notify()
{
    // Taking the lock orders the change before a waiter's check of it.
    { std::lock_guard lock(wakeMutex_); }
    wake_.notify_all();
}

bool ModbusPoller::WaitForCycles(int cycles)
{
    std::unique_lock lock(wakeMutex_);
    wake_.wait(lock, [&] { return cycles_ >= cycles || !running_; });
    return cycles_ >= cycles;
}

void ModbusPoller::WaitForNextScan(std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(wakeMutex_);
    wake_.wait_until(lock, until, [&] { return stop_.load(); });
}

void ModbusPoller::Stop()
{
    RequestStop();
    if (worker_.joinable())
        worker_.join();
    link_.ReconfigureLine(ServiceLineSettings());
}

void ModbusPoller::Work(std::function<void(Lamp)> indicator,
                        std::function<void(const std::vector<PollOutcome>&)> cycleRead)
{
    auto light = [&](Lamp lamp) {
        if (indicator)
            indicator(lamp);
    };
    const int channels = doc_.channelCount;
    std::vector<PollOutcome> outcomes;
    for (int cycle = 0; !stop_; ++cycle) {
        const auto cycleStart = std::chrono::steady_clock::now();
        const bool fast = link_.FastTransfers();
        outcomes.clear();
        for (const PollRequest& r : PollCycle(channels, cycle)) {
            const ModbusReadRequest request{static_cast<std::uint8_t>(address_.load()),
                                            static_cast<std::uint8_t>(function_.load()), r.start, r.count};
            const auto frame = BuildModbusRequest(request);
            log_.Insert(FormatFrameLog(frame.data(), frame.size(), FrameLogMode::Hex, "Tx : "));
            light(Lamp::Red);
            if (stop_)
                break;
            auto exchange = link_.BeginExchange();
            exchange.SendFrame(frame.data(), frame.size());
            if (!fast)
                pause_(kPace);
            const TransactionResult outcome = exchange.ReceiveModbusReply(doc_, ModbusReplyLength(request));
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
                stop_ = true;
                std::lock_guard lock(outcomesMutex_);
                lastCycle_ = outcomes;
            }
            if (stop_)
                break;
            if (!fast)
                pause_(kPace);
        }
        if (stop_)
            break;
        {
            std::lock_guard lock(outcomesMutex_);
            lastCycle_ = outcomes;
        }
        if (cycleRead)
            cycleRead(outcomes);
        ++cycles_;
        Notify();
        light(Lamp::Grey);
        if (cycleLimit_ > 0 && cycles_ >= cycleLimit_)
            break;
        if (fast)
            WaitForNextScan(cycleStart + scanInterval_.load());
        else
            pause_(kPace);
    }
    light(Lamp::Grey);
    running_ = false;
    Notify();
}

}  // namespace qtm
