// modbus-poll: watches the module as a Modbus RTU master would for a number of cycles, then shows
// the monitoring rows, the 1-Wire diagnostics and (with --log) writes the communication log; with
// --csv it records every cycle's readings.
#include "cli.h"
#include "csv_recording.h"
#include "interrupt_stop.h"
#include "module_session.h"
#include "output.h"
#include "terminal_prompts.h"

#include "base/number_text.h"
#include "base/string_ids.h"
#include "config/bus_diagnostics.h"
#include "config/module_configuration.h"
#include "link/line_settings.h"
#include "link/network_port_name.h"
#include "modbus/modbus_poller.h"
#include "modbus/modbus_probe.h"
#include "modbus/monitoring_cells.h"
#include "modbus/monitoring_readings.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace qtm::cli {

namespace {

// The monitoring grid's column headings, the names of the JSON members.
constexpr int kHeadings[kMonitoringColumns] = {
    ids::kGridSensorSn,
    ids::kGridLocation,
    ids::kGridValueLo,
    ids::kGridValueHi,
    ids::kGridOffset,
    ids::kGridEnable,
    ids::kGridAssigned,
    ids::kMonitorGridProgress,
    ids::kMonitorGridValue,
    ids::kMonitorGridUnit,
    ids::kMonitorGridBelowLo,
    ids::kMonitorGridAboveHi,
    ids::kMonitorGridEnable,
    ids::kMonitorGridAssigned,
    ids::kMonitorGridBusy,
    ids::kMonitorGridDetected,
    ids::kMonitorGridCrc,
};

std::string CellText(const MonitoringCell& cell)
{
    return cell.check ? std::to_string(*cell.check) : cell.text;
}

struct PollOptions {
    int cycles = 1;
    int channels = 0;  // 0: ask the module's configuration
    int scanIntervalMs = 0;  // with --fast: from one cycle's start to the next's
    std::string logPath;
    CsvOption csv;
    MonitoringSettings settings;
    bool addressGiven = false;
};

// kOk, or the status of the usage error reported.
int ParsePollArguments(Arguments args, PollOptions& options)
{
    MonitoringSettings& settings = options.settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        std::string why;
        if (TakeCsvOption(args, i, options.csv, &why)) {
            ++i;
            continue;
        }
        if (name == "--log" && i + 1 < args.size()) {
            options.logPath = args[++i];
            continue;
        }
        int* target = name == "--cycles"         ? &options.cycles
                      : name == "--channels"     ? &options.channels
                      : name == "--address"      ? &settings.slaveAddress
                      : name == "--baud-index"   ? &settings.baudIndex
                      : name == "--parity-index" ? &settings.parityIndex
                      : name == "--stop-index"   ? &settings.stopBitsIndex
                      : name == "--function"     ? &settings.function
                      : name == "--scan-interval" ? &options.scanIntervalMs
                                                 : nullptr;
        if (target == nullptr || i + 1 >= args.size() || !ParseNumber(args[i + 1], *target, &why))
            return UsageError("modbus-poll",
                              WithReason("unknown or incomplete argument " + std::string(name), why));
        options.addressGiven = options.addressGiven || name == "--address";
        ++i;
    }
    const int channels = options.channels;
    const int lastBaud = static_cast<int>(BaudRateList().size()) - 1;
    const auto within = [](int value, int lowest, int highest) { return value >= lowest && value <= highest; };
    if (options.cycles < 1 || !within(settings.slaveAddress, 1, 247) ||
        (settings.function != 3 && settings.function != 4) || (channels != 0 && channels != 64 && channels != 100) ||
        !within(settings.baudIndex, 0, lastBaud) || !within(settings.parityIndex, 0, 2) ||
        !within(settings.stopBitsIndex, 0, 1))
        return UsageError("modbus-poll", "--cycles from 1, --address 1 to 247, --function 3 or 4, --channels 64 or "
                                         "100, --baud-index 0 to " +
                                             std::to_string(lastBaud) + ", --parity-index 0 to 2, --stop-index 0 or 1");
    return kOk;
}

