#include "model/rom_code.h"

#include "base/cvstring.h"
#include "link/checksums.h"

#include <cstdio>
#include <cstring>

namespace qtm {

std::uint8_t HexPairToByte(char high, char low)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto nibble = [](char c) {
        const char* p = c != '\0' ? std::strchr(kDigits, c) : nullptr;
        return p != nullptr ? static_cast<int>(p - kDigits) : 0;
    };
    return static_cast<std::uint8_t>((nibble(high) << 4) | nibble(low));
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
    rom.fill(0);
    CVString(std::string(text)).HexToBytes(rom);
    CVCrc8 crc;
    return crc.Compute(rom.data(), static_cast<std::int32_t>(rom.size())) == 0;
}

}  // namespace qtm
