// The trend chart's data: the kept window and the thinning for drawing.
#include "modbus/trend_history.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qtm {
namespace {

TEST(TrendHistory, KeepsOnlyTheWindowBehindTheNewestReading)
{
    // A window of 60 time units is kept behind the newest reading, both ends included, so 61 of
    // the 3601 readings stay.
    TrendHistory history(60.0);
    for (int t = 0; t <= 3600; ++t)
        history.Append(7, t, t);
    EXPECT_EQ(history.PointCount(7), 61u);  // 3540 to 3600: an hour at one per second stays bounded
    // With 1000 buckets for 61 points nothing is thinned, so the first and last kept readings come
    // back unchanged.
    const auto drawn = history.Decimate(7, 0, 3600, 1000);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), (TrendPoint{3540, 3540}));
    EXPECT_EQ(drawn.back(), (TrendPoint{3600, 3600}));
    // A channel that never got a reading has no points.
    EXPECT_EQ(history.PointCount(8), 0u);
}

TEST(TrendHistory, AReadingOlderThanTheLastIsDropped)
{
    TrendHistory history;
    history.Append(1, 10, 1);
    // Time 9 is before the last time 10, so it is dropped; the next reading at 10 is kept, since
    // an equal time is not older.
    history.Append(1, 9, 2);
    history.Append(1, 10, 3);
    EXPECT_EQ(history.Decimate(1, 0, 20, 10), (std::vector<TrendPoint>{{10, 1}, {10, 3}}));
}

TEST(TrendHistory, FewReadingsAreDrawnAsTheyAreWithinTheAskedTime)
{
    TrendHistory history;
    for (int t = 0; t < 10; ++t)
        history.Append(2, t, t * 2.0);
    // Both ends of the asked range are included; a range past the data, a reversed range or a
    // budget of 0 gives nothing.
    EXPECT_EQ(history.Decimate(2, 3, 5, 100), (std::vector<TrendPoint>{{3, 6}, {4, 8}, {5, 10}}));
    EXPECT_TRUE(history.Decimate(2, 20, 30, 100).empty());
    EXPECT_TRUE(history.Decimate(2, 5, 3, 100).empty());
    EXPECT_TRUE(history.Decimate(2, 0, 10, 0).empty());
}

TEST(TrendHistory, ThinningKeepsEveryBucketsLowestAndHighestInTimeOrder)
{
    TrendHistory history;
    // A flat line of 3600 readings with one spike up and one dip down in the same bucket.
    for (int t = 0; t < 3600; ++t)
        history.Append(3, t, t == 1801 ? 90.0 : t == 1805 ? -40.0 : 20.0);
    // Each of the 100 buckets gives at most its lowest and its highest reading, hence at most 200
    // points.
    const auto drawn = history.Decimate(3, 0, 3600, 100);
    EXPECT_LE(drawn.size(), 200u);
    EXPECT_GE(drawn.size(), 100u);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                               [](const TrendPoint& a, const TrendPoint& b) { return a.time < b.time; }));
    const auto spike = std::find(drawn.begin(), drawn.end(), TrendPoint{1801, 90.0});
    const auto dip = std::find(drawn.begin(), drawn.end(), TrendPoint{1805, -40.0});
    ASSERT_NE(spike, drawn.end());
    ASSERT_NE(dip, drawn.end());
    // The spike at 1801 comes before the dip at 1805, so the two are adjacent in time order, not
    // in order of value.
    EXPECT_EQ(dip - spike, 1);
    EXPECT_EQ(drawn.front().time, 0);
    EXPECT_EQ(drawn.back().value, 20.0);
}

}  // namespace
}  // namespace qtm
