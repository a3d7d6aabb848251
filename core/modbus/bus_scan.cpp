/*
 * Scans a bus by probing each address of a range at each line setting. ScanLines builds the line
 * list, and the time estimate multiplies the number of lines by the address count and by the
 * silent-probe time of each line. RunBusScan walks that list, setting each line and probing
 * through caller-supplied hooks, and it reports progress and findings. ScanLink supplies hooks
 * that drive a CServiceLink's port. ParityLetter and ParityOfLetter convert between parities and
 * single letters.
 */
#include "modbus/bus_scan.h"

#include <algorithm>

namespace qtm {

namespace {

// An empty baud list stands for every rate BaudRateList() offers, copied into a vector.
std::vector<std::uint32_t> Bauds(const BusScanSettings& settings)
{
    if (!settings.bauds.empty())
        return settings.bauds;
    const auto all = BaudRateList();
    return {all.begin(), all.end()};
}

}  // namespace

// Baud is the outer loop, so all parities of one rate come before the next rate. Bauds {9600,
// 19200} with parities {None, Even} give 9600n, 9600e, 19200n, 19200e. An empty parity list gives
// no lines at all.
std::vector<LineSettings> ScanLines(const BusScanSettings& settings)
{
    std::vector<LineSettings> lines;
    for (const std::uint32_t baud : Bauds(settings)) {
        for (const Parity parity : settings.parities) {
            LineSettings line = settings.base;
            line.baudRate = baud;
            line.parity = parity;
            lines.push_back(line);
        }
    }
    return lines;
}

// Both ends are promoted to int, so a first address above the last yields a negative span that is
// clamped to 0 instead of wrapping: 1..247 gives 247, and 10..5 gives 0.
int ScanAddressCount(const BusScanSettings& settings)
{
    return std::max(0, settings.lastAddress - settings.firstAddress + 1);
}

// The frame gap is rounded up to whole milliseconds so the estimate never falls short of it.
std::chrono::milliseconds SilentProbeTime(const LineSettings& line, std::chrono::milliseconds moduleLatency)
{
    return std::chrono::ceil<std::chrono::milliseconds>(FrameGap(line.baudRate)) + ProbeBudget(line, moduleLatency);
}

// Counts every probe as silent, the slowest case, with the same address count on each line.
std::chrono::milliseconds EstimatedScanTime(const BusScanSettings& settings)
{
    std::chrono::milliseconds total{0};
    for (const LineSettings& line : ScanLines(settings))
        total += ScanAddressCount(settings) * SilentProbeTime(line, settings.moduleLatency);
    return total;
}

ScanOutcome RunBusScan(const BusScanSettings& settings, const BusScanHooks& hooks, std::stop_token stop)
{
    ScanOutcome outcome;
    const std::vector<LineSettings> lines = ScanLines(settings);
    ScanProgress progress;
    // The total includes the probes of lines setLine will later refuse. Those are added to done in
    // bulk, so done can still reach total.
    progress.total = static_cast<int>(lines.size()) * ScanAddressCount(settings);
    progress.remaining = EstimatedScanTime(settings);
    for (const LineSettings& line : lines) {
        if (stop.stop_requested())
            break;
        progress.line = line;
        const auto perProbe = SilentProbeTime(line, settings.moduleLatency);
        // A refused line counts its whole address range as done and subtracts its share from the
        // remaining time, floored at zero, without sending any probe.
        if (!hooks.setLine(line)) {
            outcome.refusedLines.push_back(line);
            progress.done += ScanAddressCount(settings);
            progress.remaining = std::max(std::chrono::milliseconds(0), progress.remaining - ScanAddressCount(settings) * perProbe);
            if (hooks.progress)
                hooks.progress(progress);
            continue;
        }
        // The stop is checked only before each probe, so a stop that arrives during a probe lets
        // that probe finish.
        for (int a = settings.firstAddress; a <= settings.lastAddress && !stop.stop_requested(); ++a) {
            // Both bounds are uint8_t, so a stays within 0..255 and the cast loses nothing.
            const auto address = static_cast<std::uint8_t>(a);
            std::optional<ProbeResult> probed = hooks.probe(address, line);
            // No result means the port is gone. The flag ends this line's loop here, and the check
            // after the loop ends the outer loop too.
            if (!probed) {
                outcome.portFailed = true;
                break;
            }
            ProbeResult& r = *probed;
            // The stop may have cut this probe's wait short: its silence tells nothing.
            if (r.outcome == ProbeOutcome::Silent && stop.stop_requested())
                break;
            // Garbled answers are only counted. Any outcome other than Silent or Garbled is a
            // found device, whose bytes are moved out of the probe result.
            if (r.outcome == ProbeOutcome::Garbled) {
                ++outcome.garbled;
            } else if (r.outcome != ProbeOutcome::Silent) {
                FoundDevice device{address, line, r.outcome, r.channels, std::move(r.bytes)};
                if (hooks.found)
                    hooks.found(device);
                // The found hook sees the device before it is moved into the outcome.
                outcome.found.push_back(std::move(device));
            }
            ++progress.done;
            progress.remaining = std::max(std::chrono::milliseconds(0), progress.remaining - perProbe);
            if (hooks.progress)
                hooks.progress(progress);
        }
        if (outcome.portFailed)
            break;
    }
    // A stop after the last probe does not count as a cancel, since done already equals total. A
    // port failure leaves done short but sets cancelled only if a stop was also requested.
    outcome.cancelled = stop.stop_requested() && progress.done < progress.total;
    return outcome;
}

ScanOutcome ScanLink(CServiceLink& link, const BusScanSettings& settings,
                     std::function<void(const ScanProgress&)> progress, std::function<void(const FoundDevice&)> found,
                     std::stop_token stop)
{
    BusScanHooks hooks;
    // A line counts as accepted only when ReconfigureLine returns 1; any other value marks it
    // refused.
    hooks.setLine = [&](const LineSettings& line) { return link.ReconfigureLine(line) == 1; };
    // The result stays empty, which RunBusScan treats as a failed port, unless the callback runs
    // and the port has not hung up. A stopped port gives a default-constructed ProbeResult instead
    // of a probe.
    hooks.probe = [&](std::uint8_t address, const LineSettings& line) -> std::optional<ProbeResult> {
        std::optional<ProbeResult> result;
        link.UsePort(
            [&](CCSerial& port) {
                // A stop while the line settled: no probe goes out.
                if (port.Stopped())
                    result = ProbeResult{};
                else if (!port.HungUp())
                    result = ProbeAddress(port, address, line, settings.moduleLatency);
            },
            stop);
        return result;
    };
    hooks.progress = std::move(progress);
    hooks.found = std::move(found);
    return RunBusScan(settings, hooks, stop);
}

// Every parity other than Even or Odd, None included, maps to 'n'.
char ParityLetter(Parity parity)
{
    switch (parity) {
    case Parity::Even:
        return 'e';
    case Parity::Odd:
        return 'o';
    case Parity::None:
        break;
    }
    return 'n';
}

// Reverses ParityLetter for the lowercase letters only; capitals and any other character give
// none.
std::optional<Parity> ParityOfLetter(char letter)
{
    switch (letter) {
    case 'n':
        return Parity::None;
    case 'e':
        return Parity::Even;
    case 'o':
        return Parity::Odd;
    default:
        return std::nullopt;
    }
}

}  // namespace qtm
