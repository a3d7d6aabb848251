/*
 * Checks FaultPlan, which reads fault rules of the form kind=fault, with an optional :argument and
 * @probability, and draws the fault each request kind gets. Parse adds one rule per call to what
 * earlier calls gave. On failure it writes an error that quotes the rejected text. Draw takes a
 * request kind and a random engine and prefers the kind's own rules over those of any; each rule
 * strikes with its own chance. Rules of the form sensor:N go into a per-channel table read through
 * Sensors instead of into any request kind.
 */
#include "sim/faults.h"

#include <gtest/gtest.h>

#include <map>

using namespace qtm::sim;

// One rule text and whether Parse accepts it; for an accepted text, also the kind to draw for and
// the fault, argument and probability that draw must give.
struct ParseCase {
    const char* text;
    bool ok;
    RequestKind kind = RequestKind::Any;
    FaultType type = FaultType::None;
    int argument = 0;
    double probability = 1.0;
};

class FaultPlanParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FaultPlanParse, AcceptsTheDocumentedFormOnly)
{
    const ParseCase& c = GetParam();
    FaultPlan plan;
    std::string error;
    ASSERT_EQ(plan.Parse(c.text, &error), c.ok) << error;
    if (!c.ok) {
        // A rejected text must be quoted back in the error message.
        EXPECT_NE(error.find(c.text), std::string::npos);
        return;
    }
    std::mt19937 rng(1);
    const Fault f = plan.Draw(c.kind, rng);
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.argument, c.argument);
    EXPECT_DOUBLE_EQ(f.probability, c.probability);
}

// An any rule answers a kind with no rule of its own, such as config reads. Error needs an
// argument in 0 to 255, and short takes none. A probability must lie in 0 to 1. A number with
// trailing characters, or one too large, is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, FaultPlanParse,
    ::testing::Values(ParseCase{"channel-status=bad-crc", true, RequestKind::ChannelStatus, FaultType::BadCrc, 0, 1.0},
                      ParseCase{"any=error:5", true, RequestKind::ConfigRead, FaultType::Error, 5, 1.0},
                      ParseCase{"command=delay:500@1", true, RequestKind::Command, FaultType::Delay, 500, 1.0},
                      ParseCase{"modbus=no-reply", true, RequestKind::Modbus, FaultType::NoReply, 0, 1.0},
                      ParseCase{"bogus=bad-crc", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command=explode", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command=error", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command=error:256", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command=short:3", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command=short@1.5", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command=short@-0.5", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command=error:-1", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command=delay:5x", false, RequestKind::Any, FaultType::None, 0, 1.0},
                      ParseCase{"command=delay:99999999999", false, RequestKind::Any, FaultType::None, 0, 1.0}));

TEST(FaultPlan, ASensorFaultNamesItsChannel)
{
    FaultPlan plan;
    std::string error;
    // Sensor rules build up across Parse calls, so channels 3 and 99 both stay set.
    ASSERT_TRUE(plan.Parse("sensor:3=bad-crc", &error)) << error;
    ASSERT_TRUE(plan.Parse("sensor:99=no-reply@0.5", &error)) << error;
    EXPECT_EQ(plan.Sensors()[3].type, FaultType::BadCrc);
    EXPECT_EQ(plan.Sensors()[99].type, FaultType::NoReply);
    EXPECT_DOUBLE_EQ(plan.Sensors()[99].probability, 0.5);
    // A channel with no rule reads as no fault.
    EXPECT_EQ(plan.Sensors()[4].type, FaultType::None);
    // The request kinds keep none of it.
    std::mt19937 rng(1);
    EXPECT_EQ(plan.Draw(RequestKind::ChannelStatus, rng).type, FaultType::None);
    // Channel 100, a negative or non-numeric channel, and the short and delay faults are all
    // refused for sensors.
    for (const char* bad : {"sensor:100=no-reply", "sensor:-1=bad-crc", "sensor:x=bad-crc", "sensor:3=short",
                            "sensor:3=delay:50"}) {
        EXPECT_FALSE(plan.Parse(bad, &error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos);
    }
}

TEST(FaultPlan, AKindsOwnFaultComesBeforeAny)
{
    FaultPlan plan;
    ASSERT_TRUE(plan.Parse("any=short", nullptr));
    ASSERT_TRUE(plan.Parse("command=no-reply", nullptr));
    std::mt19937 rng(1);
    // Command has its own rule, so the short from any applies only to kinds without one, such as
    // config reads.
    EXPECT_EQ(plan.Draw(RequestKind::Command, rng).type, FaultType::NoReply);
    EXPECT_EQ(plan.Draw(RequestKind::ConfigRead, rng).type, FaultType::Short);
}

TEST(FaultPlan, AChanceRepeatsWithTheSeed)
{
    FaultPlan plan;
    ASSERT_TRUE(plan.Parse("modbus=bad-crc@0.3", nullptr));
    auto draws = [&](std::uint32_t seed) {
        std::mt19937 rng(seed);
        std::vector<bool> struck;
        for (int i = 0; i < 200; ++i)
            struck.push_back(plan.Draw(RequestKind::Modbus, rng).type == FaultType::BadCrc);
        return struck;
    };
    const auto first = draws(7);
    EXPECT_EQ(first, draws(7));
    const auto hits = std::count(first.begin(), first.end(), true);
    EXPECT_GT(hits, 30);
    EXPECT_LT(hits, 90);
}

TEST(FaultPlan, EveryFaultOfAKindHappensWithItsOwnChance)
{
    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(plan.Parse("channel-status=bad-crc@0.3", &error)) << error;
    ASSERT_TRUE(plan.Parse("channel-status=no-reply@0.2", &error)) << error;
    std::mt19937 rng(7);
    std::map<FaultType, int> made;
    // Each draw yields at most one fault: about 300 bad CRCs and 200 no-replies in 1000 draws, and
    // no other type.
    for (int i = 0; i < 1000; ++i)
        ++made[plan.Draw(RequestKind::ChannelStatus, rng).type];
    EXPECT_GT(made[FaultType::BadCrc], 240);
    EXPECT_LT(made[FaultType::BadCrc], 360);
    EXPECT_GT(made[FaultType::NoReply], 150);
    EXPECT_LT(made[FaultType::NoReply], 250);
    EXPECT_EQ(made[FaultType::BadCrc] + made[FaultType::NoReply] + made[FaultType::None], 1000);
}

TEST(FaultPlan, TheFaultsOfAKindAddUpToOneAtMost)
{
    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(plan.Parse("modbus=short@0.1", &error)) << error;
    ASSERT_TRUE(plan.Parse("modbus=bad-crc@0.2", &error)) << error;
    ASSERT_TRUE(plan.Parse("modbus=no-reply@0.7", &error)) << error;
    // 0.1 + 0.2 + 0.7 already reaches one, so any further chance for modbus is refused.
    EXPECT_FALSE(plan.Parse("modbus=wrong-start@0.01", &error));
    EXPECT_NE(error.find("modbus=wrong-start@0.01"), std::string::npos) << error;
    // Another kind has a chance of its own.
    EXPECT_TRUE(plan.Parse("command=wrong-start", &error)) << error;
}
