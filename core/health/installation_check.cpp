/*
 * Runs the installation check against a scratch document and hands the readings to
 * JudgeInstallation. ReadInstallation reads the configuration and each channel's configuration. It
 * then reads the counters and a pass of bus and channel statuses, waits until half the interval
 * for a second pass, and waits until the full interval for the second counters and a third pass.
 * When asked, it polls Modbus at the module's monitoring line settings. Every service request goes
 * through Ask, which stops all sending once the device has gone, and one FailureStreak shared by
 * the three passes stops the status reads after a run of like failures.
 */
#include "health/installation_check.h"

#include "base/string_ids.h"
#include "channels/channel_transfers.h"
#include "health/health_verdicts.h"
#include "link/block_addresses.h"
#include "link/line_settings.h"
#include "modbus/modbus_poller.h"

namespace qtm {

namespace {

// The progress bar runs to kSteps + 1: it opens on step 1, the reads move it through steps 2 to 5,
// and the end sets the last position.
constexpr int kSteps = 5;  // configuration, first pass, interval, second pass, Modbus
// Two time-outs in a row: the Modbus side is silent, the rest of its poll would only wait.
constexpr int kSilentAfter = 2;

void Step(OperationContext& ctx, int n)
{
    ctx.progress.SetMessage(ctx.Format(ids::kHealthChecking, {n}));
    ctx.progress.SetPos(n);
}

// Failures of one kind in a row; a success or another failure starts over.
class FailureStreak {
public:
    void Note(TransactionResult r)
    {
        // A timeout, another timeout and then a CRC error give lengths 1, 2 and 1; a success gives
        // 0.
        length_ = r == result::kSuccess ? 0 : r == last_ ? length_ + 1 : 1;
        last_ = r;
    }
    bool Ended() const { return length_ >= kFailuresThatEndAnItem; }

private:
    TransactionResult last_ = result::kSuccess;
    int length_ = 0;
};

// One request of the check. Once the device has gone none is sent: each would fail for that
// same cause and bury it under faults of their own.
TransactionResult Ask(OperationContext& ctx, HealthReadings& readings, const ServiceRequest& request)
{
    // Once the flag is set it is never cleared here, because no request is sent after that.
    if (readings.deviceGone)
        return result::kDeviceGone;
    const TransactionResult r = ctx.Request(request);
    readings.deviceGone = r == result::kDeviceGone;
    return r;
}

bool Read(OperationContext& ctx, HealthReadings& readings, std::uint8_t function, std::uint16_t address,
          std::uint16_t quantity)
{
    return Ask(ctx, readings, {function, address, quantity, {}}) == result::kSuccess;
}

// Reads the RS-485, 1-Wire and restart counters in turn and stops at the first failure, which
// gives no values and leaves the counter items Unknown. The values are then taken from the
// document's diagnostics.
std::optional<CounterValues> ReadCounterValues(OperationContext& ctx, HealthReadings& readings)
{
    const BlockAddressTable& a = kBlockAddresses;
    if (!Read(ctx, readings, fn::kRead, a.rs485Counters, 2) || !Read(ctx, readings, fn::kRead, a.oneWireCounters, 2) ||
        !Read(ctx, readings, fn::kRead, a.restartCounters, 4))
        return std::nullopt;
    const ModuleDiagnostics& d = ctx.doc.Diagnostics();
    return CounterValues{d.rs485FrameErrors, d.rs485ParityErrors, d.oneWireSearchErrors, d.oneWireReadErrors,
                         d.wdRestarts,       d.poRestarts,        d.buttonRestarts,      d.boRestarts};
}

// Search, conversion and bus status, then every assigned channel's status and measurement, until
// `statuses` ends.
void ReadPass(OperationContext& ctx, HealthReadings& readings, FailureStreak& statuses)
{
    // The three bus requests stop at the first failure; busFlags is then empty and foundSensors is
    // 0.
    const bool bus = Read(ctx, readings, fn::kCommand, command::kSearch, 1) &&
                     Read(ctx, readings, fn::kCommand, command::kConversion, 1) &&
                     Read(ctx, readings, fn::kReadStatus, kBlockAddresses.busStatus,
                          static_cast<std::uint16_t>(kBusStatusLength));
    const ModuleDiagnostics& d = ctx.doc.Diagnostics();
    readings.busFlags = bus ? std::optional<int>(d.busFlags) : std::nullopt;
    readings.foundSensors = bus ? d.foundSensors : 0;
    // A sample is added for each assigned channel even when its status goes unread, so pass[at]
    // always matches assignedChannels[at] for the judges.
    std::vector<ChannelSample>& pass = readings.passes.emplace_back();
    for (const int channel : readings.assignedChannels) {
        ChannelSample& sample = pass.emplace_back();
        sample.channel = channel;
        // statuses is shared by all three passes: once it has ended, the later passes leave every
        // status empty.
        if (statuses.Ended())
            continue;
        const TransactionResult r = Ask(ctx, readings, ChannelStatusRead(channel));
        statuses.Note(r);
        if (r != result::kSuccess)
            continue;
        const ChannelState state = ctx.doc.GetChannelState(channel);
        sample.status = state.status;
        sample.value = state.value;
    }
}

ModbusProbe ProbeModbus(OperationContext& ctx, HealthReadings& readings)
{
    const MonitoringSettings settings = MonitoringSettings::FromConfig(ctx.doc.Config());
    ModbusProbe probe;
    probe.address = settings.slaveAddress;
    CServiceLink& link = ctx.link;
    link.ReconfigureLine(MonitoringLineSettings(ServiceLineSettings(), settings.baudIndex, settings.dataBitsIndex,
                                                settings.parityIndex, settings.stopBitsIndex));
    // Resets the statistics so they count only the probe; ReadInstallation takes the service
    // statistics before calling here.
    link.ResetStatistics();
    int silent = 0;
    FailureStreak failures;
    for (const PollRequest& r : PollCycle(ctx.doc.channelCount, 0)) {
        const ModbusReadRequest request{static_cast<std::uint8_t>(settings.slaveAddress),
                                        static_cast<std::uint8_t>(settings.function), r.start, r.count};
        const auto frame = BuildModbusRequest(request);
        auto exchange = link.BeginExchange(ReplyKind::Modbus);
        exchange.SendFrame(frame.data(), frame.size());
        ++probe.requests;
        const TransactionResult outcome = exchange.ReceiveModbusReply(ctx.doc, ModbusReplyLength(request));
        silent = outcome == result::kNoConnection ? silent + 1 : 0;
        failures.Note(outcome);
        readings.deviceGone = outcome == result::kDeviceGone;
        // Stops after two no-connection outcomes in a row, after a streak of like failures, or
        // once the device has gone.
        if (silent == kSilentAfter || failures.Ended() || readings.deviceGone)
            break;
    }
    probe.statistics = link.Statistics();
    // Returns to the service line whatever the probe's outcome.
    link.ReconfigureLine(ServiceLineSettings());
    return probe;
}

HealthReadings ReadInstallation(OperationContext& ctx, const InstallationCheckOptions& options)
{
    HealthReadings readings;
    readings.device = ctx.link.DeviceName();
    CQtmUtilDoc& doc = ctx.doc;
    ctx.link.ResetStatistics();
    readings.configRead =
        Read(ctx, readings, fn::kRead, kBlockAddresses.configRead, static_cast<std::uint16_t>(kConfigReadLength));
    if (readings.configRead) {
        doc.configRead = true;
        doc.channelCount = doc.ChannelCountOfHardware();
        readings.channelsRead = true;
        // Stops at the first channel configuration that fails; channelsRead is then false and no
        // channel is assigned.
        for (int i = 0; i < doc.channelCount && readings.channelsRead; ++i)
            readings.channelsRead = Ask(ctx, readings, ChannelConfigRead(i)) == result::kSuccess;
        for (int i = 0; i < doc.channelCount && readings.channelsRead; ++i)
            if (doc.Channel(i).set != 0)
                readings.assignedChannels.push_back(i);

        Step(ctx, 2);
        const auto start = std::chrono::steady_clock::now();
        // Nobody waits out the interval for a device that has gone.
        const auto waitUntil = [&](std::chrono::milliseconds since) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited < since && !readings.deviceGone)
                ctx.pause(std::chrono::duration_cast<std::chrono::milliseconds>(since - waited));
        };
        FailureStreak statuses;
        readings.firstCounters = ReadCounterValues(ctx, readings);
        ReadPass(ctx, readings, statuses);
        // A pass in the middle too: a value the same three times is stuck, twice may be chance.
        Step(ctx, 3);
        // With the default 10000 ms, the middle pass starts no earlier than 5 s after start and
        // the second counters no earlier than 10 s.
        waitUntil(options.interval / 2);
        ReadPass(ctx, readings, statuses);
        waitUntil(options.interval);
        Step(ctx, 4);
        readings.secondCounters = ReadCounterValues(ctx, readings);
        // Measured right after the second counters, so the third pass does not stretch the span
        // the counter rates are divided by.
        readings.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ReadPass(ctx, readings, statuses);
        readings.statusesEnded = statuses.Ended();
    }
    // Taken before ProbeModbus resets the link statistics.
    readings.service = ctx.link.Statistics();
    if (options.modbus && !readings.deviceGone) {
        Step(ctx, 5);
        readings.modbus = ProbeModbus(ctx, readings);
    }
    return readings;
}

}  // namespace

HealthReport CheckInstallation(OperationContext& ctx, const InstallationCheckOptions& options)
{
    // The check reads into a document of its own: the user's may hold unsaved changes.
    CQtmUtilDoc scratch;
    scratch.OnNewDocument();
    OperationContext checkCtx{ctx.link, scratch, ctx.strings, ctx.prompts, ctx.progress, ctx.pause};
    // The caller's switch value is saved and restored after the reads.
    const bool switchWas = ctx.link.MessageBoxSwitch();
    ctx.link.SetMessageBoxSwitch(true);
    ctx.OpenProgress(ids::kHealthChecking, kSteps + 1, {1});
    const HealthReadings readings = ReadInstallation(checkCtx, options);
    ctx.progress.SetPos(kSteps + 1);
    ctx.progress.DestroyWindow();
    ctx.link.SetMessageBoxSwitch(switchWas);
    // Judged against scratch, which holds what the check read.
    return JudgeInstallation(readings, scratch, ctx.strings);
}

}  // namespace qtm
