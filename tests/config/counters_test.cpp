/*
 * Tests reading the module's counter groups and resetting single counters against the simulated
 * module. Each test seeds the module through OperationFixture and queues prompt answers with
 * AnswerNext, in the order the questions come. It then runs ReadCounters or ResetCounter on ctx
 * and compares progress.calls, Said(), Received(), doc.Diagnostics() and the module's eight
 * counter bytes. Reads and resets share the document's read flags: after a group has been read,
 * its reset asks only for confirmation, while an unread group first shows a warning.
 */
#include "config/counters.h"

#include "operation_fixture.h"
#include "test_frames.h"

#include "link/frame_log.h"

using namespace qtm;
using namespace qtm::test;

namespace {

// Fixture for tests that run once; the module, prompts, progress window and document all come from
// OperationFixture.
class CounterOps : public OperationFixture, public ::testing::Test {
protected:
    // Replaces the module's eight counter bytes. The tests show the layout: bytes 0 and 1 hold the
    // RS485 group, 2 and 3 the 1-WIRE group, and 4 to 7 the WatchDog, Power-On, RESET button and
    // Brown-Out restarts.
    void SetCounters(std::array<std::uint8_t, 8> values)
    {
        module.Change([&](sim::ModuleState& s) { s.memory.counters = values; });
    }
};

// Runs each of its tests once per pace from kBothPaces; GetParam is read in the constructor, so
// the pace is set before the test body sends anything.
class CounterOpsAtEitherPace : public CounterOps, public ::testing::WithParamInterface<Pace> {
protected:
    CounterOpsAtEitherPace() { UsePace(GetParam()); }
};

}  // namespace

TEST_P(CounterOpsAtEitherPace, ReadingRs485CountersShowsTheirValues)
{
    // Only bytes 0 and 1 belong to the RS485 group; the other bytes get distinct non-zero values.
    SetCounters({0x05, 0x00, 2, 7, 1, 2, 3, 4});
    const CounterReadResult r = ReadCounters(ctx, CounterGroup::Rs485);
    ASSERT_TRUE(r.ok);
    // The texts are compared character for character, including the space after "Please wait."
    // that the 1-WIRE and restart texts lack.
    EXPECT_EQ(progress.calls,
              Join({Opened("\r\n\r\nPlease wait. Readout of error counters of transmission RS485 in progress."),
                    Finished("\r\n\r\nError counters of transmission RS485 have been read out.")}));
    // CounterText formats a counter for display: 5 gives "5", and a counter in the not-read state
    // gives "---", as the failed 1-WIRE test shows.
    EXPECT_EQ(CounterText(doc.Diagnostics().rs485FrameErrors), "5");
    EXPECT_EQ(CounterText(doc.Diagnostics().rs485ParityErrors), "0");
    // A successful read sets countersRead; after a read, a reset of that group needs only one
    // queued answer, as AFailedResetKeepsTheCounters shows.
    EXPECT_TRUE(doc.Diagnostics().countersRead);
}

TEST_F(CounterOps, ReadingOneWireCountersClosesAtPosition3)
{
    // Bytes 2 and 3 become the search and read error counts, 2 and 7.
    SetCounters({0, 0, 0x02, 0x07, 0, 0, 0, 0});
    ASSERT_TRUE(ReadCounters(ctx, CounterGroup::OneWire).ok);
    // A 1-WIRE read closes at position 3 through ClosedAt instead of ending with Finished as the
    // RS485 read does.
    EXPECT_EQ(progress.calls,
              Join({Opened("\r\n\r\nPlease wait.Readout of error counters of transmission 1-WIRE in progress."),
                    ClosedAt("\r\n\r\nError counters of transmission 1-WIRE have been read out.", 3)}));
    EXPECT_EQ(doc.Diagnostics().oneWireSearchErrors, 2);
    EXPECT_EQ(doc.Diagnostics().oneWireReadErrors, 7);
}

