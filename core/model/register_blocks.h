// The service protocol's register blocks and how they turn into the model and back.
#pragma once

#include "base/code_page.h"
#include "model/channel_records.h"
#include "model/module_config.h"

#include <array>
#include <cstdint>
#include <span>

namespace qtm {

inline constexpr std::size_t kConfigReadLength = 128;   // at 64
inline constexpr std::size_t kConfigWriteLength = 76;   // at 80: read bytes 16-91
inline constexpr std::size_t kConfigWriteOffset = 16;
inline constexpr std::size_t kCounterPairLength = 2;    // RS485 at 192, 1-Wire at 194
inline constexpr std::size_t kRestartCountersLength = 4;  // at 196
inline constexpr std::size_t kChannelBlockLength = 24;  // at 512 + 24 x channel
inline constexpr std::size_t kBusStatusLength = 7;      // at 1280
inline constexpr std::size_t kChannelStatusLength = 12; // at 1536 + 12 x channel

using ConfigReadBlock = std::array<std::uint8_t, kConfigReadLength>;
using ConfigWriteBlock = std::array<std::uint8_t, kConfigWriteLength>;
using ChannelBlock = std::array<std::uint8_t, kChannelBlockLength>;

// Every field of the read block into the configuration. Groups past the stored count keep
// their values.
void DecodeConfigBlock(const ConfigReadBlock& block, ModuleConfig& config);
// The configuration's fields into the write block; bytes no field covers stay as they are.
void EncodeConfigWriteBlock(const ModuleConfig& config, ConfigWriteBlock& block);

inline constexpr std::size_t kPlaceOffset = 15;  // the location in a channel block
inline constexpr std::size_t kPlaceLength = 9;   // characters the module keeps, in as many bytes

// A channel block into the channel's configuration (index, flags, serial number, limits,
// correction, type, place); the place's bytes are in `page`.
void DecodeChannelBlock(const ChannelBlock& block, int channel, ChannelConfig& config, CodePage page);
// The channel's configuration into a block; byte 14 stays as `block` holds it. False, with the
// block untouched, when the place holds a character `page` has no byte for.
bool EncodeChannelBlock(const ChannelConfig& config, ChannelBlock& block, CodePage page);

}  // namespace qtm
