// What the link does with an adapter that hears its own transmission: a two-wire RS-485 adapter
// without its receiver turned off while it sends hands every request back in front of the reply.
#pragma once

#include <optional>
#include <string_view>

namespace qtm {

enum class EchoMode {
    // A copy of the request at the start of the input is dropped when more follows it; a copy
    // alone is the reply (a reply may repeat its request byte for byte).
    Auto,
    On,   // every request comes back first: its copy is dropped, anything else is a wrong reply
    Off,  // the input is the reply, whatever it begins with
};

inline constexpr EchoMode kDefaultEchoMode = EchoMode::Auto;

// "auto", "on" or "off", case not mattering.
std::optional<EchoMode> ParseEchoMode(std::string_view name);
// The name the settings file and the command line use.
const char* EchoModeName(EchoMode mode);

}  // namespace qtm
