// A 1-Wire sensor's serial number: family code, 48-bit serial, CRC-8 of the first seven bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qtm {

using RomCode = std::array<std::uint8_t, 8>;

// Two characters to one byte, the first the high nibble; a character that is not one of
// "0123456789ABCDEF" counts as 0.
std::uint8_t HexPairToByte(char high, char low);

// 16 upper-case hex digits, byte 0 first.
std::string RomCodeText(const RomCode& rom);

// Converts the text into 8 bytes and tells whether their CRC-8 checks. Callers check the length
// of 16 first.
bool IsRomCodeValid(std::string_view text, RomCode& rom);

}  // namespace qtm
