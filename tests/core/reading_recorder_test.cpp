#include "model/reading_recorder.h"
#include "csv_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

using namespace qtm;
using test::ParseCsv;
using test::ReadWholeFile;

namespace {

const StringTable& English()
{
    return StringTable::BuiltIn(Language::English);
}

Reading Hall(std::string location = "Hall A")
{
    return {0,         "28000000000000F0", std::move(location), "  21.50", "°C",
            {"---", "---", "Yes", "Yes", "No", "Yes", "OK"}, "OK"};
}

// The hall's channel, its status read failed.
Reading HallNotRead()
{
    return {0, "28000000000000F0", "Hall A", {}, {}, {}, "Reply CRC error"};
}

struct FieldCase {
    const char* text;
    const char* written;
};

class CsvFieldQuoting : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvFieldQuoting, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(CsvField(GetParam().text), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvFieldQuoting,
                         ::testing::Values(FieldCase{"", ""}, FieldCase{"21.50", "21.50"},
                                           FieldCase{"Hall A", "Hall A"}, FieldCase{"a,b", "\"a,b\""},
                                           FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           FieldCase{"two\r\nlines", "\"two\r\nlines\""},
                                           FieldCase{"cr\r", "\"cr\r\""}, FieldCase{"lf\n", "\"lf\n\""}));

TEST(LocalTimestamp, IsIso8601WithMilliseconds)
{
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    setenv("TZ", "CET-1", 1);  // an hour east of UTC, no summer time
    tzset();
    const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797189601123LL));
    EXPECT_EQ(LocalTimestamp(when), "2026-12-13T20:20:01.123");
    EXPECT_EQ(LocalTimestamp(when + std::chrono::milliseconds(877)), "2026-12-13T20:20:02.000");
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

class Recorder : public ::testing::Test {
protected:
    // A file of each test's own: CTest runs the tests side by side.
    std::string path_ = ::testing::TempDir() + "reading_recorder_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
    ReadingRecorder recorder_;
};

TEST_F(Recorder, WritesTheHeadingsThenOneRowPerReadingOfEachCycle)
{
    std::string error;
    ASSERT_TRUE(recorder_.Start(path_, English(), &error)) << error;
    EXPECT_TRUE(recorder_.Recording());
    EXPECT_EQ(recorder_.Path(), path_);
    const auto t0 = std::chrono::system_clock::now();
    ASSERT_TRUE(recorder_.Append({Hall(), Hall("Boiler, \"B\"")}, t0));
    ASSERT_TRUE(recorder_.Append({Hall()}, t0 + std::chrono::seconds(1)));
    EXPECT_EQ(recorder_.Rows(), 3);

    // Readable while recording: every cycle is in the file already.
    const auto rows = ParseCsv(ReadWholeFile(path_));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0], (std::vector<std::string>{"Time", "Channel", "Sensor SN", "Location", "Value", "U.m.", "V<VL",
                                                    "V>VH", "Enable", "Assigned", "Busy", "Detected", "CRC", "Read"}));
    EXPECT_EQ((*rows)[1], (std::vector<std::string>{LocalTimestamp(t0), "0", "28000000000000F0", "Hall A", "21.50", "°C",
                                                    "---", "---", "Yes", "Yes", "No", "Yes", "OK", "OK"}));
    EXPECT_EQ((*rows)[2][3], "Boiler, \"B\"");
    EXPECT_EQ((*rows)[2][0], (*rows)[1][0]);  // one time for a cycle
    EXPECT_EQ((*rows)[3][0], LocalTimestamp(t0 + std::chrono::seconds(1)));

    recorder_.Stop();
    EXPECT_FALSE(recorder_.Recording());
    EXPECT_FALSE(recorder_.Append({Hall()}, t0));
    EXPECT_EQ(ParseCsv(ReadWholeFile(path_))->size(), 4u);
    EXPECT_EQ(recorder_.Failure(), "");
}

