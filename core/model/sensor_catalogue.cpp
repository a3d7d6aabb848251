#include "model/sensor_catalogue.h"

#include "base/string_ids.h"

namespace qtm {

namespace {

using namespace ids;
using enum NoCorrectionWarning;
using enum OffsetStore;

// Register scales that several sensors share.
constexpr ChannelScale kSignedHundredths{true, 1, 100, 100};
constexpr ChannelScale kUnsignedHundredths{false, 1, 100, 100};
constexpr ChannelScale kCorrectionInTenths{false, 1, 10, 100};
constexpr ChannelScale kTenfold{false, 10, 10, 10};  // limits in tens, correction and value in tenths
// Resistance thermometers: limits below zero travel as signed bytes of tens of degrees.
constexpr ChannelScale kSignedTenfold{true, 10, 10, 10};

constexpr ValueFormat kDecimal{"%7.2f", nullptr};
constexpr ValueFormat kFourDigits{"%7.2f", "%04X"};
constexpr ChannelLimits kByteLimits{-127, 127, 1.27};

// Resistance thermometers.
constexpr LimitRange kPt{-200, 600, "-200 °C", "+600 °C"};
constexpr OffsetRange kPtOffset{12.7, OffsetStore::AsTyped, "", "12.7", "°C", 0};
// The DS2762BE's offset message exists in Polish only.
constexpr OffsetRange kDs2762Offset{12.7, OffsetStore::AsTyped, "", "12.7", "°C", ids::kEditDs2762OffsetRange};
// A file holds whatever the editor accepts for them.
constexpr ChannelLimits kDs2762File{kPt.lower, kPt.upper, kDs2762Offset.limit};

constexpr SensorFamily kFamilies[] = {
    // code, report group, typed, serial only, limits in TH/TL, type list, no correction
    {family::kDS2401, kReportGroupDs2401, false, true, false, false, UnknownSensorUnlessAlreadyZero},
    {family::kDS1820, kReportGroupDs1820, true, false, true, false, UnknownSensorUnlessAlreadyZero},
    {family::kDS1822, kReportGroupDs1822, true, false, true, false, UnknownSensorUnlessAlreadyZero},
    {family::kDS2438, kReportGroupDs2438z, true, false, false, false, Unrecognised},
    {family::kDS18B20, kReportGroupDs18b20, true, false, true, false, UnknownSensorUnlessAlreadyZero},
    {family::kDS2408, kReportGroupDs2408, false, false, false, true, UnknownSensorUnlessAlreadyZero},
    {family::kDS2762, kReportGroupDs2762be, true, false, false, false, UnknownSensor},
};
constexpr SensorFamily kUnknownFamily{-1, kReportGroupUnsupported, false, false, false, false,
                                     UnknownSensorUnlessAlreadyZero};

// A unit that the channel grid, its value column and the monitoring grid share.
constexpr SensorUnits Units(int unit, int reportUnit)
{
    return {unit, unit, unit, reportUnit};
}

constexpr SensorRow Temperature(int code)
{
    return {code,
            kAllTypes,
            Units(kUnitCelsius, kReportUnitCelsius),
            kSignedHundredths,
            kDecimal,
            kTemperatureLimits,
            OffsetRange{1.27, Formatted, "%6.2f", "1.27", "°C", 0},
            kByteLimits};
}

// A DS2438Z type that measures something other than temperature, and takes its correction in tenths.
constexpr OffsetRange Tenths(const char* unit)
{
    return {12.7, Formatted, "%6.1f0", "12.7", unit, 0};
}

// Each row: family, types, units (channel grid, its value column, monitoring grid, report),
// register scale (signed limits, limit factor, correction factor, value divisor), value format,
// edit limits, edit offset, file limits.
constexpr SensorRow kRows[] = {
    {family::kDS2401, kAllTypes, Units(kUnitSerialNumber, kReportUnitUnknownSensor),
     kUnsignedHundredths, kDecimal, {}, {}, kByteLimits},
    Temperature(family::kDS1820),
    Temperature(family::kDS1822),
    Temperature(family::kDS18B20),

    {family::kDS2438, OnlyType(0), {kUnitNone, kUnitUnknownType, kUnitUnknownType, kReportUnitNone},
     kSignedHundredths, kDecimal, {}, {}, kByteLimits},
    {family::kDS2438, OnlyType(1), Units(kUnitHectopascal, kReportUnitHectopascal),
     kTenfold, kDecimal, LimitRange{150, 1150, "150 hPa", "1150 hPa"}, Tenths("hPa"), {150, 1150, 12.7}},
    {family::kDS2438, OnlyType(2), Units(kUnitPercentRh, kReportUnitPercentRh),
     kCorrectionInTenths, kDecimal, LimitRange{0, 100, "0 %RH", "100 %RH"}, Tenths("%RH"), {0, 100, 12.7}},
    {family::kDS2438, OnlyType(3), Units(kUnitPercentLux, kReportUnitPercentLux),
     kCorrectionInTenths, kDecimal, LimitRange{0, 100, "0 %Lux", "100 %Lux"}, Tenths("Lux"), {0, 100, 10.0}},
    {family::kDS2438, OnlyType(4), Units(kUnitPercentSLux, kReportUnitPercentSLux),
     kCorrectionInTenths, kDecimal, LimitRange{0, 100, "0 %SLux", "100 %SLux"}, Tenths("%SLux"), {0, 100, 10.0}},
    {family::kDS2438, OnlyType(5), Units(kUnitCelsiusTa, kReportUnitCelsiusTa),
     kCorrectionInTenths, kDecimal, LimitRange{5, 40, "+5 °C", "+40 °C"}, Tenths("°C"), {5, 40, 10.0}},
    {family::kDS2438, OnlyType(6), Units(kUnitPercentPa, kReportUnitPercentPa),
     kCorrectionInTenths, kDecimal, LimitRange{0, 100, "0 %", "100 %"}, Tenths("%"), {0, 100, 10.0}},
    {family::kDS2438, OnlyType(7), Units(kUnitPpmCo2, kReportUnitPpmCo2),
     {false, 100, 1, 1}, kDecimal, LimitRange{350, 10000, "350 ppm", "10000 ppm"},
     OffsetRange{127, Formatted, "%6.1f0", "127", "ppm", 0}, {350, 10000, 120.0}},
    {family::kDS2438, OnlyType(8), Units(kUnitCelsiusPt100, kReportUnitCelsiusPt100),
     kSignedTenfold, kDecimal, kPt, kPtOffset, {-200, 600, 120.0}},
    {family::kDS2438, OnlyType(9), Units(kUnitCelsiusPt500, kReportUnitCelsiusPt500),
     kSignedTenfold, kDecimal, kPt, kPtOffset, {-200, 600, 120.0}},
    {family::kDS2438, OnlyType(10), Units(kUnitCelsiusPt1000, kReportUnitCelsiusPt1000),
     kSignedTenfold, kDecimal, kPt, kPtOffset, {-200, 600, 120.0}},
    {family::kDS2438, OnlyType(11), Units(kUnitVoltU10, kReportUnitVoltU10),
     kUnsignedHundredths, kDecimal, LimitRange{0, 10, "0 VDC", "10 VDC"},
     OffsetRange{1.27, AsTyped, "", "1.27", "VDC", 0}, {0, 10, 1.27}},
    {family::kDS2438, OnlyType(12), Units(kUnitMilliampA20, kReportUnitMilliampA20),
     kUnsignedHundredths, kDecimal, LimitRange{0, 20, "0 mADC", "20 mADC"},
     OffsetRange{1.27, AsTyped, "", "1.27", "mADC", 0}, {0, 20, 1.27}},
    {family::kDS2438, kAllTypes, Units(kUnitUnknownType, kReportUnitUnknownType),
     kSignedHundredths, kDecimal, {}, {}, kByteLimits},

    // Its value is a bit pattern; type 0 is an output until one is picked.
    {family::kDS2408, OnlyType(0), {kUnitNone, kUnitDigitalOutput, kUnitDigitalOutput, kReportUnitUnknownSensor},
     kUnsignedHundredths, kFourDigits, {}, {}, kByteLimits},
    {family::kDS2408, OnlyType(1), Units(kUnitDigitalInput, kReportUnitUnknownSensor),
     kUnsignedHundredths, kFourDigits, {}, {}, kByteLimits},
    {family::kDS2408, OnlyType(2), Units(kUnitDigitalOutput, kReportUnitUnknownSensor),
     kUnsignedHundredths, kFourDigits, {}, {}, kByteLimits},
    // A type below 0 only comes from a file; it keeps four digits.
    {family::kDS2408, {INT_MIN, -1}, {kUnitUnknownType, kUnitUnknownType, 0, kReportUnitUnknownSensor},
     kUnsignedHundredths, kFourDigits, {}, {}, kByteLimits},
    {family::kDS2408, kAllTypes, {kUnitUnknownType, kUnitUnknownType, 0, kReportUnitUnknownSensor},
     kUnsignedHundredths, {"%7.2f", "%02X"}, {}, {}, kByteLimits},

    // The report names the DS2762BE's units by its own table.
    {family::kDS2762, OnlyType(0), Units(kUnitUnknownType, kReportUnitUnknownSensor),
     kUnsignedHundredths, kDecimal, {}, {}, kByteLimits},
    {family::kDS2762, OnlyType(1), Units(kUnitCelsiusPt100, kReportUnitNone),
     kSignedTenfold, kDecimal, kPt, kDs2762Offset, kDs2762File},
    {family::kDS2762, OnlyType(2), Units(kUnitCelsiusPt500, kReportUnitCelsius),
     kSignedTenfold, kDecimal, kPt, kDs2762Offset, kDs2762File},
    {family::kDS2762, OnlyType(3), Units(kUnitCelsiusPt1000, kReportUnitUnknownType),
     kSignedTenfold, kDecimal, kPt, kDs2762Offset, kDs2762File},
    {family::kDS2762, kAllTypes, Units(kUnitUnknownType, kReportUnitUnknownType),
     kUnsignedHundredths, kDecimal, {}, {}, kByteLimits},
};

constexpr SensorRow kUnknownSensor{0, kAllTypes, Units(kUnitUnknownSensor, kReportUnitUnknownSensor),
                                   kUnsignedHundredths, {"!%7.2f", nullptr}, {}, {}, kByteLimits};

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
