// Puts a range and a position on a progress bar the way a native bar takes them: a position
// outside the range shows as the nearer limit, and an empty range shows an empty bar (a QProgressBar
// would otherwise ignore the position, or turn an empty range into a busy indicator).
#pragma once

class QProgressBar;

namespace dvdlgctrl {

// The position the bar shows for `position` in lower..upper.
int BarPosition(int lower, int upper, long long position);

void ShowOnBar(QProgressBar& bar, int lower, int upper, int position);

}  // namespace dvdlgctrl
