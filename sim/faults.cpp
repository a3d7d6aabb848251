/*
 * Turns fault specifications into a per-kind plan, draws which fault strikes a given request and
 * spoils a reply frame to match. Parse splits "KIND=FAULT[:ARG][@PROBABILITY]" text, checks its
 * parts against the name tables and appends the fault to the kind's list, or stores it in the
 * per-channel sensor array for "sensor:N". Draw later reads the request's own list, falls back to
 * the list under Any, and picks at most one fault from a single uniform draw. ApplyFault then
 * takes that fault and the intact reply and returns the frame to send, resealed with the
 * protocol's CRC when a field was changed.
 */
#include "faults.h"

#include "frames.h"

#include "base/number_text.h"


namespace qtm::sim {

namespace {

// Indexed by RequestKind: each name sits at its enumerator's position, so this order must follow
// the enum's order.
constexpr std::string_view kKindNames[] = {
    "config-read",    "config-write", "counters", "counter-reset", "bus-status", "channel-read",
    "channel-write",  "channel-status", "search", "conversion", "command", "firmware", "invalid", "modbus", "any",
};

// Indexed by FaultType in the same way; "none" is entry 0 to match FaultType::None.
constexpr std::string_view kFaultNames[] = {
    "none", "no-reply", "short", "bad-crc", "wrong-start", "wrong-function", "wrong-address", "wrong-quantity",
    "error", "delay",
};

constexpr std::string_view kSensorKind = "sensor:";

// What adding up decimal probabilities may leave above 1 (0.1 + 0.2 + 0.7).
constexpr double kRounding = 1e-9;

// Linear search that returns the enumerator whose index holds the name, so "bus-status" yields
// RequestKind::BusStatus; an unknown name gives nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> Lookup(const std::string_view (&names)[N], std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<Enum>(i);
    return std::nullopt;
}

}  // namespace

std::string_view RequestKindName(RequestKind kind)
{
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::string_view FaultName(FaultType type)
{
    return kFaultNames[static_cast<std::size_t>(type)];
}

bool Strikes(const Fault& fault, std::mt19937& rng)
{
    // None never strikes, and a probability of 1 or more always strikes without taking a number
    // from rng.
    if (fault.type == FaultType::None || fault.probability >= 1.0)
        return fault.type != FaultType::None;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // Otherwise a draw in [0, 1) below the probability strikes, so 0.25 strikes about one request
    // in four.
    return chance(rng) < fault.probability;
}

void FaultPlan::Set(RequestKind kind, Fault fault)
{
    // Replaces the kind's whole list; a None fault leaves it empty, so Draw falls back to the Any
    // list.
    std::vector<Fault>& faults = faults_[static_cast<std::size_t>(kind)];
    faults.clear();
    if (fault.type != FaultType::None)
        faults.push_back(fault);
}

Fault FaultPlan::Draw(RequestKind kind, std::mt19937& rng) const
{
    const std::vector<Fault>* faults = &faults_[static_cast<std::size_t>(kind)];
    // A kind with no faults of its own takes the Any list; if that is empty too, the result is no
    // fault.
    if (faults->empty())
        faults = &faults_[static_cast<std::size_t>(RequestKind::Any)];
    if (faults->empty())
        return {};
    if (faults->size() == 1)
        return Strikes(faults->front(), rng) ? faults->front() : Fault{};
    // One chance shared out: each fault takes a slice of it as wide as its probability, so the
    // faults of a kind never hide each other.
    double chance = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    for (const Fault& fault : *faults) {
        if (chance < fault.probability)
            return fault;
        chance -= fault.probability;
    }
    return {};
}

bool FaultPlan::Parse(std::string_view text, std::string* error)
{
    // Every message quotes the whole text and the reason; error may be null, and then only false
    // is returned.
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = "bad fault \"" + std::string(text) + "\": " + why;
        return false;
    };
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return fail("expected KIND=FAULT");
    const std::string_view kindName = text.substr(0, eq);
    std::optional<int> sensor;
    if (kindName.starts_with(kSensorKind)) {
        int channel = 0;
        std::string why;
        if (!ParseNumber(kindName.substr(kSensorKind.size()), channel, &why) || channel < 0 || channel >= kMaxChannels)
            return fail(WithReason("sensor:N takes a channel from 0 to " + std::to_string(kMaxChannels - 1), why));
        sensor = channel;
    }
    // A sensor entry skips the name table: its kind is set to Any only so the check below passes,
    // and the fault is stored by channel further down.
    const auto kind = sensor ? std::optional<RequestKind>(RequestKind::Any) : Lookup<RequestKind>(kKindNames, kindName);
    if (!kind)
        return fail("unknown request kind");
    std::string_view rest = text.substr(eq + 1);

    Fault fault;
    // Everything after the first '@' is the probability; without one it stays 1.0, so
    // "any=error:5" always strikes.
    if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
        std::string why;
        if (!ParseNumber(rest.substr(at + 1), fault.probability, &why) || fault.probability > 1)
            return fail(WithReason("the probability must be a number from 0 to 1", why));
        rest = rest.substr(0, at);
    }
    std::string_view argument;
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        argument = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
    }
    const auto type = Lookup<FaultType>(kFaultNames, rest);
    if (!type)
        return fail("unknown fault");
    fault.type = *type;
    const bool needsArgument = fault.type == FaultType::Error || fault.type == FaultType::Delay;
    // Error and Delay need a number and every other fault refuses one, so "bad-crc:3" and a bare
    // "error" both fail.
    if (needsArgument != !argument.empty())
        return fail(needsArgument ? "error and delay take a number, as error:5 or delay:500" : "this fault takes no number");
    std::string why;
    // An error code above 255 is refused because ApplyFault sends it as a single byte.
    if (needsArgument &&
        (!ParseNumber(argument, fault.argument, &why) || (fault.type == FaultType::Error && fault.argument > 255)))
        return fail(WithReason("the number is out of range", why));
    if (sensor) {
        if (fault.type != FaultType::NoReply && fault.type != FaultType::BadCrc)
            return fail("a sensor takes no-reply or bad-crc");
        sensorFaults_[static_cast<std::size_t>(*sensor)] = fault;
        return true;
    }
    // "none" clears the kind's list instead of being appended to it.
    if (fault.type == FaultType::None) {
        Set(*kind, fault);
        return true;
    }
    std::vector<Fault>& faults = faults_[static_cast<std::size_t>(*kind)];
    double total = fault.probability;
    for (const Fault& other : faults)
        total += other.probability;
    if (total > 1 + kRounding)
        return fail("the faults of a kind may add up to a probability of 1 at most");
    faults.push_back(fault);
    return true;
}

