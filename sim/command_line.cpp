/*
 * Reads the simulator's command line into options and runs a virtual module until an ending signal
 * arrives. ParseSimCommandLine walks the arguments in order and writes each one into the caller's
 * SimCommandLine. It stops at the first bad argument and reports its reason. RunSimulator then
 * turns steady and verbose into the module's options, blocks the ending signals, and starts the
 * module. It prints the device path, and the TCP address when one was asked for, then waits for a
 * signal and stops the module.
 */
#include "sim/command_line.h"

#include "base/number_text.h"

#include <csignal>
#include <iostream>
#include <pthread.h>

namespace qtm::sim {

const char* const kSimUsage = R"(Usage: qtm-sim [OPTION]...
Runs a virtual QTM-502K measuring module on a pseudo-terminal and prints the device to open as
its serial port (for example in QTMUtil, or with --link a fixed path). Serves until interrupted;
a program may close the device and open it again. With --modbus-tcp it also prints, on a second
line, the address at which it answers Modbus TCP (modbus-tcp://127.0.0.1:PORT).

Options:
  --channels 64|100          hardware with 64 or 100 measuring channels (default 100)
  --firmware MAJOR.MINOR     firmware version the module reports (default 2.5)
  --address N                Modbus slave address, 1 to 247 (default 1)
  --mode auto|service|modbus the SW1 switch: answer service frames, Modbus frames, or both
                             (default auto: a valid service frame is served as one)
  --fault KIND=FAULT[:N][@P] make a fault on requests of a kind, with probability P (default 1);
                             may be given more than once, also for one kind when the
                             probabilities add up to 1 at most
  --fault sensor:C=FAULT[@P] make the sensor of channel C fail on the 1-Wire bus: no-reply (a
                             dead sensor) or bad-crc (its readings fail their CRC)
  --seed N                   seed for value drift and fault chances (default 1)
  --steady                   values stay close to where they start (otherwise each sensor's
                             value swings slowly and now and then crosses a channel limit)
  --wire-baud B              delay every reply by its time on a line of B baud
  --link PATH                keep a symbolic link to the device at PATH
  --bus ADDR:BAUD[:PARITY],...
                             several modules on one RS485 bus, each answering Modbus only at
                             its own address and only while the line runs at its own baud rate
                             (PARITY n, e or o, default n, is kept but not compared: a
                             pseudo-terminal has no parity); implies --mode modbus
  --modbus-tcp PORT          also answer Modbus TCP, as behind a gateway to the module's line,
                             on 127.0.0.1:PORT only, as it asks no one who they are (PORT 0:
                             a free port, printed at start). A request left unanswered gets
                             no reply (not exception 11); with --bus, a request reaches the
                             module at its unit id whatever its baud rate
  --verbose                  print every request and reply
  --version                  print the version
  --help                     print this text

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

bool ParseSimCommandLine(std::span<const std::string_view> args, SimCommandLine& out, std::string* error)
{
    // Stores the reason only when the caller gave somewhere to put it. It always returns false, so
    // each branch can return it directly.
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    VirtualModuleOptions& options = out.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Takes the next argument and moves i past it, so the loop does not read that argument as
        // an option. At the end of the list it gives an empty view, which the checks treat as
        // missing: "--link" given last fails with "--link takes a path".
        auto value = [&]() -> std::string_view { return i + 1 < args.size() ? args[++i] : std::string_view{}; };
        std::string why;  // why a number was refused
        if (arg == "--help") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--verbose") {
            out.verbose = true;
        } else if (arg == "--steady") {
            out.steady = true;
        } else if (arg == "--channels") {
            // Fails whether the value does not parse or is a number other than 64 or 100, for
            // example 80.
            if (!ParseNumber(value(), options.module.channels, &why) ||
                (options.module.channels != 64 && options.module.channels != 100))
                return fail(WithReason("--channels takes 64 or 100", why));
        } else if (arg == "--firmware") {
            const std::string_view v = value();
            // The version splits at the first dot, so "2.5" gives major 2 and minor 5, and text
            // without a dot fails.
            const std::size_t dot = v.find('.');
            unsigned major = 0, minor = 0;
            // The parts are parsed as unsigned and checked against 255 before narrowing, so 256 is
            // refused instead of wrapping to 0 in the byte fields.
            if (dot == std::string_view::npos || !ParseNumber(v.substr(0, dot), major, &why) ||
                !ParseNumber(v.substr(dot + 1), minor, &why) || major > 255 || minor > 255)
                return fail(WithReason("--firmware takes MAJOR.MINOR, each 0 to 255", why));
            options.module.firmwareMajor = static_cast<std::uint8_t>(major);
            options.module.firmwareMinor = static_cast<std::uint8_t>(minor);
        } else if (arg == "--address") {
            unsigned address = 0;
            // 0 and anything above 247 are refused before the value is narrowed to a byte.
            if (!ParseNumber(value(), address, &why) || address < 1 || address > 247)
                return fail(WithReason("--address takes 1 to 247", why));
            options.module.slaveAddress = static_cast<std::uint8_t>(address);
        } else if (arg == "--mode") {
            const std::string_view v = value();
            if (v == "auto")
                options.mode = Sw1Mode::Automatic;
            else if (v == "service")
                options.mode = Sw1Mode::Service;
            else if (v == "modbus")
                options.mode = Sw1Mode::Modbus;
            else
                return fail("--mode takes auto, service or modbus");
        } else if (arg == "--fault") {
            // The fault parser writes its own reason into error, so this branch returns false
            // without using fail.
            if (!options.faults.Parse(value(), error))
                return false;
        } else if (arg == "--seed") {
            if (!ParseNumber(value(), options.module.seed, &why))
                return fail(WithReason("--seed takes a whole number", why));
        } else if (arg == "--wire-baud") {
            // 0 parses as a number but is refused, since no reply can be timed on a line of zero
            // baud.
            if (!ParseNumber(value(), options.wireBaud, &why) || options.wireBaud == 0)
                return fail(WithReason("--wire-baud takes a baud rate", why));
        } else if (arg == "--bus") {
            // As with --fault, the bus parser sets error itself.
            if (!ParseBusMembers(value(), options.bus, error))
                return false;
        } else if (arg == "--modbus-tcp") {
            std::uint16_t port = 0;
            // The port is parsed straight into 16 bits. 0 is accepted, which the usage gives as
            // "pick a free port".
            if (!ParseNumber(value(), port, &why))
                return fail(WithReason("--modbus-tcp takes a port, 0 to 65535", why));
            options.modbusTcpPort = port;
        } else if (arg == "--link") {
            options.linkPath = value();
            if (options.linkPath.empty())
                return fail("--link takes a path");
        } else {
            // Any argument that is not a known option ends parsing, including a stray value:
            // "--seed 7 7" fails on the second 7 as "unknown option 7".
            return fail("unknown option " + std::string(arg));
        }
    }
    // Modules on a shared bus are set for Modbus; service frames would have them all answer.
    if (!options.bus.empty())
        options.mode = Sw1Mode::Modbus;
    // Reached only when every argument was taken. --help and --version only set flags, so the
    // arguments after them are still checked.
    return true;
}

