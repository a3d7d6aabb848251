/*
 * Tests for the channel grid's cell rules and its edit rules. Cell cases fill in one channel
 * record and, if asked, a status readout, then compare the text and colour that ComputeChannelCell
 * gives. Edit tests run FinishEdit, StartEdit, VerifyKey, CheckBoxChanged and UnitPicked through a
 * context that holds the document, a RecordingPrompts and the English table. They then check the
 * record, the outcome, and the message texts and sounds that were recorded. Each edit test starts
 * from the Edits SetUp state: channel 2 holds a temperature serial with limits 10 and 30, and
 * channel 5 holds a second serial.
 */
#include "channels/cell_rules.h"
#include "channels/edit_rules.h"
#include "model/rom_code.h"
#include "model/sensor_catalogue.h"

#include "recording_prompts.h"
#include "test_frames.h"

#include <gtest/gtest.h>

using namespace qtm;
using qtm::test::Bytes;

namespace {

// Every rule call in these tests gets the built-in English table, so each expected text is the
// English wording unless a case expects another.
const StringTable& En()
{
    return StringTable::BuiltIn(Language::English);
}

// Test serial numbers. The first two hex digits of each one match the family byte the cases set
// beside it.
constexpr const char* kDs18b20 = "28FF4C60911604B4";
constexpr const char* kDs2438 = "26FF4C60911604CB";
constexpr const char* kDs2762 = "30FF4C60911604BE";
constexpr const char* kDs2408 = "29FF4C6091160489";
// Differs from kDs18b20 only in its last digit. The tests expect it to be refused as a CRC error
// and shown as "ERR!".
constexpr const char* kBadCrc = "28FF4C60911604B5";

// Stores a three-byte readout for a row: the status byte, then the value high byte first. The
// address is 0x0600 + 12 * row, so row 4 gives 0x0630. For example, 2150 (0x0866) becomes {status,
// 0x08, 0x66}, and -1025 goes through uint16 0xFBFF to give a high byte of 0xFB.
void SetStatus(CQtmUtilDoc& doc, int row, std::uint8_t status, std::int16_t value)
{
    doc.StoreChannelStatus(Bytes{status, static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8),
                                 static_cast<std::uint8_t>(value & 0xFF)},
                           static_cast<std::uint16_t>(0x0600 + 12 * row));
}

// One grid cell case. It sets the serial, family and type of row 4, and optionally a status and
// value. It expects a text and background for one column index.
struct CellCase {
    const char* name;
    const char* sensorsn;
    int family, type;
    int status;  // -1: not read
    std::int16_t value;
    int column;
    std::string text;
    Rgb background;
};

class Cells : public ::testing::TestWithParam<CellCase> {};

}  // namespace

// Every case uses row 4, so the readout address in SetStatus and the record being read always
// match.
TEST_P(Cells, FollowTheRecord)
{
    const CellCase& c = GetParam();
    CQtmUtilDoc doc;
    ChannelConfig& rec = doc.Channel(4);
    rec.sensorsn = c.sensorsn;
    rec.sensorfamily = c.family;
    rec.sensortype = c.type;
    // A negative status stores no readout at all. The UnreadStatus cases then expect an empty text
    // on white.
    if (c.status >= 0)
        SetStatus(doc, 4, static_cast<std::uint8_t>(c.status), c.value);
    const ChannelCell cell = ComputeChannelCell(doc, 4, c.column, En());
    EXPECT_EQ(cell.text, c.text);
    EXPECT_EQ(cell.background, c.background);
}

using namespace colour;