TEST_F(Recorder, StartingAgainEmptiesTheFile)
{
    ASSERT_TRUE(recorder_.Start(path_, English(), nullptr));
    ASSERT_TRUE(recorder_.Append({Hall(), Hall()}, std::chrono::system_clock::now()));
    ASSERT_TRUE(recorder_.Start(path_, StringTable::BuiltIn(Language::Polish), nullptr));
    EXPECT_EQ(recorder_.Rows(), 0);
    const auto rows = ParseCsv(ReadWholeFile(path_));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0][0], "Czas");
}

TEST_F(Recorder, ARowOfAFailedReadSaysSoAndShowsNoReading)
{
    ASSERT_TRUE(recorder_.Start(path_, English(), nullptr));
    const auto t0 = std::chrono::system_clock::now();
    ASSERT_TRUE(recorder_.Append({HallNotRead()}, t0));
    const auto rows = ParseCsv(ReadWholeFile(path_));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1], (std::vector<std::string>{LocalTimestamp(t0), "0", "28000000000000F0", "Hall A", "", "", "",
                                                    "", "", "", "", "", "", "Reply CRC error"}));
}

// --csv-append onto a recording: the rows go on in the columns its heading has. One made before
// rows said whether they were read keeps its 13; a failed read shows there as a row without a
// reading.
struct AppendCase {
    const char* name;
    const char* before;  // the file's text
    std::size_t columns;
};

class RecorderAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(RecorderAppend, GoesOnInTheFilesColumns)
{
    const std::string path = ::testing::TempDir() + "reading_recorder_append_" + GetParam().name + ".csv";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << GetParam().before;
    ReadingRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(path, English(), &error, OutputStart::Append)) << error;
    ASSERT_TRUE(recorder.Append({Hall(), HallNotRead()}, std::chrono::system_clock::now()));
    recorder.Stop();
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(text.rfind(GetParam().before, 0), 0u);
    const auto rows = ParseCsv(text);
    ASSERT_TRUE(rows) << text;
    ASSERT_GE(rows->size(), 3u);
    for (const auto& row : *rows)
        EXPECT_EQ(row.size(), GetParam().columns) << text;
    const auto& read = (*rows)[rows->size() - 2];
    const auto& failed = rows->back();
    EXPECT_EQ(read[4], "21.50");
    EXPECT_EQ(read[12], "OK");
    EXPECT_EQ(failed[3], "Hall A");
    EXPECT_EQ(std::vector<std::string>(failed.begin() + 4, failed.begin() + 13), std::vector<std::string>(9));
    if (GetParam().columns == 14) {
        EXPECT_EQ(read[13], "OK");
        EXPECT_EQ(failed[13], "Reply CRC error");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headings, RecorderAppend,
    ::testing::Values(AppendCase{"empty", "", 14},
                      AppendCase{"current",
                                 "Time,Channel,Sensor SN,Location,Value,U.m.,V<VL,V>VH,Enable,Assigned,Busy,Detected,"
                                 "CRC,Read\r\n",
                                 14},
                      AppendCase{"without_read",
                                 "Czas,Kanał,Nr seryjny,Lokalizacja,Wartość,J.m.,V<VL,V>VH,Odblok.,Przypisany,Zajęty,"
                                 "Wykryty,CRC\r\n2026-01-01T10:00:00.000,1,,\"Hala, A\",20.00,°C,---,---,Tak,Tak,"
                                 "Nie,Tak,OK\r\n",
                                 13}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* path;
    const char* reason;
};

class RecorderRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RecorderRefusal, SaysWhyAndDoesNotRecord)
{
    ReadingRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Start(GetParam().path, English(), &error));
    EXPECT_EQ(error, std::string(GetParam().path) + ": " + GetParam().reason);
    EXPECT_FALSE(recorder.Recording());
    EXPECT_FALSE(recorder.Append({Hall()}, std::chrono::system_clock::now()));
}

INSTANTIATE_TEST_SUITE_P(Paths, RecorderRefusal,
                         ::testing::Values(RefusedCase{"/no/such/folder/r.csv", "No such file or directory"},
                                           RefusedCase{"/dev/full", "not a regular file or a terminal"}));

}  // namespace
