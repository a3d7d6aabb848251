/*
 * Tests the channel transfer and rearrangement operations against a simulated 64-channel module
 * through OperationFixture. The operations covered are reading all channels or a range, saving
 * changed channels, moving and swapping records, reading measurements and resetting the bus
 * controller. Each test drives an operation through ctx, then checks the document, the module's
 * memory, the requests the module received, the messages and questions recorded by prompts, and
 * the exact sequence of progress-dialog calls. Failures come either from raising doc.channelCount
 * to 65, so the last index lies past the module, or from faults set on a request kind. Answers to
 * questions are queued before the operation, which asks them in order.
 */
#include "channels/channel_transfers.h"
#include "channels/rearrangement.h"

#include "operation_fixture.h"

using namespace qtm;
using namespace qtm::test;

namespace {

// A 64-channel module: a document that believes in 65 channels meets a last channel that does
// not exist, which is how a read or a write of "the last channel" fails here.
class ChannelTransfers : public OperationFixture, public ::testing::Test {
protected:
    // The module and the document agree on 64 channels, so a test that wants a failing last
    // channel raises channelCount after construction.
    ChannelTransfers() : OperationFixture(64) { doc.channelCount = 64; }

    // Counts every request the simulated module has received so far, so a test can pin down
    // exactly how many round trips an operation made.
    int Requests() const { return static_cast<int>(Received().size()); }
};

// Runs each of its tests once per pace in kBothPaces; the pace is applied in the constructor,
// before any request is sent.
class ChannelTransfersAtEitherPace : public ChannelTransfers, public ::testing::WithParamInterface<Pace> {
protected:
    ChannelTransfersAtEitherPace() { UsePace(GetParam()); }
};

}  // namespace

TEST_P(ChannelTransfersAtEitherPace, ReadAllFillsEveryChannel)
{
    std::vector<int> redrawn;
    // The redraw callback collects the row of each channel the read reports, one entry per channel
    // filled.
    const TransferResult r = ReadAllChannels(ctx, {[&](int row) { redrawn.push_back(row); }});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.enableControls, true);
    EXPECT_TRUE(doc.channelsRead);
    EXPECT_EQ(redrawn.size(), 64u);
    EXPECT_EQ(doc.Channel(0).place, "Hall A");
    EXPECT_EQ(doc.Channel(5).temphi, "1050");  // DS2438Z barometer, tens of hPa
    EXPECT_EQ(Requests(), 2 + 64);
    const auto& c = progress.calls;
    // The dialog opens with its range set to 0-64, one step per channel, at position 1.
    EXPECT_EQ(std::vector<std::string>(c.begin(), c.begin() + 4),
              (std::vector<std::string>{
                  "Create",
                  "Message:\r\n\r\nPlease wait. Readout Measuring Channel Configuration from Module in progress.",
                  "Range:0-64", "Pos:1"}));
    // The next three calls are a measurement readout step, at position 1 and followed by a pause
    // of 200.
    EXPECT_EQ(std::vector<std::string>(c.begin() + 4, c.begin() + 7),
              (std::vector<std::string>{
                  "Message:\r\n\r\nPlease wait. Readout of Measurement from 1-WIRE Sensors in progress (1)", "Pos:1",
                  "Pause:200"}));
    // The dialog ends at position 64, the last channel, with the completion text matched exactly
    // as spelled, and is then destroyed.
    EXPECT_EQ(std::vector<std::string>(c.end() - 3, c.end()),
              (std::vector<std::string>{"Message:\r\n\r\nModule Configuraiont have been read out", "Pos:64",
                                        "Destroy"}));
}

// With 65 channels in the document, the read of index 64 has no channel behind it on the
// 64-channel module.
TEST_F(ChannelTransfers, ReadAllWhoseLastChannelFails)
{
    // channelsRead starts true so the test can see a failed full read clear it.
    doc.channelsRead = true;
    doc.channelCount = 65;
    const TransferResult r = ReadAllChannels(ctx);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.enableControls, false);
    EXPECT_FALSE(doc.channelsRead);
    EXPECT_EQ(Said().back(), "Channel Configuration has NOT been read out.\n"
                             "Check :\n"
                             "-setting of SW1 switch,\n"
                             "-setting of COM port,\n"
                             "-module connection to PC.");
    // Index 64 is the 65th step, so the dialog stops at position 65 before it is destroyed.
    EXPECT_EQ(std::vector<std::string>(progress.calls.end() - 3, progress.calls.end()),
              (std::vector<std::string>{"Message:Measuring Channels Configuration from Module have NOT been read out.",
                                        "Pos:65", "Destroy"}));
    EXPECT_EQ(doc.Channel(63).index, 63);  // what was read before stays
}

