// The virtual module's options as one table, its help, and the run until a signal ends it.
#include "sim_command_line.h"

#include "base/number_text.h"

#include <csignal>
#include <iostream>
#include <limits>
#include <pthread.h>

namespace qtm::sim {

namespace {

// Passed both to PrintOptions in PrintSimUsage and into the table SimProgramTable builds, so
// changing it moves the description column in both.
constexpr std::size_t kHelpColumn = 29;

// Printed before the option list; it ends with "Options:" and a newline so the list PrintOptions
// writes follows straight on.
const char* const kHeading = R"(Usage: qtm-sim [OPTION]...
Runs a virtual QTM-502K measuring module on a pseudo-terminal and prints the device to open as
its serial port (for example in QTMUtil, or with --link a fixed path). Serves until interrupted;
a program may close the device and open it again. With --modbus-tcp it also prints, on a second
line, the address at which it answers Modbus TCP (modbus-tcp://127.0.0.1:PORT).

Options:
)";

// Printed after the option list; the leading newline leaves a blank line after the last option.
// The text only describes the module; nothing here checks it against what the virtual module
// serves.
const char* const kDetails = R"(
Request kinds: config-read, config-write, counters, counter-reset, bus-status, channel-read,
  channel-write, channel-status, search, conversion, command (bus reset, upload begin and end),
  firmware, invalid, modbus, any.
Faults: no-reply, short, bad-crc, wrong-start, wrong-function, wrong-address (service only),
  wrong-quantity, error:N (an error reply with code N, 0 to 255), delay:MS.
Example: qtm-sim --fault channel-status=bad-crc@0.1 --fault conversion=delay:500 --seed 7
         qtm-sim --bus 3:9600,7:19200:e,12:9600 --channels 64
         qtm-sim --fault sensor:3=bad-crc --fault sensor:5=no-reply --fault modbus=no-reply
         qtm-sim --modbus-tcp 1502

The module: type 102 (QTM-502K) with a dozen sensors of the seven families on assorted
channels. Service protocol: functions 2, 3 and 16 on its blocks (configuration 64/128 bytes,
write 80/76, counters 192-199, channels 512 + 24 x k, bus status 1280/7, channel status
1536 + 12 x k); function 5 commands 200 (reset bus), 201 (conversion), 202 (search),
253/254 (begin/end firmware upload) and firmware pages (page number as address, quantity 256).
Errors: 1 invalid function, 2 address outside every block, 3 quantity that does not match the
block, 4 request CRC wrong. An error reply is as long as the reply the program waits for, and at
least 9 bytes (header, code, zeros, CRC).
Modbus RTU: functions 3 and 4 at the configured address; registers 0+k value, 200+k status
(bus flags D0-D5 in the high byte of 200; 0xFFFF for a channel without sensor), 300+k family and
type, 400+4k ROM code, 800+5k location, 1300+k Lo, 1400+k Hi, 1500+k correction, 1600+k enabled,
1700+k assigned. Exceptions: 1 function, 2 address, 3 count (1 to 125).
Modbus TCP: the same map and exceptions; the unit id is the slave address. A header whose protocol
id is not 0, or whose length is below 2 or above 254, ends the connection.
)";

// A parser of the sim's own whose refusal is its whole message.
template <typename Parse>
cmdline::TakeValue Parsed(Parse parse)
{
    // Adapts a parser that takes a pointer to its reason to the reference form TakeValue expects,
    // by passing the address of why. The parser is copied into the lambda, so whatever it captures
    // by reference must outlive the table.
    return [parse](std::string_view value, std::string& why) { return parse(value, &why); };
}

}  // namespace

