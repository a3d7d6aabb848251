// The virtual module's values: with moving values each sensor swings slowly, within what it can
// read, and alarms come and go; steady values stay where the tests expect them.
#include "sim_command_line.h"
#include "sim/module_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

using namespace qtm::sim;

namespace {

constexpr std::uint8_t kAlarms = bits::kBelowLo | bits::kAboveHi;
// Two of the longest swings.
constexpr int kConversions = 600;

ModuleOptions Options(bool moving, std::uint32_t seed = 7)
{
    ModuleOptions o;
    o.moving = moving;
    o.seed = seed;
    return o;
}

std::vector<std::int16_t> Values(const ModuleState& state)
{
    std::vector<std::int16_t> values;
    for (const BusSensor& s : state.sensors)
        values.push_back(s.value);
    return values;
}

// The alarm bits of every channel after each conversion.
std::vector<std::vector<std::uint8_t>> AlarmsOverTime(ModuleState& state, int conversions)
{
    std::vector<std::vector<std::uint8_t>> alarms;
    for (int i = 0; i < conversions; ++i) {
        state.Convert();
        std::vector<std::uint8_t> now;
        for (int c = 0; c < state.memory.ChannelCount(); ++c)
            now.push_back(static_cast<std::uint8_t>(state.memory.Status(c)[0] & kAlarms));
        alarms.push_back(now);
    }
    return alarms;
}

// The channels whose alarm bits changed at some conversion.
std::set<int> ChannelsWhoseAlarmsChanged(const std::vector<std::vector<std::uint8_t>>& alarms)
{
    std::set<int> changed;
    for (std::size_t t = 1; t < alarms.size(); ++t)
        for (std::size_t c = 0; c < alarms[t].size(); ++c)
            if (alarms[t][c] != alarms[t - 1][c])
                changed.insert(static_cast<int>(c));
    return changed;
}

}  // namespace

TEST(MovingValues, EverySensorSwingsWithinWhatItCanRead)
{
    ModuleState state(Options(true));
    std::vector<std::set<std::int16_t>> seen(state.sensors.size());
    for (int i = 0; i < kConversions; ++i) {
        state.Convert();
        for (std::size_t k = 0; k < state.sensors.size(); ++k) {
            const BusSensor& s = state.sensors[k];
            EXPECT_GE(s.value, s.lowest) << "sensor " << k;
            EXPECT_LE(s.value, s.highest) << "sensor " << k;
            seen[k].insert(s.value);
        }
    }
    for (std::size_t k = 0; k < state.sensors.size(); ++k) {
        const BusSensor& s = state.sensors[k];
        if (s.swing == 0) {
            EXPECT_EQ(seen[k].size(), 1u) << "sensor " << k << " has nothing to swing";
            continue;
        }
        // The swing shows, not only the noise.
        const auto [low, high] = std::minmax_element(seen[k].begin(), seen[k].end());
        EXPECT_GT(*high - *low, s.swing) << "sensor " << k;
    }
}

TEST(MovingValues, AlarmsComeAndGo)
{
    ModuleState state(Options(true));
    const std::set<int> changed = ChannelsWhoseAlarmsChanged(AlarmsOverTime(state, kConversions));
    EXPECT_FALSE(changed.empty());
    // Hall A touches its Hi at the top of its swing.
    EXPECT_TRUE(changed.count(0)) << "channel 0";
}

TEST(MovingValues, TheSameSeedMovesTheSameWay)
{
    ModuleState first(Options(true, 11));
    ModuleState second(Options(true, 11));
    ModuleState other(Options(true, 12));
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        first.Convert();
        second.Convert();
        other.Convert();
        ASSERT_EQ(Values(first), Values(second)) << "conversion " << i;
        differs = differs || Values(first) != Values(other);
    }
    EXPECT_TRUE(differs);
}

TEST(MovingValues, AWideSwingStopsAtTheEndsOfTheRange)
{
    ModuleState state(Options(true));
    BusSensor& hall = state.sensors[0];
    hall.swing = 30000;
    std::set<std::int16_t> seen;
    for (int i = 0; i < hall.period; ++i) {
        state.Convert();
        seen.insert(hall.value);
    }
    EXPECT_EQ(*seen.begin(), hall.lowest);
    EXPECT_EQ(*seen.rbegin(), hall.highest);
}

// Steady values stay close to their nominal values, and no alarm comes or goes.
TEST(SteadyValues, StayCloseToTheirNominalValues)
{
    ModuleState state(Options(false));
    const auto alarms = AlarmsOverTime(state, kConversions);
    EXPECT_TRUE(ChannelsWhoseAlarmsChanged(alarms).empty());
    for (const BusSensor& s : state.sensors)
        EXPECT_LE(std::abs(s.value - s.nominal), 4 * s.step) << s.nominal;
    // The cold room below its Lo and the boiler above its Hi, all along.
    EXPECT_EQ(alarms.back()[1], bits::kBelowLo);
    EXPECT_EQ(alarms.back()[2], bits::kAboveHi);
    EXPECT_EQ(alarms.back()[0], 0);
}

// The swings draw from a generator of their own: the chances of the faults of a seed stay as
// they are whether values move or not.
TEST(MovingValues, LeaveTheFaultChancesAlone)
{
    ModuleState moving(Options(true));
    for (int i = 0; i < 10; ++i)
        moving.Convert();
    EXPECT_EQ(moving.rng, std::mt19937(7));
}

TEST(SimCommandLine, SteadyIsAnOption)
{
    SimCommandLine line;
    std::string error;
    const std::vector<std::string_view> none;
    ASSERT_TRUE(ParseSimCommandLine(none, line, &error)) << error;
    EXPECT_FALSE(line.steady);
    const std::vector<std::string_view> steady = {"--steady", "--seed", "4"};
    ASSERT_TRUE(ParseSimCommandLine(steady, line, &error)) << error;
    EXPECT_TRUE(line.steady);
    std::ostringstream usage;
    PrintSimUsage(usage);
    EXPECT_NE(usage.str().find("--steady"), std::string::npos);
}
