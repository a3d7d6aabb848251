/*
 * Tests ReadingRecorder, which writes channel readings to a CSV file, together with the CsvFormat
 * helpers and timestamp functions it uses. Start opens the file, either emptying it or going on
 * after its text, and writes a heading row in the chosen language when needed. Append writes one
 * row per reading, all stamped with the same time for a cycle, and returns false once recording
 * has stopped or never started. Two formats exist: RFC 4180 with commas, and a Polish spreadsheet
 * form with semicolons, decimal commas and a byte order mark written once. Appending keeps the
 * existing file's column count and is refused when its format differs from the chosen one.
 */
#include "model/reading_recorder.h"
#include "base/string_ids.h"
#include "csv_reader.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace qtm;
using test::ParseCsv;
using test::ReadWholeFile;

namespace {

const StringTable& English()
{
    return StringTable::BuiltIn(Language::English);
}

// A channel that was read. The value carries leading spaces, but rows expect "21.50", so the
// recorder writes it without them. The seven status texts fill V<VL through CRC, and the last "OK"
// fills the Read column.
Reading Hall(std::string location = "Hall A")
{
    return {0,         "28000000000000F0", std::move(location), "  21.50", "°C",
            {"---", "---", "Yes", "Yes", "No", "Yes", "OK"}, "OK"};
}

// The hall's channel, its status read failed.
Reading HallNotRead()
{
    // A failed read: the value, unit and statuses are empty, and the failure text goes into the
    // Read column.
    return {0, "28000000000000F0", "Hall A", {}, {}, {}, "Reply CRC error"};
}

// The UTF-8 byte order mark.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A text as each format writes it as a field and as a number: only a number's decimal point
// changes, and only the format's own separator asks for quotes.
struct FieldCase {
    const char* name;
    CsvFormat format;
    const char* text;
    const char* field;
    const char* number;
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& os, const FieldCase& c)
{
    return os << c.name;
}

class CsvFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvFields, QuoteOnlyWhatNeedsItAndMarkOnlyNumbers)
{
    EXPECT_EQ(GetParam().format.Field(GetParam().text), GetParam().field);
    EXPECT_EQ(GetParam().format.Number(GetParam().text), GetParam().number);
}

// In RFC 4180, a comma, a quote, CR or LF asks for quotes and inner quotes are doubled; a
// semicolon does not. In excel-pl, a semicolon asks for quotes and a comma does not. Number never
// quotes. For excel-pl it turns the point into a comma only in an optional minus followed by
// digits and one point with digits ("21.50", "-0.5"); "1.2.3", "Hall 1.2" and "-." stay as they
// are.
INSTANTIATE_TEST_SUITE_P(
    Formats, CsvFields,
    ::testing::Values(FieldCase{"rfc_empty", kCsvRfc4180, "", "", ""},
                      FieldCase{"rfc_decimal", kCsvRfc4180, "21.50", "21.50", "21.50"},
                      FieldCase{"rfc_text", kCsvRfc4180, "Hall A", "Hall A", "Hall A"},
                      FieldCase{"rfc_comma", kCsvRfc4180, "a,b", "\"a,b\"", "a,b"},
                      FieldCase{"rfc_semicolon", kCsvRfc4180, "a;b", "a;b", "a;b"},
                      FieldCase{"rfc_quote", kCsvRfc4180, "say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
                      FieldCase{"rfc_crlf", kCsvRfc4180, "two\r\nlines", "\"two\r\nlines\"", "two\r\nlines"},
                      FieldCase{"rfc_cr", kCsvRfc4180, "cr\r", "\"cr\r\"", "cr\r"},
                      FieldCase{"rfc_lf", kCsvRfc4180, "lf\n", "\"lf\n\"", "lf\n"},
                      FieldCase{"pl_empty", kCsvExcelPl, "", "", ""},
                      FieldCase{"pl_decimal", kCsvExcelPl, "21.50", "21.50", "21,50"},
                      FieldCase{"pl_negative", kCsvExcelPl, "-0.5", "-0.5", "-0,5"},
                      FieldCase{"pl_whole", kCsvExcelPl, "1013", "1013", "1013"},
                      FieldCase{"pl_text_with_point", kCsvExcelPl, "Hall 1.2", "Hall 1.2", "Hall 1.2"},
                      FieldCase{"pl_two_points", kCsvExcelPl, "1.2.3", "1.2.3", "1.2.3"},
                      FieldCase{"pl_no_digits", kCsvExcelPl, "-.", "-.", "-."},
                      FieldCase{"pl_comma", kCsvExcelPl, "a,b", "a,b", "a,b"},
                      FieldCase{"pl_semicolon", kCsvExcelPl, "a;b", "\"a;b\"", "a;b"},
                      FieldCase{"pl_quote", kCsvExcelPl, "say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
                      FieldCase{"pl_crlf", kCsvExcelPl, "two\r\nlines", "\"two\r\nlines\"", "two\r\nlines"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvFormats, AreChosenByTheirNames)
{
    // Only the two exact names are known, so "excel" gives nullopt.
    EXPECT_EQ(CsvFormatNamed("rfc4180"), kCsvRfc4180);
    EXPECT_EQ(CsvFormatNamed("excel-pl"), kCsvExcelPl);
    EXPECT_EQ(CsvFormatNamed("excel"), std::nullopt);
    EXPECT_EQ(kCsvRfc4180.FileStart(), "");
    EXPECT_EQ(kCsvExcelPl.FileStart(), kBom);
    // Line joins the fields with the format's separator, quoting as Field does, and ends with
    // CRLF. A trailing empty field leaves the separator last. In RFC 4180, "21,50" needs quotes
    // because of its comma.
    EXPECT_EQ(kCsvExcelPl.Line({"a;b", "21,50", ""}), "\"a;b\";21,50;\r\n");
    EXPECT_EQ(kCsvRfc4180.Line({"a;b", "21,50", ""}), "a;b,\"21,50\",\r\n");
}

TEST(Timestamps, AreIso8601WithMillisecondsLocalOrUtc)
{
    // TZ is saved because setenv changes it for the whole process, and later tests must see the
    // old zone.
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    setenv("TZ", "CET-1", 1);  // an hour east of UTC, no summer time
    tzset();
    // The moment is given in milliseconds since the epoch; the expected texts below are its local
    // and UTC forms.
    const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797189601123LL));
    EXPECT_EQ(LocalTimestamp(when), "2026-12-13T20:20:01.123");
    // Adding 877 ms to .123 makes a full second, so the text carries over to 20:20:02.000.
    EXPECT_EQ(LocalTimestamp(when + std::chrono::milliseconds(877)), "2026-12-13T20:20:02.000");
    // The same moment in UTC, marked as such (RFC 3339), whatever the zone.
    EXPECT_EQ(UtcTimestamp(when), "2026-12-13T19:20:01.123Z");
    // One millisecond before the epoch gives 23:59:59.999 on the previous day: the milliseconds
    // are counted down from the previous second, not cut toward zero.
    EXPECT_EQ(UtcTimestamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(-1))),
              "1969-12-31T23:59:59.999Z");
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    // tzset again so that the restored TZ takes effect.
    tzset();
}