// What a poll did: the image is in the session's document.
struct PollRun {
    bool opened = false;
    bool recording = true;  // false: --csv was refused
    int cycles = 0;
    int failed = 0;  // requests, over all cycles
    std::vector<PollOutcome> lastCycle;

    int FailedInLastCycle() const
    {
        return static_cast<int>(std::count_if(lastCycle.begin(), lastCycle.end(),
                                              [](const PollOutcome& o) { return o.result != result::kSuccess; }));
    }
};

// A gateway carries no service request: the module's own Modbus map tells how many channels it
// has. Unchanged when no QTM-502K answers at the address.
void TakeChannelCountFromModbus(ModuleSession& session, const MonitoringSettings& settings)
{
    const LineSettings line = MonitoringLineSettings(ServiceLineSettings(), settings.baudIndex, settings.dataBitsIndex,
                                                     settings.parityIndex, settings.stopBitsIndex);
    // The gateway's own round trip comes on top of the module's: the reply time-out bounds both.
    const std::chrono::milliseconds latency(session.link.ReplyTimeout());
    ProbeResult probe;
    session.link.UsePort([&](CCSerial& port) { probe = ProbeAddress(port, static_cast<std::uint8_t>(settings.slaveAddress), line, latency); });
    if (probe.outcome == ProbeOutcome::Qtm502k)
        session.doc.channelCount = probe.channels;
}

// Polls for the cycles asked, or until the device goes away; each cycle goes to the recorder,
// which starts once the port is open, and a cycle it cannot write ends the poll.
PollRun Poll(Cli& cli, ModuleSession& session, PollOptions options, CommunicationLog& log, ReadingRecorder& recorder)
{
    PollRun run;
    if (!session.Open())
        return run;
    run.opened = true;
    // The module's own configuration gives the channel count and, unless given, its address.
    // With --channels nothing but Modbus goes on the line: a module whose switch is set for
    // Modbus, or another master's slave, never sees a service frame.
    if (options.channels != 0) {
        session.doc.channelCount = options.channels;
    } else if (!CarriesServiceProtocol(session.link.DeviceName())) {
        TakeChannelCountFromModbus(session, options.settings);
    } else if (ReadConfiguration(session.ctx)) {
        const MonitoringSettings module = MonitoringSettings::FromConfig(session.doc.Config());
        if (!options.addressGiven)
            options.settings.slaveAddress = module.slaveAddress;
    }
    run.recording = StartRecording(cli, recorder, options.csv);
    if (!run.recording)
        return run;
    session.link.SetMessageBoxSwitch(true);  // failures go into the log, as on the page
    ModbusPoller poller(session.link, session.doc, log);
    // Ctrl-C ends the poll as a stop on the page does, its wait for a reply too.
    const InterruptStop interrupt([&poller] { poller.RequestStop(); });
    poller.SetScanInterval(std::chrono::milliseconds(options.scanIntervalMs));
    poller.StopAfter(options.cycles);
    poller.Start(options.settings, {}, [&](const std::vector<PollOutcome>& cycle) {
        if (!RecordMonitoringCycle(recorder, session.doc, cli.strings, cycle) && !RecordingGoesOn(cli, recorder))
            poller.RequestStop();
    });
    poller.WaitForCycles(options.cycles);
    poller.Stop();
    run.cycles = poller.CompletedCycles();
    run.failed = poller.FailedRequests();
    run.lastCycle = poller.LastCycle();
    return run;
}

// What ended a poll early (an unplugged adapter), in the link's own words; empty when nothing failed.
std::string StopCause(const PollRun& run, const CServiceLink& link)
{
    if (run.lastCycle.empty() || run.lastCycle.back().result == result::kSuccess)
        return {};
    return ": " + TerminalText(link.FailureText(ReplyKind::Modbus, run.lastCycle.back().result));
}

// The last cycle's requests and how each ended.
void PrintRequests(JsonWriter& json, const std::vector<PollOutcome>& outcomes)
{
    json.Key("requests").BeginArray();
    for (const PollOutcome& o : outcomes)
        json.BeginObject()
            .Key("start")
            .Number(o.request.start)
            .Key("count")
            .Number(o.request.count)
            .Key("result")
            .String(ResultName(o.result))
            .EndObject();
    json.EndArray();
}

