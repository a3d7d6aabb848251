// qtmutil-cli: QTMUtil's operations from a terminal, for provisioning many modules and for
// scripted checks.
#include "cli.h"
#include "help.h"

#include "app/app_settings.h"
#include "app/language.h"
#include "base/string_ids.h"
#include "base/version.h"
#include "base/text_format.h"
#include "link/file_trace.h"
#include "link/network_port_name.h"

#include <iostream>
#include <limits>
#include <vector>

namespace qtm::cli {

namespace {

// No wait at all would fail every exchange, as on the Modbus page; the connection page's
// 5000 ms at least is for the settings file, while a script on a line it knows may want a
// failure told sooner.
constexpr std::uint32_t kShortestTimeoutMs = 1;

// What the program is asked besides a command.
struct Requests {
    // Each of these flags is set by the global option of the same name. Main answers all three
    // before any command runs.
    bool help = false;
    bool version = false;
    bool completionWords = false;
};

std::vector<cmdline::Option> GlobalTable(GlobalOptions& o, Requests& r)
{
    // The same range text serves as both the option's range shown in the help and part of its
    // help.
    const std::string timeoutRange =
        std::to_string(kShortestTimeoutMs) + " to " + std::to_string(kLongestReplyTimeout) + " ms";
    return {
        {"--port", "DEVICE", "", "the module's serial device, e.g. /dev/ttyUSB0, or on the network\n"
                                 "tcp://HOST:PORT or rfc2217://HOST:PORT (a serial device server)\n"
                                 "or modbus-tcp://HOST:PORT (a Modbus TCP gateway, Modbus only)",
         cmdline::Text(o.port)},
        {"--timeout", "MS", timeoutRange,
         "reply time-out, " + timeoutRange + " (default " + std::to_string(kDefaultReplyTimeoutMs) +
             "); shorter than the\n" + std::to_string(kShortestReplyTimeout) +
             " ms the connection page and the settings file take at least, for a\n"
             "script that wants a silent line told sooner",
         cmdline::Number<std::uint32_t>(o.timeoutMs, kShortestTimeoutMs, kLongestReplyTimeout)},
        {"--pre-read-wait", "MS", "",
         "pause before reading a reply (default " + std::to_string(CCSerial::kDefaultPreReadPause.count()) + ")",
         cmdline::Number<std::uint32_t>(o.preReadWaitMs, 0, std::numeric_limits<std::uint32_t>::max())},
        {"--fast", "", "", "fast transfers: read each reply as it arrives and space requests\n"
                           "only by the line's frame gap (see README)",
         cmdline::Flag(o.fast)},
        {"--lang", "en|pl", "en or pl", "language of the messages (default: the user's)",
         cmdline::Named(o.language, ParseLanguage)},
        {"--codepage", "1250|1252|utf-8", "1250, 1252 or utf-8",
         "code page of the module's texts and of .utl files (default 1250)", cmdline::Named(o.codePage, ParseCodePage)},
        {"--echo", "auto|on|off", "auto, on or off", "an adapter that hands back each request before the reply: auto\n"
                                                     "drops such a copy when a reply follows it, on expects it (default auto)",
         cmdline::Named(o.echoMode, ParseEchoMode)},
        {"--rs485", "auto|kernel|rts|off", "auto, kernel, rts or off",
         "who switches an RS-485 adapter's driver: the port's driver (kernel),\n"
         "the program with RTS around each frame (rts), nobody (off); auto\n"
         "keeps the driver's own set-up (default auto)",
         cmdline::Named(o.rs485Mode, ParseRs485Mode)},
        {"--yes", "", "", "answer Yes to every question (otherwise ask; No without a terminal)", cmdline::Flag(o.yes)},
        {"--json", "", "", "results as JSON, with fixed English member names (docs/json)", cmdline::Flag(o.json)},
        {"--trace", "FILE", "", "write every frame to and from the module, and each result, to FILE",
         cmdline::Text(o.tracePath)},
        {"--version", "", "", "print the version", cmdline::Flag(r.version)},
        {"--help", "", "", "print this text, or after a command that command's options", cmdline::Flag(r.help)},
        {"--completion-words", "", "", "", cmdline::Flag(r.completionWords), true},
    };
}

std::vector<std::unique_ptr<Command>> Commands()
{
    std::vector<std::unique_ptr<Command>> commands;
    // Commands are listed in the help, and offered as completion words, in the order of this list.
    for (auto make : {ReadConfigCommand, SaveConfigCommand, CountersCommand, BusDiagCommand, FirmwareCommand,
                      ReadChannelsCommand, SaveChannelsCommand, MeasureCommand, MonitorCommand, SwapCommand,
                      MoveCommand, ResetBusCommand, ModbusPollCommand, DoctorCommand, DiagnosePortCommand,
                      ScanBusCommand, OpenCommand, ReportCommand, SimulateCommand})
        commands.push_back(make());
    return commands;
}

// A command without options of its own.
class PlainCommand final : public Command {
public:
    // The command's table has no options of its own, only the command's name, operands and help.
    PlainCommand(const CommandInfo& info, int (*run)(Cli&, Operands)) : run_(run)
    {
        table = {std::string(info.name), std::string(info.operands), std::string(info.help), {}};
        needsModule = info.needsModule;
    }

