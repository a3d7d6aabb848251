// The names by which the settings file and the command line choose a mode of the link.
#pragma once

#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace qtm {

template <typename Mode, std::size_t N>
using ModeNames = std::array<std::pair<Mode, const char*>, N>;

// The mode of `name`, case not mattering; none for a name the table does not hold.
template <typename Mode, std::size_t N>
std::optional<Mode> ParseModeName(const ModeNames<Mode, N>& names, std::string_view name)
{
    const auto same = [name](std::string_view text) {
        if (text.size() != name.size())
            return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(text[i]))
                return false;
        }
        return true;
    };
    for (const auto& [mode, text] : names) {
        if (same(text))
            return mode;
    }
    return std::nullopt;
}

// The name of `mode`; the table's first for a mode it does not hold.
template <typename Mode, std::size_t N>
const char* ModeName(const ModeNames<Mode, N>& names, Mode mode)
{
    for (const auto& [m, text] : names) {
        if (m == mode)
            return text;
    }
    return names.front().second;
}

}  // namespace qtm
