/*
 * Runs CheckInstallation against the fixture's simulated module and checks the HealthReport it
 * returns. Each test may inject a fault into the module, runs a check with a 50 ms interval, and
 * then looks up items by key and, for per-channel items, by channel number. It asserts each item's
 * verdict, its evidence lines and its named figures. The parameterised suites pair one injected
 * fault, or one repeated failure, with the item that must report it. The fixed tests cover a
 * healthy run, the summary text, an echoing adapter, an unplug during the check, and statuses the
 * check gave up on.
 */
#include "health/installation_check.h"

#include "echoing_line.h"
#include "operation_fixture.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "health/health_readings.h"

#include <functional>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

const StringTable& English()
{
    return StringTable::BuiltIn(Language::English);
}

// Joins every evidence line, each followed by a newline, so one find() searches all lines and a
// failed expectation prints them all; no evidence gives an empty string.
std::string Evidence(const HealthItem& item)
{
    std::string all;
    for (const std::string& line : item.evidence)
        all += line + "\n";
    return all;
}

// Returns the first figure with that exact name, or -1.0 when the item names none, so a test can
// assert that a figure is absent.
double Figure(const HealthItem& item, const std::string& name)
{
    for (const auto& [n, v] : item.figures)
        if (n == name)
            return v;
    return -1.0;
}

// One row of the NamesTheInjectedFault suite: inject changes the module before the check runs, and
// channel is -1 in rows whose item belongs to no channel.
struct FaultCase {
    const char* name;
    std::function<void(sim::VirtualModule&)> inject;
    const char* key;  // the item that must name the fault
    int channel;
    Verdict verdict;
    int evidenceId;   // a text its evidence holds, or 0
};

// Each test gets its own fixture and module, so a fault injected by one case never reaches
// another.
class InstallationCheck : public OperationFixture, public ::testing::TestWithParam<FaultCase> {
protected:
    InstallationCheck() : OperationFixture(64) {}

    // Leaves every option except the interval at its default, so the Modbus side is checked as
    // well.
    HealthReport Check()
    {
        InstallationCheckOptions options;
        options.interval = 50ms;
        return CheckInstallation(ctx, options);
    }
};

// The module's own channels 1 and 2 measure outside their limits: warnings, never faults.
constexpr int kBelowLoChannel = 1;
// The two channels below are the ones the fault rows break; the dead channel is one that stops
// answering.
constexpr int kAboveHiChannel = 2;
constexpr int kCrcChannel = 3;
constexpr int kDeadChannel = 5;

}  // namespace

TEST_P(InstallationCheck, NamesTheInjectedFault)
{
    const FaultCase& c = GetParam();
    // The fault must be in place before Check() starts, because the check reads the module only
    // during its own run.
    c.inject(module);
    const HealthReport report = Check();

    // Passing the channel matters: several items share the key "channel" and differ only by
    // number.
    const HealthItem* item = report.Find(c.key, c.channel);
    ASSERT_NE(item, nullptr) << c.key << " " << c.channel;
    EXPECT_EQ(item->verdict, c.verdict) << Evidence(*item);
    if (c.evidenceId != 0) {
        const std::string text = English().Text(c.evidenceId);
        // Only the text up to the first '%' is sought, because the report fills in its
        // placeholders; a text without '%' is sought whole, since find returns npos and substr
        // then keeps everything.
        const std::string start = text.substr(0, text.find('%'));
        EXPECT_NE(Evidence(*item).find(start), std::string::npos) << Evidence(*item);
    }
    // Relies on Verdict's order: the overall verdict is never better than the verdict this item
    // had to reach.
    EXPECT_GE(report.Overall(), c.verdict);
    // The check reports failures itself; nothing pops up, and the user's document stays new.
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_FALSE(doc.configRead);
    EXPECT_FALSE(link.MessageBoxSwitch());
}

