#include "config/counters.h"

#include "operation_fixture.h"
#include "test_frames.h"

#include "link/frame_log.h"

using namespace qtm;
using namespace qtm::test;

namespace {

class CounterOps : public OperationFixture, public ::testing::Test {
protected:
    void SetCounters(std::array<std::uint8_t, 8> values)
    {
        module.Change([&](sim::ModuleState& s) { s.memory.counters = values; });
    }
};

}  // namespace

TEST_F(CounterOps, ReadingRs485CountersShowsTheirValues)
{
    SetCounters({0x05, 0x00, 2, 7, 1, 2, 3, 4});
    const CounterReadResult r = ReadCounters(ctx, CounterGroup::Rs485);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(progress.calls, Join({Opened(T(33050)), Finished(T(33051))}));
    EXPECT_EQ(CounterText(doc.Diagnostics().rs485FrameErrors), "5");
    EXPECT_EQ(CounterText(doc.Diagnostics().rs485ParityErrors), "0");
    EXPECT_TRUE(doc.Diagnostics().countersRead);
}

TEST_F(CounterOps, ReadingOneWireCountersClosesAtPosition3)
{
    SetCounters({0, 0, 0x02, 0x07, 0, 0, 0, 0});
    ASSERT_TRUE(ReadCounters(ctx, CounterGroup::OneWire).ok);
    EXPECT_EQ(progress.calls, Join({Opened(T(33061)), ClosedAt(T(33062), 3)}));
    EXPECT_EQ(doc.Diagnostics().oneWireSearchErrors, 2);
    EXPECT_EQ(doc.Diagnostics().oneWireReadErrors, 7);
}

TEST_F(CounterOps, AFailedOneWireReadAddsTwoLinesAndClearsTheSharedFlag)
{
    doc.Diagnostics().countersRead = true;
    module.SetFault(sim::RequestKind::Counters, {sim::FaultType::BadCrc, 0, 1.0});
    const CounterReadResult r = ReadCounters(ctx, CounterGroup::OneWire);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.diagnosticLines, (std::vector<std::string>{T(33064), T(33065)}));
    EXPECT_EQ(progress.calls, Join({Opened(T(33061)), ClosedAt(T(33063), 2)}));
    EXPECT_FALSE(doc.Diagnostics().countersRead);
    EXPECT_EQ(Said().back(), T(33066));
    EXPECT_EQ(CounterText(doc.Diagnostics().oneWireSearchErrors), "---");
}

TEST_F(CounterOps, AFailedRestartReadKeepsItsFlag)
{
    doc.Diagnostics().restartCountersRead = true;
    module.SetFault(sim::RequestKind::Counters, {sim::FaultType::NoReply, 0, 1.0});
    EXPECT_FALSE(ReadCounters(ctx, CounterGroup::Restarts).ok);
    EXPECT_TRUE(doc.Diagnostics().restartCountersRead);
    EXPECT_EQ(progress.calls, Join({Opened(T(33084)), Finished(T(33086))}));
    EXPECT_EQ(Said(), (std::vector<std::string>{T(33021), T(33087)}));
}

TEST_F(CounterOps, ResettingThePowerOnCounterAfterAReadAsksOnlyItsConfirmation)
{
    ASSERT_TRUE(ReadCounters(ctx, CounterGroup::Restarts).ok);
    progress.calls.clear();
    prompts.AnswerNext(true);
    ASSERT_TRUE(ResetCounter(ctx, CounterReset::PowerOn));
    EXPECT_EQ(Said(), std::vector<std::string>{T(33096)});
    EXPECT_EQ(prompts.Messages()[0].caption, "QUESTION ?");
    const Bytes frame = WithServiceCrc({0x16, 0x10, 0x00, 0xC5, 0x00, 0x01, 0x00});
    EXPECT_EQ(Received().back(), FormatFrameLog(frame.data(), frame.size(), FrameLogMode::Hex, "Rx : "));
    EXPECT_EQ(progress.calls, Join({Opened(T(33097)), ClosedAt(T(33098), 3)}));
    EXPECT_EQ(doc.Diagnostics().poRestarts, kNotRead);
    EXPECT_EQ(module.Memory().counters[5], 0);
    EXPECT_NE(doc.Diagnostics().wdRestarts, kNotRead);  // the others keep their values
}

struct ResetCase {
    const char* name;
    CounterReset which;
    int warning;
    const char* warningCaption;
    MessageIcon warningIcon;
    int confirm;
    std::vector<std::size_t> zeroed;  // module counter bytes
};

class CounterResets : public OperationFixture, public ::testing::TestWithParam<ResetCase> {};

TEST_P(CounterResets, WarnWhenNotReadThenConfirmThenZero)
{
    const ResetCase& c = GetParam();
    module.Change([](sim::ModuleState& s) { s.memory.counters.fill(9); });
    prompts.AnswerNext(true);
    prompts.AnswerNext(true);
    ASSERT_TRUE(ResetCounter(ctx, c.which));
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, T(c.warning));
    EXPECT_EQ(messages[0].caption, c.warningCaption);
    EXPECT_EQ(messages[0].icon, c.warningIcon);
    EXPECT_EQ(messages[1].text, T(c.confirm));
    const auto counters = module.Memory().counters;
    for (std::size_t i = 0; i < counters.size(); ++i) {
        const bool zeroed = std::find(c.zeroed.begin(), c.zeroed.end(), i) != c.zeroed.end();
        EXPECT_EQ(counters[i], zeroed ? 0 : 9) << "counter byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, CounterResets,
    ::testing::Values(ResetCase{"Rs485", CounterReset::Rs485, 33054, "WARRING !", MessageIcon::Warning, 33055, {0, 1}},
                      ResetCase{"Watchdog", CounterReset::Watchdog, 33088, "WARRING !", MessageIcon::Warning, 33089, {4}},
                      ResetCase{"PowerOn", CounterReset::PowerOn, 33095, "QUESTION ?", MessageIcon::Question, 33096, {5}},
                      ResetCase{"Button", CounterReset::Button, 33102, "QUESTION ?", MessageIcon::Question, 33103, {6}},
                      ResetCase{"BrownOut", CounterReset::BrownOut, 33109, "QUESTION ?", MessageIcon::Question, 33110, {7}},
                      ResetCase{"OneWire", CounterReset::OneWire, 33067, "WARRING !", MessageIcon::Error, 33068, {2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CounterOps, ANoEndsTheResetBeforeAnythingIsSent)
{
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
    module.SetFault(sim::RequestKind::CounterReset, {sim::FaultType::Error, 2, 1.0});
    prompts.AnswerNext(true);
    EXPECT_FALSE(ResetCounter(ctx, CounterReset::Rs485));
    EXPECT_EQ(progress.calls, Join({Opened(T(33056)), ClosedAt(T(33058), 2)}));
    EXPECT_EQ(Said().back(), T(33059));
    EXPECT_EQ(doc.Diagnostics().rs485FrameErrors, 3);
}
