#include "link/echo_mode.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace qtm {

namespace {

constexpr std::array<std::pair<EchoMode, const char*>, 3> kNames{{
    {EchoMode::Auto, "auto"},
    {EchoMode::On, "on"},
    {EchoMode::Off, "off"},
}};

}  // namespace

std::optional<EchoMode> ParseEchoMode(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [mode, text] : kNames) {
        if (lower == text)
            return mode;
    }
    return std::nullopt;
}

const char* EchoModeName(EchoMode mode)
{
    for (const auto& [m, text] : kNames) {
        if (m == mode)
            return text;
    }
    return kNames.front().second;
}

}  // namespace qtm