// Every entry writes into out through the references it holds, so the returned vector may only be
// used while out lives. That is why main and PrintSimUsage pass a throwaway SimCommandLine when
// they only need the names or the help.
std::vector<cmdline::Option> SimOptions(SimCommandLine& out)
{
    VirtualModuleOptions& options = out.options;
    ModuleOptions& module = options.module;
    return {
        {"--channels", "64|100", "64 or 100", "hardware with 64 or 100 measuring channels (default 100)",
         cmdline::NumberOf(module.channels, {64, 100})},
        {"--firmware", "MAJOR.MINOR", "MAJOR.MINOR, each 0 to 255", "firmware version the module reports (default 2.5)",
         [&module](std::string_view value, std::string& why) {
             // The value splits at the first dot, for example "2.5" gives major 2 and minor 5.
             // Without a dot the value is refused before anything is parsed.
             const std::size_t dot = value.find('.');
             unsigned major = 0, minor = 0;
             // Short-circuiting stops at the first part that fails, and the 255 limit is checked
             // only after both parse. The module fields are assigned only when every test passes,
             // so a refused value leaves the defaults in place.
             if (dot == std::string_view::npos || !ParseNumber(value.substr(0, dot), major, &why) ||
                 !ParseNumber(value.substr(dot + 1), minor, &why) || major > 255 || minor > 255)
                 return false;
             // Both numbers are at most 255 here, so narrowing to uint8_t keeps their values.
             module.firmwareMajor = static_cast<std::uint8_t>(major);
             module.firmwareMinor = static_cast<std::uint8_t>(minor);
             return true;
         }},
        {"--address", "N", "1 to 247", "Modbus slave address, 1 to 247 (default 1)",
         cmdline::Number<std::uint8_t>(module.slaveAddress, 1, 247)},
        {"--mode", "auto|service|modbus", "auto, service or modbus",
         "the SW1 switch: answer service frames, Modbus frames, or both\n"
         "(default auto: a valid service frame is served as one)",
         cmdline::Named(options.mode,
                        [](std::string_view name) -> std::optional<Sw1Mode> {
                            // Matching is exact and case-sensitive; any other word, the empty one
                            // included, gives nullopt.
                            if (name == "auto")
                                return Sw1Mode::Automatic;
                            if (name == "service")
                                return Sw1Mode::Service;
                            if (name == "modbus")
                                return Sw1Mode::Modbus;
                            return std::nullopt;
                        })},
        {"--fault", "KIND=FAULT[:N][@P]", "KIND=FAULT[:N][@P] or sensor:C=FAULT[@P]",
         "make a fault on requests of a kind, with probability P (default 1);\n"
         "may be given more than once, also for one kind when the\n"
         "probabilities add up to 1 at most;\n"
         "--fault sensor:C=FAULT[@P] makes the sensor of channel C fail on the\n"
         "1-Wire bus: no-reply (a dead sensor) or bad-crc (its readings fail their CRC)",
         Parsed([&options](std::string_view text, std::string* why) { return options.faults.Parse(text, why); })},
        {"--seed", "N", "a whole number", "seed for value drift and fault chances (default 1)",
         cmdline::Number(module.seed, 0u, std::numeric_limits<std::uint32_t>::max())},
        {"--steady", "", "",
         "values stay close to where they start (otherwise each sensor's\n"
         "value swings slowly and now and then crosses a channel limit)",
         cmdline::Flag(out.steady)},
        {"--wire-baud", "B", "a baud rate", "delay every reply by its time on a line of B baud",
         cmdline::Number(options.wireBaud, 1u, std::numeric_limits<std::uint32_t>::max())},
        {"--link", "PATH", "a path", "keep a symbolic link to the device at PATH", cmdline::Text(options.linkPath)},
        // After --mode: the values are taken in this order, and modules on a shared bus are set
        // for Modbus whatever --mode says, since service frames would have them all answer.
        {"--bus", "ADDR:BAUD[:PARITY],...", "ADDR:BAUD[:PARITY],...",
         "several modules on one RS485 bus, each answering Modbus only at\n"
         "its own address and only while the line runs at its own baud rate\n"
         "(PARITY n, e or o, default n, is kept but not compared: a\n"
         "pseudo-terminal has no parity); implies --mode modbus",
         Parsed([&options](std::string_view text, std::string* why) {
             // On a refused list the mode is not touched.
             if (!ParseBusMembers(text, options.bus, why))
                 return false;
             // Set only after a successful parse, so a refused --bus leaves whatever --mode gave.
             options.mode = Sw1Mode::Modbus;
             return true;
         })},
        {"--modbus-tcp", "PORT", "a port, 0 to 65535",
         "also answer Modbus TCP, as behind a gateway to the module's line,\n"
         "on 127.0.0.1:PORT only, as it asks no one who they are (PORT 0:\n"
         "a free port, printed at start). A request left unanswered gets\n"
         "no reply (not exception 11); with --bus, a request reaches the\n"
         "module at its unit id whatever its baud rate",
         [&options](std::string_view value, std::string& why) {
             // Parsed directly into 16 bits, the range the help advertises.
             std::uint16_t port = 0;
             if (!ParseNumber(value, port, &why))
                 return false;
             // Port 0 is kept as given. RunSimulator then prints ModbusTcpPort() from the started
             // module rather than this value, so the free port actually chosen is what gets
             // printed.
             options.modbusTcpPort = port;
             return true;
         }},
        {"--verbose", "", "", "print every request and reply", cmdline::Flag(out.verbose)},
        {"--version", "", "", "print the version", cmdline::Flag(out.version)},
        {"--help", "", "", "print this text", cmdline::Flag(out.help)},
        {"--completion-words", "", "", "", cmdline::Flag(out.completionWords), true},
    };
}

