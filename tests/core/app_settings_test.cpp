// The settings file: how each key reads, what closing writes, and the folders it creates.
#include "app/app_settings.h"
#include "base/string_ids.h"

#include "recording_prompts.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qtm {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary root; the settings file is at SettingsFilePath(root_) below it.
class AppSettingsTest : public ::testing::Test {
protected:
    // Creates the settings folder before writing; the temporary stream flushes and closes at the
    // end of the statement.
    void WriteIni(const std::string& content)
    {
        fs::create_directories(SettingsFolder(root_));
        std::ofstream(SettingsFilePath(root_)) << content;
    }

    std::string ReadIni() const { return test::ReadWholeFile(SettingsFilePath(root_)); }

    // Declared before root_, so it is constructed first and root_ can take its path.
    test::TempFolder folder_{"qtm-settings"};
    std::string root_ = folder_.Path();
    // The built-in English table, so message texts are compared against the English wording.
    const StringTable& strings_ = StringTable::BuiltIn(Language::English);
    test::RecordingPrompts prompts_;
};

struct ReadCase {
    const char* name;
    const char* ini;  // nullptr: no file
    AppSettings expected;
};

class AppSettingsReadTest : public AppSettingsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(AppSettingsReadTest, ReadsTheKeys)
{
    if (GetParam().ini != nullptr)
        WriteIni(GetParam().ini);
    // None of these cases may raise a prompt.
    EXPECT_EQ(ReadAppSettings(root_, strings_, prompts_), GetParam().expected);
    EXPECT_TRUE(prompts_.Messages().empty());
}

