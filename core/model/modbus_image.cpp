/*
 * Copies register bytes from a Modbus reply into the image array of the block they came from.
 * Store turns the reply's start address into an offset from the block's first register. Word
 * blocks then take two bytes per register in big-endian order, while the serial-number and place
 * blocks keep raw bytes at twice the register offset.
 */
#include "model/modbus_image.h"

#include "link/block_addresses.h"

#include <algorithm>

namespace qtm {

namespace {

void StoreWords(std::array<std::int16_t, ModbusImage::kChannels>& words, std::size_t first,
                std::span<const std::uint8_t> data)
{
    // An odd last byte is ignored, and words past the array's end are dropped. Example: bytes 0x01
    // 0x2C give 300.
    for (std::size_t i = 0; i + 1 < data.size() && first + i / 2 < words.size(); i += 2)
        words[first + i / 2] = static_cast<std::int16_t>((data[i] << 8) | data[i + 1]);
}

template <std::size_t N>
void StoreBytes(std::array<std::uint8_t, N>& bytes, std::size_t firstRegister, std::span<const std::uint8_t> data)
{
    const std::size_t offset = 2 * firstRegister;
    // A start beyond the block stores nothing.
    if (offset >= bytes.size())
        return;
    std::copy_n(data.begin(), std::min(data.size(), bytes.size() - offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

void ModbusImage::Store(ModbusBlock block, std::span<const std::uint8_t> data, std::uint16_t start)
{
    const std::uint16_t first = kBlockAddresses.modbusBlocks[static_cast<std::size_t>(block)];
    // An address before the block's first register stores nothing.
    if (start < first)
        return;
    const std::size_t offset = start - first;
    switch (block) {
    case ModbusBlock::Temp: StoreWords(temp, offset, data); break;
    case ModbusBlock::StateTemp: StoreWords(stateTemp, offset, data); break;
    case ModbusBlock::SensorType: StoreWords(sensorType, offset, data); break;
    case ModbusBlock::SensorSN: StoreBytes(sensorSN, offset, data); break;
    case ModbusBlock::Place: StoreBytes(place, offset, data); break;
    case ModbusBlock::TempLo: StoreWords(tempLo, offset, data); break;
    case ModbusBlock::TempHi: StoreWords(tempHi, offset, data); break;
    case ModbusBlock::TempOffset: StoreWords(tempOffset, offset, data); break;
    case ModbusBlock::Enable: StoreWords(enable, offset, data); break;
    case ModbusBlock::Set: StoreWords(set, offset, data); break;
    }
}

}  // namespace qtm
