/*
 * Tests firmware updates against the simulated module: a file is checked, the user is asked, and
 * pages are sent until the module holds the whole image. Each test writes its image, usually built
 * by MakeFirmware from a FirmwareShape, into a temporary folder of its own and passes the path to
 * UpdateFirmware. The result is then checked through the received image, the prompts and the
 * progress calls. A file refused on its contents ends with FileRefused before any page goes out, a
 * declined question ends with Cancelled, and a transmission fault ends with Failed and an abort
 * message.
 */
#include "config/firmware_update.h"

#include "config/module_configuration.h"
#include "link/checksums.h"

#include "firmware_image.h"
#include "operation_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace qtm;
using namespace qtm::test;

namespace {

class FirmwareOps : public OperationFixture, public ::testing::Test {
protected:
    // mkdtemp replaces the X's in place, so dir then holds the real folder path; a failed ASSERT
    // in SetUp stops the test before its body runs.
    void SetUp() override
    {
        char dir[] = "/tmp/qtm-fw-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    // Removes the folder along with everything the test put in it, the FIFO included.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Every call writes to the same firmware.bin, so a second call replaces the first file.
    std::string File(const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = dir_ + "/firmware.bin";
        WriteFile(path, bytes);
        return path;
    }

    std::string dir_;
};

class FirmwareOpsAtEitherPace : public FirmwareOps, public ::testing::WithParamInterface<Pace> {
protected:
    // The pace is set in the constructor, as in the counter tests, so every parameterized test
    // runs at both paces.
    FirmwareOpsAtEitherPace() { UsePace(GetParam()); }
};

}  // namespace

TEST_P(FirmwareOpsAtEitherPace, APlainImageIsSentPageByPage)
{
    // The default shape gives a five-page image that is newer than the module, so only the send
    // question is asked.
    const auto bytes = MakeFirmware({});
    prompts.AnswerNext(true);  // "send?"; the image is newer than the module's 2.5
    EXPECT_EQ(UpdateFirmware(ctx, File(bytes)), FirmwareUpdateResult::Done);

    // The questions and notices: only the start question, then the link's reload notice.
    EXPECT_EQ(Said(), (std::vector<std::string>{"Do you wish to begin sending Firmware to \r\n"
                                                "module?",
                                                "QtmUtil Software - Firmware reloading successful."}));
    EXPECT_TRUE(prompts.Messages()[0].systemModal);

    const sim::FirmwareUpload upload = module.Firmware();
    EXPECT_TRUE(upload.complete);
    EXPECT_TRUE(upload.crcMatches);
    // Pages 0 to 4 of 256 bytes each.
    EXPECT_EQ(upload.pagesReceived, 5);
    // Page 4 starts with the CRC word, low byte first, followed by the rest of the file, then 0xFF.
    std::vector<std::uint8_t> expected(bytes.begin(), bytes.end());
    // 5 * 256 = 1280 bytes; everything past the end of the file must be 0xFF in the module's
    // image.
    expected.resize(5 * 256, 0xFF);
    EXPECT_EQ(std::vector<std::uint8_t>(upload.image.begin(), upload.image.begin() + 5 * 256), expected);
    EXPECT_EQ(module.Memory().config[5], 3);

    // Range 0 to N; one position per page; the closing message.
    const auto& calls = progress.calls;
    // Finds the opening message; the call right after it sets the range from 0 to the page count
    // minus one.
    const auto open = std::find(calls.begin(), calls.end(),
                                "Message:\r\n\r\n"
                                "Please wait.Saving Support Firmware to Module in progress");
    ASSERT_NE(open, calls.end());
    EXPECT_EQ(*(open + 1), "Range:0-4");
    // The last page's position is reported exactly once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Pos:4"), 1);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"Message:\r\n\r\nFirmware has been saved to module", "Pause:200", "Destroy"}));
}

TEST_F(FirmwareOps, AScrambledImageIsUnscrambled)
{
    FirmwareShape shape;
    // crcMatches shows the module received the image in unscrambled form.
    shape.scramble = true;
    prompts.AnswerNext(true);
    EXPECT_EQ(UpdateFirmware(ctx, File(MakeFirmware(shape))), FirmwareUpdateResult::Done);
    EXPECT_TRUE(module.Firmware().crcMatches);
}

TEST_F(FirmwareOps, AnOlderImageAsksFirst)
{
    FirmwareShape shape;
    shape.version = 0x0104;  // 1.4 is older than the module's 2.5
    // Declining the older-version question gives Cancelled, and the question is the only prompt.
    prompts.AnswerNext(false);
    EXPECT_EQ(UpdateFirmware(ctx, File(MakeFirmware(shape))), FirmwareUpdateResult::Cancelled);
    EXPECT_EQ(Said(), std::vector<std::string>{"Copying Firmware version is older than at module.\r\n"
                                               "Do you wish to change module Firmware?"});
    EXPECT_FALSE(module.Firmware().complete);
}

// empty writes a zero-length file instead of calling MakeFirmware; readsConfiguration says whether
// the module receives one request before the refusal.
struct RefusedCase {
    const char* name;
    FirmwareShape shape;
    bool empty;
    std::string message;  // the error box
    bool readsConfiguration;
};

class RefusedFirmware : public FirmwareOps, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFirmware, NothingIsSent)
{
    const RefusedCase& c = GetParam();
    const auto bytes = c.empty ? std::vector<std::uint8_t>{} : MakeFirmware(c.shape);
    EXPECT_EQ(UpdateFirmware(ctx, File(bytes)), FirmwareUpdateResult::FileRefused);
    ASSERT_FALSE(prompts.Messages().empty());
    EXPECT_EQ(prompts.Messages().back().text, c.message);
    EXPECT_EQ(prompts.Messages().back().caption, "ERROR !");
    // A file refused on its own is refused before the module hears anything.
    EXPECT_EQ(Received().size(), c.readsConfiguration ? 1u : 0u);
    // active stays false, so no upload was begun.
    EXPECT_FALSE(module.Firmware().active);
}

