// The navigation tree's rules: the page each item shows, the warnings before a configuration
// was read, and the hint for a port that refuses access.
#include "app/navigation.h"
#include "link/port_access.h"
#include "model/qtm_util_doc.h"

#include "recording_prompts.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qtm {
namespace {

// One row of the table: the item text looked up in one language's strings, whether the
// configuration was read, and what must follow, namely the page, whether all views update, at most
// one warning with its caption, and the document's channel count.
struct NavigationCase {
    const char* name;
    Language language;
    const char* itemText;
    bool configRead;
    PageId page;
    bool updateAllViews;
    const char* warning;  // nullptr: none
    const char* caption;
    // The test starts every document at 100, so a row expecting 64 means navigating to that item
    // also cut the count to 64.
    int channelCount;     // afterwards, from 100
};

class NavigationTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationTest, ShowsThePageAfterAnyWarning)
{
    const NavigationCase& c = GetParam();
    test::RecordingPrompts prompts;
    CQtmUtilDoc doc;
    // Both fields are set before navigating because the warning and the cut to 64 depend on them.
    doc.configRead = c.configRead;
    doc.channelCount = 100;

    // Navigate matches the item text against the given language's strings, may change the
    // document, and records any message box in prompts.
    const auto step = Navigate(c.itemText, StringTable::BuiltIn(c.language), doc, prompts);

    // Every row names a known item; unknown text gives an empty result and is covered separately
    // below.
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->page, c.page);
    EXPECT_EQ(step->updateAllViews, c.updateAllViews);
    EXPECT_EQ(doc.channelCount, c.channelCount);
    const auto messages = prompts.Messages();
    // A row without a warning expects no message of any kind, not just no warning.
    if (c.warning == nullptr) {
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.warning);
        EXPECT_EQ(messages[0].caption, c.caption);
        EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    }
}

// The MODBUS rows expect this same text and the caption "Uwaga !" whether the English or the
// Polish table is used.
constexpr const char* kModbusWarning = "Nie odczytano konfiguracji głównej z urzadzenia- Obsługa 64 kanałów";

// "CaseIgnored" shows that letter case does not matter ("COMMUNICATION" finds the communication
// item). Only the communication item asks for all views to update. The channels and MODBUS items
// warn, and cut the count to 64, only while the configuration is unread.
INSTANTIATE_TEST_SUITE_P(Items, NavigationTest, ::testing::Values(
    NavigationCase{"Configuration", Language::English, "Configuration", false, PageId::Welcome, false, nullptr, nullptr, 100},
    NavigationCase{"CaseIgnored", Language::English, "COMMUNICATION", false, PageId::Connection, true, nullptr, nullptr, 100},
    NavigationCase{"Module", Language::English, "QTM-502K", false, PageId::Module, false, nullptr, nullptr, 100},
    NavigationCase{"ChannelsUnread", Language::English, "Measure channels", false, PageId::Channels, false,
                   "Do not read the main configuration of the device - Support for 64 channels", "WARRING !", 64},
    NavigationCase{"ChannelsRead", Language::English, "Measure channels", true, PageId::Channels, false, nullptr, nullptr, 100},
    NavigationCase{"ModbusUnreadEnglish", Language::English, "MODBUS monitoring", false, PageId::Modbus, false,
                   kModbusWarning, "Uwaga !", 64},
    NavigationCase{"ModbusRead", Language::English, "MODBUS monitoring", true, PageId::Modbus, false, nullptr, nullptr, 100},
    NavigationCase{"PolishCommunication", Language::Polish, "Komunikacja", false, PageId::Connection, true, nullptr, nullptr, 100},
    NavigationCase{"PolishModbusUnread", Language::Polish, "monitorowanie modbus", false, PageId::Modbus, false,
                   kModbusWarning, "Uwaga !", 64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Navigation, UnknownTextChangesNothing)
{
    test::RecordingPrompts prompts;
    CQtmUtilDoc doc;
    // "Komunikacja" is an item text only in the Polish table, so the English table finds nothing:
    // the result is empty and no message is shown.
    EXPECT_FALSE(Navigate("Komunikacja", StringTable::BuiltIn(Language::English), doc, prompts).has_value());
    EXPECT_TRUE(prompts.Messages().empty());
}

// The group hint only where joining the group would help: the group may use the device and the
// user is not in it. The system's own text for the error comes first in every case.
TEST(PortAccessHint, GivesTheSystemsTextAndTheGroupOnlyWhereJoiningHelps)
{
    // Handing the file to another group with chown needs root, so the test skips for any other
    // user.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the device a foreign group takes root";
    const test::TempFolder folder("qtm-device");
    const std::string path = folder.Write("device", "");
    // The test relies on a system group named nogroup existing and on the running user not
    // belonging to it.
    const group* foreign = getgrnam("nogroup");
    ASSERT_NE(foreign, nullptr);
    // The file gets owner root (uid 0) and the nogroup group.
    ASSERT_EQ(chown(path.c_str(), 0, foreign->gr_gid), 0);
    const StringTable& strings = StringTable::BuiltIn(Language::English);

    // With mode 0660 the group may read and write the device, so joining nogroup would give
    // access, and the hint must name that group.
    ASSERT_EQ(chmod(path.c_str(), 0660), 0);
    const std::string hint = PortAccessHint(EACCES, path, strings);
    // rfind(..., 0) == 0 checks that the hint starts with the system's EACCES text followed by the
    // sentence naming the path.
    EXPECT_EQ(hint.rfind("\nPermission denied\n\nYou have no access to " + path, 0), 0u) << hint;
    EXPECT_NE(hint.find("sudo usermod -aG nogroup $USER"), std::string::npos);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);  // the group may not use it either: joining would not help
    EXPECT_EQ(PortAccessHint(EACCES, path, strings), "\nPermission denied");
    // For a missing device the hint is only the system text: no group and no path.
    EXPECT_EQ(PortAccessHint(ENOENT, path, strings), "\nNo such file or directory");
    // A busy device adds the path and the advice to close the other program.
    EXPECT_EQ(PortAccessHint(EBUSY, path, strings),
              "\nDevice or resource busy\n\n" + path +
                  " is in use by another program. Close that program, then try again.");
}

}  // namespace
}  // namespace qtm
