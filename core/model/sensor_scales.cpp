/*
 * Maps a 1-Wire family code and, within the family, a sensor type to how a channel's limit and
 * correction bytes are scaled, and to the values a configuration file may hold. A family code not
 * listed here gets the defaults of the last branches.
 */
#include "model/sensor_scales.h"

namespace qtm {

// True only for the seven family codes named in the switch; any other code, 0 included, is false.
bool IsKnownFamily(int f)
{
    switch (f) {
    case family::kDS2401:
    case family::kDS1820:
    case family::kDS1822:
    case family::kDS2438:
    case family::kDS18B20:
    case family::kDS2408:
    case family::kDS2762:
        return true;
    default:
        return false;
    }
}

// The three family temperature sensors share one scale. For them a limit byte of -10 shows as -10,
// and a correction byte of 25 shows as 0.25.
ChannelScale ScaleOf(int f, int type)
{
    switch (f) {
    case family::kDS1820:
    case family::kDS1822:
    case family::kDS18B20:
        return {true, 1, 100};
    case family::kDS2438:
        // For DS2438 type 7, a limit byte of 5 shows as 500, and correction bytes are taken as
        // they are. Types outside 1..12 fall through to the signed temperature scale.
        if (type == 1 || (type >= 8 && type <= 10))
            return {false, 10, 10};
        if (type >= 2 && type <= 6)
            return {false, 1, 10};
        if (type == 7)
            return {false, 100, 1};
        if (type == 11 || type == 12)
            return {false, 1, 100};
        return {true, 1, 100};
    case family::kDS2762:
        if (type >= 1 && type <= 3)
            return {false, 10, 10};
        return {false, 1, 100};
    default:
        return {false, 1, 100};
    }
}

// Every family other than DS2438 gets -127..127 with a correction of ±1.27. DS2438 types outside
// 1..12 get the same.
ChannelLimits FileLimitsOf(int f, int type)
{
    if (f != family::kDS2438)
        return {-127, 127, 1.27};
    switch (type) {
    case 1: return {150, 1150, 12.7};
    case 2: return {0, 100, 12.7};
    case 3:
    case 4:
    case 6: return {0, 100, 10.0};
    case 5: return {5, 40, 10.0};
    case 7: return {350, 10000, 120.0};
    case 8:
    case 9:
    case 10: return {-200, 600, 120.0};
    case 11: return {0, 10, 1.27};
    case 12: return {0, 20, 1.27};
    default: return {-127, 127, 1.27};
    }
}

}  // namespace qtm
