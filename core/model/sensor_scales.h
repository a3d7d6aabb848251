// How limits and corrections of a channel travel in its block, by sensor family and type.
#pragma once

namespace qtm {

namespace family {
inline constexpr int kDS2401 = 0x01;
inline constexpr int kDS1820 = 0x10;
inline constexpr int kDS1822 = 0x22;
inline constexpr int kDS2438 = 0x26;
inline constexpr int kDS18B20 = 0x28;
inline constexpr int kDS2408 = 0x29;
inline constexpr int kDS2762 = 0x30;
}  // namespace family

// The families the program knows.
bool IsKnownFamily(int familyCode);

struct ChannelScale {
    bool signedLimits;    // Hi and Lo bytes read as signed, else unsigned
    int limitFactor;      // display value = byte x limitFactor; sent as value / limitFactor
    int correctionFactor; // display value = byte / correctionFactor; sent as value x correctionFactor
};

ChannelScale ScaleOf(int familyCode, int sensorType);

// What a configuration file may hold for a channel of this family and type.
struct ChannelLimits {
    int lo;
    int hi;
    double correction;  // the correction lies in [-correction, +correction]
};

ChannelLimits FileLimitsOf(int familyCode, int sensorType);

}  // namespace qtm