// Each row's name becomes the test's name. Rows that share a fault but name different items
// ("CrcFailuresOnAChannel" and "CrcFailuresCountOnTheBus") check that one fault shows on both. An
// evidenceId of 0 checks only the verdict.
INSTANTIATE_TEST_SUITE_P(
    Faults, InstallationCheck,
    ::testing::Values(
        FaultCase{"Healthy", [](sim::VirtualModule&) {}, "channel", kAboveHiChannel, Verdict::Warning,
                  ids::kHealthChannelAboveHi},
        FaultCase{"CrcFailuresOnAChannel",
                  [](sim::VirtualModule& m) { m.SetSensorFault(kCrcChannel, {sim::FaultType::BadCrc, 0, 1.0}); },
                  "channel", kCrcChannel, Verdict::Fault, ids::kHealthChannelCrc},
        FaultCase{"CrcFailuresCountOnTheBus",
                  [](sim::VirtualModule& m) { m.SetSensorFault(kCrcChannel, {sim::FaultType::BadCrc, 0, 1.0}); },
                  "onewire", -1, Verdict::Warning, 0},
        FaultCase{"DeadSensor",
                  [](sim::VirtualModule& m) { m.SetSensorFault(kDeadChannel, {sim::FaultType::NoReply, 0, 1.0}); },
                  "channel", kDeadChannel, Verdict::Fault, ids::kHealthChannelSilent},
        FaultCase{"DeadSensorIsMissingFromTheBus",
                  [](sim::VirtualModule& m) { m.SetSensorFault(kDeadChannel, {sim::FaultType::NoReply, 0, 1.0}); },
                  "sensors", -1, Verdict::Fault, 0},
        FaultCase{"SilentModbusSide",
                  [](sim::VirtualModule& m) { m.SetFault(sim::RequestKind::Modbus, {sim::FaultType::NoReply, 0, 1.0}); },
                  "modbus", -1, Verdict::Warning, ids::kHealthModbusSilent},
        FaultCase{"BrokenModbusReplies",
                  [](sim::VirtualModule& m) { m.SetFault(sim::RequestKind::Modbus, {sim::FaultType::BadCrc, 0, 1.0}); },
                  "modbus", -1, Verdict::Fault, ids::kHealthModbusEvidence},
        // What could not be read is unknown, never good, and no fault seen either.
        FaultCase{"CountersWithBadCrc",
                  [](sim::VirtualModule& m) { m.SetFault(sim::RequestKind::Counters, {sim::FaultType::BadCrc, 0, 1.0}); },
                  "rs485", -1, Verdict::Unknown, ids::kHealthCountersFailed},
        FaultCase{"SilentModule",
                  [](sim::VirtualModule& m) { m.SetFault(sim::RequestKind::Any, {sim::FaultType::NoReply, 0, 1.0}); },
                  "configuration", -1, Verdict::Unknown, ids::kHealthConfigurationFailed},
        FaultCase{"ChannelConfigurationsUnread",
                  [](sim::VirtualModule& m) { m.SetFault(sim::RequestKind::ChannelRead, {sim::FaultType::BadCrc, 0, 1.0}); },
                  "channels", -1, Verdict::Unknown, ids::kHealthChannelConfigFailed},
        FaultCase{"ChannelConfigurationsUnreadLeaveTheSensorsUnknown",
                  [](sim::VirtualModule& m) { m.SetFault(sim::RequestKind::ChannelRead, {sim::FaultType::BadCrc, 0, 1.0}); },
                  "sensors", -1, Verdict::Unknown, ids::kHealthChannelConfigFailed},
        FaultCase{"ChannelStatusesUnreadLeaveTheSensorsUnknown",
                  [](sim::VirtualModule& m) { m.SetFault(sim::RequestKind::ChannelStatus, {sim::FaultType::BadCrc, 0, 1.0}); },
                  "sensors", -1, Verdict::Unknown, ids::kHealthStatusesFailed}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Same 64 passed to OperationFixture as above, for tests that need no parameter.
class HealthyInstallation : public OperationFixture, public ::testing::Test {
protected:
    HealthyInstallation() : OperationFixture(64) {}

    // A short check that leaves the Modbus side out.
    HealthReport CheckServiceSide()
    {
        InstallationCheckOptions options;
        options.interval = 50ms;
        // Leaving Modbus out shortens the check; these tests look only at service-side items.
        options.modbus = false;
        return CheckInstallation(ctx, options);
    }
};

TEST_F(HealthyInstallation, OnlyTheChannelsOutsideTheirLimitsWarn)
{
    InstallationCheckOptions options;
    options.interval = 50ms;
    const HealthReport report = CheckInstallation(ctx, options);

    // Only channels warn: those the module measures outside their limits, and any whose value
    // happened to repeat in every pass.
    EXPECT_EQ(report.Count(Verdict::Fault), 0);
    // The first 12 characters of the stuck-value text serve as a prefix that is free of
    // placeholders.
    const std::string stuck = English().Text(ids::kHealthChannelStuck).substr(0, 12);
    for (const HealthItem& item : report.items) {
        // Good items and the aggregate "channels" item are skipped; every other item left must be
        // a per-channel warning.
        if (item.verdict == Verdict::Good || item.key == "channels")
            continue;
        EXPECT_EQ(item.key, "channel");
        if (item.channel != kBelowLoChannel && item.channel != kAboveHiChannel) {
            // rfind with position 0 is true only when the evidence starts with the prefix, not
            // merely contains it.
            EXPECT_EQ(Evidence(item).rfind(stuck, 0), 0u) << Evidence(item);
        }
    }
    ASSERT_NE(report.Find("channel", kAboveHiChannel), nullptr);
    ASSERT_NE(report.Find("channel", kBelowLoChannel), nullptr);
    // Each of these keys must appear once the check has run through all its stages.
    for (const char* key : {"link", "configuration", "rs485", "onewire", "restarts", "bus", "sensors", "modbus"})
        EXPECT_NE(report.Find(key), nullptr) << key;
    EXPECT_NE(Evidence(*report.Find("channel", kBelowLoChannel)).find("below its Lo limit"), std::string::npos);

    // The link's own figures: every exchange answered, none lost.
    const HealthItem& linkItem = *report.Find("link");
    // More than 64 exchanges must have been answered.
    EXPECT_GT(Figure(linkItem, "exchanges"), 64);
    EXPECT_EQ(Figure(linkItem, "timeouts"), 0);
    EXPECT_EQ(Figure(linkItem, "echoesDropped"), -1.0);  // not named on a line without an echo
    EXPECT_EQ(Figure(*report.Find("modbus"), "requests"), 10);
    // The summary must equal the problems text filled with the warning count and zero faults, so
    // nothing else may add to it.
    EXPECT_EQ(report.Summary(English()),
              FormatText(English().Text(ids::kHealthSummaryProblems), {report.Count(Verdict::Warning), 0}));
}

TEST_F(HealthyInstallation, TheSummaryCountsWhatCouldNotBeChecked)
{
    // Channel configuration reads fail with bad CRC on every request, so nothing that depends on
    // them can be judged.
    module.SetFault(sim::RequestKind::ChannelRead, {sim::FaultType::BadCrc, 0, 1.0});
    const HealthReport report = CheckServiceSide();

    // Two unknowns: the "sensors" item and the "channels" item, as the comment says.
    EXPECT_EQ(report.Count(Verdict::Unknown), 2);  // the sensors and the channels
    EXPECT_NE(report.Overall(), Verdict::Good);
    const std::string summary = report.Summary(English());
    EXPECT_NE(summary.find("; 2 items could not be checked."), std::string::npos) << summary;
    // VerdictText gives the translated word and VerdictName gives the key; in English both read
    // "unknown".
    EXPECT_EQ(VerdictText(Verdict::Unknown, English()), "unknown");
    EXPECT_EQ(VerdictName(Verdict::Unknown), "unknown");
}

// Through an adapter that hands back every request, the link item says how many copies it dropped.
TEST_F(HealthyInstallation, AnEchoingAdapterIsNamedOnTheLinkItem)
{
    // The port is closed so it can be pointed at the echoing line; these link calls return 1 when
    // they succeed.
    ASSERT_EQ(link.ClosePort(), 1);
    // The echoing line hands back each request it receives and forwards it to the module, whose
    // reply then follows the echo.
    EchoingLine line(true, ModuleAt(module.DevicePath()));
    link.SetPort(1, line.DevicePath());
    ASSERT_EQ(link.OpenPort(), 1);
    const HealthReport report = CheckServiceSide();

    const HealthItem* item = report.Find("link");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->verdict, Verdict::Good) << Evidence(*item);
    const double exchanges = Figure(*item, "exchanges");
    EXPECT_GT(exchanges, 0);
    // One dropped echo per exchange, so the two figures match exactly.
    EXPECT_EQ(Figure(*item, "echoesDropped"), exchanges);
    // The evidence must hold the echo text filled with the exchange count, cast to int for
    // FormatText.
    EXPECT_NE(Evidence(*item).find(FormatText(English().Text(ids::kHealthLinkEchoes), {static_cast<int>(exchanges)})),
              std::string::npos)
        << Evidence(*item);
    // The port is closed while `line` still exists, before it is destroyed at the end of the
    // scope.
    ASSERT_EQ(link.ClosePort(), 1);
}

// The adapter unplugged while the check waits out its interval: the check ends at the first
// exchange that finds the device gone, and says that and nothing else.
TEST_F(HealthyInstallation, AnUnplugEndsTheCheckWithThatOneCause)
{
    // The context's last argument takes the place of the pause: instead of waiting it stops the
    // module, so the first pause of the check unplugs the device.
    OperationContext unplugging{link, doc, ctx.strings, prompts, progress,
                                [this](std::chrono::milliseconds) { module.Stop(); }};
    InstallationCheckOptions options;
    options.interval = std::chrono::hours(1);  // the pauses take no time here
    const HealthReport report = CheckInstallation(unplugging, options);

    // A single item shows that the check returned at once and did not go on to report the other
    // stages.
    ASSERT_EQ(report.items.size(), 1u) << report.Summary(English());
    const HealthItem& item = report.items.front();
    EXPECT_EQ(item.key, "link");
    EXPECT_EQ(item.verdict, Verdict::Fault);
    ASSERT_FALSE(item.evidence.empty());
    EXPECT_EQ(item.evidence.front(), English().Text(ids::kHealthDeviceGone));
    // One exchange found it gone; none was sent after it.
    EXPECT_EQ(Figure(item, "otherFailures"), 1);
    EXPECT_EQ(Figure(item, "timeouts"), 0);
    EXPECT_TRUE(prompts.Texts().empty());
}

// One row of the RepeatedFailures suite: which request kind fails, how it fails, and which item
// and figure count the failed requests.
struct StreakCase {
    const char* name;
    sim::RequestKind kind;
    sim::Fault fault;
    const char* key;     // the item whose figure counts the failed requests
    const char* figure;
};

// Same fixture shape as InstallationCheck; the row's fault is injected in the test body.
class RepeatedFailures : public OperationFixture, public ::testing::TestWithParam<StreakCase> {
protected:
    RepeatedFailures() : OperationFixture(64) {}
};

// Requests of one item failing the same way, each after a whole time-out at worst: the check
// stops asking for that item after three.
TEST_P(RepeatedFailures, EndTheirItemAfterThree)
{
    const StreakCase& c = GetParam();
    // The fault applies to every request of that kind for the whole check.
    module.SetFault(c.kind, c.fault);
    InstallationCheckOptions options;
    options.interval = 50ms;
    const HealthReport report = CheckInstallation(ctx, options);

    const HealthItem* item = report.Find(c.key);
    ASSERT_NE(item, nullptr) << c.key;
    // The count must equal the limit exactly: fewer means the item ended too early, and more means
    // it went on asking after the limit.
    EXPECT_EQ(Figure(*item, c.figure), kFailuresThatEndAnItem) << Evidence(*item);
    EXPECT_NE(report.Overall(), Verdict::Good);
}

// Unanswered status requests are counted among the link's timeouts, and broken Modbus replies
// among the Modbus item's requests.
INSTANTIATE_TEST_SUITE_P(
    Items, RepeatedFailures,
    ::testing::Values(StreakCase{"UnansweredChannelStatuses", sim::RequestKind::ChannelStatus,
                                 {sim::FaultType::NoReply, 0, 1.0}, "link", "timeouts"},
                      StreakCase{"BrokenModbusReplies", sim::RequestKind::Modbus, {sim::FaultType::BadCrc, 0, 1.0},
                                 "modbus", "requests"}),
    [](const ::testing::TestParamInfo<StreakCase>& info) { return info.param.name; });

// The channels whose status the check gave up on are one unknown line, not one item each.
TEST_F(HealthyInstallation, UnansweredStatusesAreOneUnknownItem)
{
    // Every status request goes unanswered, so each waits a whole time-out and the limit ends the
    // status reading.
    module.SetFault(sim::RequestKind::ChannelStatus, {sim::FaultType::NoReply, 0, 1.0});
    const HealthReport report = CheckServiceSide();

    const HealthItem* channels = report.Find("channels");
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->verdict, Verdict::Unknown);
    // The evidence states how many failures ended the reading, filled in from
    // kFailuresThatEndAnItem.
    EXPECT_NE(Evidence(*channels).find(FormatText(English().Text(ids::kHealthReadingEnded), {kFailuresThatEndAnItem})),
              std::string::npos)
        << Evidence(*channels);
    // No per-channel item may appear at all, because the check knows nothing about any single
    // channel.
    for (const HealthItem& item : report.items)
        EXPECT_NE(item.key, "channel") << item.title;
    // With no statuses read, the sensors cannot be judged, so they are unknown rather than good or
    // faulty.
    EXPECT_EQ(report.Find("sensors")->verdict, Verdict::Unknown);
}
