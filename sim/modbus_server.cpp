/*
 * Answers Modbus RTU read requests from a module's memory. ServeModbus screens the frame, then
 * asks RegisterValue for each requested register and packs the values big-endian into the reply.
 * RegisterValue finds the per-channel block that holds a register and reads that channel's memory,
 * scaling the limits by the sensor's type. A single unmapped register turns the whole request into
 * an illegal-address exception.
 */
#include "modbus_server.h"

#include "frames.h"
#include "sensor_scales.h"

#include "link/checksums.h"

#include <algorithm>

namespace qtm::sim {

namespace {

// Modbus exception codes.
constexpr std::uint8_t kIllegalFunction = 1;
constexpr std::uint8_t kIllegalAddress = 2;
constexpr std::uint8_t kIllegalValue = 3;

// A ROM made only of 0xFF bytes counts as no sensor on the channel.
bool HasSensor(const ModuleMemory& m, int k)
{
    const Rom rom = m.ChannelRom(k);
    return !std::all_of(rom.begin(), rom.end(), [](std::uint8_t b) { return b == 0xFF; });
}

// Narrows through int16 so a negative value keeps its two's complement bits: -5 becomes 0xFFFB.
std::uint16_t Signed(int value)
{
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
}

// Three bytes (the slave address, the function with its high bit set and the exception code), then
// the CRC.
Block Exception(std::span<const std::uint8_t> frame, std::uint8_t code)
{
    return WithModbusCrc({frame[0], static_cast<std::uint8_t>(frame[1] | 0x80), code});
}

}  // namespace

std::optional<std::uint16_t> RegisterValue(const ModuleMemory& m, std::uint16_t reg)
{
    const int channels = m.ChannelCount();
    // Per-channel blocks: first register, registers per channel.
    struct Range {
        std::uint16_t first;
        int width;
    };
    // With 100 channels the blocks touch end to end (400 + 4 × 100 = 800, 800 + 5 × 100 = 1300),
    // so no register falls in two of them.
    static constexpr Range kRanges[] = {{0, 1},    {200, 1},  {300, 1},  {400, 4},  {800, 5},
                                        {1300, 1}, {1400, 1}, {1500, 1}, {1600, 1}, {1700, 1}};
    for (const Range range : kRanges) {
        // Example with 64 channels: register 805 lies in the 800 block with k = 1 and part 0, so
        // it holds place bytes 0 and 1 of channel 1; register 264 is past the 200 block and before
        // 300, so it gives nothing.
        if (reg < range.first || reg >= range.first + channels * range.width)
            continue;
        const int k = (reg - range.first) / range.width;
        const int part = (reg - range.first) % range.width;
        const auto block = m.Channel(k);
        const SensorScale scale = ScaleOf(block[ch::kRom], block[ch::kType]);
        switch (range.first) {
        case 0:
            return static_cast<std::uint16_t>(m.Value(k));
        case 200: {
            // Only register 200 carries busStatus[1] in its high byte.
            const std::uint16_t flags = k == 0 ? static_cast<std::uint16_t>(m.busStatus[1] << 8) : 0;
            if (!HasSensor(m, k))
                return static_cast<std::uint16_t>(k == 0 ? flags | 0xFF : 0xFFFF);
            return static_cast<std::uint16_t>(flags | m.Status(k)[0]);
        }
        case 300:
            return static_cast<std::uint16_t>((block[ch::kRom] << 8) | block[ch::kType]);
        case 400:
            // Part p holds ROM bytes 2p and 2p + 1, the first in the high byte.
            return static_cast<std::uint16_t>((block[ch::kRom + 2 * part] << 8) | block[ch::kRom + 2 * part + 1]);
        case 800: {
            // Ten bytes: the nine characters of the place and a zero.
            const auto byte = [&](int i) -> std::uint8_t { return i < ch::kPlaceLength ? block[ch::kPlace + i] : 0; };
            return static_cast<std::uint16_t>((byte(2 * part) << 8) | byte(2 * part + 1));
        }
        case 1300:
            return Signed(LimitValue(block[ch::kLo], scale));
        case 1400:
            return Signed(LimitValue(block[ch::kHi], scale));
        case 1500:
            return Signed(static_cast<std::int8_t>(block[ch::kCorrection]));
        case 1600:
            // Bit 1 of the channel flags reads at 1600 + k and bit 0 at 1700 + k.
            return static_cast<std::uint16_t>((block[ch::kFlags] >> 1) & 1);
        default:  // 1700
            return static_cast<std::uint16_t>(block[ch::kFlags] & 1);
        }
    }
    return std::nullopt;
}

std::optional<Block> ServeModbus(const ModuleState& module, std::span<const std::uint8_t> frame)
{
    const ModuleMemory& m = module.memory;
    CVCrc16 crc;
    // A slave stays silent on a broken frame and on one for another slave.
    if (frame.size() < 4 || crc.Compute(frame.data(), static_cast<std::int32_t>(frame.size())) != 0)
        return std::nullopt;
    if (frame[0] != m.SlaveAddress())
        return std::nullopt;
    if (frame[1] != 3 && frame[1] != 4)
        return Exception(frame, kIllegalFunction);
    // A read request is exactly address, function, start, count and CRC: eight bytes.
    if (frame.size() != 8)
        return Exception(frame, kIllegalValue);
    const std::uint16_t start = Be16(frame.data() + 2);
    const std::uint16_t count = Be16(frame.data() + 4);
    // At most 125 registers keep the byte count, 250, within one byte.
    if (count == 0 || count > kMaxModbusRegisters)
        return Exception(frame, kIllegalValue);

    Block reply = {frame[0], frame[1], static_cast<std::uint8_t>(2 * count)};
    // The 32-bit counter lets start + count pass 0xFFFF without wrapping; registers above 0xFFFF
    // are illegal addresses.
    for (std::uint32_t reg = start; reg < static_cast<std::uint32_t>(start) + count; ++reg) {
        const auto value = reg <= 0xFFFF ? RegisterValue(m, static_cast<std::uint16_t>(reg)) : std::nullopt;
        if (!value)
            return Exception(frame, kIllegalAddress);
        reply.push_back(static_cast<std::uint8_t>(*value >> 8));
        reply.push_back(static_cast<std::uint8_t>(*value & 0xFF));
    }
    return WithModbusCrc(std::move(reply));
}

}  // namespace qtm::sim
