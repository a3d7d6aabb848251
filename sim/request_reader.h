// Cuts the byte stream from the master into request frames, by what the switch SW1 lets the
// module hear: service frames, Modbus frames, or both.
#pragma once

#include "module_memory.h"

#include <optional>
#include <span>

namespace qtm::sim {

enum class Sw1Mode { Service, Modbus, Automatic };

struct Request {
    Block frame;
    bool modbus;
};

class RequestReader {
public:
    explicit RequestReader(Sw1Mode mode) : mode_(mode) {}

    void SetMode(Sw1Mode mode) { mode_ = mode; }
    Sw1Mode Mode() const { return mode_; }
    void Feed(std::span<const std::uint8_t> bytes);
    // The next complete request, if the bytes hold one.
    std::optional<Request> Next();
    // The line went quiet in the middle of a frame: what is left can never complete.
    void Drop() { buffer_.clear(); }
    bool Pending() const { return !buffer_.empty(); }

private:
    std::optional<Request> Take(std::size_t length, bool modbus);

    Sw1Mode mode_;
    Block buffer_;
};

}  // namespace qtm::sim
