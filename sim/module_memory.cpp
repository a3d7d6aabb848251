/*
 * Gives fixed-length views into the flat channel and status arrays, and reads a channel's ROM and
 * reads or writes its signed value through them. Channel n's record starts at n times the record
 * length, so n must stay below kMaxChannels; nothing here checks it.
 */
#include "module_memory.h"

#include <algorithm>
#include <type_traits>

namespace qtm::sim {

namespace {

// Record `index` of `length` bytes in a run of records.
template <std::size_t Length, typename Array>
auto Record(Array& records, int index)
{
    using Byte = std::remove_pointer_t<decltype(records.data())>;
    // Byte follows the array's constness, so the const and non-const overloads share this helper
    // and the const ones get read-only spans.
    return std::span<Byte, Length>(records.data() + static_cast<std::size_t>(index) * Length, Length);
}

}  // namespace

std::span<std::uint8_t, addr::kChannelLength> ModuleMemory::Channel(int channel)
{
    return Record<addr::kChannelLength>(channels, channel);
}

std::span<const std::uint8_t, addr::kChannelLength> ModuleMemory::Channel(int channel) const
{
    return Record<addr::kChannelLength>(channels, channel);
}

std::span<std::uint8_t, addr::kStatusLength> ModuleMemory::Status(int channel)
{
    return Record<addr::kStatusLength>(status, channel);
}

std::span<const std::uint8_t, addr::kStatusLength> ModuleMemory::Status(int channel) const
{
    return Record<addr::kStatusLength>(status, channel);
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
    // Status bytes 1 and 2 hold the value big-endian: 0x08 and 0x66 give 2150, and 0xFF and 0xFF
    // give -1.
    return static_cast<std::int16_t>((s[1] << 8) | s[2]);
}

void ModuleMemory::SetValue(int channel, std::int16_t value)
{
    const auto s = Status(channel);
    s[1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
    s[2] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace qtm::sim
