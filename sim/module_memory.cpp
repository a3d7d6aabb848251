#include "module_memory.h"

#include <algorithm>

namespace qtm::sim {

std::span<std::uint8_t, addr::kChannelLength> ModuleMemory::Channel(int channel)
{
    return std::span<std::uint8_t, addr::kChannelLength>(channels.data() + channel * addr::kChannelLength,
                                                         addr::kChannelLength);
}

std::span<const std::uint8_t, addr::kChannelLength> ModuleMemory::Channel(int channel) const
{
    return std::span<const std::uint8_t, addr::kChannelLength>(channels.data() + channel * addr::kChannelLength,
                                                               addr::kChannelLength);
}

std::span<std::uint8_t, addr::kStatusLength> ModuleMemory::Status(int channel)
{
    return std::span<std::uint8_t, addr::kStatusLength>(status.data() + channel * addr::kStatusLength,
                                                        addr::kStatusLength);
}

std::span<const std::uint8_t, addr::kStatusLength> ModuleMemory::Status(int channel) const
{
    return std::span<const std::uint8_t, addr::kStatusLength>(status.data() + channel * addr::kStatusLength,
                                                              addr::kStatusLength);
}

Rom ModuleMemory::ChannelRom(int channel) const
{
    Rom rom;
    const auto c = Channel(channel);
    std::copy(c.begin() + ch::kRom, c.begin() + ch::kRom + 8, rom.begin());
    return rom;
}

std::int16_t ModuleMemory::Value(int channel) const
{
    const auto s = Status(channel);
    return static_cast<std::int16_t>((s[1] << 8) | s[2]);
}

void ModuleMemory::SetValue(int channel, std::int16_t value)
{
    const auto s = Status(channel);
    s[1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
    s[2] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace qtm::sim
