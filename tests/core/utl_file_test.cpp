/*
 * Tests the document that reads and writes a module's configuration file: a text file with a
 * [general] section and a [channels] section whose keys end in a two-digit channel number, such as
 * sensorsn05. Each test writes or names a file in a per-test temporary folder, then calls
 * OnOpenDocument or OnSaveDocument on a CQtmUtilDoc and checks Config(), Channel(n), the flags
 * modified and loadedFromFile, and what the document showed through RecordingPrompts. The cases
 * cover a save followed by an open, checks on single values and the warning each one raises, and
 * the channel count. They also cover keeping text the document does not own, failures that must
 * leave both file and document untouched, limits on file type and size, saturating numbers and
 * 8-bit code pages.
 */
#include "model/qtm_util_doc.h"
#include "base/regular_file.h"

#include "recording_prompts.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

using namespace qtm;

namespace {

// Shared fixture: the temporary folder is emptied with the test, the built-in English table is the
// one OnOpenDocument takes, and prompts_ records every message and sound of documents built with
// it.
class UtlFile : public ::testing::Test {
protected:
    // Returns the full path of the written file, which the tests pass straight to OnOpenDocument
    // or OnSaveDocument.
    std::string Write(const std::string& name, const std::string& content) const { return folder_.Write(name, content); }

    static std::string Read(const std::string& path) { return test::ReadWholeFile(path); }

    test::TempFolder folder_{"qtm-utl"};
    // Members are initialized in declaration order, so folder_ must stay above dir_, which reads
    // its path.
    std::string dir_ = folder_.Path();
    const StringTable& strings_ = StringTable::BuiltIn(Language::English);
    test::RecordingPrompts prompts_;
};

// A file of one channel (index 5) with the given channel keys, the rest missing.
std::string Channel5(const std::string& keys)
{
    return "[general]\ndevaddress=7\n[channels]\n" + keys;
}

}  // namespace

TEST_F(UtlFile, SavedConfigurationOpensAsItWas)
{
    CQtmUtilDoc doc(&prompts_);
    // With 100 channels, channel 99 exists and is written; with the default count it would not be.
    doc.channelCount = 100;
    doc.Config().devaddress = 12;
    doc.Config().baudrate1 = 9;
    doc.Config().apcmodetemp = 30;
    ChannelConfig& c = doc.Channel(99);
    c.sensorsn = "26FF4C60911604CB";
    c.sensorfamily = 0x26;
    c.sensortype = 1;
    c.place = "Barometer";
    c.temphi = "1100";
    c.templo = "900";
    c.tempoffset = "-2.50";
    c.enable = 1;
    c.set = 1;
    c.modified = 1;
    const std::string path = dir_ + "/module.utl";
    std::string error;
    ASSERT_TRUE(doc.OnSaveDocument(path, &error)) << error;
    // A successful save clears the channel's modified flag but does not mark the document as
    // loaded from a file.
    EXPECT_EQ(c.modified, 0);
    EXPECT_FALSE(doc.loadedFromFile);
    EXPECT_NE(Read(path).find("sensorsn99=26FF4C60911604CB\n"), std::string::npos);

    CQtmUtilDoc opened(&prompts_);
    opened.channelCount = 100;
    ASSERT_TRUE(opened.OnOpenDocument(path, strings_, &error)) << error;
    // Every value here passes the checks on open, so no warning is shown.
    EXPECT_TRUE(prompts_.Messages().empty());
    EXPECT_TRUE(opened.loadedFromFile);
    EXPECT_EQ(opened.Config().devaddress, 12);
    EXPECT_EQ(opened.Config().baudrate1, 9);
    EXPECT_EQ(opened.Config().apcmodetemp, 30);
    const ChannelConfig& o = opened.Channel(99);
    EXPECT_EQ(o.sensorsn, c.sensorsn);
    EXPECT_EQ(o.sensortype, 1);
    EXPECT_EQ(o.place, "Barometer");
    EXPECT_EQ(o.temphi, "1100");
    EXPECT_EQ(o.templo, "900");
    EXPECT_EQ(o.tempoffset, "-2.50");
    EXPECT_EQ(o.enable, 1);
    EXPECT_EQ(o.set, 1);
    // A channel read from a file comes back marked modified even though it was saved with modified
    // cleared.
    EXPECT_EQ(o.modified, 1);
}

