// qtmutil-cli: the program's operations from a terminal. Messages go to standard error as
// "CAPTION: text", results to standard output.
#pragma once

#include "terminal_prompts.h"

#include "base/code_page.h"
#include "base/string_table.h"
#include "link/echo_mode.h"
#include "link/file_trace.h"
#include "link/rs485_mode.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qtm::cli {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;  // the module, the line, or a refusal
inline constexpr int kUsage = 2;   // the command line or a file

struct GlobalOptions {
    std::string port;  // a device path
    std::uint32_t timeoutMs = 10000;
    std::uint32_t preReadWaitMs = 214;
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

using Arguments = std::span<const std::string_view>;

struct Command {
    std::string_view name;
    std::string_view usage;  // the arguments after the name, and what the command does
    bool needsModule;        // --port must be given
    int (*run)(Cli& cli, Arguments args);
};

int ReadConfigCommand(Cli& cli, Arguments args);
int SaveConfigCommand(Cli& cli, Arguments args);
int CountersCommand(Cli& cli, Arguments args);
int BusDiagCommand(Cli& cli, Arguments args);
int FirmwareCommand(Cli& cli, Arguments args);
int OpenCommand(Cli& cli, Arguments args);
int ReportCommand(Cli& cli, Arguments args);
int SimulateCommand(Cli& cli, Arguments args);
int ReadChannelsCommand(Cli& cli, Arguments args);
int SaveChannelsCommand(Cli& cli, Arguments args);
int MeasureCommand(Cli& cli, Arguments args);
int MonitorCommand(Cli& cli, Arguments args);
int SwapCommand(Cli& cli, Arguments args);
int MoveCommand(Cli& cli, Arguments args);
int ResetBusCommand(Cli& cli, Arguments args);
int ModbusPollCommand(Cli& cli, Arguments args);
int DoctorCommand(Cli& cli, Arguments args);
int DiagnosePortCommand(Cli& cli, Arguments args);
int ScanBusCommand(Cli& cli, Arguments args);

// Reports a usage error of a command and returns kUsage.
int UsageError(std::string_view command, const std::string& why);

}  // namespace qtm::cli
