// A link trace that records what the link traces, in order.
#pragma once

#include "link/frame_log.h"
#include "link/link_trace.h"

#include <atomic>
#include <string>
#include <vector>

namespace qtm::test {

// Needs no lock: the link calls it inside its exchange, one exchange at a time.
class RecordingTrace : public ILinkTrace {
public:
    struct Entry {
        Clock::time_point at;
        std::string what;  // "Tx " or "Rx " and the bytes as "16 05 ", or "= " and the result's number
    };

    void Frame(Clock::time_point at, FrameDirection direction, std::span<const std::uint8_t> bytes) override
    {
        entries.push_back(
            {at, FormatFrameLog(bytes.data(), bytes.size(), FrameLogMode::Hex,
                                direction == FrameDirection::Tx ? "Tx " : "Rx ")});
    }
    void Result(Clock::time_point at, TransactionResult result) override
    {
        entries.push_back({at, "= " + std::to_string(ResultCode(result))});
    }

    std::vector<Entry> entries;
};

// Counts the frames the link sends, for a test on another thread to wait for the next request.
class SentFrameCount : public ILinkTrace {
public:
    void Frame(Clock::time_point, FrameDirection direction, std::span<const std::uint8_t>) override
    {
        if (direction == FrameDirection::Tx)
            ++sent;
    }
    void Result(Clock::time_point, TransactionResult) override {}

    std::atomic<int> sent{0};
};

}  // namespace qtm::test