TEST_F(CounterOps, AFailedOneWireReadAddsTwoLinesAndClearsTheSharedFlag)
{
    // Set beforehand so the test can see the failed 1-WIRE read clear it, unlike
    // restartCountersRead in the next test.
    doc.Diagnostics().countersRead = true;
    // Every counters request gets a reply with a bad CRC, so the read fails.
    module.SetFault(sim::RequestKind::Counters, {sim::FaultType::BadCrc, 0, 1.0});
    const CounterReadResult r = ReadCounters(ctx, CounterGroup::OneWire);
    EXPECT_FALSE(r.ok);
    // A failed 1-WIRE read reports one line per counter, search first, then temperature readings;
    // CounterReadOrder checks that the other groups report none.
    EXPECT_EQ(r.diagnosticLines,
              (std::vector<std::string>{"Errors counter of searching have NOT been read out.",
                                        "Errors counter of temperature readings have NOT been read out."}));
    EXPECT_EQ(progress.calls,
              Join({Opened("\r\n\r\nPlease wait.Readout of error counters of transmission 1-WIRE in progress."),
                    ClosedAt("\r\n\r\nError counters of transmission 1-WIRE have NOT been read out.", 2)}));
    EXPECT_FALSE(doc.Diagnostics().countersRead);
    // The last box repeats the last diagnostic line and adds the check list.
    EXPECT_EQ(Said().back(), "Errors counter of temperature readings have NOT been read out.\n"
                             "Check :\n"
                             "-setting of SW1 switch,\n"
                             "-setting of COM port,\n"
                             "-module connection to PC.");
    // The search counter returns to the not-read state, which displays as "---".
    EXPECT_EQ(CounterText(doc.Diagnostics().oneWireSearchErrors), "---");
}

TEST_F(CounterOps, AFailedRestartReadKeepsItsFlag)
{
    // Set beforehand to show that a failed restarts read leaves this flag alone.
    doc.Diagnostics().restartCountersRead = true;
    // With no reply, the connection notice comes first and the failure box second.
    module.SetFault(sim::RequestKind::Counters, {sim::FaultType::NoReply, 0, 1.0});
    EXPECT_FALSE(ReadCounters(ctx, CounterGroup::Restarts).ok);
    EXPECT_TRUE(doc.Diagnostics().restartCountersRead);
    EXPECT_EQ(progress.calls, Join({Opened("\r\n\r\nPlease wait.Readout of restarts system counters in progress."),
                                    Finished("\r\n\r\nRestarts system counters have NOT been read out.")}));
    // Said() holds every prompt, so this also shows that no other message was shown.
    EXPECT_EQ(Said(), (std::vector<std::string>{"QtmUtil Software - None module connection.\n"
                                                "Check connection of module with computer.",
                                                "Restarts system counters have NOT been read out.\n"
                                                "Check :\n"
                                                "-setting of SW1 switch,\n"
                                                "-setting of COM port,\n"
                                                "-module connection to PC."}));
}

TEST_F(CounterOps, ResettingThePowerOnCounterAfterAReadAsksOnlyItsConfirmation)
{
    // Reading the restarts group first means the reset below skips the warning, so one queued
    // answer is enough.
    ASSERT_TRUE(ReadCounters(ctx, CounterGroup::Restarts).ok);
    // Drops the read's progress calls so that only the reset's calls are compared.
    progress.calls.clear();
    prompts.AnswerNext(true);
    ASSERT_TRUE(ResetCounter(ctx, CounterReset::PowerOn));
    EXPECT_EQ(Said(), std::vector<std::string>{"Do you wish to reset Power-On restarts counter?"});
    EXPECT_EQ(prompts.Messages()[0].caption, "QUESTION ?");
    // The last received frame must log as this byte sequence with the service CRC appended, in hex
    // with the "Rx : " prefix.
    const Bytes frame = WithServiceCrc({0x16, 0x10, 0x00, 0xC5, 0x00, 0x01, 0x00});
    EXPECT_EQ(Received().back(), FormatFrameLog(frame.data(), frame.size(), FrameLogMode::Hex, "Rx : "));
    EXPECT_EQ(progress.calls, Join({Opened("\r\n\r\nPlease wait. Reseting Power-On restarts counter in progress."),
                                    ClosedAt("\r\n\r\nPower-On restarts counter has been reseted.", 3)}));
    // Only the reset counter returns to kNotRead in the document, and only byte 5 is cleared in
    // the module.
    EXPECT_EQ(doc.Diagnostics().poRestarts, kNotRead);
    EXPECT_EQ(module.Memory().counters[5], 0);
    EXPECT_NE(doc.Diagnostics().wdRestarts, kNotRead);  // the others keep their values
}

