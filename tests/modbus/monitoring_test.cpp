/*
 * Checks how one channel of a ModbusImage becomes the grid's text cells, colours and numeric
 * reading. It also checks how the document turns stored Modbus statuses into alarming channels,
 * and how CommunicationLog keeps, caps, stamps and saves its lines. The cell tests share Image,
 * which puts one sensor on channel 4 with a chosen family, type, raw value and status; each case
 * then names a column and the exact text expected. ProgressRange maps a value to a clamped
 * percentage of its range.
 */
#include "modbus/communication_log.h"
#include "modbus/monitoring_cells.h"

#include "model/qtm_util_doc.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <regex>

using namespace qtm;

namespace {

const StringTable& En()
{
    return StringTable::BuiltIn(Language::English);
}

// Channel 4 of an image holding one sensor.
ModbusImage Image(int family, int type, std::int16_t value, std::uint16_t status, std::int16_t lo = 10,
                  std::int16_t hi = 30, std::int16_t offset = 25)
{
    ModbusImage m;
    m.temp[4] = value;
    m.stateTemp[4] = static_cast<std::int16_t>(status);
    // Family goes in the high byte and type in the low byte, so family 0x28 type 0 is stored as
    // 0x2800.
    m.sensorType[4] = static_cast<std::int16_t>((family << 8) | type);
    m.tempLo[4] = lo;
    m.tempHi[4] = hi;
    m.tempOffset[4] = offset;
    // Each channel owns 8 serial bytes and 10 place bytes, so channel 4 starts at 32 and 40; "Hall
    // A" is copied without its terminator.
    const std::uint8_t rom[8] = {0x28, 0xFF, 0x4C, 0x60, 0x91, 0x16, 0x04, 0xB4};
    std::copy(rom, rom + 8, m.sensorSN.begin() + 32);
    std::copy_n("Hall A", 6, m.place.begin() + 40);
    return m;
}

struct CellCase {
    const char* name;
    ModbusImage image;
    int column;
    std::string text;
};

class MonitoringCells : public ::testing::TestWithParam<CellCase> {};

}  // namespace

TEST_P(MonitoringCells, ComeFromTheImage)
{
    const MonitoringCell cell = ComputeMonitoringCell(GetParam().image, 4, GetParam().column, En());
    EXPECT_TRUE(cell.changed);
    EXPECT_EQ(cell.text, GetParam().text);
}

