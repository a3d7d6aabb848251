/*
 * Checks the sensor catalogue as a table looked up by family code and type byte. Every known
 * family must resolve all 256 type bytes to one of its own rows, and an unknown family must fall
 * to the fallback row. No row may be hidden behind an earlier one, and every editable correction
 * must fit a signed byte. Each sensor's four unit texts must match the English string table, so a
 * changed text id shows up here as a changed word.
 */
#include "base/string_table.h"
#include "model/sensor_catalogue.h"

#include <gtest/gtest.h>

#include <string>

using namespace qtm;

namespace {

// Resolves a text id through the built-in English table, so the expectations below can be written
// as readable strings rather than ids.
std::string En(int id)
{
    return StringTable::BuiltIn(Language::English).Text(id);
}

// The family codes that must be known. The first test checks each of them both ways: IsKnownFamily
// accepts it, and FamilyOf returns a row carrying that same code.
constexpr int kModuleFamilies[] = {0x01, 0x10, 0x22, 0x26, 0x28, 0x29, 0x30};

}  // namespace

// Every type of a family the module knows finds a row of that family, whatever byte it reads.
TEST(SensorCatalogue, EveryTypeOfAKnownFamilyHasItsRow)
{
    // For a known family the lookup may never leave the family, even for type bytes that no row
    // names explicitly. A catch-all row of the family must pick those up.
    for (const int f : kModuleFamilies) {
        EXPECT_TRUE(IsKnownFamily(f)) << f;
        EXPECT_EQ(FamilyOf(f).code, f);
        // All 256 values of the type byte are tried, because the byte is read from the module and
        // can hold anything.
        for (int type = 0; type < 256; ++type)
            EXPECT_EQ(SensorOf(f, type).family, f) << f << " type " << type;
    }
    // Codes outside the known list, including both ends of the byte range (0x00 and 0xFF). They
    // must reach the fallback row and the fallback family text.
    for (const int f : {0x00, 0x12, 0x2D, 0xFF}) {
        EXPECT_FALSE(IsKnownFamily(f)) << f;
        // The fallback row is recognised by its number format, which starts with "!" instead of
        // the plain format of a real sensor.
        EXPECT_EQ(std::string(SensorOf(f, 0).format.number), "!%7.2f");
        EXPECT_EQ(En(FamilyOf(f).groupTextId), "Group unsupported");
    }
}

// A row listed after its family's catch-all would never be found.
TEST(SensorCatalogue, EveryRowIsReachable)
{
    // Rows are searched in order, and a row counts as reached if looking up its first or its last
    // type returns that very row, compared by address. A row shadowed by an earlier catch-all
    // returns the catch-all's address instead, and the check fails.
    for (const SensorRow& row : SensorRows()) {
        const bool reached = &SensorOf(row.family, row.types.first) == &row || &SensorOf(row.family, row.types.last) == &row;
        EXPECT_TRUE(reached) << row.family << " types " << row.types.first << " to " << row.types.last;
    }
}

// A correction the editor accepts must fit the signed correction byte it is sent in.
TEST(SensorCatalogue, EditableCorrectionsFitTheirByte)
{
    for (const SensorRow& row : SensorRows()) {
        // Rows without an editable offset have no correction to send, so they are skipped.
        if (!row.offset)
            continue;
        // The largest accepted correction, once scaled into the byte's units, must not go past
        // 127. The added 1e-9 keeps a product that lands exactly on 127 from failing through
        // floating-point rounding.
        EXPECT_LE(row.offset->limit * row.scale.correctionFactor, 127.0 + 1e-9)
            << row.family << " type " << row.types.first;
    }
}

namespace {

// One expected set of unit texts per family and type. The texts are for the grid, the grid's value
// column, the monitoring cell and the report.
struct SensorUnitCase {
    int family, type;
    const char* grid;
    const char* gridValue;
    // When monitoring is null, the test expects the monitoring unit id to be 0 instead of a text.
    const char* monitoring;  // null: the cell keeps what it showed
    const char* report;
};

class SensorUnitTexts : public ::testing::TestWithParam<SensorUnitCase> {};

}  // namespace

