/*
 * Tests the text report built from a CQtmUtilDoc and its layout on pages. BuildReportLines turns
 * the stored configuration and channels into lines in the language of the given string table.
 * PaginateReport places the lines on pages with a header, two rules and a footer. Page 1 takes the
 * lines before a marker line and later pages take the lines after it. The tests fill one small
 * module, compare whole line lists or chosen entries, and check positions and which line indexes
 * each page gets.
 */
#include "model/qtm_util_doc.h"
#include "model/report.h"
#include "model/report_pages.h"

#include <gtest/gtest.h>

using namespace qtm;

namespace {

const StringTable& English()
{
    return StringTable::BuiltIn(Language::English);
}

// A QTM-502K of 100 channels with one DS18B20 on channel 2.
void FillSmallModule(CQtmUtilDoc& doc)
{
    // Zero wherever the report needs no value; the expected lines show address 3 from byte 49, 25
    // °C from byte 91 and two groups from bytes 113 to 115.
    std::vector<std::uint8_t> config(128, 0);
    config[0] = 102;
    config[2] = 2;
    config[3] = 1;
    config[4] = 5;
    config[5] = 2;
    config[16] = 7;
    config[17] = 0x06;
    config[18] = 4;
    config[49] = 3;
    config[86] = 2;
    config[91] = 25;
    config[113] = 2;
    config[114] = 0x28;
    config[115] = 0x2D;
    doc.StoreConfigBlock(config);
    // Only channel 2 gets a sensor, so the report's channel section holds just that channel,
    // numbered 2.
    ChannelConfig& c = doc.Channel(2);
    c.sensorsn = "28FF4C60911604B4";
    c.sensorfamily = 0x28;
    c.place = "Hall A";
    c.templo = "10";
    c.temphi = "30";
    c.tempoffset = "0.25";
    c.enable = 1;
}

}  // namespace

TEST(Report, LinesOfASmallModule)
{
    const std::vector<std::string> expected = {
        "MODULE SPECIFICATION",
        "QTM-502K - Measuring module 1-WIRE to MODBUS-RTU (RS485).",
        "Hardware version : 001.002",
        "Firmware version : 002.005",
        "   ",
        "SYSTEM ALARMS",
        "Enable sound alarm for module error operation : 0",
        "   ",
        "RS485 BUS CONFIGURATION",
        "Module address : 3",
        "Transmision protocol : MODBUS",
        "Baudrate : 9600 bps",
        "Data bits : 8-bits",
        "Parity check : None",
        "Stop bits : 1-Bit",
        "Interval between frames in bytes : 4 [ms]",
        "   ",
        "1-WIRE BUS CONFIGURATION",
        "Baudrate : Standard",
        "Supported groups of sensors in searching process",
        "Number of groups in searching process : 2 ",
        "28 - Group DS18B20",
        "2D - Group unsupported",
        "   ",
        "MEASURMENT AND DATA FORMAT CONFIGURATION",
        "Measuring data format : Sign INT (16-bits)",
        "Pause between readout measures : 2 [sec] ",
        "   ",
        "AUTOMATIC ASSIGN TEMPERATURE SENSOR TO MEASURE CHANNEL",
        "Enable Automatic Assign Temperature Sensor to Measure Channel : 0",
        "Temperature AAS : 25 °C [ 0 - 50]",
        "   ",
        "e1",
        "CONFIGURATION OF CHANNEL PARAMETERS",
        "2. Sensor SN : 28FF4C60911604B4,    Module : QTM-502K,    Module address : 3",
        "    Location of install : Hall A",
        "    Value Low = 10 [°C],   Value Hi = 30 [°C],   Offset = 0.25 [°C]",
        "    Channel ENABLE : YES    Sensor ASSIGNED to Measure Channel : NO",
        "   ",
    };
    CQtmUtilDoc doc;
    FillSmallModule(doc);
    EXPECT_EQ(BuildReportLines(doc, English()), expected);
}