// One row per reset button: the warning and confirmation texts, the warning's caption and icon,
// and the counter bytes that must end up zero.
struct ResetCase {
    const char* name;
    CounterReset which;
    const char* warning;
    const char* warningCaption;
    MessageIcon warningIcon;
    const char* confirm;
    std::vector<std::size_t> zeroed;  // module counter bytes
};

// Each case gets a fresh fixture in which no group has been read, so every reset first warns.
class CounterResets : public OperationFixture, public ::testing::TestWithParam<ResetCase> {};

TEST_P(CounterResets, WarnWhenNotReadThenConfirmThenZero)
{
    const ResetCase& c = GetParam();
    // Every byte starts at 9, so a zeroed byte can be told from an untouched one.
    module.Change([](sim::ModuleState& s) { s.memory.counters.fill(9); });
    // The first yes answers the not-read warning and the second answers the confirmation.
    prompts.AnswerNext(true);
    prompts.AnswerNext(true);
    ASSERT_TRUE(ResetCounter(ctx, c.which));
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, c.warning);
    EXPECT_EQ(messages[0].caption, c.warningCaption);
    EXPECT_EQ(messages[0].icon, c.warningIcon);
    EXPECT_EQ(messages[1].text, c.confirm);
    const auto counters = module.Memory().counters;
    // All eight bytes are checked: the bytes listed in zeroed must be 0 and every other byte must
    // still be 9, so a reset that touches a neighbouring byte fails.
    for (std::size_t i = 0; i < counters.size(); ++i) {
        const bool zeroed = std::find(c.zeroed.begin(), c.zeroed.end(), i) != c.zeroed.end();
        EXPECT_EQ(counters[i], zeroed ? 0 : 9) << "counter byte " << i;
    }
}

