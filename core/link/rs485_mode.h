// Who switches an RS-485 adapter's driver between sending and listening. Many USB adapters do
// it by themselves; others, and most on-board UARTs, leave it to the computer: the serial
// driver (the kernel's RS-485 mode) or the program, through the RTS line around each frame.
#pragma once

#include <optional>
#include <string_view>

namespace qtm {

enum class Rs485Mode {
    // Whatever the port's driver is set to: its RS-485 mode when the system has switched it on
    // (a board that wires RTS to the driver says so in its own set-up), nothing otherwise.
    Auto,
    Kernel,  // the driver's RS-485 mode: it raises RTS while a frame goes out
    Rts,     // the program raises RTS before each frame and drops it once the frame has left
    Off,     // nothing: the adapter switches by itself, or the line is RS-232
};

inline constexpr Rs485Mode kDefaultRs485Mode = Rs485Mode::Auto;

// "auto", "kernel", "rts" or "off", case not mattering.
std::optional<Rs485Mode> ParseRs485Mode(std::string_view name);
// The name the settings file and the command line use.
const char* Rs485ModeName(Rs485Mode mode);

}  // namespace qtm
