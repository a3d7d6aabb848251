// The module's 8-bit texts: the code page tables against glibc's iconv, and texts through the
// editor and the channel block, both ways (the .utl file's are with its other tests).
#include "base/code_page.h"
#include "channels/cell_rules.h"
#include "channels/edit_rules.h"
#include "model/qtm_util_doc.h"

#include "recording_prompts.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace qtm;

namespace {

const StringTable& En()
{
    return StringTable::BuiltIn(Language::English);
}

// One byte through iconv: its UTF-8, or nothing when iconv has no character for it.
std::optional<std::string> IconvDecode(const char* page, std::uint8_t byte)
{
    const iconv_t cd = iconv_open("UTF-8", page);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(out, outp);
}

struct PageCase {
    CodePage page;
    const char* iconvName;
};

class WindowsPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(WindowsPages, AgreeWithIconvAndGoBackByteForByte)
{
    const PageCase& c = GetParam();
    ASSERT_TRUE(IconvDecode(c.iconvName, 'A')) << "iconv lacks " << c.iconvName;
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string text = DecodeNarrow(byte, c.page);
        if (const auto expected = IconvDecode(c.iconvName, static_cast<std::uint8_t>(b))) {
            EXPECT_EQ(text, *expected) << "byte " << b;
        } else {
            // Windows passes a byte its page leaves undefined as the C1 control of its number.
            ++undefined;
            EXPECT_EQ(text, std::string({static_cast<char>(0xC2), static_cast<char>(b)})) << "byte " << b;
        }
        EXPECT_EQ(EncodeNarrow(text, c.page), byte) << "byte " << b;
    }
    EXPECT_EQ(undefined, 5);
}

INSTANTIATE_TEST_SUITE_P(Tables, WindowsPages,
                         ::testing::Values(PageCase{CodePage::Windows1250, "CP1250"},
                                           PageCase{CodePage::Windows1252, "CP1252"}),
                         [](const auto& info) { return std::string("Cp") + CodePageName(info.param.page); });

