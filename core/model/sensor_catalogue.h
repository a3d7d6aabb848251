// Everything the program knows of a sensor, by its 1-Wire family and, within the family, its
// sensor type: units, scaling, edit and file limits. Every rule that depends on the sensor reads
// its row here, so a new sensor type is one row.
#pragma once

#include <climits>
#include <optional>
#include <span>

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

// What the offset editor says when a sensor has no correction range; it stores "0.00" in any case.
enum class NoCorrectionWarning {
    Unrecognised,                 // the table's "unrecognised sensor" warning
    UnknownSensor,                // the fixed Polish warning
    UnknownSensorUnlessAlreadyZero,  // the same, but nothing at all when the offset is "0.00" already
};

// What a family has in common, whatever its type.
struct SensorFamily {
    int code;
    int groupTextId;             // the family's search group, as the report names it
    bool serialTyped;            // its serial number may be typed into the channel grid
    bool serialOnly;             // nothing but its serial number is edited
    bool limitsInSensor;         // the sensor keeps its limits in its own TH and TL registers
    bool typeList;               // the grid's unit cell lists its types to pick from
    NoCorrectionWarning noCorrection;
};

// How limits, correction and value travel in the module's registers.
struct ChannelScale {
    bool signedLimits;      // Hi and Lo bytes read as signed, else unsigned
    int limitFactor;        // display value = byte x limitFactor; sent as value / limitFactor
    int correctionFactor;   // display value = byte / correctionFactor; sent as value x correctionFactor
    int valueDivisor;       // display value = measurement / valueDivisor
};

// How the measured value and the other numbers of the grids are printed.
struct ValueFormat {
    const char* number;     // every decimal number; an unknown family's numbers carry a leading "!"
    const char* hexValue;   // a bit pattern, not a number: the channel grid's format for it; else null
};

// Unit texts (string ids). 0 for the monitoring grid: the cell keeps what it showed.
struct SensorUnits {
    int gridUnit;        // the channel grid's unit column, beside the limits
    int gridValueUnit;   // the channel grid's unit beside the value
    int monitoringUnit;
    int reportUnit;
};

// The limits the grid's editor accepts, and the texts its messages quote.
struct LimitRange {
    int lower, upper;
    const char* lowerText;
    const char* upperText;
};

// A temperature sensor's limits; an unrecognised sensor gets them too, after a warning.
inline constexpr LimitRange kTemperatureLimits{-55, 125, "-55 °C", "125 °C"};

enum class OffsetStore { Formatted, AsTyped };

// The correction the grid's editor accepts, and how it is stored.
struct OffsetRange {
    double limit;              // the offset lies in [-limit, +limit]
    OffsetStore store;
    const char* format;        // for Formatted
    const char* bound;         // the limit as the range message quotes it
    const char* unit;
    int fixedMessage;          // the text said instead of the range message; 0 for that
};

// What a configuration file may hold for a channel.
struct ChannelLimits {
    int lo;
    int hi;
    double correction;  // the correction lies in [-correction, +correction]
};

struct TypeRange {
    int first, last;
    constexpr bool Holds(int type) const { return type >= first && type <= last; }
};

inline constexpr TypeRange kAllTypes{INT_MIN, INT_MAX};
constexpr TypeRange OnlyType(int type) { return {type, type}; }

struct SensorRow {
    int family;
    TypeRange types;
    SensorUnits units;
    ChannelScale scale;
    ValueFormat format;
    std::optional<LimitRange> limits;    // none: an unrecognised sensor
    std::optional<OffsetRange> offset;   // none: no correction
    ChannelLimits file;
};

// The family of a code; any code the program does not know has an entry of its own.
const SensorFamily& FamilyOf(int familyCode);
bool IsKnownFamily(int familyCode);

// The row of a sensor; a family the program does not know has a row of its own.
const SensorRow& SensorOf(int familyCode, int sensorType);

// All rows, a family's specific types before its catch-all.
std::span<const SensorRow> SensorRows();

}  // namespace qtm
