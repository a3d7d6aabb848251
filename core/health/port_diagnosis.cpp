#include "health/port_diagnosis.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/block_addresses.h"
#include "link/frame_log.h"
#include "link/network_port_name.h"
#include "link/port_access.h"
#include "link/service_frame.h"
#include "modbus/modbus_probe.h"

#include <algorithm>
#include <cerrno>
#include <array>

namespace qtm {

namespace {

// The silence after which whatever came back is taken as all there is.
constexpr std::chrono::milliseconds kQuietGap{50};
// Bounds the reading on after the first byte: a line that babbles must not hold the diagnosis.
constexpr std::chrono::milliseconds kListenLimit{500};
// Switching the line's settings, and dropping what was left on it, before the probes.
constexpr std::chrono::milliseconds kSettingsChange{20};
// What the report shows of bytes that made no frame.
constexpr std::size_t kBytesShown = 32;

// The rates most modules are set to come first, so that a usual module is found soon.
constexpr std::array<std::uint32_t, 5> kCommonBauds = {9600, 19200, 38400, 57600, 115200};
constexpr std::array<Parity, 3> kParities = {Parity::None, Parity::Even, Parity::Odd};

// Reads what comes back: the first byte within `firstByte`, the rest until a short silence.
std::vector<std::uint8_t> Listen(CCSerial& port, std::chrono::milliseconds firstByte)
{
    std::vector<std::uint8_t> in(kServiceReceiveSize);
    std::size_t got = port.ReadUntilQuiet(in.data(), 1, firstByte, firstByte);
    if (got != 0)
        got += port.ReadUntilQuiet(in.data() + got, in.size() - got, kQuietGap, kListenLimit);
    in.resize(got);
    return in;
}

void KeepFirstUnframed(PortDiagnosis& d, std::span<const std::uint8_t> bytes)
{
    if (d.bytesSeen.empty() && !bytes.empty())
        d.bytesSeen.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), kBytesShown)));
}

// One read of two counters at the service line's settings. True when the module answered it.
bool ServiceAnswers(CCSerial& port, const DiagnosisPlan& plan, PortDiagnosis& d)
{
    const ServiceRequest read{fn::kRead, kBlockAddresses.rs485Counters, 2, {}};
    std::array<std::uint8_t, kServiceFrameOverhead> request{};
    const std::size_t length = BuildServiceRequest(read, request);
    port.DrainUntilQuiet(kQuietGap, kSettingsChange);
    port.Write(request.data(), length);
    const std::vector<std::uint8_t> heard = Listen(port, plan.serviceWait);
    std::span<const std::uint8_t> reply(heard);
    if (heard.size() >= length && std::equal(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(length), heard.begin())) {
        ++d.echoes;
        reply = reply.subspan(length);
    }
    if (reply.size() == ServiceReplyLength(read) && CheckServiceReply(request, reply) == result::kSuccess)
        return true;
    KeepFirstUnframed(d, reply);
    return false;
}

// A device server that turned the connection away once it was open (a raw one has nothing to
// agree first) leaves no line to probe: the port cannot be opened, for the reason it gave.
bool TurnedAway(const CCSerial& port)
{
    return port.HungUp() && !port.FarEndSaid().empty();
}

PortCause CauseOf(const PortDiagnosis& d, bool stopped)
{
    if (d.modbus)
        return PortCause::ModbusMode;
    if (stopped)
        return PortCause::Cancelled;
    if (!d.bytesSeen.empty())
        return PortCause::WrongLine;
    return d.echoes > 0 ? PortCause::Echo : PortCause::Silent;
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes)
{
    std::string text = FormatFrameLog(bytes.data(), bytes.size(), FrameLogMode::Hex, "");
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string CauseText(const PortDiagnosis& d, const StringTable& strings)
{
    const auto text = [&](int id, std::initializer_list<FormatArg> args) { return FormatText(strings.Text(id), args); };
    switch (d.cause) {
    case PortCause::Answers:
        return text(ids::kDiagnosisAnswers, {d.device}) + (d.echoes > 0 ? " " + strings.Text(ids::kDiagnosisEchoNote) : "");
    case PortCause::CannotOpen:
        return text(ids::kDiagnosisCannotOpen, {d.device, d.openError}) +
               PortAccessHint(static_cast<int>(d.openError), d.device, strings, d.farEndSaid);
    case PortCause::Silent:
        return text(ids::kDiagnosisSilent, {d.device});
    case PortCause::Echo:
        return text(ids::kDiagnosisEcho, {d.device});
    case PortCause::ModbusMode: {
        // Through a gateway Modbus is the only way in: the module is found, not misconfigured.
        if (!CarriesServiceProtocol(d.device))
            return text(ids::kDiagnosisGatewayModbus, {d.device, d.modbus->address, d.modbus->channels});
        const std::string line = LineSettingsText(d.modbus->line);
        return text(ids::kDiagnosisModbusMode, {d.device, d.modbus->address, line, d.modbus->address, line});
    }
    case PortCause::WrongLine:
        return text(ids::kDiagnosisWrongLine, {d.device, HexBytes(d.bytesSeen), static_cast<int>(d.linesTried.size())});
    case PortCause::Cancelled:
        return text(ids::kDiagnosisCancelled, {d.device});
    }
    return {};
}

}  // namespace

const char* PortCauseKey(PortCause cause)
{
    switch (cause) {
    case PortCause::Answers: return "answers";
    case PortCause::CannotOpen: return "cannot-open";
    case PortCause::Silent: return "silent";
    case PortCause::Echo: return "echo";
    case PortCause::ModbusMode: return "modbus-mode";
    case PortCause::WrongLine: return "wrong-line";
    case PortCause::Cancelled: return "cancelled";
    }
    return "silent";
}