// Worked values from the cases. A DS18B20 raw value of 2150 shows as "  21.50" (hundredths, padded
// to seven characters). A type-1 DS2438 value of 10132 shows as "1013.20" (tenths). A DS2408 shows
// 0x0F as four hex digits for type 2, and 0xA5 as two for type 3. Each case name becomes the test
// name.
INSTANTIATE_TEST_SUITE_P(
    Rules, Cells,
    ::testing::Values(
        CellCase{"UnreadStatusValue", kDs18b20, 0x28, 0, -1, 0, 9, "", kWhite},
        CellCase{"UnreadStatusBits", kDs18b20, 0x28, 0, -1, 0, 13, "", kWhite},
        CellCase{"Ds18b20Value", kDs18b20, 0x28, 0, 0x26, 2150, 9, "  21.50", kGreen},
        CellCase{"BelowLoIsBlue", kDs18b20, 0x28, 0, 0x2E, 420, 9, "   4.20", kBlue},
        CellCase{"AboveHiIsRed", kDs18b20, 0x28, 0, 0x36, 3510, 9, "  35.10", kRed},
        CellCase{"EmptySerialShowsNoValue", "", 0, 0, 0x26, 2150, 9, "   ", kGreen},
        CellCase{"EmptySerialIsLen", "", 0, 0, -1, 0, 1, "LEN!", kRed},
        CellCase{"BadCrcIsErr", kBadCrc, 0x28, 0, -1, 0, 1, "ERR!", kRed},
        CellCase{"GoodSerialIsOk", kDs18b20, 0x28, 0, -1, 0, 1, "OK", kGreen},
        CellCase{"BadCrcHasNoUnit", kBadCrc, 0x28, 0, 0x26, 0, 6, "   ", kWhite},
        CellCase{"Co2Unscaled", kDs2438, 0x26, 7, 0x26, 650, 9, " 650.00", kGreen},
        CellCase{"PressureTenths", kDs2438, 0x26, 1, 0x26, 10132, 9, "1013.20", kGreen},
        CellCase{"Ds2438Type0Units", kDs2438, 0x26, 0, 0x26, 0, 6, "---", kWhite},
        CellCase{"Ds2438Type0ValueUnit", kDs2438, 0x26, 0, 0x26, 0, 10, "???", kWhite},
        CellCase{"Ds2408OutputFourDigits", kDs2408, 0x29, 2, 0x26, 0x0F, 9, "000F", kGreen},
        CellCase{"Ds2408TypeThreeTwoDigits", kDs2408, 0x29, 3, 0x26, 0xA5, 9, "A5", kGreen},
        CellCase{"Ds2408Type0ValueUnitIsDO", kDs2408, 0x29, 0, 0x26, 0, 10, "DO", kWhite},
        CellCase{"UnknownFamilyUnit", "2DFF4C609116047D", 0x2D, 0, 0x26, 0, 6, "!!!", kWhite},
        CellCase{"UnknownFamilyValue", "2DFF4C609116047D", 0x2D, 0, 0x26, 150, 9, "!   1.50", kGreen},
        CellCase{"Pt100", kDs2762, 0x30, 1, 0x26, 2315, 10, "°C PT100", kWhite},
        CellCase{"AlarmColumnSet", kDs18b20, 0x28, 0, 0x08, 0, 11, "AL!", kLightYellow},
        CellCase{"AlarmColumnClear", kDs18b20, 0x28, 0, 0x00, 0, 12, "---", kWhite},
        CellCase{"NotEnabled", kDs18b20, 0x28, 0, 0x00, 0, 13, "No", kLightYellow},
        CellCase{"Busy", kDs18b20, 0x28, 0, 0x01, 0, 15, "Yes", kLightYellow},
        CellCase{"CrcError", kDs18b20, 0x28, 0, 0x80, 0, 17, "ERR!", kLightYellow}),
    [](const auto& info) { return std::string(info.param.name); });

// A row with modified set is pink in any column. Clearing the flag brings back white. Column 7's
// check mark follows the record's enable field, which is 0 here.
TEST(Cells, ChangedRowsArePink)
{
    CQtmUtilDoc doc;
    doc.Channel(0).sensorsn = kDs18b20;
    doc.Channel(0).modified = 1;
    EXPECT_EQ(ComputeChannelCell(doc, 0, 0, En()).background, kPink);
    EXPECT_EQ(ComputeChannelCell(doc, 0, 8, En()).background, kPink);
    doc.Channel(0).modified = 0;
    EXPECT_EQ(ComputeChannelCell(doc, 0, 3, En()).background, kWhite);
    EXPECT_EQ(ComputeChannelCell(doc, 0, 7, En()).check, 0);
}