    int Run(Cli& cli, Operands operands) override { return run_(cli, operands); }

private:
    int (*run_)(Cli&, Operands);
};

}  // namespace

int UsageError(std::string_view command, const std::string& why)
{
    // Without a command the message starts "qtmutil-cli: ". With one it starts "qtmutil-cli NAME:
    // ". Either way it is followed by the hint to run --help, and the exit status is kUsage.
    std::cerr << "qtmutil-cli" << (command.empty() ? "" : " ") << command << ": " << why
              << "\nTry 'qtmutil-cli --help'.\n";
    return kUsage;
}

std::unique_ptr<Command> MakeCommand(const CommandInfo& info, int (*run)(Cli&, Operands))
{
    return std::make_unique<PlainCommand>(info, run);
}

int Main(std::span<const std::string_view> args)
{
    GlobalOptions options;
    // The user's language is set before parsing, so --lang replaces it.
    options.language = UserLanguage();
    Requests requests;
    const std::vector<std::unique_ptr<Command>> commands = Commands();
    // The program table holds pointers into the commands' own tables, so `commands` must outlive
    // `table`. Both live until Main returns.
    cmdline::ProgramTable table{"qtmutil-cli", GlobalTable(options, requests), {}, kOptionColumn};
    for (const auto& c : commands)
        table.commands.push_back(&c->table);

    const cmdline::ParsedLine line = cmdline::Parse(table, args);
    Command* command = nullptr;
    // The parser reports the chosen command by its table. The Command that owns that table is
    // found by comparing addresses.
    for (const auto& c : commands)
        if (&c->table == line.command)
            command = c.get();
    // Help is what a user who asks for it wants, whatever else the line holds.
    if (requests.help) {
        if (command != nullptr)
            PrintCommandUsage(std::cout, command->table);
        else
            PrintUsage(std::cout, table);
        return kOk;
    }
    // A refused line is only reported after help, so --help works even on a line that would
    // otherwise be refused.
    if (!line.refusal.empty())
        return UsageError(line.refusedCommand, line.refusal);
    // The version and completion words are answered even when no command was given.
    if (requests.version) {
        std::cout << "qtmutil-cli " << kVersion << '\n';
        return kOk;
    }
    if (requests.completionWords) {
        cmdline::PrintCompletionWords(std::cout, table);
        return kOk;
    }
    if (command == nullptr)
        return UsageError("", "no command given");
    const std::string_view name = command->table.name;
    // Commands that talk to the module are refused without a port, before any strings are loaded
    // or any file is opened.
    if (command->needsModule && options.port.empty())
        return UsageError(name, "needs --port DEVICE");
    // The messages' language is chosen only after parsing, so it follows --lang.
    const StringTable& strings = StringTable::BuiltIn(options.language);
    NetworkNameError badName{};
    // A network port name is checked before the command runs. Names that are not network names
    // pass through unchecked.
    if (IsNetworkPortName(options.port) && !ParseNetworkPortName(options.port, &badName))
        return UsageError(name, NetworkNameErrorText(strings, options.port, badName));
    Cli cli{options, strings, TerminalPrompts(options.yes, FormatText(strings.Text(ids::kDiagnoseCliHint), {options.port})),
            TerminalProgress(), {}};
    std::string error;
    auto traceFailed = [](const std::string& text) { std::cerr << "qtmutil-cli: " + text + "\n"; };
    // The trace file is opened before the command runs. If it cannot be opened, the command does
    // not run, and the exit status is kUsage, a file error.
    if (!options.tracePath.empty() &&
        !(cli.trace = FileTrace::Open(options.tracePath, cli.strings, &error, traceFailed))) {
        std::cerr << FormatText(cli.strings.Text(ids::kTraceCannotOpen), {"qtmutil-cli", options.tracePath}) << '\n'
                  << error << '\n';
        return kUsage;
    }
    const int status = command->Run(cli, line.operands);
    // A trace that is not whole is a file error, unless the command has failed already.
    if (cli.trace && !cli.trace->End() && status == kOk)
        return kUsage;
    return status;
}

}  // namespace qtm::cli

int main(int argc, char** argv)
{
    // The arguments skip argv[0], the program's name, so the parser sees only options, the command
    // and its operands.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return qtm::cli::Main(args);
}
