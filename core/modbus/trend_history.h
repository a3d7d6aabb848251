// What the trend chart draws: each channel's readings over the longest window the chart offers,
// dropped once older, and thinned for drawing so that an hour of 100 channels costs no more to
// draw than the chart has pixels.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <vector>

namespace qtm {

struct TrendPoint {
    double time;  // seconds, on any clock that does not go back
    double value;

    bool operator==(const TrendPoint&) const = default;
};

class TrendHistory {
public:
    // Keeps `keepSeconds` of readings behind the newest one.
    explicit TrendHistory(double keepSeconds = 3600.0) : keepSeconds_(keepSeconds) {}

    // Adds a reading; one older than the channel's last is dropped (a clock cannot go back here).
    // Readings that fall out of the kept time go at once, so memory stays bounded.
    void Append(int channel, double time, double value);
    void Clear() { points_.clear(); }

    // The readings of `channel` from `from` to `to`, thinned to at most two per bucket of equal
    // time: the lowest and the highest, in their order, so that no peak disappears. All of them
    // when there are no more than two per bucket anyway.
    std::vector<TrendPoint> Decimate(int channel, double from, double to, int buckets) const;

    std::size_t PointCount(int channel) const;
    double KeepSeconds() const { return keepSeconds_; }

private:
    double keepSeconds_;
    std::map<int, std::deque<TrendPoint>> points_;
};

}  // namespace qtm