// Whatever was computed before, and in whichever order, a cell shows its record: the verdict column
// after a refused entry's mark, and the row read backwards as forwards. Computing leaves the
// record's stored texts alone.
TEST(Cells, AnyCellAloneShowsItsRecordAndChangesNothing)
{
    CQtmUtilDoc doc;
    doc.channelCount = 10;
    doc.Channel(3).sensorsn = kDs18b20;
    doc.Channel(3).sensorfamily = 0x28;
    doc.Channel(5).sensorsn = kDs2438;
    SetStatus(doc, 3, 0x26, 2150);
    test::RecordingPrompts prompts;
    EditContext ctx{doc, prompts, En()};
    // The refused edit leaves "!!!" in the stored check text. The computed verdict below must
    // still come from the serial in the record.
    ASSERT_EQ(FinishEdit(ctx, 3, grid::kSerialNumber, kDs2438), EditOutcome::Refused);  // channel 5 has it
    ASSERT_EQ(doc.Channel(3).snCheckText, "!!!");

    const ChannelCell verdict = ComputeChannelCell(doc, 3, grid::kSerialCheck, En());
    EXPECT_EQ(verdict.text, "OK");
    EXPECT_EQ(verdict.background, kGreen);
    // Computing every column from last to first and then first to last must give the same texts.
    // This proves that no cell depends on a cell computed before it.
    std::vector<std::string> backwards(kGridColumns);
    for (int column = kGridColumns - 1; column >= 0; --column)
        backwards[static_cast<std::size_t>(column)] = ComputeChannelCell(doc, 3, column, En()).text;
    for (int column = 0; column < kGridColumns; ++column)
        EXPECT_EQ(ComputeChannelCell(doc, 3, column, En()).text, backwards[static_cast<std::size_t>(column)]) << column;
    EXPECT_EQ(backwards[grid::kValue], "  21.50");
    // ComputeChannelCell only reads. The stored check text and the kept value text (set only by
    // StoreValueText) stay as they were.
    EXPECT_EQ(doc.Channel(3).snCheckText, "!!!");
    EXPECT_EQ(doc.GetChannelState(3).valueText, "");
}

TEST(Cells, TheDs2408OffersItsTwoEntries)
{
    CQtmUtilDoc doc;
    doc.Channel(9).sensorsn = kDs2408;
    doc.Channel(9).sensorfamily = 0x29;
    doc.Channel(9).sensortype = 1;
    // With type 1, column 6 shows "DI" and offers its choices as numbered lines, each ending in a
    // newline. UnitPicked is given the same list format.
    const ChannelCell unit = ComputeChannelCell(doc, 9, 6, En());
    EXPECT_EQ(unit.text, "DI");
    EXPECT_EQ(unit.listEntries, "1- DI\n2- DO\n");
}

// The value text kept with a readout: what the value column shows, once there is a readout of a
// sensor, and the last one kept while there is none.
TEST(ValueText, IsTheShownValueOfTheLastReadoutOfASensor)
{
    CQtmUtilDoc doc;
    ChannelConfig& rec = doc.Channel(9);
    rec.sensorsn = kDs2408;
    rec.sensorfamily = 0x29;
    rec.sensortype = 1;
    // With no readout stored, the kept value text stays empty.
    StoreValueText(doc, 9);
    EXPECT_EQ(doc.GetChannelState(9).valueText, "");  // nothing read yet
    SetStatus(doc, 9, 0x26, 0xA5);
    // 0xA5 with type 1 is kept as four hex digits, "00A5". Switching to type 3 makes it "A5".
    StoreValueText(doc, 9);
    EXPECT_EQ(doc.GetChannelState(9).valueText, "00A5");
    rec.sensortype = 3;
    StoreValueText(doc, 9);
    EXPECT_EQ(doc.GetChannelState(9).valueText, "A5");
    // Once the serial fails its CRC, a new readout is not kept: the text stays "A5". The value
    // cell meanwhile shows three blanks.
    rec.sensorsn = kBadCrc;
    SetStatus(doc, 9, 0x26, 0x5A);
    StoreValueText(doc, 9);
    EXPECT_EQ(doc.GetChannelState(9).valueText, "A5");
    EXPECT_EQ(ComputeChannelCell(doc, 9, grid::kValue, En()).text, "   ");
}

