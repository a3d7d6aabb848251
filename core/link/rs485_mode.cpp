/*
 * Maps RS-485 modes to their names and back through one table.
 */
#include "link/rs485_mode.h"

#include "link/mode_names.h"

namespace qtm {

namespace {

// Names must be lowercase: ParseModeName lowers only the input.
constexpr ModeNames<Rs485Mode, 4> kNames{{
    {Rs485Mode::Auto, "auto"},
    {Rs485Mode::Kernel, "kernel"},
    {Rs485Mode::Rts, "rts"},
    {Rs485Mode::Off, "off"},
}};

}  // namespace

std::optional<Rs485Mode> ParseRs485Mode(std::string_view name)
{
    return ParseModeName(kNames, name);
}

const char* Rs485ModeName(Rs485Mode mode)
{
    return ModeName(kNames, mode);
}

}  // namespace qtm
