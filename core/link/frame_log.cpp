/*
 * Builds a frame's log line: the prefix, then each byte as a raw character, as three-digit decimal
 * plus a space, or as two-digit hex plus a space. For example, 0x16 becomes "022 " or "16 ".
 */
#include "link/frame_log.h"

#include <cstdio>

namespace qtm {

std::string FormatFrameLog(const std::uint8_t* bytes, std::size_t count, FrameLogMode mode, std::string_view prefix)
{
    std::string text(prefix);
    text.reserve(prefix.size() + count * 4);
    char cell[8];
    for (std::size_t i = 0; i < count; ++i) {
        switch (mode) {
        // The continue skips appending cell, which holds nothing for this byte.
        case FrameLogMode::Characters: text += static_cast<char>(bytes[i]); continue;
        case FrameLogMode::Decimal: std::snprintf(cell, sizeof cell, "%03d ", bytes[i]); break;
        case FrameLogMode::Hex: std::snprintf(cell, sizeof cell, "%02X ", bytes[i]); break;
        }
        text += cell;
    }
    return text;
}

}  // namespace qtm