// The number behind the shown value, for scripts: in the sensor's units, exact to the raw value;
// none for a bit pattern.
TEST(ScaledValue, IsTheShownValueAsANumber)
{
    // Raw 2153 in hundredths gives 21.53, and raw -1025 gives -10.25. A DS2438 of type 10 uses
    // tenths, so 1234 gives 123.4. A DS2408 pattern has no number, only its hex text.
    EXPECT_EQ(ScaledValue(family::kDS18B20, 0, 2153), 21.53);
    EXPECT_EQ(ScaledValueText(family::kDS18B20, 0, 2153), "  21.53");
    EXPECT_EQ(ScaledValue(family::kDS18B20, 0, -1025), -10.25);
    EXPECT_EQ(ScaledValue(family::kDS2438, 10, 1234), 123.4);  // a Pt1000 in tenths
    EXPECT_EQ(ScaledValue(family::kDS2408, 1, 0xA5), std::nullopt);
    EXPECT_EQ(ScaledValueText(family::kDS2408, 1, 0xA5), "00A5");
}

namespace {

// Fixture for edits. The ten-channel document has channel 2 as an edited DS18B20 with text limits
// and channel 5 holding kDs2438, so a duplicate serial can be tried.
class Edits : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.channelCount = 10;
        ChannelConfig& c = doc.Channel(2);
        c.sensorsn = kDs18b20;
        c.sensorfamily = 0x28;
        c.templo = "10";
        c.temphi = "30";
        doc.Channel(5).sensorsn = kDs2438;
    }

    // Edits go to row 2 unless a row is given. The outcome from FinishEdit is returned unchanged.
    EditOutcome Finish(int column, const std::string& text, int row = 2) { return FinishEdit(ctx, row, column, text); }
    // Collects the texts of the recorded messages in the order they were shown, dropping their
    // captions.
    std::vector<std::string> Said() const
    {
        std::vector<std::string> t;
        for (const Message& m : prompts.Messages())
            t.push_back(m.text);
        return t;
    }

    CQtmUtilDoc doc;
    test::RecordingPrompts prompts;
    // Declared after doc and prompts, so by member order the context binds to members that are
    // already constructed.
    EditContext ctx{doc, prompts, En()};
};

}  // namespace

TEST_F(Edits, SerialNumbers)
{
    EXPECT_EQ(Finish(0, "28FF4C60911604B5"), EditOutcome::Refused);  // CRC
    EXPECT_EQ(doc.Channel(2).snCheckText, "ERR!!!");
    EXPECT_EQ(doc.Channel(2).sensorsn, kDs18b20);
    EXPECT_EQ(Finish(0, "28FF"), EditOutcome::Refused);
    EXPECT_EQ(doc.Channel(2).snCheckText, "ERR???");
    EXPECT_EQ(Finish(0, kDs2408), EditOutcome::Refused);  // not a family that can be typed
    EXPECT_EQ(doc.Channel(2).snCheckText, "???");
    EXPECT_EQ(Finish(0, kDs2438), EditOutcome::Refused);  // channel 5 has it
    EXPECT_EQ(doc.Channel(2).snCheckText, "!!!");
    EXPECT_EQ(prompts.Sounds(), (std::vector<SoundKind>{SoundKind::Error, SoundKind::Error}));
    // Entering the serial the row already has is Unchanged and does not mark the row modified.
    EXPECT_EQ(Finish(0, kDs18b20), EditOutcome::Unchanged);
    EXPECT_EQ(doc.Channel(2).modified, 0);
    EXPECT_EQ(Finish(0, kDs2762), EditOutcome::Committed);
    EXPECT_EQ(doc.Channel(2).snCheckText, "OK!!!");
    EXPECT_TRUE(doc.modified);
    // Row 7 starts with no serial, yet clearing it still commits and marks that row modified.
    EXPECT_EQ(Finish(0, "", 7), EditOutcome::Committed);  // clearing is always a change
    EXPECT_EQ(doc.Channel(7).modified, 1);
}