// A range is inclusive, so 12 to 12 reads exactly one channel, and the read clears the modified
// mark set just before.
TEST_F(ChannelTransfers, ARangeOfOneChannel)
{
    doc.Channel(12).modified = 1;
    const TransferResult r = ReadChannelRange(ctx, 12, 12);
    EXPECT_TRUE(r.ok);
    // This is the full read's 2 + n with n = 1.
    EXPECT_EQ(Requests(), 3);
    EXPECT_EQ(doc.Channel(12).place, "Oven");
    EXPECT_EQ(doc.Channel(12).modified, 0);
    // The dialog range runs from 0 to the number of channels in the range: 12..12 gives 0-1.
    EXPECT_EQ(progress.calls[2], "Range:0-1");
    EXPECT_FALSE(doc.channelsRead);  // only a full read sets it
}

// One invalid from/to pair and the exact single message ReadChannelRange must show for it; name
// becomes the generated test name.
struct RangeCase {
    const char* name;
    int from, to;
    std::string message;
};

class ChannelRanges : public OperationFixture, public ::testing::TestWithParam<RangeCase> {
protected:
    ChannelRanges() : OperationFixture(64) {}
};

// Each refused range shows exactly one message and sends no request at all.
TEST_P(ChannelRanges, AreRefusedBeforeAnythingIsSent)
{
    EXPECT_FALSE(ReadChannelRange(ctx, GetParam().from, GetParam().to).ok);
    EXPECT_EQ(Said(), std::vector<std::string>{GetParam().message});
    EXPECT_TRUE(Received().empty());
}

// On 64 channels the valid indices are 0 to 63, so to = 64 and from = -1 are both refused, with
// the same message shape naming both ends.
INSTANTIATE_TEST_SUITE_P(
    Edits, ChannelRanges,
    ::testing::Values(
        RangeCase{"FromAboveTo", 7, 3, "Channel Number FROM is bigger than channel TO.\nEnter proper information and try again."},
        RangeCase{"ToIsN", 0, 64, "To channel = 64 or From chanel = 0 is grate then channel nums = 63\nOperation Break"},
        RangeCase{"Negative", -1, 5, "To channel = 5 or From chanel = -1 is grate then channel nums = 63\nOperation Break"}),
    [](const auto& info) { return std::string(info.param.name); });

// channelsRead is true but no channel is marked modified, so the save stops with a message before
// asking anything or sending.
TEST_F(ChannelTransfers, SavingNothingChangedSendsNothing)
{
    doc.channelsRead = true;
    EXPECT_FALSE(SaveChangedChannels(ctx).ok);
    EXPECT_EQ(Said(), std::vector<std::string>{"Channel configuration no changed.\nNo data to Save."});
    EXPECT_TRUE(Received().empty());
}