// Family 0x28 values and offsets are hundredths (2150 shows 21.50, offset 25 shows 0.25) while its
// limits are whole units. Pressure type 1 is in tenths with limits in tens (10132 gives 1013.20,
// Hi 105 gives 1050.00). CO2 type 7 is shown as stored, family 0x29 type 1 in hex, and an unknown
// family marks its numbers with '!'. Status 0x18 sets both alarm bits.
INSTANTIATE_TEST_SUITE_P(
    Rules, MonitoringCells,
    ::testing::Values(CellCase{"Ds18b20Value", Image(0x28, 0, 2150, 0x26), 8, "  21.50"},
                      CellCase{"Ds18b20Unit", Image(0x28, 0, 2150, 0x26), 9, "°C"},
                      CellCase{"Ds18b20Lo", Image(0x28, 0, 2150, 0x26), 2, "  10.00"},
                      CellCase{"Ds18b20Hi", Image(0x28, 0, 2150, 0x26), 3, "  30.00"},
                      CellCase{"Ds18b20Offset", Image(0x28, 0, 2150, 0x26), 4, "   0.25"},
                      CellCase{"Bar", Image(0x28, 0, 2150, 0x26), 7, "  21.50"},
                      CellCase{"Serial", Image(0x28, 0, 2150, 0x26), 0, "28FF4C60911604B4"},
                      CellCase{"Place", Image(0x28, 0, 2150, 0x26), 1, "Hall A"},
                      CellCase{"PressureType1", Image(0x26, 1, 10132, 0x26, 95, 105), 8, "1013.20"},
                      CellCase{"PressureLimitsInTens", Image(0x26, 1, 10132, 0x26, 95, 105), 3, "1050.00"},
                      CellCase{"PressureUnit", Image(0x26, 1, 10132, 0x26), 9, "hPa"},
                      CellCase{"Co2Type7", Image(0x26, 7, 450, 0x26), 8, " 450.00"},
                      CellCase{"Co2Unit", Image(0x26, 7, 450, 0x26), 9, "ppm CO2"},
                      CellCase{"Ds2408Hex", Image(0x29, 1, 0x00A5, 0x26), 8, "A5"},
                      CellCase{"Ds2408Unit", Image(0x29, 1, 0x00A5, 0x26), 9, "DI"},
                      CellCase{"UnknownFamilyValue", Image(0x12, 0, 2150, 0x26), 8, "!  21.50"},
                      CellCase{"UnknownFamilyUnit", Image(0x12, 0, 2150, 0x26), 9, "!!!"},
                      CellCase{"UnknownFamilyLimit", Image(0x12, 0, 2150, 0x26), 2, "!  10.00"},
                      CellCase{"BothAlarms", Image(0x28, 0, 2150, 0x18), 10, "AL!"},
                      CellCase{"BothAlarmsHigh", Image(0x28, 0, 2150, 0x18), 11, "AL!"},
                      CellCase{"NotBusy", Image(0x28, 0, 2150, 0x26), 14, "No"},
                      CellCase{"CrcOk", Image(0x28, 0, 2150, 0x26), 16, "OK"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MonitoringCells, AChannelWithoutDataKeepsItsCells)
{
    // Status 0xFFFF marks a channel without data: its cells report no change, so the grid keeps
    // what it showed.
    ModbusImage m = Image(0x28, 0, 2150, 0xFFFF);
    std::fill(m.sensorSN.begin() + 32, m.sensorSN.begin() + 40, 0xFF);
    for (int column : {2, 3, 4, 7, 8, 9, 10, 16})
        EXPECT_FALSE(ComputeMonitoringCell(m, 4, column, En()).changed) << column;
    EXPECT_EQ(ComputeMonitoringCell(m, 4, 0, En()).text, "");  // all 0xFF: no serial number
    EXPECT_FALSE(ValueCellColours(m, 4).has_value());
}

TEST(MonitoringCells, RedWinsTheValueCell)
{
    // 0x18 carries both alarm bits and 0x08 only the below-Lo bit; with both set the background is
    // red, not blue.
    EXPECT_EQ(ValueCellColours(Image(0x28, 0, 2150, 0x18), 4)->background, colour::kRed);
    EXPECT_EQ(ValueCellColours(Image(0x28, 0, 2150, 0x08), 4)->background, colour::kBlue);
    EXPECT_EQ(ValueCellColours(Image(0x28, 0, 2150, 0x26), 4)->background, colour::kGreen);
    EXPECT_EQ(ValueCellColours(Image(0x28, 0, 2150, 0x26), 4)->text, colour::kBlack);
}

TEST(MonitoringCells, ReadingIsWhatTheGridShowsAsNumbers)
{
    // ReadingOf scales as the cells do, so 10132 at pressure type 1 reads 1013.2 with limits 950
    // and 1050. A channel without data, a bit pattern, or a channel index past the last has no
    // reading.
    const struct {
        const char* name;
        ModbusImage image;
        std::optional<ChannelReading> reading;
    } cases[] = {
        {"DS18B20", Image(0x28, 0, 2150, 0x26), ChannelReading{21.5, 10.0, 30.0}},
        {"pressure, limits in tens", Image(0x26, 1, 10132, 0x26, 95, 105), ChannelReading{1013.2, 950.0, 1050.0}},
        {"no data", Image(0x28, 0, 2150, 0xFFFF), std::nullopt},
        {"bit pattern", Image(0x29, 1, 0x00A5, 0x26), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto reading = ReadingOf(c.image, 4);
        ASSERT_EQ(reading.has_value(), c.reading.has_value()) << c.name;
        if (!reading)
            continue;
        EXPECT_DOUBLE_EQ(reading->value, c.reading->value) << c.name;
        EXPECT_DOUBLE_EQ(reading->low, c.reading->low) << c.name;
        EXPECT_DOUBLE_EQ(reading->high, c.reading->high) << c.name;
    }
    EXPECT_FALSE(ReadingOf(Image(0x28, 0, 2150, 0x26), ModbusImage::kChannels).has_value());
}

TEST(ProgressRange, PercentInIntegerArithmeticAndRangeRefusals)
{
    // The default range is -55 to 125, 180 wide: 0 gives 55 x 100 / 180 = 30 after truncation, and
    // values outside are clamped to 0 and 100.
    ProgressRange range;
    EXPECT_EQ(range.Percent(21), 42);  // (21 + 55) x 100 / 180
    EXPECT_EQ(range.Percent(0), 30);
    EXPECT_EQ(range.Percent(-80), 0);
    EXPECT_EQ(range.Percent(400), 100);
    // A reversed or empty range is refused and the old one kept, as Lower still being -55 shows.
    EXPECT_FALSE(range.SetRange(125, -55));
    EXPECT_FALSE(range.SetRange(5, 5));
    EXPECT_EQ(range.Lower(), -55);
    EXPECT_TRUE(range.SetRange(0, 10));
    EXPECT_EQ(range.Percent(5), 50);
}

// The alarm follows the live Modbus statuses, as the grid shows them: bit 3 (V<VL) or bit 4 (V>VH)
// of a channel with data. A channel without data says nothing, and the statuses the service
// readouts left play no part.
TEST(SoundAlarm, FollowsTheModbusStatusesOfTheChannelsWithData)
{
    CQtmUtilDoc doc;
    doc.channelCount = 64;
    EXPECT_TRUE(AlarmingChannels(doc).empty());  // a cleared document: nothing read, nothing beeps

    struct StatusCase {
        int channel;
        std::uint16_t status;
        bool alarm;
    };
    // 0x26 sets neither alarm bit; 0x2E is 0x26 plus 0x08, 0x36 is 0x26 plus 0x10, and 0x3E
    // carries both.
    const StatusCase cases[] = {
        {0, 0x3A26, false},  // the bus flags in the high byte, the value within its limits
        {1, 0x002E, true},   // below Lo
        {2, 0x0036, true},   // above Hi
        {3, 0x003E, true},   // both at once beep once
        {4, 0x00A6, false},  // a CRC error is no alarm
        {5, 0xFFFF, false},  // no data
        {63, 0x0010, true},
        {64, 0x0008, false},  // beyond the module's channels
    };
    // Every status starts as 0xFF 0xFF, the no-data value, so only the listed channels have data;
    // each status is stored high byte first.
    std::vector<std::uint8_t> registers(2 * ModbusImage::kChannels, 0xFF);
    std::vector<int> expected;
    for (const StatusCase& c : cases) {
        registers[2 * static_cast<std::size_t>(c.channel)] = static_cast<std::uint8_t>(c.status >> 8);
        registers[2 * static_cast<std::size_t>(c.channel) + 1] = static_cast<std::uint8_t>(c.status);
        if (c.alarm)
            expected.push_back(c.channel);
    }
    doc.StoreModbusRegisters(ModbusBlock::StateTemp, registers, 200);
    // The service readouts saw every channel within its limits.
    for (int i = 0; i < 64; ++i)
        doc.StoreChannelStatus(std::vector<std::uint8_t>{0x26, 0, 0}, static_cast<std::uint16_t>(0x0600 + 12 * i));
    // The expected list is in ascending channel order, with one entry per channel.
    EXPECT_EQ(AlarmingChannels(doc), expected);
}

TEST(CommunicationLog, NewestFirstCappedAndSavedWithCrLf)
{
    // A cap of 3 keeps the newest three lines, newest first; an empty line counts like any other.
    CommunicationLog log(3);
    for (const char* line : {"Tx : 1", "Rx : 1", "Tx : 2", "", "Rx : 2"})
        log.Insert(line);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Rx : 2", "", "Tx : 2"}));
    const test::TempFolder folder("qtm-log");
    // The file already holds text, so a save must replace it rather than add to it; each saved
    // line ends with CR LF.
    const std::string path = folder.Write("log.txt", "old content that must go");
    ASSERT_EQ(log.Save(path), CommunicationLog::SaveResult::Saved);
    EXPECT_EQ(test::ReadWholeFile(path), "Rx : 2\r\n\r\nTx : 2\r\n");

    EXPECT_EQ(log.Save("/no/such/folder/log.txt"), CommunicationLog::SaveResult::CannotOpen);
    EXPECT_EQ(CommunicationLog::SaveMessage(CommunicationLog::SaveResult::CannotOpen, En()), "Nie otworzono pliku");
    log.Clear();
    EXPECT_EQ(log.Save(path), CommunicationLog::SaveResult::Empty);
    EXPECT_EQ(CommunicationLog::SaveMessage(CommunicationLog::SaveResult::Empty, En()), "Brak danych w dzienniku");

    CommunicationLog big;
    // After 10005 lines the oldest five are gone and 5 to 10004 remain, so the default cap is
    // 10000.
    for (int i = 0; i < 10005; ++i)
        big.Insert(std::to_string(i));
    EXPECT_EQ(big.Size(), CommunicationLog::kDefaultCap);
    EXPECT_EQ(big.Lines().front(), "10004");
    EXPECT_EQ(big.Lines().back(), "5");
}

// Off by default, so that a saved log keeps its usual form; asked for, each line has its own time
// in front, in the list and in the file.
TEST(CommunicationLog, TimesStandInFrontOnlyWhenAsked)
{
    CommunicationLog log;
    log.Insert("Tx : 3");
    EXPECT_FALSE(log.ShowsTimes());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Tx : 3"});
    log.ShowTimes(true);
    // The stamp is a date and a time to the millisecond, then a space, then the line.
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} Tx : 3)");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(std::regex_match(log.Lines()[0], stamped)) << log.Lines()[0];
    const test::TempFolder folder("qtm-log");
    const std::string path = folder.File("stamped-log.txt");
    ASSERT_EQ(log.Save(path), CommunicationLog::SaveResult::Saved);
    EXPECT_EQ(test::ReadWholeFile(path), log.Lines()[0] + "\r\n");
    log.ShowTimes(false);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Tx : 3"});
}
