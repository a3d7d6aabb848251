/*
 * Checks JsonString's escaping and JsonWriter's output against exact expected text. The writer
 * writes each value straight into the stream it was given, with ", " between values and ": " after
 * a key. Each test builds a document through the chained calls and compares the whole string, so
 * any change to spacing or separators fails them.
 */
#include "json_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace qtm::cli;

namespace {

// One escaping case: the raw text, and the quoted JSON literal expected for it.
struct EscapeCase {
    std::string text;
    std::string json;
};

class Escaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, QuotesAndEscapes)
{
    EXPECT_EQ(JsonString(GetParam().text), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Escaping,
    ::testing::Values(EscapeCase{"", "\"\""}, EscapeCase{"Hall A", "\"Hall A\""},
                      EscapeCase{"say \"hi\"", "\"say \\\"hi\\\"\""}, EscapeCase{"C:\\dir", "\"C:\\\\dir\""},
                      EscapeCase{"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
                      EscapeCase{std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
                      EscapeCase{std::string("nul\0end", 7), "\"nul\\u0000end\""},
                      EscapeCase{"Błąd °C", "\"Błąd °C\""}));

TEST(JsonWriter, NestsObjectsAndArraysWithTheirSeparators)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.BeginObject().Key("channels").BeginArray();
    for (int k = 0; k < 2; ++k)
        json.BeginObject().Key("channel").Number(k).Key("raw").BeginObject().Key("value").Number(-5 * k).EndObject()
            .EndObject();
    // A key is escaped like a string value. An empty array closes at once as [].
    json.EndArray().Key("empty").BeginArray().EndArray().Key("none").Null().Key("name \"q\"").String("x");
    json.Key("list").BeginArray().Number(1).String("two").Null().BeginArray().Number(3).EndArray().EndArray();
    json.EndObject();
    EXPECT_EQ(out.str(), "{\"channels\": [{\"channel\": 0, \"raw\": {\"value\": 0}}, "
                         "{\"channel\": 1, \"raw\": {\"value\": -5}}], \"empty\": [], \"none\": null, "
                         "\"name \\\"q\\\"\": \"x\", \"list\": [1, \"two\", null, [3]]}");
}

TEST(JsonWriter, NumbersAsTheStreamWritesThem)
{
    std::ostringstream out;
    JsonWriter json(out);
    // The 16-bit types keep their full range in the output, -32768 and 65535, and the integer 0 is
    // written as 0.
    json.BeginArray().Number(std::int16_t{-32768}).Number(std::uint16_t{65535}).Number(21.5).Number(0).EndArray();
    EXPECT_EQ(out.str(), "[-32768, 65535, 21.5, 0]");
}

// A fraction is written in the fewest digits that read back as the same double, whatever the
// stream's precision: 2153 / 100.0 is 21.53 and not 21.5300; JSON has no NaN nor infinity.
TEST(JsonWriter, FractionsInTheirShortestExactFormAndNoNumberAsNull)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.BeginArray().Number(2153 / 100.0).Number(-0.25).Number(1234567.125).Number(1e-7).Number(100.0);
    json.Number(std::numeric_limits<double>::quiet_NaN()).Number(std::numeric_limits<double>::infinity());
    json.Number(-std::numeric_limits<double>::infinity()).EndArray();
    EXPECT_EQ(out.str(), "[21.53, -0.25, 1234567.125, 1e-07, 100, null, null, null]");
}

TEST(JsonWriter, TruthValuesAsWords)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.BeginObject().Key("cancelled").Bool(false).Key("done").Bool(true).EndObject();
    EXPECT_EQ(out.str(), "{\"cancelled\": false, \"done\": true}");
}

TEST(JsonWriter, WhatIsWrittenBetweenValuesStaysWhereItWasWritten)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.BeginObject().Key("general").BeginObject().EndObject();
    // The comma is written when the next member starts, so this newline lands before ", " and not
    // after it.
    out << '\n';
    json.Key("channels").BeginArray().EndArray();
    out << '\n';
    json.EndObject();
    EXPECT_EQ(out.str(), "{\"general\": {}\n, \"channels\": []\n}");
}

}  // namespace