// The unit tables name the PT sensors in different orders; each place must name the same sensor.
TEST_P(SensorUnitTexts, AgreeWithTheUnitTables)
{
    // Each case looks up the row by family and type and compares the English text of every unit id
    // with the expected string.
    const SensorUnitCase& c = GetParam();
    const SensorUnits& u = SensorOf(c.family, c.type).units;
    EXPECT_EQ(En(u.gridUnit), c.grid);
    EXPECT_EQ(En(u.gridValueUnit), c.gridValue);
    if (c.monitoring)
        EXPECT_EQ(En(u.monitoringUnit), c.monitoring);
    else
        EXPECT_EQ(u.monitoringUnit, 0);
    EXPECT_EQ(En(u.reportUnit), c.report);
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, SensorUnitTexts,
    ::testing::Values(SensorUnitCase{0x01, 0, "S/N", "S/N", "S/N", "!!!"},
                      SensorUnitCase{0x10, 0, "°C", "°C", "°C", "°C"},
                      SensorUnitCase{0x22, 5, "°C", "°C", "°C", "°C"},
                      SensorUnitCase{0x28, 0, "°C", "°C", "°C", "°C"},
                      SensorUnitCase{0x26, 0, "---", "???", "???", "---"},
                      SensorUnitCase{0x26, 1, "hPa", "hPa", "hPa", "hPa"},
                      SensorUnitCase{0x26, 2, "% RH", "% RH", "% RH", "% RH"},
                      SensorUnitCase{0x26, 3, "% Lux", "% Lux", "% Lux", "% Lux"},
                      SensorUnitCase{0x26, 4, "% SLux", "% SLux", "% SLux", "% SLux"},
                      SensorUnitCase{0x26, 5, "°C (TA)", "°C (TA)", "°C (TA)", "°C (TA)"},
                      SensorUnitCase{0x26, 6, "% (PA)", "% (PA)", "% (PA)", "% (PA)"},
                      SensorUnitCase{0x26, 7, "ppm CO2", "ppm CO2", "ppm CO2", "ppm CO2"},
                      SensorUnitCase{0x26, 8, "°C PT100", "°C PT100", "°C PT100", "°C PT100"},
                      SensorUnitCase{0x26, 9, "°C PT500", "°C PT500", "°C PT500", "°C PT500"},
                      SensorUnitCase{0x26, 10, "°C PT1000", "°C PT1000", "°C PT1000", "°C PT1000"},
                      SensorUnitCase{0x26, 11, "V U10", "V U10", "V U10", "V U10"},
                      SensorUnitCase{0x26, 12, "mA A20", "mA A20", "mA A20", "mA A20"},
                      SensorUnitCase{0x26, 13, "???", "???", "???", "???"},
                      SensorUnitCase{0x29, 0, "---", "DO", "DO", "!!!"},
                      SensorUnitCase{0x29, 1, "DI", "DI", "DI", "!!!"},
                      SensorUnitCase{0x29, 2, "DO", "DO", "DO", "!!!"},
                      SensorUnitCase{0x29, 3, "???", "???", nullptr, "!!!"},
                      SensorUnitCase{0x30, 0, "???", "???", "???", "!!!"},
                      SensorUnitCase{0x30, 1, "°C PT100", "°C PT100", "°C PT100", "---"},
                      SensorUnitCase{0x30, 2, "°C PT500", "°C PT500", "°C PT500", "°C"},
                      SensorUnitCase{0x30, 3, "°C PT1000", "°C PT1000", "°C PT1000", "???"},
                      SensorUnitCase{0x30, 4, "???", "???", "???", "???"},
                      SensorUnitCase{0x12, 0, "!!!", "!!!", "!!!", "!!!"}));