TEST_P(ChannelTransfersAtEitherPace, SavingWritesTheChangedChannelsThenConverts)
{
    // The full read first makes the module and document agree, and clearing progress.calls leaves
    // only the save's dialog to compare.
    ASSERT_TRUE(ReadAllChannels(ctx).ok);
    progress.calls.clear();
    doc.Channel(3).place = "Lab";
    doc.Channel(3).modified = 1;
    prompts.AnswerNext(true);  // save the channels?
    EXPECT_TRUE(SaveChangedChannels(ctx).ok);
    EXPECT_EQ(Said(), std::vector<std::string>{"Do you wish to save measuring channel configuration to module?"});
    // In channel 3's block the place text sits at bytes 15 to 17, with a zero byte right after it.
    const auto memory = module.Memory();
    const auto block = memory.Channel(3);
    EXPECT_EQ(std::string(block.begin() + 15, block.begin() + 18), "Lab");
    EXPECT_EQ(block[18], 0);
    EXPECT_EQ(doc.Channel(3).modified, 0);
    // One changed channel gives a range of 0-1, and the message names channel 3 as saved. Then
    // comes a readout step at position 64 with a pause, and finally the completion at position 1.
    const std::vector<std::string> expected = {"Create",
                                               "Message:\r\n\r\n"
                                               "Please wait. Saving of module configuration in progress.",
                                               "Range:0-1",
                                               "Pos:1",
                                               "Message:\r\n\r\n"
                                               "Please wait. Saving Configuration to Module in progress.\r\n"
                                               "Data measuring channel have been saved. (3)",
                                               "Pos:1",
                                               "Message:\r\n\r\n"
                                               "Please wait. Readout of Measurement from 1-WIRE Sensors in progress "
                                               "(64)",
                                               "Pos:64",
                                               "Pause:200",
                                               "Message:\r\n\r\n"
                                               "Measuring Channel Configuration has been saved to Module",
                                               "Pos:1",
                                               "Destroy"};
    EXPECT_EQ(progress.calls, expected);
}

// Channels 3 and 64 are marked; with 65 channels the write of index 64 fails. Channel 3 is written
// and unmarked, while 64 keeps its mark.
TEST_F(ChannelTransfers, AFailedWriteSaysSoAndStaysMarked)
{
    doc.channelCount = 65;
    doc.channelsRead = true;
    doc.Channel(3).modified = 1;
    doc.Channel(64).modified = 1;
    prompts.AnswerNext(true);
    EXPECT_FALSE(SaveChangedChannels(ctx).ok);
    const auto said = Said();
    // The save question comes first, and the failure message must be the last thing said.
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said.back(), "Module Configuration has NOT been saved.\n"
                           "Check :\n"
                           "-setting of SW1 switch,\n"
                           "-setting of COM port,\n"
                           "-module connection to PC.");
    // The failure text is searched for anywhere among the dialog calls rather than at a fixed
    // position.
    EXPECT_NE(std::find(progress.calls.begin(), progress.calls.end(),
                        "Message:\r\n\r\n"
                        "Measuring Channel Configuration has NOT been saved to Module"),
              progress.calls.end());
    EXPECT_EQ(doc.Channel(3).modified, 0);
    EXPECT_EQ(doc.Channel(64).modified, 1);
}

// "28FF" is a sensor serial number of the wrong length, so the channel is not written. Its mark is
// still cleared, and only one request goes out.
TEST_F(ChannelTransfers, ASerialNumberOfTheWrongLengthIsNotWritten)
{
    doc.channelsRead = true;
    doc.Channel(4).sensorsn = "28FF";
    doc.Channel(4).modified = 1;
    prompts.AnswerNext(true);
    EXPECT_FALSE(SaveChangedChannels(ctx).ok);
    // Said()[0] is the save question and [1] the refusal, whose text runs the number into "sensor"
    // as shown.
    EXPECT_EQ(Said()[1], "Unable to update channel 4sensor, which does not have the correct NS!\n"
                         "Data will not be updated.");
    EXPECT_EQ(prompts.Messages()[1].icon, MessageIcon::None);
    EXPECT_EQ(doc.Channel(4).modified, 0);
    EXPECT_EQ(Requests(), 1);  // the conversion only
}

namespace {

// The first eight channels get places p0 to p7, so each record can be followed by name after a
// move.
class Rearrangements : public OperationFixture, public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 8; ++i)
            doc.Channel(i).place = "p" + std::to_string(i);
    }
    // Each place gets a "*" when its record is marked modified, showing both where records went
    // and which were touched.
    std::vector<std::string> Places() const
    {
        std::vector<std::string> p;
        for (int i = 0; i < 8; ++i)
            p.push_back(doc.Channel(i).place + (doc.Channel(i).modified ? "*" : ""));
        return p;
    }
};

}  // namespace