class Recorder : public ::testing::Test {
protected:
    // folder_ is declared first, so it exists when path_ is built inside it.
    test::TempFolder folder_{"qtm-recorder"};
    std::string path_ = folder_.File("readings.csv");
    ReadingRecorder recorder_;
};

TEST_F(Recorder, WritesTheHeadingsThenOneRowPerReadingOfEachCycle)
{
    std::string error;
    ASSERT_TRUE(recorder_.Start(path_, English(), &error)) << error;
    EXPECT_TRUE(recorder_.Recording());
    EXPECT_EQ(recorder_.Path(), path_);
    const auto t0 = std::chrono::system_clock::now();
    // Two readings in one Append make two rows with a single timestamp.
    ASSERT_TRUE(recorder_.Append({Hall(), Hall("Boiler, \"B\"")}, t0));
    ASSERT_TRUE(recorder_.Append({Hall()}, t0 + std::chrono::seconds(1)));
    // Rows counts readings, 2 + 1 = 3, without the heading, while the file holds 4 rows.
    EXPECT_EQ(recorder_.Rows(), 3);

    // Readable while recording: every cycle is in the file already.
    const auto rows = ParseCsv(ReadWholeFile(path_));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4u);
    // The English heading has 14 columns, ending with Read.
    EXPECT_EQ((*rows)[0], (std::vector<std::string>{"Time", "Channel", "Sensor SN", "Location", "Value", "U.m.", "V<VL",
                                                    "V>VH", "Enable", "Assigned", "Busy", "Detected", "CRC", "Read"}));
    EXPECT_EQ((*rows)[1], (std::vector<std::string>{LocalTimestamp(t0), "0", "28000000000000F0", "Hall A", "21.50", "°C",
                                                    "---", "---", "Yes", "Yes", "No", "Yes", "OK", "OK"}));
    // A location holding a comma and quotes comes back unchanged through quoting and parsing.
    EXPECT_EQ((*rows)[2][3], "Boiler, \"B\"");
    EXPECT_EQ((*rows)[2][0], (*rows)[1][0]);  // one time for a cycle
    EXPECT_EQ((*rows)[3][0], LocalTimestamp(t0 + std::chrono::seconds(1)));

    recorder_.Stop();
    EXPECT_FALSE(recorder_.Recording());
    // After Stop, Append returns false and the file stays at 4 rows.
    EXPECT_FALSE(recorder_.Append({Hall()}, t0));
    EXPECT_EQ(ParseCsv(ReadWholeFile(path_))->size(), 4u);
    // Failure stays empty when no write failed.
    EXPECT_EQ(recorder_.Failure(), "");
}

