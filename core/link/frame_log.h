// The text lines that show a frame to the user ("Tx : 16 03 00 40 ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qtm {

enum class FrameLogMode {
    Characters = 0,  // each byte as a character, "%c"
    Decimal = 1,     // "%03d "
    Hex = 2,         // "%02X ", what the link logs
};

std::string FormatFrameLog(const std::uint8_t* bytes, std::size_t count, FrameLogMode mode, std::string_view prefix);

}  // namespace qtm