namespace {

// Starts from a default FirmwareShape and applies one change; captureless lambdas convert to the
// function pointer.
FirmwareShape Shape(void (*change)(FirmwareShape&))
{
    FirmwareShape s;
    change(s);
    return s;
}

}  // namespace

// Only BadCrc reaches the module before being refused; the other five fail on the file alone. The
// size limits are spelled out in the messages: 504 bytes per request, and 253 pages per transfer.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFirmware,
    ::testing::Values(
        RefusedCase{"Empty", {}, true, "Firmware file has NOT been readout.\r\nFirmware changing will be aborted.", false},
        RefusedCase{"BadSignature", Shape([](FirmwareShape& s) { s.signature = false; }), false,
                    "Firmware file error :\r\nInvalid format of program data.\r\nFirmware changing will be aborted.",
                    false},
        RefusedCase{"Truncated", Shape([](FirmwareShape& s) { s.cutTo = 900; }), false,
                    "Firmware file error :\r\nInvalid data firmware pages.\r\nFirmware changing will be aborted.", false},
        RefusedCase{"PageSize512", Shape([](FirmwareShape& s) { s.pageSize = 512; }), false,
                    "Firmware file error :\r\nInvalid data firmware pages.\r\nFirmware changing will be aborted."
                    "\r\nPage size 512 is more than the 504 bytes a request can carry.",
                    false},
        RefusedCase{"ThreeHundredPages", Shape([](FirmwareShape& s) { s.pages = 300; }), false,
                    "Firmware file error :\r\nInvalid data firmware pages.\r\nFirmware changing will be aborted."
                    "\r\n300 pages are more than the 253 a transfer can tell from its end command.",
                    false},
        RefusedCase{"BadCrc", Shape([](FirmwareShape& s) { s.spoilCrc = true; }), false,
                    "CRC error :\r\nCopying Firmware version is damaged.\r\nFirmware changing will be aborted", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The caller's read command (a page's, which shows what it read) runs before the CRC verdict.
TEST_F(FirmwareOps, AFailedCrcCheckFollowsTheGivenRead)
{
    // 99 serves as a sentinel: the check below passes only if the read ran and found no prompt
    // shown yet.
    std::size_t saidBeforeRead = 99;
    const auto read = [&] {
        saidBeforeRead = prompts.Messages().size();
        return ReadConfiguration(ctx);
    };
    // The read is passed as the third argument and must run before the CRC error is shown.
    EXPECT_EQ(UpdateFirmware(ctx, File(MakeFirmware({.spoilCrc = true})), read), FirmwareUpdateResult::FileRefused);
    EXPECT_EQ(saidBeforeRead, 0u);
    // Shows that the given read actually ran.
    EXPECT_TRUE(doc.configRead);
    EXPECT_EQ(Said(), std::vector<std::string>{"CRC error :\r\nCopying Firmware version is damaged.\r\n"
                                               "Firmware changing will be aborted"});
    EXPECT_FALSE(module.Firmware().active);
}

TEST(FirmwareFile, TheCrcCoversTheImageModulo65536)
{
    // 300 pages of 256 bytes would be 76800 bytes: the CRC runs over the first 11264.
    std::vector<std::uint8_t> bytes(76800 + 2);
    // Each byte holds its index modulo 256, so the pages differ from one another.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    bytes[512] = 44;  // 300 = 0x012C
    bytes[513] = 1;
    // Bytes 514 and 515 hold 256, low byte first, which matches the 256-byte pages in the comment
    // above.
    bytes[514] = 0;
    bytes[515] = 1;
    // The signature the check expects, at offset 541.
    std::copy_n("DAL-VEN", 7, bytes.begin() + 541);
    const FirmwareFile f = CheckFirmware(bytes);
    EXPECT_EQ(f.error, FirmwareFileError::InvalidPages);  // too many pages to send
    EXPECT_EQ(f.image.pageCount, 300);

    bytes[512] = 250;  // 250 pages of 256 bytes: 64000 bytes, under 65536
    bytes[513] = 0;
    const FirmwareFile ok = CheckFirmware(bytes);
    // 64000 is below 65536, so the CRC covers the whole image; in the 300-page case it covers only
    // 76800 - 65536 = 11264 bytes.
    EXPECT_EQ(ok.image.computedCrc, ServiceCrc16(ok.image.buffer.data(), 64000));
}

TEST_F(FirmwareOps, AFileThatCannotBeOpenedIsUnreadable)
{
    // A FIFO without a writer would block a plain open for ever.
    const std::string fifo = dir_ + "/pipe.bin";
    // A named pipe with read and write for the owner only; the loop tries a missing path and then
    // the pipe.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir_ + "/missing.bin", fifo}) {
        // Clears the previous path's prompts, so Said holds only this path's message.
        prompts.Clear();
        EXPECT_EQ(UpdateFirmware(ctx, path), FirmwareUpdateResult::FileRefused) << path;
        EXPECT_EQ(Said(), std::vector<std::string>{"Firmware file has NOT been readout.\r\n"
                                                   "Firmware changing will be aborted."});
    }
}

