// The measuring channels page from a terminal: read-channels, save-channels, measure, monitor,
// swap, move, reset-bus.
#include "cli.h"
#include "csv_recording.h"
#include "interrupt_stop.h"
#include "module_session.h"
#include "output.h"

#include "base/number_text.h"
#include "base/string_ids.h"
#include "channels/cell_rules.h"
#include "channels/monitor_readings.h"
#include "channels/rearrangement.h"
#include "channels/sensor_monitor.h"
#include "config/module_configuration.h"

#include <iostream>
#include <limits>
#include <string>

namespace qtm::cli {

namespace {

// The values of the readouts, as the channel grid shows them.
void StoreValueTexts(CQtmUtilDoc& doc)
{
    for (int i = 0; i < doc.channelCount; ++i)
        StoreValueText(doc, i);
}

// A session whose document knows how many channels the module has.
bool Connect(ModuleSession& session)
{
    return session.Open() && ReadConfiguration(session.ctx);
}

// Checked before the port opens; the module's own count (64 or 100) is checked once it is known.
std::string ChannelsOutOfRange()
{
    return "channels are numbered 0 to " + std::to_string(kMaxChannels - 1);
}

// ... and the channels' configuration, which the measurements are shown against.
bool ConnectWithChannels(ModuleSession& session)
{
    return Connect(session) && ReadAllChannels(session.ctx).ok;
}

struct RangeOptions {
    int from = -1, to = -1;
};

// A channel beyond the module's own count (64 or 100) is refused once that is known.
std::vector<cmdline::Option> RangeTable(RangeOptions& o)
{
    const std::string channels = "a channel, 0 to " + std::to_string(kMaxChannels - 1);
    return {
        {"--from", "N", channels, "the first channel to read (with --to)", cmdline::Number(o.from, 0, kMaxChannels - 1)},
        {"--to", "M", channels, "the last channel to read (with --from)", cmdline::Number(o.to, 0, kMaxChannels - 1)},
    };
}

int ReadChannels(Cli& cli, const RangeOptions& o, Operands)
{
    const auto [from, to] = o;
    if ((from < 0) != (to < 0))
        return UsageError("read-channels", "--from and --to go together");
    ModuleSession session(cli);
    if (!Connect(session))
        return kFailed;
    const bool ok = from < 0 ? ReadAllChannels(session.ctx).ok : ReadChannelRange(session.ctx, from, to).ok;
    if (ok)
        PrintChannels(std::cout, session.doc, cli.options.json, {std::max(from, 0), to, false, false});
    return ok ? kOk : kFailed;
}

int SaveChannels(Cli& cli, Operands args)
{
    if (args.size() != 1)
        return UsageError("save-channels", "takes the configuration file");
    ModuleSession session(cli);
    if (!Connect(session))
        return kFailed;
    // The file's channels, loaded as the program opens a file: every one is marked changed.
    std::string error;
    if (!session.doc.OnOpenDocument(std::string(args[0]), cli.strings, &error)) {
        cli.prompts.ShowMessage({error, cli.strings.Text(ids::kCaptionError), MessageIcon::Error, false});
        return kUsage;
    }
    return SaveChangedChannels(session.ctx).ok ? kOk : kFailed;
}

int Measure(Cli& cli, Operands)
{
    ModuleSession session(cli);
    if (!ConnectWithChannels(session))
        return kFailed;
    const bool ok = ReadMeasurements(session.ctx) == 0;
    StoreValueTexts(session.doc);
    PrintChannels(std::cout, session.doc, cli.options.json, {0, -1, false, true});
    return ok ? kOk : kFailed;
}

struct MonitorOptions {
    int cycles = 1;
    CsvOption csv;
    bool jsonLines = false;
};

std::vector<cmdline::Option> MonitorTable(MonitorOptions& o)
{
    std::vector<cmdline::Option> table = {
        {"--cycles", "N", "a number from 1", "the cycles to run (default 1)",
         cmdline::Number(o.cycles, 1, std::numeric_limits<int>::max())},
    };
    for (cmdline::Option& watching : WatchingTable(o.csv, o.jsonLines))
        table.push_back(std::move(watching));
    return table;
}

int Monitor(Cli& cli, const MonitorOptions& o, Operands)
{
    // Named, not bound: a lambda below takes jsonLines, which Clang 14 cannot capture from a binding.
    const int cycles = o.cycles;
    const bool jsonLines = o.jsonLines;
    const CsvOption& csv = o.csv;
    ModuleSession session(cli);
    if (!ConnectWithChannels(session))
        return kFailed;
    // Only now: a port that cannot be opened leaves an earlier recording as it was.
    ReadingRecorder recorder;
    if (!StartRecording(cli, recorder, csv))
        return kUsage;
    SensorMonitor monitor(session.link, session.doc);
    MonitorHooks hooks;
    int cycle = 0;
    hooks.cycleRead = [&](const std::vector<TransactionResult>& reads) {
        // Kept from every cycle: a sensor the module unassigns by the end still has its last value.
        StoreValueTexts(session.doc);
        if (jsonLines)
            PrintCycleLine(std::cout, session.doc, ++cycle);
        if (!RecordChannelCycle(recorder, session.doc, cli.strings, reads) && !RecordingGoesOn(cli, recorder))
            monitor.RequestStop();
    };
    MonitorStop stop = MonitorStop::NotRunning;
    {
        // Ctrl-C ends the run as unticking Monitoring does, its wait for a reply too.
        const InterruptStop interrupt([&monitor] { monitor.RequestStop(); });
        // The worker ends after the last cycle asked for, before it starts another.
        monitor.StopAfter(cycles);
        monitor.Start(std::move(hooks));
        monitor.WaitForCycles(cycles);
        stop = monitor.Stop();
    }
    const bool recorded = EndRecording(cli, recorder);
    cli.progress.SetMessage(cli.strings.Text(MonitorStopTextId(stop)));
    AfterMonitoring(session.ctx);
    StoreValueTexts(session.doc);
    const bool ok = monitor.LastFailureTextId() == 0;
    // With --json-lines every cycle has had its line; the end is told beside them.
    if (jsonLines)
        std::cerr << "qtmutil-cli monitor: " << monitor.CompletedCycles() << " cycles"
                  << (ok ? "" : ", " + TerminalText(cli.strings.Text(monitor.LastFailureTextId()))) << '\n';
    else
        PrintChannels(std::cout, session.doc, cli.options.json, {0, -1, false, true});
    if (!recorded)
        return kUsage;
    // Any failed request fails the run, as for modbus-poll, and so does one stopped early.
    const bool ended = monitor.CompletedCycles() >= cycles;
    if (!ended)
        std::cerr << "qtmutil-cli monitor: stopped after " << monitor.CompletedCycles() << " of " << cycles
                  << " cycles\n";
    return ended && ok ? kOk : kFailed;
}

struct RearrangeOptions {
    bool save = false;
};

std::vector<cmdline::Option> RearrangeTable(RearrangeOptions& o)
{
    return {{"--save", "", "", "write the changed channels to the module", cmdline::Flag(o.save)}};
}

int Rearrange(Cli& cli, Operands args, bool save, Rearrangement kind, std::string_view command)
{
    int from = 0, to = 0;
    std::string why;
    if (args.size() != 2 || !ParseNumber(args[0], from, &why) || !ParseNumber(args[1], to, &why))
        return UsageError(command, WithReason("takes FROM TO [--save]", why));
    if (from >= kMaxChannels || to >= kMaxChannels)
        return UsageError(command, ChannelsOutOfRange());
    ModuleSession session(cli);
    if (!ConnectWithChannels(session))
        return kFailed;
    if (!RearrangeChannels(session.ctx, kind, from, to))
        return kFailed;
    const bool saved = !save || SaveModifiedChannels(session.ctx);
    PrintChannels(std::cout, session.doc, cli.options.json);
    return saved ? kOk : kFailed;
}

int Swap(Cli& cli, const RearrangeOptions& o, Operands args)
{
    return Rearrange(cli, args, o.save, Rearrangement::Swap, "swap");
}

int Move(Cli& cli, const RearrangeOptions& o, Operands args)
{
    return Rearrange(cli, args, o.save, Rearrangement::Move, "move");
}

int ResetBus(Cli& cli, Operands)
{
    ModuleSession session(cli);
    return session.Open() && ResetBusController(session.ctx) ? kOk : kFailed;
}

}  // namespace

std::unique_ptr<Command> ReadChannelsCommand()
{
    return MakeCommand({"read-channels", "", "read the channels' configuration (all, or a range)", true}, RangeTable,
                       ReadChannels);
}

std::unique_ptr<Command> SaveChannelsCommand()
{
    return MakeCommand({"save-channels", "FILE.utl", "write the channels of a configuration file to the module", true},
                       SaveChannels);
}

std::unique_ptr<Command> MeasureCommand()
{
    return MakeCommand({"measure", "", "read every channel's measurement and status once", true}, Measure);
}

std::unique_ptr<Command> MonitorCommand()
{
    return MakeCommand({"monitor", "",
                        "run the sensor monitor for N cycles (default 1), then show the channels;\n"
                        "record every cycle's readings to FILE (a new file once the module answers,\n"
                        "or after the rows FILE holds, in FILE's format only); a channel whose read\n"
                        "failed gets a row that says so",
                        true},
                       MonitorTable, Monitor);
}

std::unique_ptr<Command> SwapCommand()
{
    return MakeCommand({"swap", "A B", "swap the sensors of two channels (and write them)", true}, RearrangeTable, Swap);
}

std::unique_ptr<Command> MoveCommand()
{
    return MakeCommand({"move", "A B", "move channel A's sensor to channel B, shifting those between", true},
                       RearrangeTable, Move);
}

std::unique_ptr<Command> ResetBusCommand()
{
    return MakeCommand({"reset-bus", "", "reset the module's 1-Wire bus controller", true}, ResetBus);
}

}  // namespace qtm::cli
