// Why the module does not answer on a port: a short series of harmless reads whose answers name
// the cause in one sentence, with what to do about it.
//
// First one service request (a read of two counters) at the service line's settings; when no
// good reply comes, Modbus probes (one-register reads) at the usual addresses across the module's
// baud rates and parities. Nothing is ever written to the module. The plan states beforehand the
// longest it can take. Through a network port whose far end keeps its own line settings the
// probes run at that line only, and through a Modbus TCP gateway no service request is sent.
#pragma once

#include "base/string_table.h"
#include "link/line_settings.h"
#include "link/serial_port.h"
#include "link/service_link.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace qtm {

enum class PortCause {
    Answers,     // the module answers the service protocol: nothing is wrong with the line
    CannotOpen,  // the device is missing, busy or not the user's to open
    Silent,      // nothing at all came back
    Echo,        // only the bytes sent came back, unchanged: the adapter hears itself
    ModbusMode,  // the module answers Modbus: SW1 is set for monitoring
    WrongLine,   // bytes came back that are no valid frame at any setting tried
    Cancelled,   // the user stopped it before a cause was found
};

// The key of a cause in the CLI's JSON, e.g. "modbus-mode".
const char* PortCauseKey(PortCause cause);

struct ModbusFinding {
    std::uint8_t address = 1;
    LineSettings line;
    int channels = 0;
};

struct PortDiagnosis {
    PortCause cause = PortCause::Silent;
    std::string device;
    std::uint32_t openError = 0;          // errno of the failed open
    std::string farEndSaid;               // what a device server said as it turned the connection away
    int echoes = 0;                       // replies that began with an exact copy of the request
    std::optional<ModbusFinding> modbus;  // the module found answering Modbus
    std::vector<std::uint8_t> bytesSeen;  // the first bytes that made no valid frame
    std::vector<LineSettings> linesTried; // the Modbus line settings probed
};

struct DiagnosisPlan {
    // Whether the service request goes first: not through a Modbus TCP gateway.
    bool serviceRequest = true;
    // Modbus addresses probed at each line setting, most likely first.
    std::vector<std::uint8_t> addresses;
    // Modbus line settings probed, most common first.
    std::vector<LineSettings> lines;
    // How long the service request waits for its first reply byte.
    std::chrono::milliseconds serviceWait{1000};
    // How long a module may take to start a Modbus reply, beyond the frames' own time.
    std::chrono::milliseconds moduleLatency{50};

    // The longest the diagnosis can take, told the user before it starts.
    std::chrono::milliseconds Duration() const;
    // Duration in whole seconds, rounded up.
    int DurationSeconds() const;
};

// Addresses 1 and `configuredAddress` (once when they are the same); every baud rate of the
// module's list at no, even and odd parity, 8 data bits, one stop bit, where the port `device`
// can set its line; otherwise the line as it is.
DiagnosisPlan DefaultDiagnosisPlan(std::uint8_t configuredAddress, std::string_view device);

// What the plan will send and how long it can take, told before it starts.
std::string DiagnosisPlanText(const DiagnosisPlan& plan, const StringTable& strings);

// Told before each probe: how many are done, out of how many, and the line settings of the next.
using DiagnosisProgress = std::function<void(int done, int total, const LineSettings& line)>;

// Diagnoses an open port. The port is left open at the service line's settings and time-outs.
// `stop` takes effect between probes; the port's own stop (CCSerial::SetStop) ends their waits.
PortDiagnosis DiagnoseOpenPort(CCSerial& port, const DiagnosisPlan& plan, std::stop_token stop = {},
                               const DiagnosisProgress& progress = {});

// Diagnoses the link's port, opening it when it is closed (CannotOpen when it will not open), as
// one long exchange that `stop` ends at once. None, at once, while another exchange holds the link.
std::optional<PortDiagnosis> DiagnoseLinkPort(CServiceLink& link, const DiagnosisPlan& plan, std::stop_token stop = {},
                                              const DiagnosisProgress& progress = {});

// The diagnosis as the user reads it: the kind of port, then the cause and what to do, in one
// sentence (for a port that would not open, the system's reason and advice follow it).
std::string DiagnosisText(const PortDiagnosis& diagnosis, const StringTable& strings);

}  // namespace qtm
