// A check box set by the program rather than by its user. The pages act on a box's toggled signal,
// however the box changed (a click, the keyboard, assistive technology); a box the program puts
// back keeps that signal quiet, and the caller runs what follows itself.
#pragma once

#include <QAbstractButton>
#include <QSignalBlocker>

inline void SetCheckedQuietly(QAbstractButton& box, bool checked)
{
    const QSignalBlocker quiet(box);
    box.setChecked(checked);
}