TEST_F(Recorder, StartingAgainEmptiesTheFile)
{
    // The error string is optional; nullptr is accepted.
    ASSERT_TRUE(recorder_.Start(path_, English(), nullptr));
    ASSERT_TRUE(recorder_.Append({Hall(), Hall()}, std::chrono::system_clock::now()));
    // A second Start, without Stop, replaces the file: Rows goes back to 0 and the heading is now
    // Polish.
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
    // Value through CRC are empty, and the Read column holds the failure text.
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
    const test::TempFolder folder("qtm-recorder");
    const std::string path = folder.Write("readings.csv", GetParam().before);
    ReadingRecorder recorder;
    std::string error;
    // Append keeps the file's text; the check below confirms that the old text is still its
    // prefix.
    ASSERT_TRUE(recorder.Start(path, English(), &error, OutputStart::Append)) << error;
    ASSERT_TRUE(recorder.Append({Hall(), HallNotRead()}, std::chrono::system_clock::now()));
    recorder.Stop();
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(text.rfind(GetParam().before, 0), 0u);
    const auto rows = ParseCsv(text);
    ASSERT_TRUE(rows) << text;
    ASSERT_GE(rows->size(), 3u);
    // Every row, old or new, must have the heading's count of columns.
    for (const auto& row : *rows)
        EXPECT_EQ(row.size(), GetParam().columns) << text;
    const auto& read = (*rows)[rows->size() - 2];
    const auto& failed = rows->back();
    EXPECT_EQ(read[4], "21.50");
    EXPECT_EQ(read[12], "OK");
    EXPECT_EQ(failed[3], "Hall A");
    // Columns 4 to 12 of the failed read are nine empty fields.
    EXPECT_EQ(std::vector<std::string>(failed.begin() + 4, failed.begin() + 13), std::vector<std::string>(9));
    // Only a file whose heading has the Read column gets the read result and the failure text in
    // column 13.
    if (GetParam().columns == 14) {
        EXPECT_EQ(read[13], "OK");
        EXPECT_EQ(failed[13], "Reply CRC error");
    }
}

// A recording for a Polish spreadsheet: its mark once at the start, its values with decimal
// commas, its texts as they are, quoted for their semicolons.
TEST_F(Recorder, ForExcelPlWritesSemicolonsDecimalCommasAndTheMarkOnce)
{
    std::string error;
    ASSERT_TRUE(recorder_.Start(path_, English(), &error, OutputStart::Replace, kCsvExcelPl)) << error;
    const auto t0 = std::chrono::system_clock::now();
    ASSERT_TRUE(recorder_.Append({Hall("Boiler; \"B\", 1.5")}, t0));
    recorder_.Stop();
    // Appending in the same format must not write the mark a second time, as the check below
    // confirms.
    ASSERT_TRUE(recorder_.Start(path_, English(), &error, OutputStart::Append, kCsvExcelPl)) << error;
    ASSERT_TRUE(recorder_.Append({Hall(), HallNotRead()}, t0 + std::chrono::seconds(1)));
    recorder_.Stop();

    const std::string text = ReadWholeFile(path_);
    ASSERT_EQ(text.rfind(kBom, 0), 0u);
    EXPECT_EQ(text.find(kBom, 1), std::string::npos);
    // The heading lies between the mark and the first CR and is separated by semicolons.
    EXPECT_EQ(text.substr(kBom.size(), text.find('\r') - kBom.size()),
              "Time;Channel;Sensor SN;Location;Value;U.m.;V<VL;V>VH;Enable;Assigned;Busy;Detected;CRC;Read");
    // In the raw text the location is quoted for its semicolon, its quotes are doubled, its "1.5"
    // stays a point because it is text, and the value becomes "21,50".
    EXPECT_NE(text.find(";\"Boiler; \"\"B\"\", 1.5\";21,50;°C;"), std::string::npos) << text;
    // Parsing starts after the mark and splits on semicolons.
    const auto rows = ParseCsv(text.substr(kBom.size()), ';');
    ASSERT_TRUE(rows) << text;
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[1], (std::vector<std::string>{LocalTimestamp(t0), "0", "28000000000000F0", "Boiler; \"B\", 1.5",
                                                    "21,50", "°C", "---", "---", "Yes", "Yes", "No", "Yes", "OK", "OK"}));
    EXPECT_EQ((*rows)[2][4], "21,50");
    EXPECT_EQ((*rows)[3][13], "Reply CRC error");
}

// An empty file gets the current 14-column heading. The 13-column Polish heading is followed by a
// row whose quoted location holds a comma, and that row must still count 13 columns.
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