// One open of a file that holds only channel 5: the keys given, the single warning expected, and
// the values channel 5 must hold afterwards. "0" and " 0.00" are what a missing or rejected value
// reads as.
struct BadValueCase {
    const char* name;
    std::string keys;
    std::string message;  // empty: none
    const char* sensorsn;
    const char* temphi;
    const char* tempoffset;
    int enable;
};

class UtlFileValues : public UtlFile, public ::testing::WithParamInterface<BadValueCase> {};

// Whatever the case, at most one warning is shown. Its text is matched in Polish with the caption
// "Uwaga !", even though the English table is passed, and channel 5 ends up modified.
TEST_P(UtlFileValues, AreCheckedOneByOne)
{
    const BadValueCase& k = GetParam();
    CQtmUtilDoc doc(&prompts_);
    ASSERT_TRUE(doc.OnOpenDocument(Write("c.utl", Channel5(k.keys)), strings_));
    const auto messages = prompts_.Messages();
    if (k.message.empty()) {
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, k.message);
        EXPECT_EQ(messages[0].caption, "Uwaga !");
        EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    }
    const ChannelConfig& c = doc.Channel(5);
    EXPECT_EQ(c.sensorsn, k.sensorsn);
    EXPECT_EQ(c.temphi, k.temphi);
    EXPECT_EQ(c.tempoffset, k.tempoffset);
    EXPECT_EQ(c.enable, k.enable);
    EXPECT_EQ(c.modified, 1);
}

