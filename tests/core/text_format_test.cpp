#include "base/text_format.h"

#include <gtest/gtest.h>

using namespace qtm;

TEST(TextFormat, RendersTheDirectivesOfTheTables)
{
    EXPECT_EQ(FormatText("Error code = %d", {228}), "Error code = 228");
    EXPECT_EQ(FormatText("COM port%d, error = %d", {3, -5}), "COM port3, error = -5");
    EXPECT_EQ(FormatText("%02X|%03d|%04X", {10, 7, 0xBEEF}), "0A|007|BEEF");
    EXPECT_EQ(FormatText("%6.1f|%7.2f|%5.2f", {21.25, -1.5, 3}), "  21.2|  -1.50| 3.00");
    EXPECT_EQ(FormatText("%s = %c", {"ch", 'A'}), "ch = A");
    EXPECT_EQ(FormatText("100%% done"), "100% done");
}

// A text that asks for more or other arguments than it is given must not read past them.
TEST(TextFormat, KeepsDirectivesWithoutAFittingArgument)
{
    EXPECT_EQ(FormatText("Error = %d : port %d", {5}), "Error = 5 : port %d");
    EXPECT_EQ(FormatText("name %s", {42}), "name %s");
    EXPECT_EQ(FormatText("%n%p%", {1}), "%n%p%");
    EXPECT_EQ(FormatText("no directives", {1, 2}), "no directives");
}

// A string table comes from a file a user may edit: a giant field must not cost seconds and memory.
TEST(TextFormat, CapsFieldWidthAndPrecision)
{
    EXPECT_EQ(FormatText("%888888888s|", {"x"}).size(), 1024u + 1);
    EXPECT_EQ(FormatText("%-99999999999999999999d|", {7}).size(), 1024u + 1);
    EXPECT_EQ(FormatText("%.999999999f", {1.5}), "1." + std::string(1024, '0').replace(0, 1, "5"));
    EXPECT_EQ(FormatText("%.3s", {"abcdef"}), "abc");
}
