/*
 * Maps a family code and channel type to how raw values, limit bytes and corrections are scaled,
 * and to the raw range a sensor can read. The module uses the scale to correct values and compare
 * limits, and uses the range to clamp swings. An unknown family gets the same scale as a DS2762
 * outside types 1 to 3, with a range of 0 to 10000.
 */
#include "sensor_scales.h"

namespace qtm::sim {

SensorScale ScaleOf(std::uint8_t f, std::uint8_t type)
{
    switch (f) {
    case family::kDS2401:
    case family::kDS2408:
        // ID and switch devices have no limits, so no correction and no Lo or Hi bits apply to
        // them.
        return {false, false, 1.0, 1.0, 0.01};
    case family::kDS1820:
    case family::kDS1822:
    case family::kDS18B20:
        return {true, true, 0.01, 1.0, 0.01};
    case family::kDS2438:
        // Resistance thermometers read below zero: their limits are signed tens of degrees.
        if (type >= 8 && type <= 10)
            return {true, true, 0.1, 10.0, 0.1};
        if (type == 1)
            return {true, false, 0.1, 10.0, 0.1};
        if (type == 7)
            return {true, false, 1.0, 100.0, 1.0};
        if (type >= 2 && type <= 6)
            return {true, false, 0.01, 1.0, 0.1};
        if (type == 11 || type == 12)
            return {true, false, 0.01, 1.0, 0.01};
        // Other DS2438 types, type 0 among them, get the same scale as the DS18B20 family.
        return {true, true, 0.01, 1.0, 0.01};
    case family::kDS2762:
        if (type >= 1 && type <= 3)
            return {true, true, 0.1, 10.0, 0.1};
        return {true, false, 0.01, 1.0, 0.01};
    default:
        return {true, false, 0.01, 1.0, 0.01};
    }
}

ValueRange RangeOf(std::uint8_t f, std::uint8_t type)
{
    switch (f) {
    case family::kDS2401:
        return {0, 0};
    case family::kDS2408:
        return {0, 255};  // the eight inputs or outputs
    case family::kDS1820:
    case family::kDS1822:
    case family::kDS18B20:
        return {-5500, 12500};  // -55 to 125 degC
    case family::kDS2438:
        if (type >= 8 && type <= 10)
            return {-2000, 8500};  // resistance thermometers, -200 to 850 degC
        if (type == 1)
            return {1500, 11500};  // 150 to 1150 hPa
        // Type 7 shares this range although its scale differs from types 2 to 6.
        if (type >= 2 && type <= 7)
            return {0, 10000};  // 0 to 100 % RH, 0 to 10000 ppm
        return {-5500, 12500};
    case family::kDS2762:
        if (type >= 1 && type <= 3)
            return {-2000, 8500};  // -200 to 850 degC
        return {0, 10000};
    default:
        return {0, 10000};
    }
}

int LimitValue(std::uint8_t raw, const SensorScale& scale)
{
    // A signed limit byte is two's complement: 0xF6 gives -10, while unsigned it gives 246. The
    // caller multiplies the result by limitUnit.
    return scale.signedLimits ? static_cast<std::int8_t>(raw) : raw;
}

}  // namespace qtm::sim