int RunSimulator(SimCommandLine& commandLine, std::string_view program)
{
    VirtualModuleOptions& options = commandLine.options;
    // Values move unless --steady was given.
    options.module.moving = !commandLine.steady;
    if (commandLine.verbose)
        options.log = [](const std::string& line) { std::cerr << line << '\n'; };
    else
        options.log = [](const std::string& line) {
            // Without --verbose, only lines that start with "firmware" reach stderr. rfind at
            // position 0 tests just that prefix.
            if (line.rfind("firmware", 0) == 0)
                std::cerr << line << '\n';
        };

    // The signals that end the run are taken by sigwait below; blocked before the module's
    // thread starts, so that it inherits the block and never takes them itself.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    VirtualModule module(options);
    std::string error;
    // On failure the reason goes to stderr after the program's name, nothing goes to stdout, and
    // the exit code is 1.
    if (!module.Start(&error)) {
        std::cerr << program << ": " << error << '\n';
        return 1;
    }
    // endl flushes, so a program reading the path from a pipe gets it at once while the simulator
    // keeps running.
    std::cout << module.DevicePath() << std::endl;
    // Prints the port the module reports rather than the option's value. For port 0 this is the
    // free port the usage says is printed.
    if (options.modbusTcpPort)
        std::cout << "modbus-tcp://127.0.0.1:" << module.ModbusTcpPort() << std::endl;
    int signal = 0;
    // Blocks until SIGINT, SIGTERM or SIGHUP arrives. Which one came is not looked at: each ends
    // the run the same way, with Stop and exit code 0.
    sigwait(&endSignals, &signal);
    module.Stop();
    return 0;
}

}  // namespace qtm::sim