cmdline::ProgramTable SimProgramTable(SimCommandLine& out)
{
    // Since every option is bound to out, cmdline::Parse on this table fills out as it reads the
    // arguments.
    return {"qtm-sim", SimOptions(out), {}, kHelpColumn};
}

void PrintSimUsage(std::ostream& out)
{
    // Only a target for the options to bind to; nothing reads it after the help is printed.
    SimCommandLine unused;
    out << kHeading;
    cmdline::PrintOptions(out, SimOptions(unused), kHelpColumn);
    out << kDetails;
}

bool ParseSimCommandLine(std::span<const std::string_view> args, SimCommandLine& out, std::string* error)
{
    // The table is built on out, so the parse itself writes the option values into out.
    const cmdline::ParsedLine line = cmdline::Parse(SimProgramTable(out), args);
    // *error is written even on success, with the empty refusal, and passing nullptr skips it. The
    // return value alone says whether parsing succeeded.
    if (error != nullptr)
        *error = line.refusal;
    return line.refusal.empty();
}

int RunSimulator(SimCommandLine& commandLine, std::string_view program)
{
    VirtualModuleOptions& options = commandLine.options;
    // --steady is a field of SimCommandLine rather than of the module options, so it is carried
    // over here just before the module is built. This is why commandLine is taken by non-const
    // reference.
    options.module.moving = !commandLine.steady;
    if (commandLine.verbose)
        options.log = [](const std::string& line) { std::cerr << line << '\n'; };
    else
        options.log = [](const std::string& line) {
            // An rfind starting at position 0 can only match at the start, so this is a prefix
            // test. Without --verbose, only lines beginning with "firmware" reach standard error.
            if (line.rfind("firmware", 0) == 0)
                std::cerr << line << '\n';
        };

    // The signals that end the run are taken by sigwait below; blocked before the module's
    // thread starts, so that it inherits the block and never takes them itself.
    sigset_t endSignals;
    // SIGHUP is included so that closing the controlling terminal also ends the run through Stop
    // rather than killing the process.
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    VirtualModule module(options);
    std::string error;
    // On failure the error goes out under the caller's program name, so the same text serves
    // qtm-sim and the simulate command.
    if (!module.Start(&error)) {
        std::cerr << program << ": " << error << '\n';
        return 1;
    }
    // std::endl flushes, so a program reading this output through a pipe sees the device path
    // before the process blocks in sigwait.
    std::cout << module.DevicePath() << std::endl;
    // The second line appears only when --modbus-tcp was given.
    if (options.modbusTcpPort)
        std::cout << "modbus-tcp://127.0.0.1:" << module.ModbusTcpPort() << std::endl;
    int signal = 0;
    // Blocks until SIGINT, SIGTERM or SIGHUP arrives. The number stored in signal is not used, so
    // every one of the three ends the run the same way.
    sigwait(&endSignals, &signal);
    // The module is stopped before returning, and the exit status is 0 whichever signal ended the
    // run.
    module.Stop();
    return 0;
}

}  // namespace qtm::sim
