/*
 * Clamps a position into a range and puts both on a QProgressBar. An empty or reversed range
 * becomes an idle, empty 0..1 bar.
 */
#include "bar_range.h"

#include <QProgressBar>

#include <algorithm>

namespace dvdlgctrl {

int BarPosition(int lower, int upper, long long position)
{
    // Sorting the limits first lets std::clamp, which needs low <= high, take a reversed range:
    // BarPosition(10, 0, 15) gives 10.
    const int low = std::min(lower, upper);
    const int high = std::max(lower, upper);
    return static_cast<int>(std::clamp<long long>(position, low, high));
}

void ShowOnBar(QProgressBar& bar, int lower, int upper, int position)
{
    // Both upper == lower and upper < lower fall to 0..1 at 0, so Qt's busy indicator for a 0..0
    // range never appears.
    if (upper > lower) {
        bar.setRange(lower, upper);
        bar.setValue(BarPosition(lower, upper, position));
    } else {
        bar.setRange(0, 1);
        bar.setValue(0);
    }
}

}  // namespace dvdlgctrl
