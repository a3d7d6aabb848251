// How the module relates a sensor's raw value to the limits of its channel, by family and type.
// Kept apart from the program's own tables on purpose: the virtual module checks them.
#pragma once

#include <cstdint>

namespace qtm::sim {

namespace family {
inline constexpr std::uint8_t kDS2401 = 0x01;
inline constexpr std::uint8_t kDS1820 = 0x10;
inline constexpr std::uint8_t kDS1822 = 0x22;
inline constexpr std::uint8_t kDS2438 = 0x26;
inline constexpr std::uint8_t kDS18B20 = 0x28;
inline constexpr std::uint8_t kDS2408 = 0x29;
inline constexpr std::uint8_t kDS2762 = 0x30;
}  // namespace family

struct SensorScale {
    bool hasLimits;      // digital inputs/outputs and serial-number chips have none
    bool signedLimits;   // limit bytes read as signed, else unsigned
    double valueUnit;    // one raw value step in display units
    double limitUnit;    // one raw limit step in display units
    double correctionUnit;  // one step of the correction byte in display units
};

SensorScale ScaleOf(std::uint8_t family, std::uint8_t type);

// The raw values a sensor of the family and type can read at all.
struct ValueRange {
    std::int16_t lowest;
    std::int16_t highest;
};
ValueRange RangeOf(std::uint8_t family, std::uint8_t type);

// A limit byte of a channel block as the signed number it stands for.
int LimitValue(std::uint8_t raw, const SensorScale& scale);

}  // namespace qtm::sim
