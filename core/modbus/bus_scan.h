// The scan of an RS485 bus for modules: every address of a range at every chosen line setting,
// one probe each, with the time it will take known before it starts.
#pragma once

#include "link/service_link.h"
#include "modbus/modbus_probe.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace qtm {

inline constexpr std::uint8_t kFirstSlaveAddress = 1;
inline constexpr std::uint8_t kLastSlaveAddress = 247;
// What a module may take to begin its answer, beyond the frame times; the user may raise it.
inline constexpr std::chrono::milliseconds kDefaultModuleLatency{50};
inline constexpr std::chrono::milliseconds kLongestModuleLatency{10000};

struct BusScanSettings {
    std::uint8_t firstAddress = kFirstSlaveAddress;
    std::uint8_t lastAddress = kLastSlaveAddress;
    std::vector<std::uint32_t> bauds;  // from BaudRateList(); empty: all of them
    std::vector<Parity> parities = {Parity::None, Parity::Even, Parity::Odd};
    std::chrono::milliseconds moduleLatency = kDefaultModuleLatency;
    LineSettings base;  // data bits, stop bits, DTR and RTS of every line tried
};

// The line settings a scan tries, in order: each baud rate with each parity.
std::vector<LineSettings> ScanLines(const BusScanSettings& settings);
int ScanAddressCount(const BusScanSettings& settings);

// What one silent address costs at `line`: the quiet that ends late bytes, and the budget.
std::chrono::milliseconds SilentProbeTime(const LineSettings& line, std::chrono::milliseconds moduleLatency);
// The time of the whole scan when no address answers; each answer adds little more.
std::chrono::milliseconds EstimatedScanTime(const BusScanSettings& settings);

// Something that answered.
struct FoundDevice {
    std::uint8_t address = 0;
    LineSettings line;
    ProbeOutcome outcome = ProbeOutcome::OtherDevice;  // Qtm502k or OtherDevice
    int channels = 0;                                  // 64 or 100 for a QTM-502K
    std::vector<std::uint8_t> bytes;                   // its first answer
};

struct ScanProgress {
    int done = 0;  // probes made
    int total = 0;
    std::chrono::milliseconds remaining{0};  // of the estimate, for the probes still to make
    LineSettings line;                        // of the last probe
};

struct ScanOutcome {
    std::vector<FoundDevice> found;
    int garbled = 0;  // probes whose answer was no valid frame
    bool cancelled = false;
    // Line settings the port would not take (a pseudo-terminal keeps no parity, an adapter may
    // lack a speed): their probes were skipped.
    std::vector<LineSettings> refusedLines;
    // The port went away (an adapter unplugged): the scan ended there.
    bool portFailed = false;
};

struct BusScanHooks {
    // Switches the port to a line; false when the port refuses it (its probes are skipped).
    std::function<bool(const LineSettings&)> setLine;
    // One probe on the line last set; nothing when the port is gone (the scan then ends).
    std::function<std::optional<ProbeResult>(std::uint8_t address, const LineSettings& line)> probe;
    std::function<void(const ScanProgress&)> progress;  // after every probe
    std::function<void(const FoundDevice&)> found;      // as each answer comes
};

// Runs the scan; a stop takes effect before the next probe (ScanLink's also ends the probe's wait).
ScanOutcome RunBusScan(const BusScanSettings& settings, const BusScanHooks& hooks, std::stop_token stop);

// The scan over the link's open port: its line switched as the monitoring page switches it, each
// probe holding the link. The port keeps the last line tried; the caller puts its own back.
ScanOutcome ScanLink(CServiceLink& link, const BusScanSettings& settings,
                     std::function<void(const ScanProgress&)> progress, std::function<void(const FoundDevice&)> found,
                     std::stop_token stop);

// "n", "e", "o" and back; none for anything else.
char ParityLetter(Parity parity);
std::optional<Parity> ParityOfLetter(char letter);

}  // namespace qtm
