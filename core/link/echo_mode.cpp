/*
 * Converts echo modes to and from their names through one table of three pairs, so parsing and
 * naming share the same names.
 */
#include "link/echo_mode.h"

#include "link/mode_names.h"

namespace qtm {

namespace {

constexpr ModeNames<EchoMode, 3> kNames{{
    {EchoMode::Auto, "auto"},
    {EchoMode::On, "on"},
    {EchoMode::Off, "off"},
}};

}  // namespace

std::optional<EchoMode> ParseEchoMode(std::string_view name)
{
    return ParseModeName(kNames, name);
}

const char* EchoModeName(EchoMode mode)
{
    return ModeName(kNames, mode);
}

}  // namespace qtm