TEST_F(Edits, APastedSerialNumberReachesTheModuleAsItReads)
{
    // Pasted text skips the editor's upper-casing; lower-case digits must not travel as zeros.
    EXPECT_EQ(Finish(0, "28abcd5e0b000078"), EditOutcome::Committed);
    EXPECT_EQ(doc.Channel(2).sensorsn, "28ABCD5E0B000078");
    EXPECT_EQ(doc.Channel(2).snCheckText, "OK!!!");
    // Bytes 1 to 8 of the built block are the serial's eight bytes, in the order they are written.
    ASSERT_TRUE(doc.BuildChannelBlock(2));
    const ChannelBlock& b = doc.GetChannelBlock();
    EXPECT_EQ(Bytes(b.begin() + 1, b.begin() + 9), (Bytes{0x28, 0xAB, 0xCD, 0x5E, 0x0B, 0x00, 0x00, 0x78}));

    // Sixteen characters that are not all hex digits are refused: the G must not borrow the
    // digit before it and pass the CRC as a copy of another serial number.
    EXPECT_EQ(Finish(0, "28FF4C60911604BG"), EditOutcome::Refused);
    EXPECT_EQ(doc.Channel(2).snCheckText, "ERR!!!");
    EXPECT_EQ(doc.Channel(2).sensorsn, "28ABCD5E0B000078");
}

// The serial is set directly, so FinishEdit's upper-casing never runs. The block then carries
// eight 0xFF bytes in place of the serial.
TEST(ChannelBlockSerial, OnlySixteenHexDigitsNameASensor)
{
    CQtmUtilDoc doc;
    ChannelConfig& c = doc.Channel(0);
    c.sensorfamily = 0x28;
    // However it got there, a text that is not hex never becomes a sensor of zeros.
    c.sensorsn = "28abcd5e0b000078";
    ASSERT_TRUE(doc.BuildChannelBlock(0));
    const ChannelBlock& b = doc.GetChannelBlock();
    EXPECT_EQ(Bytes(b.begin() + 1, b.begin() + 9), Bytes(8, 0xFF));
    // HexPairToByte accepts only upper-case hex digits: one lower-case letter in the pair gives no
    // byte.
    EXPECT_EQ(HexPairToByte('2', 'g'), std::nullopt);
    EXPECT_EQ(HexPairToByte('a', 'B'), std::nullopt);
    EXPECT_EQ(HexPairToByte('A', 'B'), 0xAB);
}

// One limit edit on row 2, with the texts expected for templo and temphi afterwards.
struct LimitCase {
    const char* name;
    int column;
    const char* text;
    EditOutcome outcome;
    const char* templo;
    const char* temphi;
    const char* message;  // null: none
};

// The expected warning texts. Which one appears depends on the column edited and the check that
// fails.
constexpr const char* kLowAboveHigh = "Low Value > Hi Value\nAdjusting Hi Value.";
constexpr const char* kHighBelowLow = "Lo Value > Hi Value.\nAdjusting Value Lo.";
constexpr const char* kBadLow = "Incorrect Lo Value.\nCorrect Value from -55 °C to 125 °C.";
constexpr const char* kBadHigh = "Incorrect Hi Value.\nCorrect Value from -55 °C to 125 °C.";

// Each case runs in a fresh Edits fixture, so every entry starts from limits 10 and 30.
class Limits : public Edits, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, AreCheckedAgainstTheSensorAndEachOther)
{
    const LimitCase& c = GetParam();
    EXPECT_EQ(Finish(c.column, c.text), c.outcome);
    EXPECT_EQ(doc.Channel(2).templo, c.templo);
    EXPECT_EQ(doc.Channel(2).temphi, c.temphi);
    if (!c.message) {
        EXPECT_TRUE(prompts.Messages().empty());
    } else {
        EXPECT_EQ(Said(), std::vector<std::string>{c.message});
    }
}

