#include "model/sensor_catalogue.h"

namespace qtm {

namespace {

using enum NoCorrectionWarning;
using enum OffsetStore;

constexpr ValueFormat kDecimal{"%7.2f", nullptr};
constexpr ChannelLimits kByteLimits{-127, 127, 1.27};
constexpr LimitRange kPt{-200, 600, "-200 °C", "+600 °C"};
// The Polish-only message of the DS2762BE's offset.
constexpr const char* kDs2762OffsetRange = "Wartość prawidłowa od -12.7°C do 12.7°C";

constexpr SensorFamily kFamilies[] = {
    // code             group  typed  serial-only  TH/TL  type list  no correction
    {family::kDS2401,  33264, false, true,  false, false, UnknownSensorUnlessAlreadyZero},
    {family::kDS1820,  33259, true,  false, true,  false, UnknownSensorUnlessAlreadyZero},
    {family::kDS1822,  33260, true,  false, true,  false, UnknownSensorUnlessAlreadyZero},
    {family::kDS2438,  33261, true,  false, false, false, Unrecognised},
    {family::kDS18B20, 33262, true,  false, true,  false, UnknownSensorUnlessAlreadyZero},
    {family::kDS2408,  33265, false, false, false, true,  UnknownSensorUnlessAlreadyZero},
    {family::kDS2762,  33263, true,  false, false, false, UnknownSensor},
};
constexpr SensorFamily kUnknownFamily{-1, 33258, false, false, false, false, UnknownSensorUnlessAlreadyZero};

constexpr SensorRow Temperature(int code)
{
    return {code, kAllTypes, {32946, 32946, 32946, 33287}, {true, 1, 100, 100}, kDecimal,
            kTemperatureLimits, OffsetRange{1.27, Formatted, "%6.2f", "1.27", "°C", nullptr},
            kByteLimits};
}

// A DS2438Z type that measures something other than temperature, and takes its correction in tenths.
constexpr OffsetRange Tenths(const char* unit)
{
    return {12.7, Formatted, "%6.1f0", "12.7", unit, nullptr};
}

// Units: grid, grid value, monitoring, report. Scale: signed limits, limit factor, correction
// factor, value divisor.
constexpr SensorRow kRows[] = {
    {family::kDS2401, kAllTypes, {32957, 32957, 32957, 33284}, {false, 1, 100, 100}, kDecimal, {}, {}, kByteLimits},
    Temperature(family::kDS1820),
    Temperature(family::kDS1822),
    Temperature(family::kDS18B20),

    {family::kDS2438, OnlyType(0), {32964, 32965, 32965, 33285}, {true, 1, 100, 100}, kDecimal, {}, {}, kByteLimits},
    {family::kDS2438, OnlyType(1), {32944, 32944, 32944, 33288}, {false, 10, 10, 10}, kDecimal,
     LimitRange{150, 1150, "150 hPa", "1150 hPa"}, Tenths("hPa"), {150, 1150, 12.7}},
    {family::kDS2438, OnlyType(2), {32947, 32947, 32947, 33289}, {false, 1, 10, 100}, kDecimal,
     LimitRange{0, 100, "0 %RH", "100 %RH"}, Tenths("%RH"), {0, 100, 12.7}},
    {family::kDS2438, OnlyType(3), {32945, 32945, 32945, 33290}, {false, 1, 10, 100}, kDecimal,
     LimitRange{0, 100, "0 %Lux", "100 %Lux"}, Tenths("Lux"), {0, 100, 10.0}},
    {family::kDS2438, OnlyType(4), {32948, 32948, 32948, 33296}, {false, 1, 10, 100}, kDecimal,
     LimitRange{0, 100, "0 %SLux", "100 %SLux"}, Tenths("%SLux"), {0, 100, 10.0}},
    {family::kDS2438, OnlyType(5), {32949, 32949, 32949, 33297}, {false, 1, 10, 100}, kDecimal,
     LimitRange{5, 40, "+5 °C", "+40 °C"}, Tenths("°C"), {5, 40, 10.0}},
    {family::kDS2438, OnlyType(6), {32950, 32950, 32950, 33298}, {false, 1, 10, 100}, kDecimal,
     LimitRange{0, 100, "0 %", "100 %"}, Tenths("%"), {0, 100, 10.0}},
    {family::kDS2438, OnlyType(7), {32951, 32951, 32951, 33299}, {false, 100, 1, 1}, kDecimal,
     LimitRange{350, 10000, "350 ppm", "10000 ppm"}, OffsetRange{127, Formatted, "%6.1f0", "127", "ppm", nullptr},
     {350, 10000, 120.0}},
    {family::kDS2438, OnlyType(8), {32952, 32952, 32952, 33300}, {false, 10, 10, 10}, kDecimal, kPt,
     OffsetRange{12.7, AsTyped, "", "12.7", "°C", nullptr}, {-200, 600, 120.0}},
    {family::kDS2438, OnlyType(9), {32954, 32954, 32954, 33301}, {false, 10, 10, 10}, kDecimal, kPt,
     OffsetRange{12.7, AsTyped, "", "12.7", "°C", nullptr}, {-200, 600, 120.0}},
    {family::kDS2438, OnlyType(10), {32953, 32953, 32953, 33302}, {false, 10, 10, 10}, kDecimal, kPt,
     OffsetRange{12.7, AsTyped, "", "12.7", "°C", nullptr}, {-200, 600, 120.0}},
    {family::kDS2438, OnlyType(11), {32955, 32955, 32955, 33303}, {false, 1, 100, 100}, kDecimal,
     LimitRange{0, 10, "0 VDC", "10 VDC"}, OffsetRange{1.27, AsTyped, "", "1.27", "VDC", nullptr}, {0, 10, 1.27}},
    {family::kDS2438, OnlyType(12), {32956, 32956, 32956, 33304}, {false, 1, 100, 100}, kDecimal,
     LimitRange{0, 20, "0 mADC", "20 mADC"}, OffsetRange{1.27, AsTyped, "", "1.27", "mADC", nullptr}, {0, 20, 1.27}},
    {family::kDS2438, kAllTypes, {32965, 32965, 32965, 33286}, {true, 1, 100, 100}, kDecimal, {}, {}, kByteLimits},

    // Its value is a bit pattern; type 0 is an output until one is picked.
    {family::kDS2408, OnlyType(0), {32964, 32959, 32959, 33284}, {false, 1, 100, 100}, {"%7.2f", "%04X"}, {}, {},
     kByteLimits},
    {family::kDS2408, OnlyType(1), {32958, 32958, 32958, 33284}, {false, 1, 100, 100}, {"%7.2f", "%04X"}, {}, {},
     kByteLimits},
    {family::kDS2408, OnlyType(2), {32959, 32959, 32959, 33284}, {false, 1, 100, 100}, {"%7.2f", "%04X"}, {}, {},
     kByteLimits},
    // A type below 0 only comes from a file; it keeps four digits.
    {family::kDS2408, {INT_MIN, -1}, {32965, 32965, 0, 33284}, {false, 1, 100, 100}, {"%7.2f", "%04X"}, {}, {},
     kByteLimits},
    {family::kDS2408, kAllTypes, {32965, 32965, 0, 33284}, {false, 1, 100, 100}, {"%7.2f", "%02X"}, {}, {},
     kByteLimits},

    // The report names the DS2762BE's units by its own table.
    {family::kDS2762, OnlyType(0), {32965, 32965, 32965, 33284}, {false, 1, 100, 100}, kDecimal, {}, {}, kByteLimits},
    {family::kDS2762, OnlyType(1), {32952, 32952, 32952, 33285}, {false, 10, 10, 10}, kDecimal, kPt,
     OffsetRange{12.7, AsTyped, "", "12.7", "°C", kDs2762OffsetRange}, kByteLimits},
    {family::kDS2762, OnlyType(2), {32954, 32954, 32954, 33287}, {false, 10, 10, 10}, kDecimal, kPt,
     OffsetRange{12.7, AsTyped, "", "12.7", "°C", kDs2762OffsetRange}, kByteLimits},
    {family::kDS2762, OnlyType(3), {32953, 32953, 32953, 33286}, {false, 10, 10, 10}, kDecimal, kPt,
     OffsetRange{12.7, AsTyped, "", "12.7", "°C", kDs2762OffsetRange}, kByteLimits},
    {family::kDS2762, kAllTypes, {32965, 32965, 32965, 33286}, {false, 1, 100, 100}, kDecimal, {}, {}, kByteLimits},
};

constexpr SensorRow kUnknownSensor{
    0, kAllTypes, {32966, 32966, 32966, 33284}, {false, 1, 100, 100}, {"!%7.2f", nullptr}, {}, {}, kByteLimits};

}  // namespace

const SensorFamily& FamilyOf(int code)
{
    for (const SensorFamily& f : kFamilies)
        if (f.code == code)
            return f;
    return kUnknownFamily;
}

bool IsKnownFamily(int code)
{
    return &FamilyOf(code) != &kUnknownFamily;
}

const SensorRow& SensorOf(int code, int type)
{
    for (const SensorRow& row : kRows)
        if (row.family == code && row.types.Holds(type))
            return row;
    return kUnknownSensor;
}

std::span<const SensorRow> SensorRows()
{
    return kRows;
}

}  // namespace qtm