std::chrono::milliseconds DiagnosisPlan::Duration() const
{
    // The service request: its drain, its first byte's wait and the reading on.
    std::chrono::milliseconds total =
        serviceRequest ? kSettingsChange + serviceWait + kListenLimit : std::chrono::milliseconds{0};
    // A probe may first drop, for up to its budget, what a babbling line still sends; the module,
    // once found, is asked once more (for its channel count), and the probes end there.
    std::chrono::milliseconds longest{0};
    for (const LineSettings& line : lines) {
        const std::chrono::milliseconds budget = ProbeBudget(line, moduleLatency);
        total += kSettingsChange + 2 * static_cast<long>(addresses.size()) * budget;
        longest = std::max(longest, budget);
    }
    return total + 2 * longest;
}

int DiagnosisPlan::DurationSeconds() const
{
    return static_cast<int>((Duration().count() + 999) / 1000);
}

DiagnosisPlan DefaultDiagnosisPlan(std::uint8_t configuredAddress, std::string_view device)
{
    DiagnosisPlan plan;
    plan.addresses.push_back(1);
    if (configuredAddress != 1)
        plan.addresses.push_back(configuredAddress);
    const auto endpoint = ParseNetworkPortName(device);
    if (endpoint && endpoint->kind != NetworkPortKind::Rfc2217) {
        // The device server or gateway keeps its own line: one round of probes at whatever it is.
        plan.serviceRequest = endpoint->kind != NetworkPortKind::ModbusTcp;
        plan.lines.push_back(ServiceLineSettings());
        return plan;
    }
    std::vector<std::uint32_t> bauds(kCommonBauds.begin(), kCommonBauds.end());
    for (const std::uint32_t baud : BaudRateList()) {
        if (std::find(bauds.begin(), bauds.end(), baud) == bauds.end())
            bauds.push_back(baud);
    }
    for (const Parity parity : kParities) {
        for (const std::uint32_t baud : bauds) {
            LineSettings line;
            line.baudRate = baud;
            line.parity = parity;
            line.parityCheck = parity != Parity::None;
            plan.lines.push_back(line);
        }
    }
    return plan;
}

PortDiagnosis DiagnoseOpenPort(CCSerial& port, const DiagnosisPlan& plan, std::stop_token stop,
                               const DiagnosisProgress& progress)
{
    PortDiagnosis d;
    const LineSettings before = port.AppliedLine();
    SerialTimeouts timeouts;
    port.GetTimeouts(timeouts);
    const int service = plan.serviceRequest ? 1 : 0;
    const int total = static_cast<int>(plan.lines.size() * plan.addresses.size()) + service;
    int done = 0;
    if (progress && service != 0)
        progress(done, total, before);
    if (service != 0 && ServiceAnswers(port, plan, d)) {
        d.cause = PortCause::Answers;
        return d;
    }
    done += service;
    for (const LineSettings& line : plan.lines) {
        if (stop.stop_requested() || d.modbus || TurnedAway(port))
            break;
        // A setting the port will not take (a pseudo-terminal takes no parity) is not tried.
        if (port.Reconfigure(line, timeouts, kServiceQueueSize) != 1)
            continue;
        for (const std::uint8_t address : plan.addresses) {
            if (stop.stop_requested() || TurnedAway(port))
                break;
            if (progress)
                progress(done, total, line);
            const ProbeResult probe = ProbeAddress(port, address, line, plan.moduleLatency);
            ++done;
            if (probe.outcome == ProbeOutcome::Qtm502k) {
                d.modbus = ModbusFinding{address, line, probe.channels};
                break;
            }
            if (probe.outcome == ProbeOutcome::Garbled)
                KeepFirstUnframed(d, probe.bytes);
        }
        d.linesTried.push_back(line);
    }
    port.Reconfigure(before, timeouts, kServiceQueueSize);
    if (TurnedAway(port)) {
        d.cause = PortCause::CannotOpen;
        d.farEndSaid = port.FarEndSaid();
        d.openError = SaysThePortIsTaken(d.farEndSaid) ? EBUSY : ECONNRESET;
        return d;
    }
    d.cause = CauseOf(d, stop.stop_requested());
    return d;
}

std::optional<PortDiagnosis> DiagnoseLinkPort(CServiceLink& link, const DiagnosisPlan& plan, std::stop_token stop,
                                              const DiagnosisProgress& progress)
{
    PortDiagnosis d;
    std::uint32_t openError = 0;
    std::string farEndSaid;
    if (!link.TryUsePort([&](CCSerial& port) { d = DiagnoseOpenPort(port, plan, stop, progress); }, openError,
                         farEndSaid, stop))
        return std::nullopt;
    if (openError != 0) {
        d.cause = PortCause::CannotOpen;
        d.openError = openError;
        d.farEndSaid = farEndSaid;
    }
    d.device = link.DeviceName();
    return d;
}

std::string DiagnosisPlanText(const DiagnosisPlan& plan, const StringTable& strings)
{
    if (!plan.serviceRequest)
        return FormatText(strings.Text(ids::kDiagnosisPlanGateway), {plan.DurationSeconds()});
    return FormatText(strings.Text(ids::kDiagnosisPlan), {static_cast<int>(plan.lines.size()), plan.DurationSeconds()});
}

std::string DiagnosisText(const PortDiagnosis& d, const StringTable& strings)
{
    return PortKindText(d.device, strings) + " " + CauseText(d, strings);
}

}  // namespace qtm
