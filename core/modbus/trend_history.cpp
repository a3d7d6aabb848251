/*
 * Keeps each channel's readings in a deque in time order, trimmed to the kept window on every
 * append, and thins them for drawing. Append keeps the order that Decimate's binary searches rely
 * on, by dropping any reading older than the channel's last. Decimate cuts the requested interval
 * into equal buckets and keeps each bucket's lowest and highest reading in time order.
 */
#include "modbus/trend_history.h"

#include <algorithm>
#include <iterator>

namespace qtm {

namespace {

using Points = std::deque<TrendPoint>;

// The readings within [from, to].
std::pair<Points::const_iterator, Points::const_iterator> Span(const Points& points, double from, double to)
{
    // Binary searches, valid only because Append keeps each deque sorted by time.
    const auto first = std::lower_bound(points.begin(), points.end(), from,
                                        [](const TrendPoint& p, double t) { return p.time < t; });
    const auto last = std::upper_bound(first, points.end(), to, [](double t, const TrendPoint& p) { return t < p.time; });
    return {first, last};
}

}  // namespace

void TrendHistory::Append(int channel, double time, double value)
{
    Points& points = points_[channel];
    // A reading at the same time as the last is kept; only an earlier one is dropped.
    if (!points.empty() && time < points.back().time)
        return;
    points.push_back({time, value});
    // Trimming is relative to the newest reading: keeping 3600 s, a reading at 5000 drops
    // everything before 1400.
    while (points.front().time < time - keepSeconds_)
        points.pop_front();
}

std::vector<TrendPoint> TrendHistory::Decimate(int channel, double from, double to, int buckets) const
{
    std::vector<TrendPoint> drawn;
    const auto found = points_.find(channel);
    if (found == points_.end() || buckets < 1 || to < from)
        return drawn;
    const auto [first, last] = Span(found->second, from, to);
    const auto count = static_cast<std::size_t>(last - first);
    // With at most two per bucket on average, the readings are returned as they are.
    if (count <= 2 * static_cast<std::size_t>(buckets))
        return {first, last};

    const double width = (to - from) / buckets;
    drawn.reserve(2 * static_cast<std::size_t>(buckets));
    for (auto it = first; it != last;) {
        // One bucket: every reading up to its end.
        const auto bucket = static_cast<int>(std::min<double>((it->time - from) / width, buckets - 1));
        const double end = from + (bucket + 1) * width;
        auto low = it, high = it, next = std::next(it);
        // The last bucket takes every remaining reading, so rounding at its end loses none.
        for (; next != last && (next->time < end || bucket == buckets - 1); ++next) {
            if (next->value < low->value)
                low = next;
            if (next->value > high->value)
                high = next;
        }
        if (low == high) {
            drawn.push_back(*low);
        } else {
            // The earlier of the two goes first, so the drawn points stay in time order.
            drawn.push_back(low->time <= high->time ? *low : *high);
            drawn.push_back(low->time <= high->time ? *high : *low);
        }
        it = next;
    }
    return drawn;
}

std::size_t TrendHistory::PointCount(int channel) const
{
    const auto found = points_.find(channel);
    return found == points_.end() ? 0 : found->second.size();
}

}  // namespace qtm