TEST(Report, UnknownModuleOddValuesAndNoGroups)
{
    CQtmUtilDoc doc;
    FillSmallModule(doc);
    // Type 57 has no name and protocol 1 no text, so both read as fallbacks. Baud code 18 drops
    // the baud rate line, and a group count of 0 drops both group headings and every group line,
    // shifting the indexes checked below.
    doc.Config().moduleType = 57;
    doc.Config().baudrate1 = 18;
    doc.Config().groupCount = 0;
    doc.Config().protocol = 1;
    const auto lines = BuildReportLines(doc, English());
    EXPECT_EQ(lines[1], "Unknown device - 57");
    EXPECT_EQ(lines[10], "Transmision protocol : UNKNOW");
    EXPECT_EQ(lines[11], "Data bits : 8-bits");  // no baud rate line
    EXPECT_EQ(lines[17], "Baudrate : Standard");
    EXPECT_EQ(lines[18], "   ");  // no group lines
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "2. Sensor SN : 28FF4C60911604B4,    Module : Unknown device - 57,    Module address : 3"),
              lines.end());
}

struct UnitCase {
    int family, type;
    const char* unit;
};

class ReportUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(ReportUnits, FollowTheReportsOwnTable)
{
    CQtmUtilDoc doc;
    FillSmallModule(doc);
    doc.Channel(2).sensorfamily = GetParam().family;
    doc.Channel(2).sensortype = GetParam().type;
    const auto lines = BuildReportLines(doc, English());
    const std::string u = GetParam().unit;
    EXPECT_EQ(lines[36], "    Value Low = 10 [" + u + "],   Value Hi = 30 [" + u + "],   Offset = 0.25 [" + u + "]");
}

INSTANTIATE_TEST_SUITE_P(Families, ReportUnits,
                         ::testing::Values(UnitCase{0x10, 9, "°C"}, UnitCase{0x26, 0, "---"}, UnitCase{0x26, 1, "hPa"},
                                           UnitCase{0x26, 12, "mA A20"}, UnitCase{0x26, 13, "???"},
                                           UnitCase{0x30, 0, "!!!"}, UnitCase{0x30, 1, "---"}, UnitCase{0x30, 2, "°C"},
                                           UnitCase{0x30, 3, "???"}, UnitCase{0x29, 1, "!!!"}));

TEST(Report, PolishReportComesFromThePolishTable)
{
    CQtmUtilDoc doc;
    FillSmallModule(doc);
    // Only the string table changes; the Polish texts sit at the same indexes as the English ones.
    const auto lines = BuildReportLines(doc, StringTable::BuiltIn(Language::Polish));
    EXPECT_EQ(lines[0], "SPECYFIKACJA MODUŁU");
    EXPECT_EQ(lines[9], "Adres modułu : 3");
}

namespace {

// A page with room for 4 body lines after the first page: (T - B - 300) / 50 = 4.
const PageRect kSmallPage{0, 2000, 500, 0};

// The marker "E1" sits at index before, so the lines after it start at index before + 1.
std::vector<std::string> Lines(int before, int after)
{
    std::vector<std::string> lines;
    for (int i = 0; i < before; ++i)
        lines.push_back("a" + std::to_string(i));
    lines.push_back("E1");
    for (int i = 0; i < after; ++i)
        lines.push_back("b" + std::to_string(i));
    return lines;
}

}  // namespace

// The page frame reads the same in both languages.
class ReportPagesFrame : public ::testing::TestWithParam<Language> {};

