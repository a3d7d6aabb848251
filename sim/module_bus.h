// Several virtual modules on one RS485 bus behind one pseudo-terminal. Each answers Modbus at
// its own slave address, and only while the line runs at its own baud rate: a module on
// another speed hears nothing but broken characters. Each keeps its parity too, which a real
// line would need to match; a pseudo-terminal keeps no parity, so here it is not compared.
#pragma once

#include "module_state.h"

#include "link/line_settings.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qtm::sim {

struct BusMember {
    std::uint8_t address = 1;
    std::uint32_t baud = 9600;
    Parity parity = Parity::None;
};

// "ADDR:BAUD[:PARITY],..." with PARITY n, e or o (default n); false with the reason in *error.
bool ParseBusMembers(std::string_view text, std::vector<BusMember>& members, std::string* error);

class ModuleBus {
public:
    // Every member is a module of `options` at its own address.
    ModuleBus(const std::vector<BusMember>& members, const ModuleOptions& options);

    // The reply of the member at the frame's address whose baud rate is `lineBaud` (nothing: the
    // first member at that address, whatever its rate); nothing when no member hears the frame or
    // the one that does stays silent.
    std::optional<Block> Serve(std::span<const std::uint8_t> frame, std::optional<std::uint32_t> lineBaud);

    const std::vector<BusMember>& Members() const { return members_; }

private:
    std::vector<BusMember> members_;
    std::vector<ModuleState> modules_;  // by member
};

}  // namespace qtm::sim
