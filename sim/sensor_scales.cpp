#include "sensor_scales.h"

namespace qtm::sim {

SensorScale ScaleOf(std::uint8_t f, std::uint8_t type)
{
    switch (f) {
    case family::kDS2401:
    case family::kDS2408:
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
        return {true, true, 0.01, 1.0, 0.01};
    case family::kDS2762:
        if (type >= 1 && type <= 3)
            return {true, true, 0.1, 10.0, 0.1};
        return {true, false, 0.01, 1.0, 0.01};
    default:
        return {true, false, 0.01, 1.0, 0.01};
    }
}

int LimitValue(std::uint8_t raw, const SensorScale& scale)
{
    return scale.signedLimits ? static_cast<std::int8_t>(raw) : raw;
}

}  // namespace qtm::sim