// Column 3 is the low limit and column 4 the high one. For example, low 40 over high 30 sets both
// to 40, and high 5 under low 10 sets both to 5. "-0" is kept as typed, and 126 is refused against
// the range -55 to 125.
INSTANTIATE_TEST_SUITE_P(
    Entries, Limits,
    ::testing::Values(LimitCase{"LowAboveHighAdjustsBoth", 3, "40", EditOutcome::Committed, "40", "40", kLowAboveHigh},
                      LimitCase{"EqualIsFine", 4, "10", EditOutcome::Committed, "10", "10", nullptr},
                      LimitCase{"HighBelowLowAdjustsBoth", 4, "5", EditOutcome::Committed, "5", "5", kHighBelowLow},
                      LimitCase{"LoneMinus", 3, "-", EditOutcome::Refused, "10", "30", kBadLow},
                      LimitCase{"Empty", 4, "", EditOutcome::Refused, "10", "30", kBadHigh},
                      LimitCase{"TrailingMinus", 3, "5-", EditOutcome::Refused, "10", "30", kBadLow},
                      LimitCase{"MinusZero", 3, "-0", EditOutcome::Committed, "-0", "30", nullptr},
                      LimitCase{"OutOfRange", 4, "126", EditOutcome::Refused, "10", "30", kBadHigh},
                      LimitCase{"Same", 3, "10", EditOutcome::Unchanged, "10", "30", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Edits, LimitsSetThTlWriteOnlyForTemperatureSensors)
{
    // With writeThTl on, a committed limit on family 0x10 sets thTlWrite. On channel 5, a type-1
    // DS2438 clears it even though it was set.
    doc.Config().writeThTl = 1;
    doc.Channel(2).sensorfamily = 0x10;
    ASSERT_EQ(Finish(3, "12"), EditOutcome::Committed);
    EXPECT_EQ(doc.Channel(2).thTlWrite, 1);
    ChannelConfig& c = doc.Channel(5);
    c.sensorfamily = 0x26;
    c.sensortype = 1;
    c.templo = "900";
    c.temphi = "1100";
    c.thTlWrite = 1;
    ASSERT_EQ(Finish(3, "950", 5), EditOutcome::Committed);
    EXPECT_EQ(c.thTlWrite, 0);
}

TEST_F(Edits, ALimitOnAnUnknownSensorBecomesZeroAfterAWarning)
{
    // Channel 6 has no family set, so its limit entry meets the unrecognised-sensor warning first.
    ChannelConfig& c = doc.Channel(6);
    c.templo = "5";
    c.temphi = "9";
    // The entry becomes "0", which is below the low limit 5: both limits are adjusted to it.
    EXPECT_EQ(Finish(4, "77", 6), EditOutcome::Committed);
    EXPECT_EQ(Said(), (std::vector<std::string>{"Unrecognized or no sensor.", kHighBelowLow}));
    EXPECT_EQ(c.templo, "0");
    EXPECT_EQ(c.temphi, "0");
}

// One offset edit in column 5. Unlike LimitCase, an empty message string means no message is
// expected.
struct OffsetCase {
    const char* name;
    int family, type;
    const char* text;
    EditOutcome outcome;
    const char* stored;
    std::string message;
};

class Offsets : public Edits, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(Offsets, FollowTheOffsetTable)
{
    const OffsetCase& c = GetParam();
    ChannelConfig& rec = doc.Channel(2);
    rec.sensorfamily = c.family;
    rec.sensortype = c.type;
    EXPECT_EQ(Finish(5, c.text), c.outcome);
    EXPECT_EQ(rec.tempoffset, c.stored);
    if (c.message.empty()) {
        EXPECT_TRUE(prompts.Messages().empty());
    } else {
        EXPECT_EQ(Said(), std::vector<std::string>{c.message});
    }
}

// Example ranges and formats. A DS18B20 accepts ±1.27 and refuses 1.28, keeping "0". " 0.5 " on a
// type-1 DS2438 is trimmed and stored as "0.50", while type 11 keeps "0.5". An unrecognised type
// commits "0.00" after a warning whose text depends on the family.
INSTANTIATE_TEST_SUITE_P(
    Entries, Offsets,
    ::testing::Values(
        OffsetCase{"Ds18b20Edge", 0x28, 0, "1.27", EditOutcome::Committed, "1.27", ""},
        OffsetCase{"Ds18b20Over", 0x28, 0, "1.28", EditOutcome::Refused, "0",
                   "Incorrect Value.\nCorrect Value from -1.27 °C to 1.27 °C."},
        OffsetCase{"Ds2438PressureFormatted", 0x26, 1, " 0.5 ", EditOutcome::Committed, "0.50", ""},
        OffsetCase{"Ds2438VoltageAsTyped", 0x26, 11, "0.5", EditOutcome::Committed, "0.5", ""},
        OffsetCase{"Ds2438Co2", 0x26, 7, "-1.5", EditOutcome::Committed, "-1.50", ""},
        OffsetCase{"Ds2762OverIsPolish", 0x30, 2, "13", EditOutcome::Refused, "0", "Wartość prawidłowa od -12.7°C do 12.7°C"},
        OffsetCase{"Ds2438UnknownType", 0x26, 0, "1", EditOutcome::Committed, "0.00", "Unrecognized or no sensor."},
        OffsetCase{"OtherFamily", 0x29, 1, "1", EditOutcome::Committed, "0.00", "Nie rozpoznany lub brak czujnika"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Edits, WhichCellsOpenAndWhichKeysTheyTake)
{
    // Column 0 opens in upper case and column 2 does not. Columns 6 and 9 never open.
    EXPECT_TRUE(StartEdit(doc, 2, 0).open);
    EXPECT_TRUE(StartEdit(doc, 2, 0).upperCase);
    EXPECT_FALSE(StartEdit(doc, 2, 2).upperCase);
    EXPECT_FALSE(StartEdit(doc, 2, 6).open);
    EXPECT_FALSE(StartEdit(doc, 2, 9).open);
    // With family 0x01, the limit and offset columns 3 to 5 stay shut, while column 2 still opens.
    doc.Channel(2).sensorfamily = 0x01;
    for (int column : {3, 4, 5})
        EXPECT_FALSE(StartEdit(doc, 2, column).open) << column;
    EXPECT_TRUE(StartEdit(doc, 2, 2).open);

    // '-' is accepted in a limit column, and '.' only in the offset column. Backspace always
    // passes, and a digit is refused in column 1. The test expects a single error sound to be
    // recorded after these keys.
    EXPECT_TRUE(VerifyKey(prompts, 3, '-'));
    EXPECT_FALSE(VerifyKey(prompts, 3, '.'));
    EXPECT_TRUE(VerifyKey(prompts, 5, '.'));
    EXPECT_TRUE(VerifyKey(prompts, 4, 0x08));  // backspace
    EXPECT_FALSE(VerifyKey(prompts, 1, '1'));
    EXPECT_EQ(prompts.Sounds(), std::vector<SoundKind>{SoundKind::Error});
}

TEST_F(Edits, CheckBoxesAndTheUnitList)
{
    // Column 7 writes enable and column 8 writes set. Ticking a box to the value it already has is
    // Unchanged.
    EXPECT_EQ(CheckBoxChanged(ctx, 3, 7, 1), EditOutcome::Committed);
    EXPECT_EQ(doc.Channel(3).enable, 1);
    EXPECT_EQ(CheckBoxChanged(ctx, 3, 7, 1), EditOutcome::Unchanged);
    EXPECT_EQ(CheckBoxChanged(ctx, 3, 8, 1), EditOutcome::Committed);
    EXPECT_EQ(doc.Channel(3).set, 1);

    // The answer is queued before the pick, because UnitPicked asks for confirmation. The question
    // repeats the picked option number and the whole list.
    prompts.AnswerNext(true);
    EXPECT_EQ(UnitPicked(ctx, 4, 2, "1- DI\n2- DO\n"), EditOutcome::Committed);
    EXPECT_EQ(doc.Channel(4).sensortype, 2);
    EXPECT_EQ(doc.Channel(4).modified, 1);
    EXPECT_EQ(Said().back(), "Wybrano opcję :  2,\nCzy zmienić wartosc parametru?\nOpcje :\n1- DI\n2- DO\n");
    // A declined confirmation leaves the type at 2 and reports Unchanged.
    prompts.AnswerNext(false);
    EXPECT_EQ(UnitPicked(ctx, 4, 1, "1- DI\n2- DO\n"), EditOutcome::Unchanged);
    EXPECT_EQ(doc.Channel(4).sensortype, 2);
}
