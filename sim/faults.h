// Faults the virtual module can be told to make, by kind of request. The names are what
// `qtm-sim --fault` takes and what tests use:
//
//   no-reply          say nothing                   -> the program sees no connection (-1)
//   short             send only half of the reply   -> -1
//   bad-crc           spoil the reply's CRC         -> 132
//   wrong-start       wrong first byte              -> 228 (service start byte, Modbus slave address)
//   wrong-function    echo another function         -> 129
//   wrong-address     echo another start address    -> 130 (service replies only)
//   wrong-quantity    echo another quantity         -> 131 (Modbus: another byte count)
//   error:N           an error reply with code N    -> N
//   delay:MS          answer MS milliseconds late   -> -1 once MS passes the program's time-out
//
// The sensor on channel N ("sensor:N=FAULT") can be made to fail on the 1-Wire side instead:
//
//   no-reply          it stops answering: a search misses it, its channel loses "detected"
//   bad-crc           its readings fail their CRC: the channel shows a CRC error, keeps its value
#pragma once

#include "module_memory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qtm::sim {

enum class RequestKind {
    ConfigRead,
    ConfigWrite,
    Counters,
    CounterReset,
    BusStatus,
    ChannelRead,
    ChannelWrite,
    ChannelStatus,
    Search,      // command 202
    Conversion,  // command 201
    Command,     // the other commands: bus reset, begin and end of an upload
    FirmwarePage,
    Invalid,  // a request the module refuses with an error reply
    Modbus,
    Any,      // in a fault plan: every kind without a fault of its own
};

enum class FaultType { None, NoReply, Short, BadCrc, WrongStart, WrongFunction, WrongAddress, WrongQuantity, Error, Delay };

struct Fault {
    FaultType type = FaultType::None;
    int argument = 0;          // the error code, or the delay in milliseconds
    double probability = 1.0;  // of striking a request of its kind
};

std::string_view RequestKindName(RequestKind kind);
std::string_view FaultName(FaultType type);

class FaultPlan {
public:
    // Makes `fault` the only fault of the kind (None: no fault of its own).
    void Set(RequestKind kind, Fault fault);
    // The fault to make for one request of this kind now, drawn with `rng`; None most of the time.
    // Several faults of a kind each strike with their own probability, one at a time.
    Fault Draw(RequestKind kind, std::mt19937& rng) const;

    // "KIND=FAULT[:ARG][@PROBABILITY]", e.g. "channel-status=bad-crc@0.25", "any=error:5",
    // "sensor:3=no-reply". A fault adds to those its kind has; their probabilities may add up
    // to 1 at most.
    bool Parse(std::string_view text, std::string* error);

    using SensorFaults = std::array<Fault, kMaxChannels>;  // by channel
    const SensorFaults& Sensors() const { return sensorFaults_; }

private:
    std::array<std::vector<Fault>, static_cast<std::size_t>(RequestKind::Any) + 1> faults_{};
    SensorFaults sensorFaults_{};
};

// Whether a fault of the plan strikes this time, drawn with `rng`.
bool Strikes(const Fault& fault, std::mt19937& rng);

// The reply spoiled by the fault (NoReply and Delay leave the timing to the caller). `request`
// is the frame the reply answers; `modbus` tells which protocol both speak.
Block ApplyFault(const Fault& fault, std::span<const std::uint8_t> request, Block reply, bool modbus);

}  // namespace qtm::sim