// Moving 2 to 5 shifts 3, 4 and 5 down one and puts the old 2 at 5, marking all four. Moving 5 to
// 2 restores the order, and the marks stay.
TEST_F(Rearrangements, MovesRotateTheRecordsBetween)
{
    MoveChannel(doc, 2, 5);
    EXPECT_EQ(Places(), (std::vector<std::string>{"p0", "p1", "p3*", "p4*", "p5*", "p2*", "p6", "p7"}));
    MoveChannel(doc, 5, 2);
    EXPECT_EQ(Places(), (std::vector<std::string>{"p0", "p1", "p2*", "p3*", "p4*", "p5*", "p6", "p7"}));
}

// Only records 1 and 6 change places and are marked, and with the save declined no request is
// sent.
TEST_F(Rearrangements, ASwapWithNoToTheQuestionLeavesTheRecordsMarked)
{
    prompts.AnswerNext(false);
    ASSERT_TRUE(RearrangeChannels(ctx, Rearrangement::Swap, 1, 6));
    OfferToSave(ctx);
    EXPECT_EQ(Places(), (std::vector<std::string>{"p0", "p6*", "p2", "p3", "p4", "p5", "p1*", "p7"}));
    EXPECT_EQ(doc.Channel(1).index, 6);  // the whole record moves, its index with it
    EXPECT_EQ(Said(), std::vector<std::string>{"Do you wish to save channels data to memory module?\n"
                                               "Not save will cause incorrect temperature and diagnostics readings "
                                               "from sensors"});
    EXPECT_TRUE(Received().empty());
}

// Swapping a channel with itself returns false with a warning sound only, showing no message and
// changing no record.
TEST_F(Rearrangements, ASwapWithItselfOnlyBeeps)
{
    EXPECT_FALSE(RearrangeChannels(ctx, Rearrangement::Swap, 3, 3));
    EXPECT_EQ(prompts.Sounds(), std::vector<SoundKind>{SoundKind::Warning});
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(Places()[3], "p3");
}

// Destination 64 is refused by the same bounds message as a read range, under the caption "Info",
// and leaves record 2 in place.
TEST_F(Rearrangements, ASwapPastTheLastChannelIsRefused)
{
    EXPECT_FALSE(RearrangeChannels(ctx, Rearrangement::Move, 2, 64));
    EXPECT_EQ(Said(), std::vector<std::string>{
                          "To channel = 64 or From chanel = 2 is grate then channel nums = 63\nOperation Break"});
    EXPECT_EQ(prompts.Messages()[0].caption, "Info");
    EXPECT_EQ(Places()[2], "p2");
}

// Channels are read first so the module holds real blocks. The save is accepted, so moving 0 to 2
// writes the shifted blocks at once.
TEST_F(Rearrangements, AMoveSavedAtOnceWritesEveryShiftedRecord)
{
    ASSERT_TRUE(ReadAllChannels(ctx).ok);
    const auto before = module.Memory();
    prompts.AnswerNext(true);  // save the changed channels?
    ASSERT_TRUE(RearrangeChannels(ctx, Rearrangement::Move, 0, 2));
    OfferToSave(ctx);
    const auto after = module.Memory();
    // Module channel 2 now holds what channel 0 held; 0 and 1 hold the old 1 and 2.
    EXPECT_TRUE(std::equal(after.Channel(2).begin(), after.Channel(2).begin() + 14, before.Channel(0).begin()));
    EXPECT_TRUE(std::equal(after.Channel(0).begin(), after.Channel(0).begin() + 14, before.Channel(1).begin()));
    EXPECT_EQ(doc.Channel(2).modified, 0);
}

// ConfirmSpinMove asks two questions in order: whether to move 6 to 4, naming both rows, and then
// whether to save.
TEST_F(Rearrangements, TheSpinAsksWithBothRows)
{
    prompts.AnswerNext(true);   // move the channel?
    prompts.AnswerNext(false);  // save the changed channels?
    EXPECT_TRUE(ConfirmSpinMove(ctx, 6, 4));
    EXPECT_EQ(Said(), (std::vector<std::string>{"Do you wish to move data fro channel = 6, to channel = 4",
                                                "Do you wish to save channels data to memory module?\n"
                                                "Not save will cause incorrect temperature and diagnostics readings "
                                                "from sensors"}));
    EXPECT_EQ(Places()[4], "p6*");
}