// --csv-append keeps a file one table: rows go on only in the format its heading was written in;
// an empty file takes the chosen format whole.
struct FormatAppendCase {
    const char* name;
    std::string before;
    CsvFormat format;
    bool goesOn;
};

std::ostream& operator<<(std::ostream& os, const FormatAppendCase& c)
{
    return os << c.name;
}

class RecorderFormatAppend : public ::testing::TestWithParam<FormatAppendCase> {};

TEST_P(RecorderFormatAppend, GoesOnOnlyInTheFilesFormat)
{
    const test::TempFolder folder("qtm-recorder");
    const std::string path = folder.Write("readings.csv", GetParam().before);
    const CsvFormat& format = GetParam().format;
    ReadingRecorder recorder;
    std::string error;
    // Start must refuse exactly when the file's format differs from the chosen one.
    const bool started = recorder.Start(path, English(), &error, OutputStart::Append, format);
    ASSERT_EQ(started, GetParam().goesOn) << error;
    if (!started) {
        // The error names the path and the chosen format's name as the string table gives it.
        EXPECT_EQ(error, path + ": the file holds no recording in the " +
                             English().Text(format == kCsvExcelPl ? ids::kCsvFormatExcelPl : ids::kCsvFormatRfc4180) +
                             " format; rows are added to a file only in its own format");
        EXPECT_FALSE(recorder.Recording());
        // A refused start leaves the file exactly as it was.
        EXPECT_EQ(ReadWholeFile(path), GetParam().before);
        return;
    }
    ASSERT_TRUE(recorder.Append({Hall()}, std::chrono::system_clock::now()));
    recorder.Stop();
    const std::string text = ReadWholeFile(path);
    const std::string_view start = format.FileStart();
    // An empty file must start with the format's own start (the mark for excel-pl); any other file
    // must keep its old text in front.
    EXPECT_EQ(text.rfind(GetParam().before.empty() ? std::string(start) : GetParam().before, 0), 0u);
    EXPECT_EQ(text.find(kBom, 1), std::string::npos) << text;
    const auto rows = ParseCsv(std::string_view(text).substr(start.size()), format.separator);
    ASSERT_TRUE(rows) << text;
    EXPECT_EQ(rows->back()[4], format.Number("21.50"));
    EXPECT_EQ(rows->back().size(), 14u);
}

// excel-pl goes on only after a file starting with the mark and a semicolon heading, even when the
// first heading field is quoted and contains a comma. RFC 4180 goes on only after a comma heading
// without the mark. Semicolons without the mark, and commas with it, are both refused.
INSTANTIATE_TEST_SUITE_P(
    Formats, RecorderFormatAppend,
    ::testing::Values(
        FormatAppendCase{"pl_into_empty", "", kCsvExcelPl, true},
        FormatAppendCase{"pl_onto_pl",
                         std::string(kBom) + "Czas;Kanał;Nr seryjny;Lokalizacja;Wartość;J.m.;V<VL;V>VH;Odblok.;"
                                             "Przypisany;Zajęty;Wykryty;CRC;Odczyt\r\n",
                         kCsvExcelPl, true},
        FormatAppendCase{"pl_onto_pl_quoted_first",
                         std::string(kBom) + "\"Czas, lokalny\";Kanał\r\n", kCsvExcelPl, true},
        FormatAppendCase{"rfc_onto_rfc", "Time,Channel\r\n", kCsvRfc4180, true},
        FormatAppendCase{"rfc_onto_pl", std::string(kBom) + "Czas;Kanał\r\n", kCsvRfc4180, false},
        FormatAppendCase{"pl_onto_rfc", "Time,Channel\r\n", kCsvExcelPl, false},
        FormatAppendCase{"pl_onto_semicolons_without_mark", "Time;Channel\r\n", kCsvExcelPl, false},
        FormatAppendCase{"rfc_onto_commas_with_mark", std::string(kBom) + "Time,Channel\r\n", kCsvRfc4180, false}),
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
    // Start fails and the error is the path, ": ", then the reason: the system's text for a
    // missing folder, or a refusal of /dev/full because it is neither a regular file nor a
    // terminal.
    EXPECT_FALSE(recorder.Start(GetParam().path, English(), &error));
    EXPECT_EQ(error, std::string(GetParam().path) + ": " + GetParam().reason);
    EXPECT_FALSE(recorder.Recording());
    // A recorder whose Start failed refuses Append as well.
    EXPECT_FALSE(recorder.Append({Hall()}, std::chrono::system_clock::now()));
}

INSTANTIATE_TEST_SUITE_P(Paths, RecorderRefusal,
                         ::testing::Values(RefusedCase{"/no/such/folder/r.csv", "No such file or directory"},
                                           RefusedCase{"/dev/full", "not a regular file or a terminal"}));

}  // namespace
