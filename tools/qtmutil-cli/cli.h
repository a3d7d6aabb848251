// qtmutil-cli: the program's operations from a terminal. Messages go to standard error as
// "CAPTION: text", results to standard output.
#pragma once

#include "terminal_prompts.h"

#include "base/code_page.h"
#include "base/string_table.h"
#include "link/echo_mode.h"
#include "link/file_trace.h"
#include "link/rs485_mode.h"
#include "link/serial_port.h"
#include "link/service_link.h"
#include "option_table.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qtm::cli {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;  // the module, the line, or a refusal
inline constexpr int kUsage = 2;   // the command line or a file

struct GlobalOptions {
    std::string port;  // a device path
    std::uint32_t timeoutMs = kDefaultReplyTimeoutMs;
    std::uint32_t preReadWaitMs = CCSerial::kDefaultPreReadPause.count();
    bool fast = false;  // --fast: fast transfers
    Language language = Language::English;
    bool yes = false;
    bool json = false;
    std::string tracePath;  // --trace: the link trace's file
    CodePage codePage = kDefaultCodePage;  // --codepage: of the module's texts and the .utl files
    EchoMode echoMode = kDefaultEchoMode;  // --echo: of the adapter
    Rs485Mode rs485Mode = kDefaultRs485Mode;  // --rs485: who switches the adapter's driver
};

struct Cli {
    GlobalOptions options;
    const StringTable& strings;
    TerminalPrompts prompts;
    TerminalProgress progress;
    std::shared_ptr<FileTrace> trace;  // null: no --trace
};

using Operands = std::span<const std::string>;

// A command: its table of options, whose values the command keeps, and what it runs with them.
class Command {
public:
    Command() = default;
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual int Run(Cli& cli, Operands operands) = 0;

    cmdline::CommandTable table;
    bool needsModule = true;  // --port must be given
};

struct CommandInfo {
    std::string_view name;
    std::string_view operands;  // the words it takes besides options, as the help shows them
    std::string_view help;      // what it does
    bool needsModule;
};

namespace detail {

template <typename Options>
class CommandWith final : public Command {
public:
    using Table = std::vector<cmdline::Option> (*)(Options&);
    using Runner = int (*)(Cli&, const Options&, Operands);

    CommandWith(const CommandInfo& info, Table options, Runner run) : run_(run)
    {
        table = {std::string(info.name), std::string(info.operands), std::string(info.help), options(options_)};
        needsModule = info.needsModule;
    }

    int Run(Cli& cli, Operands operands) override { return run_(cli, options_, operands); }

private:
    Options options_;
    Runner run_;
};

}  // namespace detail

// A command whose options keep their values in an `Options` of its own.
template <typename Options>
std::unique_ptr<Command> MakeCommand(const CommandInfo& info, std::vector<cmdline::Option> (*options)(Options&),
                                     int (*run)(Cli&, const Options&, Operands))
{
    return std::make_unique<detail::CommandWith<Options>>(info, options, run);
}

// A command without options of its own.
std::unique_ptr<Command> MakeCommand(const CommandInfo& info, int (*run)(Cli&, Operands));

std::unique_ptr<Command> ReadConfigCommand();
std::unique_ptr<Command> SaveConfigCommand();
std::unique_ptr<Command> CountersCommand();
std::unique_ptr<Command> BusDiagCommand();
std::unique_ptr<Command> FirmwareCommand();
std::unique_ptr<Command> OpenCommand();
std::unique_ptr<Command> ReportCommand();
std::unique_ptr<Command> SimulateCommand();
std::unique_ptr<Command> ReadChannelsCommand();
std::unique_ptr<Command> SaveChannelsCommand();
std::unique_ptr<Command> MeasureCommand();
std::unique_ptr<Command> MonitorCommand();
std::unique_ptr<Command> SwapCommand();
std::unique_ptr<Command> MoveCommand();
std::unique_ptr<Command> ResetBusCommand();
std::unique_ptr<Command> ModbusPollCommand();
std::unique_ptr<Command> DoctorCommand();
std::unique_ptr<Command> DiagnosePortCommand();
std::unique_ptr<Command> ScanBusCommand();

// Reports a usage error of a command and returns kUsage.
int UsageError(std::string_view command, const std::string& why);

}  // namespace qtm::cli
