// qtmutil-cli: QTMUtil's operations from a terminal, for provisioning many modules and for
// scripted checks.
#include "cli.h"

#include "app/language.h"
#include "base/number_text.h"
#include "base/string_ids.h"
#include "base/version.h"
#include "base/text_format.h"
#include "link/file_trace.h"
#include "link/network_port_name.h"

#include <iostream>
#include <vector>

namespace qtm::cli {

namespace {

constexpr std::uint32_t kLongestTimeoutMs = 999999;

constexpr Command kCommands[] = {
    {"read-config", "                 print the module's general configuration", true, ReadConfigCommand},
    {"save-config", "[--from FILE.utl] [--set FIELD=VALUE]...\n"
                    "                 read the configuration, change it, check it, write it back",
     true, SaveConfigCommand},
    {"counters", "[--reset rs485|onewire|wd|po|button|bo]\n"
                 "                 read the diagnostic counters, or reset one group or counter",
     true, CountersCommand},
    {"bus-diag", "                 search the 1-Wire bus, convert, and show the bus status", true, BusDiagCommand},
    {"firmware", "FILE.bin         replace the module's firmware", true, FirmwareCommand},
    {"read-channels", "[--from N --to M]\n"
                      "                 read the channels' configuration (all, or a range)",
     true, ReadChannelsCommand},
    {"save-channels", "FILE.utl        write the channels of a configuration file to the module", true,
     SaveChannelsCommand},
    {"measure", "                 read every channel's measurement and status once", true, MeasureCommand},
    {"monitor", "[--cycles N] [--csv FILE | --csv-append FILE] [--csv-format rfc4180|excel-pl] [--json-lines]\n"
                "                 run the sensor monitor for N cycles (default 1), then show the channels;\n"
                "                 record every cycle's readings to FILE (a new file once the module answers,\n"
                "                 or after the rows FILE holds, in FILE's format only); a channel whose read\n"
                "                 failed gets a row that says so; excel-pl: semicolons, decimal commas and\n"
                "                 UTF-8 with BOM, for a spreadsheet set up for Polish (default rfc4180);\n"
                "                 --json-lines: one JSON object per cycle as it completes, the end on standard error",
     true, MonitorCommand},
    {"swap", "A B [--save]     swap the sensors of two channels (and write them)", true, SwapCommand},
    {"move", "A B [--save]     move channel A's sensor to channel B, shifting those between", true, MoveCommand},
    {"reset-bus", "                 reset the module's 1-Wire bus controller", true, ResetBusCommand},
    {"modbus-poll", "--cycles N [--address A] [--baud-index I] [--parity-index I] [--stop-index I]\n"
                    "                 [--function 3|4] [--channels 64|100] [--scan-interval MS] [--log FILE]\n"
                    "                 [--csv FILE | --csv-append FILE] [--csv-format rfc4180|excel-pl] [--json-lines]\n"
                    "                 poll as a Modbus master; show the monitoring rows and diagnostics;\n"
                    "                 record every cycle's readings to FILE (as monitor does); --json-lines as monitor",
     true, ModbusPollCommand},
    {"doctor", "[--interval SECONDS] [--no-modbus]\n"
               "                 check the installation: counters SECONDS apart (default 10), the 1-Wire bus,\n"
               "                 the assigned channels, the link and a short Modbus poll (--no-modbus: SW1 is set\n"
               "                 for the service protocol only); exit 0 only when everything is good",
     true, DoctorCommand},
    {"diagnose-port", "[--address A]\n"
                      "                 find out why the module does not answer on --port: the port will not open,\n"
                      "                 silence, the adapter's echo, the module answering Modbus (SW1 set for\n"
                      "                 monitoring; at address 1 or A, any baud rate and parity), or bytes that make\n"
                      "                 no frame; sends only reads; exit 0 only when the module answers",
     true, DiagnosePortCommand},
    {"scan-bus", "[--addresses A-B] [--bauds LIST] [--parities n,e,o] [--latency MS] [--json]\n"
                 "                 find modules on the RS485 bus: probe every address A-B (default 1-247) at\n"
                 "                 every baud rate of LIST (default all the module's rates) and parity (default\n"
                 "                 n,e,o), waiting the line's frame times plus MS (default 50) for an answer;\n"
                 "                 prints the estimated time first; Ctrl-C stops it within one probe",
     true, ScanBusCommand},
    {"open", "FILE.utl [--channels 64|100]\n"
             "                 load a configuration file as QTMUtil does and print it",
     false, OpenCommand},
    {"report", "FILE.utl [--channels 64|100]\n"
               "                 print the configuration report of a file",
     false, ReportCommand},
    {"simulate", "[qtm-sim options]\n"
                 "                 run the virtual module and print its device (see simulate --help)",
     false, SimulateCommand},
};

void Usage(std::ostream& out)
{
    out << "Usage: qtmutil-cli [OPTION]... COMMAND [ARGUMENT]...\n"
           "Talks to a QTM-502K measuring module on a serial port.\n\n"
           "Options:\n"
           "  --port DEVICE        the module's serial device, e.g. /dev/ttyUSB0, or on the network\n"
           "                       tcp://HOST:PORT or rfc2217://HOST:PORT (a serial device server)\n"
           "                       or modbus-tcp://HOST:PORT (a Modbus TCP gateway, Modbus only)\n"
           "  --timeout MS         reply time-out (default 10000)\n"
           "  --pre-read-wait MS   pause before reading a reply (default 214)\n"
           "  --fast               fast transfers: read each reply as it arrives and space requests\n"
           "                       only by the line's frame gap (see README)\n"
           "  --lang en|pl         language of the messages (default: the user's)\n"
           "  --codepage 1250|1252|utf-8\n"
           "                       code page of the module's texts and of .utl files (default 1250)\n"
           "  --echo auto|on|off   an adapter that hands back each request before the reply: auto\n"
           "                       drops such a copy when a reply follows it, on expects it (default auto)\n"
           "  --rs485 auto|kernel|rts|off\n"
           "                       who switches an RS-485 adapter's driver: the port's driver (kernel),\n"
           "                       the program with RTS around each frame (rts), nobody (off); auto\n"
           "                       keeps the driver's own set-up (default auto)\n"
           "  --yes                answer Yes to every question (otherwise ask; No without a terminal)\n"
           "  --json               results as JSON, with fixed English member names (docs/json)\n"
           "  --trace FILE         write every frame to and from the module, and each result, to FILE\n"
           "  --version            print the version\n"
           "  --help               print this text\n\n"
           "Commands:\n";
    for (const Command& c : kCommands)
        out << "  " << c.name << ' ' << c.usage << '\n';
    out << "\nExit status: 0 done, 1 the operation failed (module, line, refusal), 2 usage or file error.\n"
           "monitor and modbus-poll: 1 when any request of any cycle failed or the run ended before its\n"
           "cycles; 2 also when the recording could not be written, which ends the run at once.\n"
           "scan-bus: 1 also when nothing answered, the scan was cancelled or the port failed.\n";
}

}  // namespace

int UsageError(std::string_view command, const std::string& why)
{
    std::cerr << "qtmutil-cli " << command << ": " << why << "\nTry 'qtmutil-cli --help'.\n";
    return kUsage;
}

int Main(std::span<const std::string_view> args)
{
    GlobalOptions options;
    options.language = UserLanguage();
    std::size_t i = 0;
    for (; i < args.size() && args[i].starts_with("--"); ++i) {
        const std::string_view arg = args[i];
        const std::string_view value = i + 1 < args.size() ? args[i + 1] : std::string_view{};
        if (arg == "--help") {
            Usage(std::cout);
            return kOk;
        } else if (arg == "--version") {
            std::cout << "qtmutil-cli " << kVersion << '\n';
            return kOk;
        } else if (arg == "--yes") {
            options.yes = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg == "--port" && !value.empty()) {
            options.port = value;
            ++i;
        } else if (arg == "--timeout" || arg == "--pre-read-wait") {
            std::string why;
            if (!ParseNumber(value, arg == "--timeout" ? options.timeoutMs : options.preReadWaitMs, &why))
                return UsageError("", WithReason("bad option " + std::string(arg), why));
            // No wait at all would fail every exchange; more than the program's own edit allows is a typo.
            if (arg == "--timeout" && (options.timeoutMs < 1 || options.timeoutMs > kLongestTimeoutMs))
                return UsageError("", "bad option --timeout (from 1 to " + std::to_string(kLongestTimeoutMs) + " ms)");
            ++i;
        } else if (arg == "--trace" && !value.empty()) {
            options.tracePath = value;
            ++i;
        } else if (arg == "--codepage" && ParseCodePage(value)) {
            options.codePage = *ParseCodePage(value);
            ++i;
        } else if (arg == "--echo" && ParseEchoMode(value)) {
            options.echoMode = *ParseEchoMode(value);
            ++i;
        } else if (arg == "--rs485" && ParseRs485Mode(value)) {
            options.rs485Mode = *ParseRs485Mode(value);
            ++i;
        } else if (arg == "--lang" && ParseLanguage(value)) {
            options.language = *ParseLanguage(value);
            ++i;
        } else {
            return UsageError("", "bad option " + std::string(arg));
        }
    }
    if (i == args.size())
        return UsageError("", "no command given");
    const std::string_view name = args[i];
    for (const Command& c : kCommands) {
        if (c.name != name)
            continue;
        if (c.needsModule && options.port.empty())
            return UsageError(name, "needs --port DEVICE");
        const StringTable& strings = StringTable::BuiltIn(options.language);
        NetworkNameError badName{};
        if (IsNetworkPortName(options.port) && !ParseNetworkPortName(options.port, &badName))
            return UsageError(name, NetworkNameErrorText(strings, options.port, badName));
        Cli cli{options, strings, TerminalPrompts(options.yes, FormatText(strings.Text(ids::kDiagnoseCliHint), {options.port})),
                TerminalProgress(), {}};
        std::string error;
        auto traceFailed = [](const std::string& text) { std::cerr << "qtmutil-cli: " + text + "\n"; };
        if (!options.tracePath.empty() &&
            !(cli.trace = FileTrace::Open(options.tracePath, cli.strings, &error, traceFailed))) {
            std::cerr << FormatText(cli.strings.Text(ids::kTraceCannotOpen), {"qtmutil-cli", options.tracePath}) << '\n'
                      << error << '\n';
            return kUsage;
        }
        const int status = c.run(cli, args.subspan(i + 1));
        // A trace that is not whole is a file error, unless the command has failed already.
        if (cli.trace && !cli.trace->End() && status == kOk)
            return kUsage;
        return status;
    }
    return UsageError(name, "no such command");
}

}  // namespace qtm::cli

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return qtm::cli::Main(args);
}