// The cases are boundary pairs. temphi 127 is kept and 128 is reset to "0" for family 40 (0x28). A
// tempoffset of 1.27 is kept as " 1.27" and 1.28 is reset to "0", which has no padding, unlike a
// missing offset. enable and set take only 0 or 1. A lower-case serial is stored in upper case,
// and a bad serial is dropped to "".
INSTANTIATE_TEST_SUITE_P(
    Messages, UtlFileValues,
    ::testing::Values(
        BadValueCase{"LowerCaseSerialAccepted", "sensorsn05=28ff4c60911604b4\nsensorfamily05=40\n", "",
                     "28FF4C60911604B4", "0", " 0.00", 0},
        BadValueCase{"M1UnsupportedFamily", "sensorsn05=2DFF4C609116047D\n",
                     "Nie obsługiwana grupa urządzeń w danych kanału 5.\nWprowadź poprawny numer seryjny.", "", "0",
                     " 0.00", 0},
        BadValueCase{"M2Crc", "sensorsn05=28FF4C60911604B5\n",
                     "Błąd CRC w numerze seryjnym czujnika kanału 5.\nWprowadź poprawny numer seryjny.", "", "0", " 0.00",
                     0},
        BadValueCase{"M3Length", "sensorsn05=28FF4C\n",
                     "Błąd w numerze seryjnym czujnika kanału 5.\nWprowadź poprawny numer seryjny.", "", "0", " 0.00", 0},
        BadValueCase{"M4Hi128", "sensorfamily05=40\ntemphi05=128\n",
                     "Błąd danych kanału 5 : -127 > Próg Hi > 127.\nPróg Hi zostanie ustawiony na '0'", "", "0", " 0.00", 0},
        BadValueCase{"Hi127Accepted", "sensorfamily05=40\ntemphi05=127\n", "", "", "127", " 0.00", 0},
        BadValueCase{"M5Lo", "sensorfamily05=38\nsensortype05=1\ntemphi05=1150\ntemplo05=100\n",
                     "Błąd danych kanału 5 : 150 > Próg Lo > 1150.\nPróg Lo zostanie ustawiony na '0'", "", "1150",
                     " 0.00", 0},
        BadValueCase{"Correction127Accepted", "tempoffset05=1.27\n", "", "", "0", " 1.27", 0},
        BadValueCase{"M6Correction128", "tempoffset05=1.28\n",
                     "Błąd danych kanału 5 : -1.270000 <= Korekcja pomiaru (1.280000) <= 1.270000.\nKorekcja pomiaru "
                     "zostanie ustawiona na '0'",
                     "", "0", "0", 0},
        BadValueCase{"M7Enable2", "enable05=2\n",
                     "Błąd danych kanału 5 : 0 != Kanał odblokowany != 1.\nKanał odblokowany zostanie ustawiony na '0'",
                     "", "0", " 0.00", 0},
        BadValueCase{"M8Set2", "set05=2\n",
                     "Błąd danych kanału 5 : 0 != Kanał przypisany != 1.\nKanał przypisany zostanie ustawiony na '0'", "",
                     "0", " 0.00", 0},
        // What the editor accepts for a DS2762BE's resistance thermometer, a file holds too.
        BadValueCase{"Ds2762PtLimitsAndCorrection", "sensorfamily05=48\nsensortype05=1\ntemphi05=-150\ntempoffset05=-12.7\n",
                     "", "", "-150", "-12.70", 0},
        BadValueCase{"Ds2762PtBeyondTheEditor", "sensorfamily05=48\nsensortype05=3\ntemphi05=601\n",
                     "Błąd danych kanału 5 : -200 > Próg Hi > 600.\nPróg Hi zostanie ustawiony na '0'", "", "0", " 0.00", 0},
        BadValueCase{"KeysAreCaseInsensitiveAndTrimmed", "ENABLE05 =  1  \nTempHi05=  -5\n", "", "", "-5", " 0.00", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The error sound is the only one played, so it also comes before any message.
TEST_F(UtlFile, InvalidSerialNumbersSoundTheErrorFirst)
{
    CQtmUtilDoc doc(&prompts_);
    ASSERT_TRUE(doc.OnOpenDocument(Write("c.utl", Channel5("sensorsn05=XYZ\n")), strings_));
    EXPECT_EQ(prompts_.Sounds(), std::vector<SoundKind>{SoundKind::Error});
}

// An open keeps the count the document already has, not the count of the file: a fresh document
// stays at 64, so channel 80 of a 100-channel file is neither read nor marked modified.
TEST_F(UtlFile, TheDocumentsChannelCountDecidesWhatIsRead)
{
    CQtmUtilDoc hundred(&prompts_);
    hundred.channelCount = 100;
    hundred.Channel(80).sensorsn = "28FF4C60911604B4";
    hundred.Channel(80).sensorfamily = 0x28;
    const std::string path = dir_ + "/100.utl";
    ASSERT_TRUE(hundred.OnSaveDocument(path));

    CQtmUtilDoc sixtyFour(&prompts_);
    ASSERT_TRUE(sixtyFour.OnOpenDocument(path, strings_));
    EXPECT_EQ(sixtyFour.channelCount, 64);
    EXPECT_EQ(sixtyFour.Channel(80).sensorsn, "");
    EXPECT_EQ(sixtyFour.Channel(80).modified, 0);

    // A 64-channel file opened with 100 channels: the rest load as empty, changed channels.
    const std::string small = dir_ + "/64.utl";
    ASSERT_TRUE(sixtyFour.OnSaveDocument(small));
    // hundred still holds channel 80 from the first part; DeleteContents is called before it opens
    // the smaller file.
    hundred.DeleteContents();
    ASSERT_TRUE(hundred.OnOpenDocument(small, strings_));
    // Channels 64 to 99 are absent from the file. They load with the same defaults as missing
    // keys, are marked modified, and raise no warning.
    const ChannelConfig& c = hundred.Channel(99);
    EXPECT_EQ(c.sensorsn, "");
    EXPECT_EQ(c.temphi, "0");
    EXPECT_EQ(c.tempoffset, " 0.00");
    EXPECT_EQ(c.enable, 0);
    EXPECT_EQ(c.modified, 1);
    EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(UtlFile, AFileWithoutGeneralOpensWithZeros)
{
    CQtmUtilDoc doc(&prompts_);
    // Every general value missing from the file is read as 0.
    ASSERT_TRUE(doc.OnOpenDocument(Write("c.utl", "[channels]\n"), strings_));
    EXPECT_EQ(doc.Config().devaddress, 0);
    EXPECT_EQ(doc.Config().tempreadstep, 0);
    EXPECT_EQ(doc.Config().baudrate1, 0);
}

TEST_F(UtlFile, ValuesAreCutTo63Characters)
{
    CQtmUtilDoc doc(&prompts_);
    // An 80-character place keeps only its first 63 characters.
    ASSERT_TRUE(doc.OnOpenDocument(Write("c.utl", Channel5("place05=" + std::string(80, 'x') + "\n")), strings_));
    EXPECT_EQ(doc.Channel(5).place, std::string(63, 'x'));
}

TEST_F(UtlFile, SavingKeepsForeignSectionsAndComments)
{
    // The file already holds a comment, a section the document does not know, an unknown key and a
    // DevAddress in a differently cased [General].
    const std::string path = Write("c.utl", "; written by hand\n[notes]\nowner=Plant 3\n[General]\nDevAddress=99\ncustom=yes\n");
    CQtmUtilDoc doc(&prompts_);
    doc.Config().devaddress = 5;
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string text = Read(path);
    EXPECT_NE(text.find("; written by hand"), std::string::npos);
    EXPECT_NE(text.find("owner=Plant 3"), std::string::npos);
    EXPECT_NE(text.find("custom=yes"), std::string::npos);
    // The old address 99 is gone from the whole text: the saved value replaced it rather than
    // being added beside it.
    EXPECT_EQ(text.find("99"), std::string::npos);

    CQtmUtilDoc opened(&prompts_);
    ASSERT_TRUE(opened.OnOpenDocument(path, strings_));
    EXPECT_EQ(opened.Config().devaddress, 5);
}

TEST_F(UtlFile, ALineBreakInATextCannotStartAKey)
{
    CQtmUtilDoc doc(&prompts_);
    // Saving writes the line break as a space, so the text after it stays part of place and never
    // turns into a key of its own.
    doc.Channel(3).place = "Hall\nset03=1";
    const std::string path = dir_ + "/c.utl";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CQtmUtilDoc opened(&prompts_);
    ASSERT_TRUE(opened.OnOpenDocument(path, strings_));
    EXPECT_EQ(opened.Channel(3).set, 0);
    EXPECT_EQ(opened.Channel(3).place, "Hall set03=1");
}

TEST_F(UtlFile, AFailedSaveLeavesTheOldFileAndTheDocument)
{
    // A name so long that no temporary file can be made beside it: the save fails before the
    // old file is touched, whoever runs the test.
    const std::string path = Write(std::string(250, 'a') + ".utl", "[general]\ndevaddress=3\n");
    CQtmUtilDoc doc(&prompts_);
    doc.Channel(0).modified = 1;
    doc.loadedFromFile = true;
    std::string error;
    // The error message names the file. Both the file's text and the document's flags stay as they
    // were before the call.
    EXPECT_FALSE(doc.OnSaveDocument(path, &error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_EQ(Read(path), "[general]\ndevaddress=3\n");
    EXPECT_EQ(doc.Channel(0).modified, 1);
    EXPECT_TRUE(doc.loadedFromFile);

    // A folder that does not exist also fails the save.
    EXPECT_FALSE(doc.OnSaveDocument(dir_ + "/no/such/folder/c.utl", &error));
}

TEST_F(UtlFile, AFileThatCannotBeReadLeavesTheDocument)
{
    CQtmUtilDoc doc(&prompts_);
    doc.Config().devaddress = 42;
    std::string error;
    // A missing file and, below, a folder both fail and name the path. The document keeps its
    // earlier address 42 and stays not loaded.
    EXPECT_FALSE(doc.OnOpenDocument(dir_ + "/missing.utl", strings_, &error));
    EXPECT_NE(error.find("missing.utl"), std::string::npos);
    EXPECT_EQ(doc.Config().devaddress, 42);
    EXPECT_FALSE(doc.loadedFromFile);
    EXPECT_FALSE(doc.OnOpenDocument(dir_, strings_, &error));  // a folder
    EXPECT_EQ(doc.Config().devaddress, 42);
}

// Things a user can name that are not configuration files: each is refused at once, unread.
TEST_F(UtlFile, OnlyARegularFileOfSaneSizeIsRead)
{
    // Reading a fifo with no writer would block. The huge file holds kLargestTextFile bytes on top
    // of its header, so it is just over that limit.
    const std::string fifo = dir_ + "/pipe.utl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = Write("huge.utl", "[general]\ndevaddress=7\n" + std::string(kLargestTextFile, ';'));
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "/dev/zero is not a regular file"},
        {fifo, fifo + " is not a regular file"},
        {huge, huge + " is larger than 4194304 bytes"},
    };
    for (const auto& [path, says] : cases) {
        CQtmUtilDoc doc(&prompts_);
        doc.Config().devaddress = 42;
        std::string error;
        // Each of these is refused with its own message while the document keeps 42.
        EXPECT_FALSE(doc.OnOpenDocument(path, strings_, &error)) << path;
        EXPECT_EQ(error, says);
        EXPECT_EQ(doc.Config().devaddress, 42);
    }
}

TEST_F(UtlFile, NumbersTooLargeForTheModelSaturateInsteadOfWrapping)
{
    CQtmUtilDoc doc(&prompts_);
    // Values beyond the range of int are clamped to the nearest end. A null error pointer is
    // accepted.
    ASSERT_TRUE(doc.OnOpenDocument(
        Write("big.utl", "[general]\ndevaddress=99999999999999999999\nframeinterval1=-99999999999999999999\n"), strings_,
        nullptr));
    EXPECT_EQ(doc.Config().devaddress, std::numeric_limits<int>::max());
    EXPECT_EQ(doc.Config().frameinterval1, std::numeric_limits<int>::min());
}

// Locations in the 8-bit code page of the original program's files.
namespace {

// place03 as raw bytes in the file, in the chosen code page, and the UTF-8 text the document must
// hold for it.
struct FileCase {
    const char* name;
    CodePage page;
    const char* inFile;  // the value of place03 as the file holds it
    const char* place;   // UTF-8
};

class FileLocations : public UtlFile, public ::testing::WithParamInterface<FileCase> {};

// The document is built without prompts. Setting codePage before the open decides how the bytes of
// place03 are decoded, and the save must write back the very same bytes, while ASCII in place04
// passes unchanged.
TEST_P(FileLocations, OpenWithTheirLettersAndAreWrittenBackInTheirPage)
{
    const FileCase& c = GetParam();
    CQtmUtilDoc doc;
    doc.codePage = c.page;
    const std::string path = Write("in.utl", std::string("[channels]\nplace03=") + c.inFile + "\nplace04=Hall A\n");
    ASSERT_TRUE(doc.OnOpenDocument(path, strings_));
    EXPECT_EQ(doc.Channel(3).place, c.place);
    EXPECT_EQ(doc.Channel(4).place, "Hall A");

    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string saved = Read(path);
    EXPECT_NE(saved.find(std::string("\nplace03=") + c.inFile + "\n"), std::string::npos) << saved;
}

// The same byte \xB3 gives a different UTF-8 character under Windows-1250 and under Windows-1252,
// and a UTF-8 file is kept byte for byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, FileLocations,
    ::testing::Values(FileCase{"Cp1250", CodePage::Windows1250, "Kot\xB3ownia \xA3\xF3" "d\xBF", "Kot\xC5\x82ownia \xC5\x81\xC3\xB3" "d\xC5\xBC"},
                      FileCase{"Cp1252", CodePage::Windows1252, "Kot\xB3ownia", "Kot\xC2\xB3ownia"},
                      FileCase{"Utf8", CodePage::Utf8, "Kot\xC5\x82ownia", "Kot\xC5\x82ownia"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UtlFile, ALocationThePageCannotHoldLeavesTheFileAsItWas)
{
    CQtmUtilDoc doc;
    doc.codePage = CodePage::Windows1252;
    const std::string path = Write("kept.utl", "[general]\ndevaddress=5\n");
    doc.Channel(1).place = "\xC5\x81" "azienka";  // read while another page was chosen
    std::string error;
    // The save fails and its error names the channel whose text the page cannot encode. The file
    // keeps its old content, so nothing is written in part.
    EXPECT_FALSE(doc.OnSaveDocument(path, &error));
    EXPECT_NE(error.find("channel 1"), std::string::npos) << error;
    EXPECT_EQ(Read(path), "[general]\ndevaddress=5\n");
}

}  // namespace