TEST_F(FirmwareOps, AFailedPageAbortsTheUpload)
{
    // Every page request gets a reply from a wrong address, so the upload cannot complete.
    module.SetFault(sim::RequestKind::FirmwarePage, {sim::FaultType::WrongAddress, 0, 1.0});
    prompts.AnswerNext(true);
    EXPECT_EQ(UpdateFirmware(ctx, File(MakeFirmware({}))), FirmwareUpdateResult::Failed);
    EXPECT_EQ(std::vector<std::string>(progress.calls.end() - 3, progress.calls.end()),
              (std::vector<std::string>{"Message:\r\n\r\n"
                                        "Saving Firmware to module aborted.\r\n"
                                        "Transmission Error.",
                                        "Pause:200", "Destroy"}));
    EXPECT_FALSE(module.Firmware().complete);
}

// Unplugged in the middle of the pages: the upload ends at once, saying so, with the device's
// message told once.
TEST_F(FirmwareOps, AnUnplugMidUploadEndsItAtOnce)
{
    // Delaying each page reply gives the thread time to stop the module in the middle of the
    // upload.
    module.SetFault(sim::RequestKind::FirmwarePage, {sim::FaultType::Delay, 60, 1.0});
    // Polls until two pages have arrived or 10 seconds have passed, then stops the module as an
    // unplug would.
    std::thread unplug([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (module.Firmware().pagesReceived < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        module.Stop();
    });
    prompts.AnswerNext(true);
    const FirmwareUpdateResult r = UpdateFirmware(ctx, File(MakeFirmware({.pages = 16})));
    // Joined before the checks so that the thread has finished stopping the module.
    unplug.join();
    EXPECT_EQ(r, FirmwareUpdateResult::Failed);
    // end()[-3] is the third call from the end, just before the Pause and Destroy that the other
    // tests show.
    EXPECT_EQ(progress.calls.end()[-3], "Message:\r\n\r\nSaving Firmware to module aborted.\r\nTransmission Error.");
    const std::vector<std::string> said = Said();
    // The device-gone notice must appear exactly once, not once for each remaining page.
    EXPECT_EQ(std::count(said.begin(), said.end(),
                         "QtmUtil Software - The serial device has gone (unplugged?).\n"
                         "Plug it in again and choose the port once more."),
              1);
}

INSTANTIATE_TEST_SUITE_P(Paces, FirmwareOpsAtEitherPace, kBothPaces, PaceName);