// Each redraw records its row with the number of questions asked by then. Rows 4, 5 and 6 are all
// redrawn while only the move question has been asked, so the redraws come before the save
// question.
TEST_F(Rearrangements, TheSpinRedrawsTheMovedRowsBeforeAskingToSave)
{
    prompts.AnswerNext(true);   // move the channel?
    prompts.AnswerNext(false);  // save the changed channels?
    std::vector<std::pair<int, std::size_t>> redrawn;  // a row, and the questions asked by then
    EXPECT_TRUE(ConfirmSpinMove(ctx, 6, 4, {[&](int row) { redrawn.emplace_back(row, prompts.Messages().size()); }}));
    EXPECT_EQ(redrawn, (std::vector<std::pair<int, std::size_t>>{{4, 1}, {5, 1}, {6, 1}}));
    EXPECT_EQ(Places()[4], "p6*");
}

namespace {

class Readout : public OperationFixture, public ::testing::Test {
protected:
    Readout() : OperationFixture(64) { doc.channelCount = 64; }
};

}  // namespace

// ReadMeasurements returns 0 on success. The range 0-67 is 64 channel steps plus three more. The
// dialog ends at 67 and is destroyed, and the pause of 100 comes after that.
TEST_F(Readout, SixtyFourChannelsEndAtPosition67)
{
    std::vector<int> rows;
    EXPECT_EQ(ReadMeasurements(ctx, {[&](int r) { rows.push_back(r); }}), 0);
    EXPECT_EQ(progress.calls[2], "Range:0-67");
    EXPECT_EQ(std::vector<std::string>(progress.calls.end() - 4, progress.calls.end()),
              (std::vector<std::string>{"Message:\r\n\r\n"
                                        "Please wait. Readout of Measurement from 1-WIRE Sensors in progress (67)",
                                        "Pos:67", "Destroy", "Pause:100"}));
    EXPECT_EQ(rows.size(), 64u);
    // Channel 2's state carries its status byte, the letters rendered from it, and its value.
    const ChannelState s = doc.GetChannelState(2);
    EXPECT_EQ(s.status, 0x36);  // the boiler above its Hi
    EXPECT_EQ(s.statusLetters, "NFEHTS_C");
    EXPECT_GT(s.value, 3000);
}

// The faults are set from the last step back to the first. Each new fault makes an earlier step
// fail and lowers the result: 3 for the channel statuses, 2 for the conversion, 1 for the search.
TEST_F(Readout, EachFailingStepHasItsResult)
{
    module.SetFault(sim::RequestKind::ChannelStatus, {sim::FaultType::BadCrc, 0, 1.0});
    EXPECT_EQ(ReadMeasurements(ctx), 3);
    EXPECT_EQ(Said().back(), "Measurement from 1-WIRE sensors has NOT been read out.\n"
                             "Check :\n"
                             "-setting of SW1 switch,\n"
                             "-setting of COM port,\n"
                             "-module connection to PC.");
    module.SetFault(sim::RequestKind::Conversion, {sim::FaultType::BadCrc, 0, 1.0});
    EXPECT_EQ(ReadMeasurements(ctx), 2);
    module.SetFault(sim::RequestKind::Search, {sim::FaultType::BadCrc, 0, 1.0});
    EXPECT_EQ(ReadMeasurements(ctx), 1);
    EXPECT_EQ(std::vector<std::string>(progress.calls.end() - 4, progress.calls.end()),
              (std::vector<std::string>{"Message:\r\n\r\n"
                                        "Temperature from 1-WIRE Sensors has NOT been read out. (1)",
                                        "Pos:1", "Destroy", "Pause:100"}));
}

// In the default mode the reset succeeds and leaves busStatus[1] at 0x20. With SW1 in Modbus mode
// it fails.
TEST_F(Readout, TheBusControllerReset)
{
    EXPECT_TRUE(ResetBusController(ctx));
    EXPECT_EQ(module.Memory().busStatus[1], 0x20);
    module.SetMode(sim::Sw1Mode::Modbus);
    EXPECT_FALSE(ResetBusController(ctx));
}

// Runs the pace-parameterized tests over kBothPaces, named by PaceName.
INSTANTIATE_TEST_SUITE_P(Paces, ChannelTransfersAtEitherPace, kBothPaces, PaceName);
