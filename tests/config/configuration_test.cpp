/*
 * Tests reading and saving the module configuration against OperationFixture's simulated module,
 * recording progress calls, message boxes and received frames. A read fills doc.Config() and sets
 * doc.configRead and the channel count; a failed read clears the flag and falls back to 64
 * channels. A save asks first, with a sterner warning when nothing was read, and checks each
 * editable value's range before sending. It must leave every configuration byte it does not own as
 * it was read. The paced fixture runs its tests at each pace in kBothPaces.
 */
#include "config/module_configuration.h"

#include "operation_fixture.h"

using namespace qtm;
using namespace qtm::test;

namespace {

class ConfigurationOps : public OperationFixture, public ::testing::Test {};

// The pace is set in the constructor, so it is in force before the test body sends anything.
class ConfigurationOpsAtEitherPace : public ConfigurationOps, public ::testing::WithParamInterface<Pace> {
protected:
    ConfigurationOpsAtEitherPace() { UsePace(GetParam()); }
};

}  // namespace

TEST_P(ConfigurationOpsAtEitherPace, ReadShowsItsProgressAndFollowsTheHardware)
{
    ASSERT_TRUE(ReadConfiguration(ctx));
    // Pos:1 appears twice, first with the wait message and then again, and the result message is
    // shown before Pos:2; a Pause of 200 comes before the final position 3.
    const std::vector<std::string> expected = {
        "Create",
        "Message:\r\n\r\nPlease wait. Readout configuration in progress.",
        "Range:0-3",
        "Pos:1",
        "Message:\r\n\r\nPlease wait. Readout configuration in progress.",
        "Pos:1",
        "Message:\r\n\r\nModule configuration has been read out",
        "Pos:2",
        "Message:\r\n\r\nModule configuration has been read out",
        "Pause:200",
        "Pos:3",
        "Destroy",
    };
    EXPECT_EQ(progress.calls, expected);
    EXPECT_TRUE(doc.configRead);
    // The simulated module reports type 102, 100 channels and the firmware text 002.005.
    EXPECT_EQ(doc.channelCount, 100);
    EXPECT_EQ(doc.Config().moduleType, 102);
    EXPECT_EQ(doc.Config().fwVersionText, "002.005");
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(ConfigurationOps, AFailedReadFallsBackTo64Channels)
{
    // Starting from an earlier successful read proves that a failure resets both values rather
    // than leaving them as they were.
    doc.configRead = true;
    doc.channelCount = 100;
    module.SetFault(sim::RequestKind::ConfigRead, {sim::FaultType::NoReply, 0, 1.0});
    EXPECT_FALSE(ReadConfiguration(ctx));
    EXPECT_EQ(progress.calls, Join({Opened("\r\n\r\nPlease wait. Readout configuration in progress."),
                                    Finished("\r\n\r\nModule configuration has NOT been read out")}));
    EXPECT_FALSE(doc.configRead);
    EXPECT_EQ(doc.channelCount, 64);
    // The link's own report first, then the page's.
    EXPECT_EQ(Said(), (std::vector<std::string>{"QtmUtil Software - None module connection.\n"
                                                "Check connection of module with computer.",
                                                "Configuration of module have NOT been read out.\n"
                                                "Check :\n"
                                                "-setting of SW1 switch,\n"
                                                "-setting of COM port,\n"
                                                "-module connection to PC."}));
    // Index 1 is the page's box, and its caption is compared exactly as spelled.
    EXPECT_EQ(prompts.Messages()[1].caption, "WARRING !");
    EXPECT_EQ(prompts.Messages()[1].icon, MessageIcon::Warning);
}

TEST_F(ConfigurationOps, AnErrorReplyWithoutACodeIsAFailedReadThatStoresNothing)
{
    // An Error reply with code 0 is reported by the link as an unknown protocol error.
    module.SetFault(sim::RequestKind::ConfigRead, {sim::FaultType::Error, 0, 1.0});
    EXPECT_FALSE(ReadConfiguration(ctx));
    EXPECT_FALSE(doc.configRead);
    // moduleType keeps its default, so nothing from the error reply was stored.
    EXPECT_EQ(doc.Config().moduleType, ModuleConfig{}.moduleType);
    ASSERT_FALSE(prompts.Messages().empty());
    EXPECT_EQ(prompts.Messages()[0].text, "QtmUtil Software - Unknown protocol error.\nError code = 0");
}

TEST_F(ConfigurationOps, SaveWithoutAReadAsksFirstAndNoSendsNothing)
{
    // Answering no to the overwrite warning ends the save before any progress window opens or any
    // frame is sent.
    prompts.AnswerNext(false);
    EXPECT_FALSE(SaveConfiguration(ctx));
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, "Attention!!!\r\n"
                                          "You did NOT readout module configuration.\r\n"
                                          "Progressing will overwrite the data in the memory module.\r\n"
                                          "Do you wish to overwrite configuration in memory module?");
    EXPECT_EQ(prompts.Messages()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(progress.calls.empty());
}

TEST_P(ConfigurationOpsAtEitherPace, SaveAfterAReadWritesTheChangedFields)
{
    ASSERT_TRUE(ReadConfiguration(ctx));
    // The memory is captured after the read so the save's changes can be compared against it.
    const auto before = module.Memory();
    progress.calls.clear();
    doc.Config().devaddress = 7;
    doc.Config().tempreadstep = 10;
    prompts.AnswerNext(true);  // only "save?": the configuration was read
    ASSERT_TRUE(SaveConfiguration(ctx));
    EXPECT_EQ(Said(), std::vector<std::string>{"Do you wish to save configuration to the module?"});
    const std::vector<std::string> expected = Join({{"Create",
                                                     "Message:\r\n\r\n"
                                                     "Please wait. Saving of module configuration in progress.",
                                                     "Range:0-3", "Pos:1", "Pos:2"},
                                                    ClosedAt("\r\n\r\nModule configuration has been saved", 3)});
    EXPECT_EQ(progress.calls, expected);

    auto after = module.Memory();
    // devaddress lands in config byte 49 and tempreadstep in byte 86; once both are restored, the
    // comparison shows whether any other byte moved.
    EXPECT_EQ(after.config[49], 7);
    EXPECT_EQ(after.config[86], 10);
    after.config[49] = before.config[49];
    after.config[86] = before.config[86];
    EXPECT_TRUE(after.config == before.config) << "the save changed bytes it does not own";
}

struct RangeCase {
    const char* field;
    // Pointer to the ModuleConfig member to set out of range, so one test body covers every field.
    int ModuleConfig::*member;
    int value, minimum, maximum;
};

class ConfigurationRanges : public OperationFixture, public ::testing::TestWithParam<RangeCase> {};

TEST_P(ConfigurationRanges, AValueOutOfRangeNeverReachesTheModule)
{
    const RangeCase& c = GetParam();
    // configRead is set, so the save asks only the single save question, answered yes; the range
    // check must still stop the save before anything is sent.
    doc.configRead = true;
    doc.Config().*c.member = c.value;
    const auto violation = CheckConfigurationRanges(doc.Config());
    ASSERT_TRUE(violation.has_value());
    EXPECT_STREQ(violation->field, c.field);
    prompts.AnswerNext(true);
    EXPECT_FALSE(SaveConfiguration(ctx));
    // The message quotes the field's limits; e.g. devaddress 248 gives "between 1 and 247".
    EXPECT_EQ(Said().back(), FormatText("Please enter an integer between %d and %d.", {c.minimum, c.maximum}));
    EXPECT_TRUE(Received().empty());
}

// Each case sits just past one limit, and devaddress is checked past both.
INSTANTIATE_TEST_SUITE_P(Fields, ConfigurationRanges,
                         ::testing::Values(RangeCase{"devaddress", &ModuleConfig::devaddress, 0, 1, 247},
                                           RangeCase{"devaddress", &ModuleConfig::devaddress, 248, 1, 247},
                                           RangeCase{"frameinterval1", &ModuleConfig::frameinterval1, 3, 4, 255},
                                           RangeCase{"tempreadstep", &ModuleConfig::tempreadstep, 256, 1, 255},
                                           RangeCase{"apcmodetemp", &ModuleConfig::apcmodetemp, 51, 0, 50},
                                           RangeCase{"baudrate1", &ModuleConfig::baudrate1, 99, 0, 17},
                                           RangeCase{"parity1", &ModuleConfig::parity1, 3, 0, 2},
                                           RangeCase{"stopbits1", &ModuleConfig::stopbits1, -1, 0, 1},
                                           RangeCase{"apcmode", &ModuleConfig::apcmode, 2, 0, 1}));

// A write failure shows the link's no-connection box and then the page's own failure box, both
// after the save question.
TEST_F(ConfigurationOps, AFailedSaveSaysSoTwice)
{
    doc.configRead = true;
    module.SetFault(sim::RequestKind::ConfigWrite, {sim::FaultType::NoReply, 0, 1.0});
    prompts.AnswerNext(true);
    EXPECT_FALSE(SaveConfiguration(ctx));
    EXPECT_EQ(Said(), (std::vector<std::string>{"Do you wish to save configuration to the module?",
                                                "QtmUtil Software - None module connection.\n"
                                                "Check connection of module with computer.",
                                                "Configuration of module have NOT been saved.\n"
                                                "Check :\n"
                                                "-setting of SW1 switch,\n"
                                                "-setting of COM port,\n"
                                                "-module connection to PC."}));
    const auto& calls = progress.calls;
    // The bar closes at 2, the step at which the write failed.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 6, calls.end()),
              ClosedAt("\r\n\r\nModule configuration has NOT been saved", 2));
}

// Runs each paced test once for every pace, naming the instances with PaceName.
INSTANTIATE_TEST_SUITE_P(Paces, ConfigurationOpsAtEitherPace, kBothPaces, PaceName);
