// modbus-poll: watches the module as a Modbus RTU master would for a number of cycles, then shows
// the monitoring rows, the 1-Wire diagnostics and (with --log) writes the communication log; with
// --csv it records every cycle's readings.
#include "cli.h"
#include "csv_recording.h"
#include "interrupt_stop.h"
#include "module_session.h"
#include "output.h"
#include "terminal_prompts.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "config/bus_diagnostics.h"
#include "config/module_configuration.h"
#include "link/line_settings.h"
#include "link/network_port_name.h"
#include "modbus/modbus_poller.h"
#include "modbus/modbus_probe.h"
#include "modbus/monitoring_cells.h"
#include "modbus/monitoring_readings.h"
#include "model/reading_recorder.h"
#include "model/sensor_catalogue.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <string>

namespace qtm::cli {

namespace {

// The status columns' members, from monitoring::kBelowLo on.
constexpr std::string_view kStatusNames[] = {"belowLo", "aboveHi",  "enabled", "assigned",
                                             "busy",    "detected", "crcError"};
static_assert(std::size(kStatusNames) == kMonitoringColumns - monitoring::kBelowLo);

std::string CellText(const MonitoringCell& cell)
{
    return cell.check ? std::to_string(*cell.check) : cell.text;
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

// The lines of the bus flags the module reports with channel 0's status.
std::vector<DiagnosticLine> BusLines(const ModbusImage& image, const StringTable& strings)
{
    return BusFlagLines(static_cast<std::uint16_t>(image.stateTemp[0]) >> 8, std::nullopt, strings);
}

// One channel of the monitoring grid: what it configures, the reading in the sensor's units and
// as the grid shows it, the status bits, and the registers as they came.
void WriteChannel(JsonWriter& json, const ModbusImage& image, int k, const StringTable& strings)
{
    const auto at = static_cast<std::size_t>(k);
    const auto word = [](std::int16_t v) { return static_cast<std::uint16_t>(v); };
    const auto text = [&](int column) { return Trimmed(ComputeMonitoringCell(image, k, column, strings).text); };
    const bool data = HasData(image, k);
    const std::string_view noData = reason::kNoData;
    json.BeginObject().Key("channel").Number(k);
    json.Key("sensorsn").String(text(monitoring::kSerialNumber)).Key("place").String(text(monitoring::kPlace));
    json.Key("enable").Bool(image.enable[at] != 0).Key("set").Bool(image.set[at] != 0);
    const int family = word(image.sensorType[at]) >> 8;
    const int type = word(image.sensorType[at]) & 0xFF;
    json.Key("sensorfamily").Number(family).Key("sensortype").Number(type);
    const auto reading = ReadingOf(image, k);
    const std::string_view why = data ? reason::kBitPattern : noData;
    WriteNumberOr(json, "templo", reading ? std::optional<double>(reading->low) : std::nullopt, why);
    WriteNumberOr(json, "temphi", reading ? std::optional<double>(reading->high) : std::nullopt, why);
    const double correctionFactor = SensorOf(family, type).scale.correctionFactor;
    WriteNumberOr(json, "tempoffset", data ? std::optional<double>(image.tempOffset[at] / correctionFactor) : std::nullopt,
                  noData);
    WriteNumberOr(json, "value", reading ? std::optional<double>(reading->value) : std::nullopt, why);
    json.Key("valueText").String(text(monitoring::kValue)).Key("unit").String(text(monitoring::kUnit));
    if (data) {
        const std::uint16_t status = word(image.stateTemp[at]);
        json.Key("status").BeginObject();
        for (int c = monitoring::kBelowLo; c < kMonitoringColumns; ++c)
            json.Key(kStatusNames[c - monitoring::kBelowLo]).Bool((status >> StatusColumnBit(c)) & 1);
        json.EndObject();
    } else {
        json.Key("status").Null().Key("statusReason").String(noData);
    }
    json.Key("raw").BeginObject().Key("value").Number(image.temp[at]);
    json.Key("status").Number(word(image.stateTemp[at])).Key("type").Number(word(image.sensorType[at]));
    json.EndObject().EndObject();
}

// The channels, the bus diagnostics and the requests of the last cycle, as members.
void WriteImage(JsonWriter& json, const ModbusImage& image, int channelCount, const std::vector<PollOutcome>& outcomes,
                const StringTable& strings)
{
    json.Key("channels").BeginArray();
    for (int k = 0; k < channelCount; ++k)
        WriteChannel(json, image, k, strings);
    json.EndArray().Key("diagnostics");
    WriteDiagnosticLines(json, BusLines(image, strings));
    PrintRequests(json, outcomes);
}

// The document of the last cycle, or with --json-lines the line of cycle `cycle`, written out at
// once for the program reading it.
void PrintJson(const ModbusImage& image, int channelCount, const std::vector<PollOutcome>& outcomes,
               const StringTable& strings, std::optional<int> cycle = std::nullopt)
{
    JsonWriter json(std::cout);
    json.BeginObject();
    WriteVersion(json);
    if (cycle)
        json.Key("time").String(UtcTimestamp(std::chrono::system_clock::now())).Key("cycle").Number(*cycle);
    WriteImage(json, image, channelCount, outcomes, strings);
    json.EndObject();
    std::cout << '\n';
    if (cycle)
        std::cout.flush();
}

struct PollOptions {
    int cycles = 1;
    int channels = 0;  // 0: ask the module's configuration
    int scanIntervalMs = 0;  // with --fast: from one cycle's start to the next's
    std::string logPath;
    CsvOption csv;
    bool jsonLines = false;
    MonitoringSettings settings;
    bool addressGiven = false;
};

// What a refusal says an option takes.
std::string Between(int lowest, int highest)
{
    return std::to_string(lowest) + (highest == lowest + 1 ? " or " : " to ") + std::to_string(highest);
}

std::vector<cmdline::Option> PollTable(PollOptions& o)
{
    MonitoringSettings& settings = o.settings;
    const int lastBaud = static_cast<int>(BaudRateList().size()) - 1;
    constexpr int kMost = std::numeric_limits<int>::max();
    std::vector<cmdline::Option> table = {
        {"--cycles", "N", "a number from 1", "the cycles to poll (default 1)", cmdline::Number(o.cycles, 1, kMost)},
        {"--address", "A", Between(1, 247), "the module's slave address (default: the module's configuration, or 1)",
         [&o, take = cmdline::Number(settings.slaveAddress, 1, 247)](std::string_view value, std::string& why) {
             o.addressGiven = true;
             return take(value, why);
         }},
        {"--baud-index", "I", Between(0, lastBaud), "the line's baud rate, by its place in the module's list (default 0)",
         cmdline::Number(settings.baudIndex, 0, lastBaud)},
        {"--parity-index", "I", Between(0, 2), "the line's parity: 0 none, 1 even, 2 odd (default 0)",
         cmdline::Number(settings.parityIndex, 0, 2)},
        {"--stop-index", "I", Between(0, 1), "the line's stop bits: 0 one, 1 two (default 0)",
         cmdline::Number(settings.stopBitsIndex, 0, 1)},
        {"--function", "3|4", "3 or 4", "read holding (3) or input (4) registers (default 3)",
         cmdline::NumberOf(settings.function, {3, 4})},
        {"--channels", "64|100", "64 or 100",
         "the module's channels; given, nothing but Modbus goes on the line\n"
         "(default: from the module's configuration)",
         cmdline::NumberOf(o.channels, {64, 100})},
        {"--scan-interval", "MS", "a number of ms", "with --fast, from one cycle's start to the next's (default 0)",
         cmdline::Number(o.scanIntervalMs, 0, kMost)},
        {"--log", "FILE", "", "write the communication log to FILE", cmdline::Text(o.logPath)},
    };
    for (cmdline::Option& watching : WatchingTable(o.csv, o.jsonLines))
        table.push_back(std::move(watching));
    return table;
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
    int cycles = 0;
    poller.Start(options.settings, {}, [&](const std::vector<PollOutcome>& cycle) {
        if (options.jsonLines)
            PrintJson(session.doc.GetModbusImage(), session.doc.channelCount, cycle, cli.strings, ++cycles);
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

int ModbusPoll(Cli& cli, const PollOptions& options, Operands)
{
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
    // With --json-lines every cycle has had its line.
    if (cli.options.json && !options.jsonLines)
        PrintJson(image, session.doc.channelCount, run.lastCycle, cli.strings);
    else if (!options.jsonLines)
        PrintRows(image, session.doc.channelCount, BusLines(image, cli.strings), cli.strings);
    // The rows show the last good values; what failed on the way is said here, and always after
    // the lines of --json-lines, which have no end document.
    const bool ended = run.cycles >= options.cycles;
    if (run.failed > 0 || !ended || options.jsonLines) {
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

}  // namespace

std::unique_ptr<Command> ModbusPollCommand()
{
    return MakeCommand({"modbus-poll", "",
                        "poll as a Modbus master; show the monitoring rows and diagnostics;\n"
                        "record every cycle's readings to FILE (as monitor does)",
                        true},
                       PollTable, ModbusPoll);
}

}  // namespace qtm::cli
