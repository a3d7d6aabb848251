/*
 * Tests ParseNumber on plain decimal text for int, uint8_t, uint32_t and double. No sign and no
 * surrounding space is taken, leading zeros are, and the value must fit the target type. A refusal
 * leaves the target unchanged and, when a string is passed, stores a reason that quotes the text;
 * empty text gets a reason of its own. WithReason puts such a reason in brackets after a message.
 * A shared Check template starts each target at 42, so a refusal that wrote to it would show.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace qtm;

namespace {

struct NumberCase {
    const char* text;
    bool ok;
    long long value;  // when ok
    const char* why;  // when refused
};

// Lets gtest print a failing case as its quoted text.
std::ostream& operator<<(std::ostream& os, const NumberCase& c)
{
    return os << '"' << c.text << '"';
}

// Parses as T, starting from a value a refusal must leave alone.
template <typename T>
void Check(const NumberCase& c)
{
    T value = 42;
    std::string why;
    EXPECT_EQ(ParseNumber(c.text, value, &why), c.ok);
    if (c.ok) {
        EXPECT_EQ(static_cast<long long>(value), c.value);
        // A successful parse leaves the reason empty.
        EXPECT_EQ(why, "");
    } else {
        EXPECT_EQ(value, 42);
        EXPECT_EQ(why, c.why);
    }
}

class IntNumbers : public ::testing::TestWithParam<NumberCase> {};
TEST_P(IntNumbers, AsInt) { Check<int>(GetParam()); }
// 2147483647 is the int maximum and one more is too large. A leading space counts as "not a
// number", while a trailing space or ".5" counts as "something follows". Empty text gives a reason
// without quotes.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntNumbers,
    ::testing::Values(NumberCase{"0", true, 0, ""}, NumberCase{"247", true, 247, ""},
                      NumberCase{"007", true, 7, ""}, NumberCase{"2147483647", true, 2147483647, ""},
                      NumberCase{"2147483648", false, 0, "\"2147483648\": too large"},
                      NumberCase{"-5", false, 0, "\"-5\": no sign is allowed"},
                      NumberCase{"+5", false, 0, "\"+5\": no sign is allowed"},
                      NumberCase{"12x", false, 0, "\"12x\": something follows the number"},
                      NumberCase{"12 ", false, 0, "\"12 \": something follows the number"},
                      NumberCase{"1.5", false, 0, "\"1.5\": something follows the number"},
                      NumberCase{" 12", false, 0, "\" 12\": not a number"},
                      NumberCase{"x", false, 0, "\"x\": not a number"},
                      NumberCase{"", false, 0, "a number is missing"}));

class ByteNumbers : public ::testing::TestWithParam<NumberCase> {};
TEST_P(ByteNumbers, AsUint8) { Check<std::uint8_t>(GetParam()); }
// "-0" is refused for its sign even though its value would fit.
INSTANTIATE_TEST_SUITE_P(Bounds, ByteNumbers,
                         ::testing::Values(NumberCase{"255", true, 255, ""},
                                           NumberCase{"256", false, 0, "\"256\": too large"},
                                           NumberCase{"-0", false, 0, "\"-0\": no sign is allowed"}));

class Uint32Numbers : public ::testing::TestWithParam<NumberCase> {};
TEST_P(Uint32Numbers, AsUint32) { Check<std::uint32_t>(GetParam()); }
// A number far past even 64 bits is still reported as "too large", not as a different failure.
INSTANTIATE_TEST_SUITE_P(Bounds, Uint32Numbers,
                         ::testing::Values(NumberCase{"4294967295", true, 4294967295LL, ""},
                                           NumberCase{"4294967296", false, 0, "\"4294967296\": too large"},
                                           NumberCase{"99999999999999999999999", false, 0,
                                                      "\"99999999999999999999999\": too large"}));

struct FractionCase {
    const char* text;
    bool ok;
    double value;
    const char* why;
};

class Fractions : public ::testing::TestWithParam<FractionCase> {};

TEST_P(Fractions, AsDouble)
{
    const FractionCase& c = GetParam();
    double value = 42;
    std::string why;
    EXPECT_EQ(ParseNumber(c.text, value, &why), c.ok) << c.text;
    // Exact comparison works here because 0.25, 1 and 0.5 are exact in binary.
    EXPECT_EQ(value, c.ok ? c.value : 42) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
}

// A fraction may start with its point (".5"), but a point alone, an exponent and "nan" are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, Fractions,
    ::testing::Values(FractionCase{"0.25", true, 0.25, ""}, FractionCase{"1", true, 1, ""},
                      FractionCase{".5", true, 0.5, ""},
                      FractionCase{"-0.1", false, 0, "\"-0.1\": no sign is allowed"},
                      FractionCase{"0.5x", false, 0, "\"0.5x\": something follows the number"},
                      FractionCase{"1e-3", false, 0, "\"1e-3\": something follows the number"},
                      FractionCase{"nan", false, 0, "\"nan\": not a number"},
                      FractionCase{".", false, 0, "\".\": not a number"},
                      FractionCase{"", false, 0, "a number is missing"}));

// The two-argument form, with no reason string, still refuses and still leaves the value alone.
TEST(NumberText, WithoutAPlaceForTheReasonARefusalIsStillARefusal)
{
    int value = 3;
    EXPECT_FALSE(ParseNumber("-1", value));
    EXPECT_EQ(value, 3);
}

TEST(NumberText, TheReasonFollowsTheMessageOnlyWhenThereIsOne)
{
    // A non-empty reason is added after a space and in brackets; an empty one leaves the message
    // unchanged.
    EXPECT_EQ(WithReason("--address takes 1 to 247", "\"-3\": no sign is allowed"),
              "--address takes 1 to 247 (\"-3\": no sign is allowed)");
    EXPECT_EQ(WithReason("--address takes 1 to 247", ""), "--address takes 1 to 247");
}

}  // namespace
