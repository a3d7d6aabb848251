// The module's Modbus registers as last polled, one image per register block.
#pragma once

#include "base/code_page.h"
#include "link/reply_store.h"

#include <array>
#include <cstdint>
#include <span>

namespace qtm {

struct ModbusImage {
    static constexpr int kChannels = 100;

    // Registers 0-99, 200-299, 300-399, 1300-1399, 1400-1499, 1500-1599, 1600-1699, 1700-1799.
    std::array<std::int16_t, kChannels> temp{};
    std::array<std::int16_t, kChannels> stateTemp{};
    std::array<std::int16_t, kChannels> sensorType{};
    std::array<std::int16_t, kChannels> tempLo{};
    std::array<std::int16_t, kChannels> tempHi{};
    std::array<std::int16_t, kChannels> tempOffset{};
    std::array<std::int16_t, kChannels> enable{};
    std::array<std::int16_t, kChannels> set{};
    // Registers 400-799 (8 bytes a channel) and 800-1299 (10 bytes a channel), as received.
    std::array<std::uint8_t, kChannels * 8> sensorSN{};
    std::array<std::uint8_t, kChannels * 10> place{};
    CodePage placeCodePage = kDefaultCodePage;  // what the bytes of `place` are in

    // Stores the big-endian register bytes of a reply from `start` on, within the block's range;
    // what would fall past the block's end is dropped.
    void Store(ModbusBlock block, std::span<const std::uint8_t> data, std::uint16_t start);
};

}  // namespace qtm
