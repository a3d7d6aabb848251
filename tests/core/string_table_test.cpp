#include "base/string_ids.h"
#include "base/string_table.h"
#include "link/transaction_result.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qtm;

TEST(StringTable, ParsesIdsAndCStringLiterals)
{
    std::string error;
    const auto table = StringTable::Parse("# comment\n"
                                          "\n"
                                          "32992 \"WARRING !\"\n"
                                          "  33035\t\"Error = %d\\\"\"  \r\n"
                                          "32914 kModbusAddressLabel \"Module address [1-247] \"\n"
                                          "1 \"a\\r\\n\\tb\\\\\"",
                                          &error);
    ASSERT_TRUE(table.has_value()) << error;
    EXPECT_EQ(table->Text(32992), "WARRING !");
    EXPECT_EQ(table->Text(33035), "Error = %d\"");
    EXPECT_EQ(table->Text(32914), "Module address [1-247] ");
    EXPECT_EQ(table->Text(1), "a\r\n\tb\\");
    EXPECT_EQ(table->Ids(), (std::vector<int>{1, 32914, 32992, 33035}));
    EXPECT_FALSE(table->Contains(2));
    EXPECT_EQ(table->Text(2), "#2");
}

struct BadTable {
    const char* data;
    const char* error;
};

class StringTableErrors : public ::testing::TestWithParam<BadTable> {};

TEST_P(StringTableErrors, SaysWhichLineIsWrong)
{
    std::string error;
    EXPECT_FALSE(StringTable::Parse(GetParam().data, &error).has_value());
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StringTableErrors,
    ::testing::Values(BadTable{"x \"a\"", "line 1: expected a positive numeric id"},
                      BadTable{"1 \"a\"\n0 \"b\"", "line 2: expected a positive numeric id"},
                      BadTable{"12\"a\"", "line 1: expected a blank and a quoted text after the id"},
                      BadTable{"12 a", "line 1: expected a blank and a quoted text after the id"},
                      BadTable{"12 kName", "line 1: expected a blank and a quoted text after the id"},
                      BadTable{"12 kName\"a\"", "line 1: expected a blank and a quoted text after the id"},
                      BadTable{"12 kName b \"a\"", "line 1: expected a blank and a quoted text after the id"},
                      BadTable{"12 \"open", "line 1: unterminated text or unknown escape"},
                      BadTable{"12 \"bad \\q\"", "line 1: unterminated text or unknown escape"},
                      BadTable{"12 \"a\" b", "line 1: unexpected characters after the text"},
                      BadTable{"12 \"a\"\n\n12 \"b\"", "line 3: id given twice"}));

TEST(BuiltInStrings, BothLanguagesHoldTheSameIds)
{
    const auto english = StringTable::BuiltIn(Language::English).Ids();
    const auto polish = StringTable::BuiltIn(Language::Polish).Ids();
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(english, polish);
}

// Every text the link can show must exist in both tables.
TEST(BuiltInStrings, EveryLinkMessageResolves)
{
    std::vector<int> used = {ids::kCaptionWarning, ids::kCaptionError, ids::kCaptionInformation,
                             ids::kCaptionQuestion, ids::kPortCloseFailedAtExit, ids::kPortOpenFailed,
                             ids::kPortAlreadyOpen, ids::kPortCloseFailed};
    std::vector<TransactionResult> results = {result::kNoConnection};
    for (int code = 0; code <= 255; ++code)
        results.push_back(ModuleResult(static_cast<std::uint8_t>(code)));
    for (TransactionResult r : results) {
        for (ReplyKind kind : {ReplyKind::Service, ReplyKind::Modbus}) {
            const ResultMessage m = MessageForResult(kind, r);
            used.push_back(m.textId);
            used.push_back(m.captionId);
        }
    }
    for (Language language : {Language::English, Language::Polish})
        for (int id : used)
            EXPECT_TRUE(StringTable::BuiltIn(language).Contains(id)) << id;
}

TEST(BuiltInStrings, EnglishTextsStandAsTheyAre)
{
    const StringTable& en = StringTable::BuiltIn(Language::English);
    EXPECT_EQ(en.Text(ids::kCaptionWarning), "WARRING !");
    EXPECT_EQ(en.Text(ids::kModbusUnknownError), "Program QtmUtil - Unknown protocol error.\nError code = %d\"");
    EXPECT_EQ(en.Text(ids::kServiceNoConnection),
              "QtmUtil Software - None module connection.\nCheck connection of module with computer.");
    EXPECT_EQ(StringTable::BuiltIn(Language::Polish).Text(ids::kCaptionWarning), "UWAGA !");
}

namespace {

// The printf directives of a text, in order: what the code fills in.
std::vector<std::string> Directives(const std::string& text)
{
    std::vector<std::string> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        std::size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ #0123456789.l", text[j]) != nullptr)
            ++j;
        if (j < text.size() && std::strchr("diuxXocfeEgGs%", text[j]) != nullptr)
            found.push_back(text.substr(i, j + 1 - i));
        i = j;
    }
    return found;
}

}  // namespace

// A translation that drops, adds or reorders a directive would show wrong numbers or none.
TEST(BuiltInStrings, TranslationsKeepTheDirectivesOfTheEnglishText)
{
    const StringTable& en = StringTable::BuiltIn(Language::English);
    const StringTable& pl = StringTable::BuiltIn(Language::Polish);
    for (int id : en.Ids())
        EXPECT_EQ(Directives(en.Text(id)), Directives(pl.Text(id))) << id;
}