TEST_P(ReportPagesFrame, HeaderFooterAndBodyPositions)
{
    // The marker at index 2 appears on no page; indexes 0 and 1 go to page 1 and 3 to 5 to page 2.
    const auto pages = PaginateReport(Lines(2, 3), kSmallPage, "plant.utl", StringTable::BuiltIn(GetParam()));
    ASSERT_EQ(pages.size(), 2u);
    const ReportPage& p1 = pages[0];
    // With the top at 500 and the bottom at 0, the rules run 100 in from each side, 150 below the
    // top and 150 above the bottom.
    EXPECT_EQ(p1.rules[0], (PlacedRule{100, 350, 1900, 350}));
    EXPECT_EQ(p1.rules[1], (PlacedRule{100, 150, 1900, 150}));
    // The first four texts are the frame, and the page label reads "Strona" in both languages.
    const std::vector<PlacedText> frame = {
        {105, 480, ReportFont::Body, "< QTMUtil >"},
        {105, 420, ReportFont::Body, "plant.utl"},
        {105, 75, ReportFont::Footer, "DAL-VEN sp.j."},
        {1000, 75, ReportFont::Footer, "Strona 1"},
    };
    EXPECT_EQ(std::vector<PlacedText>(p1.texts.begin(), p1.texts.begin() + 4), frame);
    // Body lines start 5 below the upper rule and step down 50 each.
    EXPECT_EQ(p1.texts[4], (PlacedText{105, 345, ReportFont::Body, "a0"}));
    EXPECT_EQ(p1.texts[5], (PlacedText{105, 295, ReportFont::Body, "a1"}));
    EXPECT_EQ(p1.lineIndexes, (std::vector<int>{0, 1}));
    EXPECT_EQ(pages[1].lineIndexes, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(pages[1].texts[3].text, "Strona 2");
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportPagesFrame, ::testing::Values(Language::English, Language::Polish),
                         [](const auto& info) { return info.param == Language::English ? "English" : "Polish"; });

struct PagingCase {
    const char* name;
    int before, after;
    std::vector<std::vector<int>> pages;  // body line indexes per page
};

class ReportPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(ReportPaging, SplitsAtTheMarkerAndEndsWhenTheLinesRunOut)
{
    const auto pages = PaginateReport(Lines(GetParam().before, GetParam().after), kSmallPage, "t", English());
    std::vector<std::vector<int>> got;
    for (const ReportPage& p : pages)
        got.push_back(p.lineIndexes);
    EXPECT_EQ(got, GetParam().pages);
}

// Later pages take four lines each from after the marker; for example, TwoPagesAfterTheMarker puts
// indexes 2 to 5 on page 2 and 6 and 7 on page 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportPaging,
    ::testing::Values(
        PagingCase{"OnlyTheHeadingOnPage2", 3, 1, {{0, 1, 2}, {4}}},
        PagingCase{"TwoPagesAfterTheMarker", 1, 6, {{0}, {2, 3, 4, 5}, {6, 7}}},
        // The last line lands on the last row: one more page, with only header and footer.
        PagingCase{"ExactFitAddsAnEmptyPage", 1, 4, {{0}, {2, 3, 4, 5}, {}}},
        // Page 1 holds at most one line more than the others; the rest before the marker is lost.
        PagingCase{"PageOneLimit", 7, 1, {{0, 1, 2, 3, 4}, {8}}},
        PagingCase{"MarkerFirst", 0, 2, {{}, {1, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportPages, WithoutAMarkerEverythingGoesFromPage2)
{
    // With no marker, page 1 stays empty and page 2 starts at index 0.
    const auto pages = PaginateReport({"x", "y"}, kSmallPage, "t", English());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].lineIndexes.empty());
    EXPECT_EQ(pages[1].lineIndexes, (std::vector<int>{0, 1}));
}

TEST(ReportPages, APageTooSmallForABodyStillEnds)
{
    // This rectangle gives (200 - 0 - 300) / 50 = -2 rows, yet paging still advances one line per
    // page and stops.
    const auto pages = PaginateReport(Lines(0, 3), PageRect{0, 100, 200, 0}, "t", English());
    EXPECT_EQ(pages.size(), 5u);  // one line a page, then the empty page of an exact fit
}
