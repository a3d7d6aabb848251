// A trace of the link: every frame sent and read, and how each exchange ended, with the time.
// A technician attaches the trace to a support request.
#pragma once

#include "link/transaction_result.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace qtm {

enum class FrameDirection { Tx, Rx };

// The link calls a trace inside its exchange, one exchange at a time, so a trace needs no lock
// of its own and its lines never interleave.
class ILinkTrace {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~ILinkTrace() = default;
    virtual void Frame(Clock::time_point at, FrameDirection direction, std::span<const std::uint8_t> bytes) = 0;
    virtual void Result(Clock::time_point at, TransactionResult result) = 0;
};

}  // namespace qtm
