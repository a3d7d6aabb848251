// A 1-Wire sensor's serial number: family code, 48-bit serial, CRC-8 of the first seven bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qtm {

using RomCode = std::array<std::uint8_t, 8>;

// Two characters to one byte, the first the high nibble; nothing when either is not one of
// "0123456789ABCDEF".
std::optional<std::uint8_t> HexPairToByte(char high, char low);

// The serial number a text of 16 upper-case hex digits names; nothing for any other text.
std::optional<RomCode> RomCodeOfText(std::string_view text);

// A serial number as typed, pasted or read from a file, in the upper case the module's texts use.
std::string UpperCaseSerial(std::string_view text);

// 16 upper-case hex digits, byte 0 first.
std::string RomCodeText(const RomCode& rom);

// Converts the text into 8 bytes and tells whether their CRC-8 checks; false too when the text
// holds a character that is not a hex digit. Callers check the length of 16 first.
bool IsRomCodeValid(std::string_view text, RomCode& rom);

}  // namespace qtm