void PrintJson(const ModbusImage& image, int channelCount, const std::vector<DiagnosticLine>& lines,
               const std::vector<PollOutcome>& outcomes, const StringTable& strings)
{
    JsonWriter json(std::cout);
    json.BeginObject();
    WriteVersion(json);
    json.Key("channels").BeginArray();
    for (int k = 0; k < channelCount; ++k) {
        const auto at = static_cast<std::size_t>(k);
        json.BeginObject().Key("channel").Number(k);
        for (int c = 0; c < kMonitoringColumns; ++c)
            // Enable and Assigned head two columns each: the flags and the status bits.
            json.Key(strings.Text(kHeadings[c]) +
                     (c == monitoring::kEnabled || c == monitoring::kAssignedBit ? " (status)" : ""))
                .String(CellText(ComputeMonitoringCell(image, k, c, strings)));
        json.Key("raw").BeginObject().Key("value").Number(image.temp[at]);
        json.Key("status").Number(static_cast<std::uint16_t>(image.stateTemp[at]));
        json.Key("type").Number(static_cast<std::uint16_t>(image.sensorType[at]));
        json.EndObject().EndObject();
    }
    json.EndArray().Key("diagnostics").BeginArray();
    for (const DiagnosticLine& l : lines)
        json.String(l.text);
    json.EndArray();
    PrintRequests(json, outcomes);
    json.EndObject();
    std::cout << '\n';
}

void PrintRows(const ModbusImage& image, int channelCount, const std::vector<DiagnosticLine>& lines,
               const StringTable& strings)
{
    for (int k = 0; k < channelCount; ++k) {
        if (!HasData(image, k))
            continue;
        std::cout << k << ":";
        for (int c : {0, 1, 8, 9, 10, 11, 12, 13, 14, 15, 16})
            std::cout << "  " << CellText(ComputeMonitoringCell(image, k, c, strings));
        std::cout << '\n';
    }
    for (const DiagnosticLine& l : lines)
        std::cout << "[" << (l.colours == LineColours::Good ? "good" : "bad") << "] " << l.text << '\n';
}

}  // namespace

int ModbusPollCommand(Cli& cli, Arguments args)
{
    PollOptions options;
    if (const int status = ParsePollArguments(args, options); status != kOk)
        return status;
    ReadingRecorder recorder;
    ModuleSession session(cli);
    CommunicationLog log;
    const PollRun run = Poll(cli, session, options, log, recorder);
    const bool recorded = EndRecording(cli, recorder);
    if (!run.opened)
        return kFailed;
    if (!run.recording)
        return kUsage;

    const ModbusImage image = session.doc.GetModbusImage();
    const auto lines = BusFlagLines(static_cast<std::uint16_t>(image.stateTemp[0]) >> 8, std::nullopt, cli.strings);
    if (cli.options.json)
        PrintJson(image, session.doc.channelCount, lines, run.lastCycle, cli.strings);
    else
        PrintRows(image, session.doc.channelCount, lines, cli.strings);
    // The rows show the last good values; what failed on the way is said here.
    const bool ended = run.cycles >= options.cycles;
    if (run.failed > 0 || !ended) {
        std::cerr << "qtmutil-cli modbus-poll: " << run.failed << " requests failed in " << run.cycles
                  << " cycles, " << run.FailedInLastCycle() << " of " << run.lastCycle.size() << " in the last";
        if (!ended)
            std::cerr << "; stopped before the cycles asked for" << StopCause(run, session.link);
        std::cerr << '\n';
    }
    if (!options.logPath.empty()) {
        const auto saved = log.Save(options.logPath);
        if (saved != CommunicationLog::SaveResult::Saved) {
            cli.prompts.ShowMessage({CommunicationLog::SaveMessage(saved, cli.strings), cli.strings.Text(ids::kCaptionProgram),
                                     MessageIcon::Warning, false});
            return kUsage;
        }
    }
    if (!recorded)
        return kUsage;
    // Any failed request fails the run, also one of an earlier cycle, as for monitor.
    return ended && run.failed == 0 ? kOk : kFailed;
}

}  // namespace qtm::cli