// The last lambda names each case after its name field. RS485 and WatchDog warn with the warning
// icon, the Power-On, RESET button and Brown-Out resets use the question icon and caption, and
// 1-WIRE pairs the warning caption with the error icon.
INSTANTIATE_TEST_SUITE_P(Buttons, CounterResets,
                         ::testing::Values(ResetCase{"Rs485",
                                                     CounterReset::Rs485,
                                                     "Attention!!!\r\n"
                                                     "You did NOT readout error counters of transmission RS485.\r\n"
                                                     "Progressing will delete the data in the module memory.\r\n"
                                                     "Do you wish to reset counters in module memory?",
                                                     "WARRING !",
                                                     MessageIcon::Warning,
                                                     "Do you wish to reset error counters of transmission RS485?",
                                                     {0, 1}},
                                           ResetCase{"Watchdog",
                                                     CounterReset::Watchdog,
                                                     "Attention!!!\r\n"
                                                     "You did NOT readout WatchDog restarts counter.\r\n"
                                                     "Progressing will delete the data in the module memory.\r\n"
                                                     "Do you wish to reset counters in module memory?",
                                                     "WARRING !",
                                                     MessageIcon::Warning,
                                                     "Do you wish to reset WatchDog restarts counter?",
                                                     {4}},
                                           ResetCase{"PowerOn",
                                                     CounterReset::PowerOn,
                                                     "Attention!!!\r\n"
                                                     "You did NOT readout Power-On restarts counter.\r\n"
                                                     "Progressing will delete the data in the module memory.\r\n"
                                                     "Do you wish to reset counters in module memory?",
                                                     "QUESTION ?",
                                                     MessageIcon::Question,
                                                     "Do you wish to reset Power-On restarts counter?",
                                                     {5}},
                                           ResetCase{"Button",
                                                     CounterReset::Button,
                                                     "Attention!!!\r\n"
                                                     "You did NOT readout restarts counter from RESET button.\r\n"
                                                     "Progressing will delete the data in the module memory.\r\n"
                                                     "Do you wish to reset counters in module memory?",
                                                     "QUESTION ?",
                                                     MessageIcon::Question,
                                                     "Do you wish to reset restart counter from RESET button?",
                                                     {6}},
                                           ResetCase{"BrownOut",
                                                     CounterReset::BrownOut,
                                                     "Attention!!!\r\n"
                                                     "You did NOT readout Brown-Out restarts counter.\r\n"
                                                     "Progressing will delete the data in the module memory.\r\n"
                                                     "Do you wish to reset counters in module memory?",
                                                     "QUESTION ?",
                                                     MessageIcon::Question,
                                                     "Do you wish to reset Brown-Out restarts counter?",
                                                     {7}},
                                           ResetCase{"OneWire",
                                                     CounterReset::OneWire,
                                                     "Attention!!!\r\n"
                                                     "You did NOT readout errors counters of transmission 1-WIRE of "
                                                     "module.\r\n"
                                                     "Progressing will delete the data in the module memory.\r\n"
                                                     "Do you wish to reset counters in module memory?",
                                                     "WARRING !",
                                                     MessageIcon::Error,
                                                     "Do you wish to reset errors counters of transmission 1-WIRE?",
                                                     {2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CounterOps, ANoEndsTheResetBeforeAnythingIsSent)
{
    // Yes to the warning, then no to the confirmation: the reset returns false, no frame is
    // received and the progress window never opens.
    prompts.AnswerNext(true);
    prompts.AnswerNext(false);
    EXPECT_FALSE(ResetCounter(ctx, CounterReset::Rs485));
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(progress.calls.empty());
}

TEST_F(CounterOps, AFailedResetKeepsTheCounters)
{
    ASSERT_TRUE(ReadCounters(ctx, CounterGroup::Rs485).ok);
    progress.calls.clear();
    // Every reset request gets an error reply, after a successful read has filled the document.
    module.SetFault(sim::RequestKind::CounterReset, {sim::FaultType::Error, 2, 1.0});
    prompts.AnswerNext(true);
    EXPECT_FALSE(ResetCounter(ctx, CounterReset::Rs485));
    // In the progress window these reset texts have no closing full stop, but the box text below
    // has one.
    EXPECT_EQ(progress.calls,
              Join({Opened("\r\n\r\nPlease wait. Reseting error counters of transmission RS485 in progress"),
                    ClosedAt("\r\n\r\nError counters of transmission RS485 have NOT been reseted", 2)}));
    EXPECT_EQ(Said().back(), "Error counters of transmission RS485 have NOT been reseted.\n"
                             "Check :\n"
                             "-setting of SW1 switch,\n"
                             "-setting of COM port,\n"
                             "-module connection to PC.");
    // The value read before the reset stays in the document after the failed reset.
    EXPECT_EQ(doc.Diagnostics().rs485FrameErrors, 3);
}

// Instantiates the pace-parameterized counter tests for both paces, named by PaceName.
INSTANTIATE_TEST_SUITE_P(Paces, CounterOpsAtEitherPace, kBothPaces, PaceName);

namespace {

// Parameter: the group to read, and whether every counters reply is spoilt.
class CounterReadOrder : public OperationFixture, public ::testing::TestWithParam<std::tuple<CounterGroup, bool>> {};

}  // namespace

// The displays learn the outcome once the progress has closed, and before the box that explains a
// failure.
TEST_P(CounterReadOrder, TheOutcomeIsShownBeforeTheBox)
{
    const CounterGroup group = std::get<0>(GetParam());
    const bool fails = std::get<1>(GetParam());
    if (fails)
        module.SetFault(sim::RequestKind::Counters, {sim::FaultType::BadCrc, 0, 1.0});
    // True once any prompt contains the failure box's marker, "NOT been read out." followed by the
    // check list.
    const auto boxSaid = [&] {
        for (const std::string& text : Said())
            if (text.find("NOT been read out.\nCheck :") != std::string::npos)
                return true;
        return false;
    };
    int calls = 0;
    // The callback receives the outcome; the checks inside it run at that moment, so they see the
    // progress calls and prompts as they stand then.
    const CounterReadResult r = ReadCounters(ctx, group, [&](const CounterReadResult& outcome) {
        ++calls;
        EXPECT_EQ(outcome.ok, !fails);
        EXPECT_EQ(outcome.diagnosticLines.size(), fails && group == CounterGroup::OneWire ? 2u : 0u);
        ASSERT_FALSE(progress.calls.empty());
        // Destroy as the last progress call means the window has already closed when the outcome
        // arrives.
        EXPECT_EQ(progress.calls.back(), "Destroy");
        EXPECT_FALSE(boxSaid());
    });
    // The callback runs exactly once, both on success and on failure.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.ok, !fails);
    EXPECT_EQ(boxSaid(), fails);
}

// Combine gives six cases: each of the three groups, once succeeding and once failing.
INSTANTIATE_TEST_SUITE_P(Groups, CounterReadOrder,
                         ::testing::Combine(::testing::Values(CounterGroup::Rs485, CounterGroup::Restarts,
                                                              CounterGroup::OneWire),
                                            ::testing::Bool()));
