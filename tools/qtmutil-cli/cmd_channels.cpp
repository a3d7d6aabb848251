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
#include <string>
#include <thread>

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

}  // namespace

int ReadChannelsCommand(Cli& cli, Arguments args)
{
    int from = -1, to = -1;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        int* target = args[i] == "--from" ? &from : args[i] == "--to" ? &to : nullptr;
        std::string why;
        if (target == nullptr || i + 1 >= args.size() || !ParseNumber(args[i + 1], *target, &why))
            return UsageError("read-channels", WithReason("takes --from N --to M", why));
    }
    if ((from < 0) != (to < 0))
        return UsageError("read-channels", "--from and --to go together");
    if (from >= kMaxChannels || to >= kMaxChannels)
        return UsageError("read-channels", ChannelsOutOfRange());
    ModuleSession session(cli);
    if (!Connect(session))
        return kFailed;
    const bool ok = from < 0 ? ReadAllChannels(session.ctx).ok : ReadChannelRange(session.ctx, from, to).ok;
    if (ok)
        PrintChannels(std::cout, session.doc, cli.options.json, {std::max(from, 0), to, false, false});
    return ok ? kOk : kFailed;
}

int SaveChannelsCommand(Cli& cli, Arguments args)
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

int MeasureCommand(Cli& cli, Arguments args)
{
    if (!args.empty())
        return UsageError("measure", "takes no arguments");
    ModuleSession session(cli);
    if (!ConnectWithChannels(session))
        return kFailed;
    const bool ok = ReadMeasurements(session.ctx) == 0;
    StoreValueTexts(session.doc);
    PrintChannels(std::cout, session.doc, cli.options.json, {0, -1, false, true});
    return ok ? kOk : kFailed;
}

int MonitorCommand(Cli& cli, Arguments args)
{
    int cycles = 1;
    CsvOption csv;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        std::string why;
        if (TakeCsvOption(args, i, csv, &why))
            continue;
        if (i + 1 >= args.size() || args[i] != "--cycles" || !ParseNumber(args[i + 1], cycles, &why) || cycles < 1)
            return UsageError("monitor", WithReason("takes --cycles N (from 1), --csv FILE or --csv-append FILE, and "
                                                    "--csv-format rfc4180|excel-pl",
                                                    why));
    }
    ModuleSession session(cli);
    if (!ConnectWithChannels(session))
        return kFailed;
    // Only now: a port that cannot be opened leaves an earlier recording as it was.
    ReadingRecorder recorder;
    if (!StartRecording(cli, recorder, csv))
        return kUsage;
    SensorMonitor monitor(session.link, session.doc);
    MonitorHooks hooks;
    hooks.cycleRead = [&](const std::vector<TransactionResult>& reads) {
        // Kept from every cycle: a sensor the module unassigns by the end still has its last value.
        StoreValueTexts(session.doc);
        if (!RecordChannelCycle(recorder, session.doc, cli.strings, reads) && !RecordingGoesOn(cli, recorder))
            monitor.RequestStop();
    };
    MonitorStop stop = MonitorStop::NotRunning;
    {
        // Ctrl-C ends the run as unticking Monitoring does, its wait for a reply too.
        const InterruptStop interrupt([&monitor] { monitor.RequestStop(); });
        monitor.Start(std::move(hooks));
        while (monitor.Running() && monitor.CompletedCycles() < cycles)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = monitor.Stop();
    }
    const bool recorded = EndRecording(cli, recorder);
    cli.progress.SetMessage(cli.strings.Text(MonitorStopTextId(stop)));
    AfterMonitoring(session.ctx);
    StoreValueTexts(session.doc);
    PrintChannels(std::cout, session.doc, cli.options.json, {0, -1, false, true});
    if (!recorded)
        return kUsage;
    // Any failed request fails the run, as for modbus-poll, and so does one stopped early.
    const bool ended = monitor.CompletedCycles() >= cycles;
    if (!ended)
        std::cerr << "qtmutil-cli monitor: stopped after " << monitor.CompletedCycles() << " of " << cycles
                  << " cycles\n";
    return ended && monitor.LastFailureTextId() == 0 ? kOk : kFailed;
}

namespace {

int Rearrange(Cli& cli, Arguments args, Rearrangement kind, std::string_view command)
{
    int from = 0, to = 0;
    const bool save = args.size() == 3 && args[2] == "--save";
    std::string why;
    if ((args.size() != 2 && !save) || !ParseNumber(args[0], from, &why) || !ParseNumber(args[1], to, &why))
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

}  // namespace

int SwapCommand(Cli& cli, Arguments args)
{
    return Rearrange(cli, args, Rearrangement::Swap, "swap");
}

int MoveCommand(Cli& cli, Arguments args)
{
    return Rearrange(cli, args, Rearrangement::Move, "move");
}

int ResetBusCommand(Cli& cli, Arguments args)
{
    if (!args.empty())
        return UsageError("reset-bus", "takes no arguments");
    ModuleSession session(cli);
    return session.Open() && ResetBusController(session.ctx) ? kOk : kFailed;
}

}  // namespace qtm::cli
