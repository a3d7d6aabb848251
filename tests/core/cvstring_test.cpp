/*
 * Tests CVString's conversion of hex text into a fixed-size byte buffer and its range-checked
 * integer and double parsing, the latter two driven by tables of texts and expected results. It
 * also tests how a locale name or a setting text selects the program's language.
 */
#include "base/cvstring.h"
#include "app/language.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qtm;

TEST(CVString, HexPairsToBytes)
{
    std::vector<std::uint8_t> bytes(2);
    CVString s("28ff");
    EXPECT_TRUE(s.HexToBytes(bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x28, 0xFF}));
    // Text gives the digits upper-cased.
    EXPECT_EQ(s.Text(), "28FF");

    std::vector<std::uint8_t> one(1);
    // An odd digit count fills whole bytes only: "ABC" into one byte gives 0xAB, and the C is
    // unused.
    EXPECT_TRUE(CVString("ABC").HexToBytes(one));
    EXPECT_EQ(one[0], 0xAB);

    // Never past the destination.
    std::vector<std::uint8_t> small(1, 0);
    // Six digits into one byte fill only that byte and still succeed.
    EXPECT_TRUE(CVString("112233").HexToBytes(small));
    EXPECT_EQ(small[0], 0x11);
}

TEST(CVString, RefusesWhatIsNotAHexDigit)
{
    // A character outside the hex digits never stands for a digit; the bytes stay as they were.
    for (const char* text : {"2A1G", "G1", "2A 1", "+1", "0x"}) {
        // The 0x55 fill would reveal any partial write; "2A1G" fails without touching the first
        // byte, so the whole text is checked before anything is written.
        std::vector<std::uint8_t> bytes(2, 0x55);
        EXPECT_FALSE(CVString(text).HexToBytes(bytes)) << text;
        EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x55, 0x55})) << text;
    }
}

// value is a double so that the integer and double tables can share one case type.
struct NumberCase {
    const char* text;
    bool ok;
    double value;
};

class IntInRange : public ::testing::TestWithParam<NumberCase> {};

TEST_P(IntInRange, DigitsWithALeadingMinusOnly)
{
    std::int32_t v = 99;
    // On failure the expected value is 0, so a refused text sets v to zero rather than leaving 99;
    // the range is -55 to 125 inclusive.
    EXPECT_EQ(CVString(GetParam().text).ToIntInRange(-55, 125, v), GetParam().ok);
    EXPECT_EQ(v, static_cast<std::int32_t>(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(Texts, IntInRange,
                         ::testing::Values(NumberCase{"-5", true, -5}, NumberCase{"125", true, 125},
                                           NumberCase{"-55", true, -55}, NumberCase{"126", false, 0},
                                           NumberCase{"-", false, 0}, NumberCase{"5-", false, 0},
                                           NumberCase{"+5", false, 0}, NumberCase{"", false, 0},
                                           NumberCase{"1.5", false, 0}, NumberCase{" 5", false, 0},
                                           NumberCase{"99999999999999999999", false, 0}));

class DoubleInRange : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DoubleInRange, DigitsAndPointsWithALeadingSign)
{
    double v = 99;
    // "1.2.3" is accepted as 1.2, while an exponent form or a comma is refused.
    EXPECT_EQ(CVString(GetParam().text).ToDoubleInRange(-1.27, 1.27, v), GetParam().ok);
    EXPECT_DOUBLE_EQ(v, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, DoubleInRange,
                         ::testing::Values(NumberCase{"+1.27", true, 1.27}, NumberCase{"-1.27", true, -1.27},
                                           NumberCase{"1.2.3", true, 1.2}, NumberCase{"1.28", false, 0},
                                           NumberCase{"1,5", false, 0}, NumberCase{"+", false, 0},
                                           NumberCase{"1e0", false, 0}, NumberCase{"", false, 0}));

TEST(Language, PolishForAnyPolishLocaleEnglishOtherwise)
{
    // "pl" counts with or without a territory, encoding or modifier suffix, but "plx" does not.
    for (const char* polish : {"pl", "pl_PL", "pl_PL.UTF-8", "pl_PL@euro"})
        EXPECT_EQ(LanguageForLocale(polish), Language::Polish) << polish;
    for (const char* other : {"de_DE.UTF-8", "en_US", "C", "", "plx"})
        EXPECT_EQ(LanguageForLocale(other), Language::English) << other;
    EXPECT_EQ(ParseLanguage("pl"), Language::Polish);
    EXPECT_EQ(ParseLanguage("en"), Language::English);
    // An unknown language code gives nullopt rather than a default.
    EXPECT_EQ(ParseLanguage("de"), std::nullopt);
}
