/*
 * Converts between a sensor's 8-byte ROM code and its 16-digit hex text, and checks a code's
 * CRC-8.
 */
#include "model/rom_code.h"

#include "base/cvstring.h"
#include "link/checksums.h"

#include <cstdio>
#include <cctype>

namespace qtm {

std::optional<std::uint8_t> HexPairToByte(char high, char low)
{
    const int h = HexDigitValue(high);
    const int l = HexDigitValue(low);
    if (h < 0 || l < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>((h << 4) | l);
}

std::optional<RomCode> RomCodeOfText(std::string_view text)
{
    if (text.size() != 16)
        return std::nullopt;
    RomCode rom;
    for (std::size_t i = 0; i < rom.size(); ++i) {
        // Byte i comes from characters 2i and 2i+1, so "28..." sets rom[0] to 0x28.
        const auto b = HexPairToByte(text[2 * i], text[2 * i + 1]);
        if (!b)
            return std::nullopt;
        rom[i] = *b;
    }
    return rom;
}

std::string UpperCaseSerial(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string RomCodeText(const RomCode& rom)
{
    char text[17];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X%02X%02X", rom[0], rom[1], rom[2], rom[3], rom[4], rom[5],
                  rom[6], rom[7]);
    return text;
}

bool IsRomCodeValid(std::string_view text, RomCode& rom)
{
    // The bytes start from zero before any conversion.
    rom.fill(0);
    if (!CVString(std::string(text)).HexToBytes(rom))
        return false;
    CVCrc8 crc;
    // Running the CRC over all eight bytes, stored CRC included, gives 0 exactly when the eighth
    // byte matches the first seven.
    return crc.Compute(rom.data(), static_cast<std::int32_t>(rom.size())) == 0;
}

}  // namespace qtm