// The cases show the AppSettings fields in order: port number, device path, time-out in
// milliseconds, message switch, fast transfers, scan interval, code page, echo mode and RS-485
// mode. A port of 0, a port without digits and an empty port all give 1. /dev/ttyUSB0 keeps port
// 1, while /dev/ttyS4 gives 5. The switches are on for 1 and off for 2 or empty. An unknown code
// page keeps the default, and unknown echo or RS-485 words give Auto.
INSTANTIATE_TEST_SUITE_P(Keys, AppSettingsReadTest, ::testing::Values(
    ReadCase{"NoFile", nullptr, {1, "", 10000, false}},
    ReadCase{"AllSet", "[serial]\ncomport=3\ntimeout=7000\ncom_msg_win=1\n", {3, "", 7000, true}},
    ReadCase{"PortTwelve", "[serial]\ncomport=12\n", {12, "", 10000, false}},
    ReadCase{"PortAsDevicePath", "[serial]\ncomport=/dev/ttyUSB0\n", {1, "/dev/ttyUSB0", 10000, false}},
    ReadCase{"PortAsTtySPath", "[serial]\ncomport=/dev/ttyS4\n", {5, "/dev/ttyS4", 10000, false}},
    ReadCase{"PortOnTheNetwork", "[serial]\ncomport=tcp://[fd00::20]:4001\n", {1, "tcp://[fd00::20]:4001", 10000, false}},
    ReadCase{"PortZero", "[serial]\ncomport=0\n", {1, "", 10000, false}},
    ReadCase{"PortWithoutDigits", "[serial]\ncomport=abc\n", {1, "", 10000, false}},
    ReadCase{"PortEmpty", "[serial]\ncomport=\n", {1, "", 10000, false}},
    ReadCase{"ShortestTimeout", "[serial]\ntimeout=5000\n", {1, "", 5000, false}},
    ReadCase{"LongestTimeout", "[serial]\ntimeout=999999\n", {1, "", 999999, false}},
    ReadCase{"SwitchTwoIsOff", "[serial]\ncom_msg_win=2\n", {1, "", 10000, false}},
    ReadCase{"SwitchEmptyIsOff", "[serial]\ncom_msg_win=\n", {1, "", 10000, false}},
    ReadCase{"FastTransfersOn", "[serial]\nfast_transfers=1\nscan_interval=250\n", {1, "", 10000, false, true, 250}},
    ReadCase{"FastTransfersTwoIsOff", "[serial]\nfast_transfers=2\n", {1, "", 10000, false}},
    ReadCase{"NegativeScanIntervalIsNone", "[serial]\nscan_interval=-5\n", {1, "", 10000, false}},
    ReadCase{"CodePageUtf8", "[serial]\ncodepage=UTF-8\n", {1, "", 10000, false, false, 0, CodePage::Utf8}},
    ReadCase{"CodePage1252", "[serial]\ncodepage=1252\n", {1, "", 10000, false, false, 0, CodePage::Windows1252}},
    ReadCase{"UnknownCodePageKeepsTheDefault", "[serial]\ncodepage=1251\n", {1, "", 10000, false}},
    ReadCase{"EchoOn", "[serial]\necho=on\n", {1, "", 10000, false, false, 0, kDefaultCodePage, EchoMode::On}},
    ReadCase{"EchoOffInCapitals", "[serial]\necho=OFF\n", {1, "", 10000, false, false, 0, kDefaultCodePage, EchoMode::Off}},
    ReadCase{"UnknownEchoIsAuto", "[serial]\necho=1\n", {1, "", 10000, false, false, 0, kDefaultCodePage, EchoMode::Auto}},
    ReadCase{"Rs485Kernel", "[serial]\nrs485=kernel\n",
             {1, "", 10000, false, false, 0, kDefaultCodePage, kDefaultEchoMode, Rs485Mode::Kernel}},
    ReadCase{"Rs485RtsInCapitals", "[serial]\nRS485=RTS\n",
             {1, "", 10000, false, false, 0, kDefaultCodePage, kDefaultEchoMode, Rs485Mode::Rts}},
    ReadCase{"UnknownRs485IsAuto", "[serial]\nrs485=yes\n",
             {1, "", 10000, false, false, 0, kDefaultCodePage, kDefaultEchoMode, Rs485Mode::Auto}},
    ReadCase{"KeysIgnoreCaseAndBlanks", "[SERIAL]\n  ComPort =  7  \nTIMEOUT=6000\n", {7, "", 6000, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter is the raw time-out text placed in the file.
class AppSettingsBadTimeoutTest : public AppSettingsTest, public ::testing::WithParamInterface<const char*> {};

// A time-out the connection page would refuse keeps the default, says so once, and is not
// written back as it was found.
TEST_P(AppSettingsBadTimeoutTest, FallsBackToTheDefaultWithTheRangeMessage)
{
    // comport=3 is included to show that the rest of the file is still read.
    WriteIni(std::string("[serial]\ncomport=3\ntimeout=") + GetParam() + "\n");
    const AppSettings settings = ReadAppSettings(root_, strings_, prompts_);
    // Text, an empty value, values below 5000 or above 999999, a negative value and values too
    // large for an int all give 10000.
    EXPECT_EQ(settings, (AppSettings{3, "", 10000, false}));
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    EXPECT_EQ(prompts_.Messages()[0].text, "Please enter an integer between 5000 and 999999.");
    EXPECT_EQ(prompts_.Messages()[0].caption, "WARRING !");
    // Writing the settings back puts the default in the file in place of the bad value.
    WriteAppSettings(root_, settings, strings_, prompts_);
    EXPECT_NE(ReadIni().find("\ntimeout=10000\n"), std::string::npos) << ReadIni();
}

INSTANTIATE_TEST_SUITE_P(Timeouts, AppSettingsBadTimeoutTest,
                         ::testing::Values("abc", "", "12", "4999", "-1", "1000000", "2147483647", "99999999999"));

// A network port whose name will not do is told once, and the default port is used and written.
TEST_F(AppSettingsTest, ABadNetworkPortIsToldAndNotKept)
{
    // The space in the host part is what makes the name unusable.
    WriteIni("[serial]\ncomport=tcp://device server:4001\n");
    const AppSettings settings = ReadAppSettings(root_, strings_, prompts_);
    EXPECT_EQ(settings, (AppSettings{1, "", 10000, false}));
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    // The quoted name comes first, then the table's reason text.
    EXPECT_EQ(prompts_.Messages()[0].text, "\"tcp://device server:4001\" is not a network port name.\n" +
                                               strings_.Text(ids::kNetworkNameBadHost));
    WriteAppSettings(root_, settings, strings_, prompts_);
    EXPECT_NE(ReadIni().find("\ncomport=1\n"), std::string::npos) << ReadIni();
}

TEST_F(AppSettingsTest, NoApplicationDataFolderGivesNoPort)
{
    // An empty root means there is no data folder: the port becomes 0 instead of 1, and an info
    // box is shown.
    const AppSettings settings = ReadAppSettings("", strings_, prompts_);
    EXPECT_EQ(settings, (AppSettings{0, "", 10000, false}));
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    EXPECT_EQ(prompts_.Messages()[0].text, "Config file | No Access");
    EXPECT_EQ(prompts_.Messages()[0].caption, "Info");
}

TEST_F(AppSettingsTest, WritingCreatesTheFoldersAndSurvivesARestart)
{
    // Port 12, a 6500 ms time-out, the message switch on, fast transfers on and a scan interval of
    // 40; the later fields keep their defaults.
    const AppSettings written{12, "", 6500, true, true, 40};
    WriteAppSettings(root_, written, strings_, prompts_);
    EXPECT_TRUE(prompts_.Messages().empty());
    EXPECT_TRUE(fs::is_directory(root_ + "/DAL-VEN/QTMUtil"));
    // Exactly five lines: the default code page, echo and RS-485 modes add none.
    EXPECT_EQ(ReadIni(), "[serial]\ncomport=12\ntimeout=6500\ncom_msg_win=1\nfast_transfers=1\nscan_interval=40\n");
    EXPECT_EQ(ReadAppSettings(root_, strings_, prompts_), written);
}

// The connection page chooses the RS-485 mode: a choice is written and read back; the default is
// written only where the file names the mode already.
TEST_F(AppSettingsTest, TheRs485ModeSurvivesARestart)
{
    AppSettings chosen{2, "", 10000, false};
    chosen.rs485Mode = Rs485Mode::Rts;
    // The mode is written in lower case.
    WriteAppSettings(root_, chosen, strings_, prompts_);
    EXPECT_NE(ReadIni().find("\nrs485=rts\n"), std::string::npos) << ReadIni();
    EXPECT_EQ(ReadAppSettings(root_, strings_, prompts_), chosen);

    // Auto is the default, yet it is written here because the file already has an rs485 line.
    chosen.rs485Mode = Rs485Mode::Auto;
    WriteAppSettings(root_, chosen, strings_, prompts_);
    EXPECT_NE(ReadIni().find("\nrs485=auto\n"), std::string::npos) << ReadIni();
    EXPECT_EQ(ReadAppSettings(root_, strings_, prompts_), chosen);
    EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(AppSettingsTest, TheDefaultRs485ModeIsNotAdded)
{
    // On a fresh file the default mode adds no rs485 key at all.
    WriteAppSettings(root_, {3, "", 10000, false}, strings_, prompts_);
    EXPECT_EQ(ReadIni().find("rs485"), std::string::npos) << ReadIni();
}

TEST_F(AppSettingsTest, WritingADevicePathKeepsThePath)
{
    WriteAppSettings(root_, {1, "/dev/ttyUSB1", 10000, false}, strings_, prompts_);
    EXPECT_EQ(ReadAppSettings(root_, strings_, prompts_), (AppSettings{1, "/dev/ttyUSB1", 10000, false}));
    // Given both port 3 and a path, comport holds the number 3.
    WriteAppSettings(root_, {3, "/dev/ttyS2", 10000, false}, strings_, prompts_);
    EXPECT_NE(ReadIni().find("comport=3\n"), std::string::npos);
}

TEST_F(AppSettingsTest, WritingKeepsWhatElseTheFileHolds)
{
    // A comment line, an unknown key in [serial] and a second section must all survive the write.
    WriteIni("; notes of the technician\n[serial]\ncomport=2\nextra=kept\n\n[other]\nkey=value\n");
    WriteAppSettings(root_, {4, "", 9000, false}, strings_, prompts_);
    const std::string ini = ReadIni();
    EXPECT_NE(ini.find("; notes of the technician"), std::string::npos);
    EXPECT_NE(ini.find("extra=kept"), std::string::npos);
    EXPECT_NE(ini.find("[other]\nkey=value"), std::string::npos);
    EXPECT_NE(ini.find("comport=4"), std::string::npos);
}

TEST_F(AppSettingsTest, FolderThatCannotBeCreatedIsReportedAndNothingWritten)
{
    // A regular file where the settings folder's first level belongs makes folder creation fail.
    std::ofstream(root_ + "/DAL-VEN") << "a file where the folder should be";
    WriteAppSettings(root_, {}, strings_, prompts_);
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    EXPECT_EQ(prompts_.Messages()[0].text, "Can not create config folder - Last Err: 20 ");  // ENOTDIR
    EXPECT_EQ(prompts_.Messages()[0].caption, "Info | LastErr");
}

TEST_F(AppSettingsTest, FileThatCannotBeWrittenIsReported)
{
    fs::create_directories(SettingsFolder(root_));
    // A folder in the file's place makes every key's write fail.
    fs::create_directory(SettingsFilePath(root_));  // a folder in the file's place
    WriteAppSettings(root_, {}, strings_, prompts_);
    // Each key that was not written is named, in the order of writing, with the system's reason.
    const char* const keys[] = {"ComPort", "Timeout", "ComMsgWin"};
    const auto messages = prompts_.Messages();
    ASSERT_EQ(messages.size(), std::size(keys));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const std::string named = std::string("WritePrivateProfileString | ") + keys[i] + " - Last Err: ";
        EXPECT_EQ(messages[i].text.rfind(named, 0), 0u) << messages[i].text;
        // The error number must not be 0, so a real system reason is reported.
        EXPECT_NE(messages[i].text, named + "0 ");
        EXPECT_EQ(messages[i].caption, "Info | LastErr");
    }
    // The folder standing in the file's place is left where it is.
    EXPECT_TRUE(fs::is_directory(SettingsFilePath(root_)));
}

TEST_F(AppSettingsTest, NoApplicationDataFolderWritesNothing)
{
    // With an empty root the only effect is one info box.
    WriteAppSettings("", {}, strings_, prompts_);
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    EXPECT_EQ(prompts_.Messages()[0].text, "Can not save configuration");
    EXPECT_EQ(prompts_.Messages()[0].caption, "Info");
}

TEST_F(AppSettingsTest, CreateFolderPathCreatesParentsFirst)
{
    int error = -1;
    // A trailing slash is accepted; on failure error receives the system's error number.
    EXPECT_TRUE(CreateFolderPath(root_ + "/a/b/c/", &error));
    EXPECT_TRUE(fs::is_directory(root_ + "/a/b/c"));
    EXPECT_TRUE(CreateFolderPath(root_ + "/a/b/c", &error));  // already there
}

TEST_F(AppSettingsTest, CreateFolderPathGivesUpAfterTenAttempts)
{
    // Nine missing levels take ten attempts before the first can be created.
    int error = 0;
    EXPECT_FALSE(CreateFolderPath(root_ + "/1/2/3/4/5/6/7/8/9/10", &error));
    // The failure reports ENOENT.
    EXPECT_EQ(error, ENOENT);
    // A shallower path of four levels still succeeds, so the limit concerns depth, not the folder
    // itself.
    EXPECT_TRUE(CreateFolderPath(root_ + "/1/2/3/4", &error));
}

TEST(ApplicationDataFolder, FollowsXdgConfigHome)
{
    // Saves the caller's XDG_CONFIG_HOME to restore at the end; an unset variable is saved as an
    // empty string.
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", "/srv/config", 1);
    EXPECT_EQ(ApplicationDataFolder(), "/srv/config");
    // The settings file sits two folder levels below the data folder.
    EXPECT_EQ(SettingsFilePath(ApplicationDataFolder()), "/srv/config/DAL-VEN/QTMUtil/QTMUtil.ini");
    unsetenv("XDG_CONFIG_HOME");
    // Without XDG_CONFIG_HOME the data folder is .config under HOME.
    setenv("HOME", "/home/tech", 1);
    EXPECT_EQ(ApplicationDataFolder(), "/home/tech/.config");
    // Restored only when it was set to a non-empty value before the test.
    if (!saved.empty())
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace qtm