Block ApplyFault(const Fault& fault, std::span<const std::uint8_t> request, Block reply, bool modbus)
{
    // Frames shorter than four bytes go out unchanged; this also leaves at least two bytes after
    // the CRC is stripped below.
    if (reply.size() < 4)
        return reply;
    switch (fault.type) {
    case FaultType::None:
    case FaultType::Delay:
        return reply;
    case FaultType::NoReply:
        return {};
    case FaultType::Short:
        // An 8-byte reply goes out as its first 4 bytes.
        reply.resize(reply.size() / 2);
        return reply;
    case FaultType::BadCrc:
        reply.back() ^= 0x5A;
        return reply;
    case FaultType::Error:
        // The error reply is built from the request, not from the reply; for Modbus it keeps the
        // reply's length.
        return modbus ? ModbusErrorReply(request, static_cast<std::uint8_t>(fault.argument), reply.size())
                      : ServiceErrorReply(request, static_cast<std::uint8_t>(fault.argument));
    default:
        break;
    }
    // The rest change one field of an intact frame and seal it again.
    reply.resize(reply.size() - 2);
    switch (fault.type) {
    case FaultType::WrongStart:
        reply[0] = modbus ? static_cast<std::uint8_t>(reply[0] + 1) : 0x15;
        break;
    // Service functions map 3 to 2, 2 to 3, 5 to 16 and any other to 5; Modbus maps 3 to 4 and
    // anything else to 3.
    case FaultType::WrongFunction:
        // Another function the protocol knows, so that only the echo check can catch it.
        reply[1] = modbus ? (reply[1] == 3 ? 4 : 3) : (reply[1] == 3 ? 2 : reply[1] == 2 ? 3 : reply[1] == 5 ? 16 : 5);
        break;
    case FaultType::WrongAddress:
        // Bytes 2 and 3 of a service reply echo the start address, and its low byte is raised; a
        // Modbus frame is resealed unchanged.
        if (!modbus)
            ++reply[3];
        break;
    case FaultType::WrongQuantity:
        // A Modbus reply loses two from its byte count, one register fewer; a service reply raises
        // the low byte of the quantity at bytes 4 and 5.
        if (modbus)
            reply[2] = static_cast<std::uint8_t>(reply[2] - 2);
        else
            ++reply[5];
        break;
    default:
        break;
    }
    // Reseals the frame with the CRC of the protocol in use.
    return modbus ? WithModbusCrc(std::move(reply)) : WithServiceCrc(std::move(reply));
}

}  // namespace qtm::sim
