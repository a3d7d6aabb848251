// The module's side of the service protocol: one request frame in, one reply frame out.
#pragma once

#include "faults.h"
#include "module_state.h"

#include <span>

namespace qtm::sim {

// Service error codes of the module.
namespace error {
inline constexpr std::uint8_t kInvalidFunction = 1;
inline constexpr std::uint8_t kInvalidAddress = 2;
inline constexpr std::uint8_t kInvalidQuantity = 3;
inline constexpr std::uint8_t kCrc = 4;
inline constexpr std::uint8_t kPageVerify = 5;
inline constexpr std::uint8_t kNoFirmware = 6;
}  // namespace error

struct ServiceAnswer {
    Block reply;
    RequestKind kind;
};

// `frame` is a whole request: header, data, CRC.
ServiceAnswer ServeService(ModuleState& module, std::span<const std::uint8_t> frame);

}  // namespace qtm::sim