TEST(CodePage, Utf8TextIsCheckedNotTrusted)
{
    EXPECT_EQ(DecodeNarrow("Kot\xC5\x82ownia", CodePage::Utf8), "Kot\xC5\x82ownia");
    // A stray byte, a cut sequence, an overlong form and a surrogate each become U+FFFD.
    EXPECT_EQ(DecodeNarrow("a\xB3z", CodePage::Utf8), "a\xEF\xBF\xBDz");
    EXPECT_EQ(DecodeNarrow("a\xC5", CodePage::Utf8), "a\xEF\xBF\xBD");
    EXPECT_EQ(DecodeNarrow("\xC0\xAF", CodePage::Utf8), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(DecodeNarrow("\xED\xA0\x80", CodePage::Utf8), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // Text that is not UTF-8 cannot be encoded into any page.
    std::string refused;
    EXPECT_FALSE(EncodeNarrow("a\xB3z", CodePage::Windows1250, &refused));
    EXPECT_EQ(refused, "\xB3");
}

TEST(CodePage, NamesOfTheSettingAndTheCommandLine)
{
    for (const char* name : {"1250", "cp1250", "Windows-1250"})
        EXPECT_EQ(ParseCodePage(name), CodePage::Windows1250) << name;
    for (const char* name : {"1252", "CP1252"})
        EXPECT_EQ(ParseCodePage(name), CodePage::Windows1252) << name;
    for (const char* name : {"utf-8", "UTF8", "65001"})
        EXPECT_EQ(ParseCodePage(name), CodePage::Utf8) << name;
    for (const char* name : {"", "1251", "latin1"})
        EXPECT_FALSE(ParseCodePage(name)) << name;
    for (CodePage page : {CodePage::Windows1250, CodePage::Windows1252, CodePage::Utf8})
        EXPECT_EQ(ParseCodePage(CodePageName(page)), page);
}

// A location typed in the grid, its bytes in the module, and what the module gives back.
struct TextCase {
    const char* name;
    CodePage page;
    const char* typed;     // UTF-8
    const char* refused;   // the character the editor names; null: accepted
    const char* bytes;     // the channel block's bytes 15-23 (zero-filled)
    const char* readBack;  // UTF-8
};

class Locations : public ::testing::TestWithParam<TextCase> {};

TEST_P(Locations, ThroughTheEditorAndTheModuleBlock)
{
    const TextCase& c = GetParam();
    CQtmUtilDoc doc;
    doc.codePage = c.page;
    test::RecordingPrompts prompts;
    EditContext ctx{doc, prompts, En()};
    const EditOutcome outcome = FinishEdit(ctx, 4, grid::kPlace, c.typed);
    if (c.refused != nullptr) {
        EXPECT_EQ(outcome, EditOutcome::Refused);
        EXPECT_EQ(doc.Channel(4).place, "");
        ASSERT_EQ(prompts.Messages().size(), 1u);
        EXPECT_NE(prompts.Messages()[0].text.find(std::string("\"") + c.refused + "\""), std::string::npos)
            << prompts.Messages()[0].text;
        return;
    }
    ASSERT_EQ(outcome, EditOutcome::Committed);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(doc.Channel(4).place, c.typed);

    ASSERT_TRUE(doc.BuildChannelBlock(4));
    const ChannelBlock block = doc.GetChannelBlock();
    std::string expected(c.bytes);
    expected.resize(kPlaceLength, '\0');
    EXPECT_EQ(std::string(block.begin() + kPlaceOffset, block.end()), expected);

    // The module answers with the block it keeps.
    doc.StoreChannelBlock(block, static_cast<std::uint16_t>(512 + 24 * 4));
    EXPECT_EQ(doc.Channel(4).place, c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Locations,
    ::testing::Values(
        TextCase{"PolishInCp1250", CodePage::Windows1250, "\xC5\x81" "azienka", nullptr, "\xA3" "azienka",
                 "\xC5\x81" "azienka"},
        // Nine characters, not nine bytes of UTF-8.
        TextCase{"NineCharacters", CodePage::Windows1250, "Kot\xC5\x82ownia", nullptr, "Kot\xB3ownia", "Kot\xC5\x82ownia"},
        TextCase{"LongerKeepsNine", CodePage::Windows1250, "\xC5\xB9r\xC3\xB3" "d\xC5\x82o ciep\xC5\x82" "a", nullptr,
                 "\x8Fr\xF3" "d\xB3o ci", "\xC5\xB9r\xC3\xB3" "d\xC5\x82o ci"},
        TextCase{"EuroSign", CodePage::Windows1250, "100 \xE2\x82\xAC", nullptr, "100 \x80", "100 \xE2\x82\xAC"},
        TextCase{"CyrillicIsRefused", CodePage::Windows1250, "\xD0\x9A\xD0\xBE\xD1\x82", "\xD0\x9A", "", ""},
        TextCase{"EmojiIsRefused", CodePage::Windows1250, "Hall \xF0\x9F\x94\xA5", "\xF0\x9F\x94\xA5", "", ""},
        TextCase{"WesternInCp1252", CodePage::Windows1252, "Caf\xC3\xA9", nullptr, "Caf\xE9", "Caf\xC3\xA9"},
        TextCase{"PolishIsRefusedInCp1252", CodePage::Windows1252, "\xC5\x81" "azienka", "\xC5\x81", "", ""},
        TextCase{"Utf8FitsNineBytes", CodePage::Utf8, "\xC5\x81" "azienka", nullptr, "\xC5\x81" "azienka",
                 "\xC5\x81" "azienka"},
        // A character that would not fit whole in the nine bytes is left out, not cut.
        TextCase{"Utf8CutsBeforeACharacter", CodePage::Utf8, "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC4\x85\xC4\x99", nullptr,
                 "\xC5\x81\xC3\xB3" "d\xC5\xBA ", "\xC5\x81\xC3\xB3" "d\xC5\xBA "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
