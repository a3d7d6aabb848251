// How the GUI thread waits for the module: it keeps painting and running its timers and queued
// calls, but takes no click or key until the wait is over, so that no second command can start in
// the middle of an exchange. The deferred input arrives at the next full pass of the event loop
// (the progress dialog's next step at the latest).
#pragma once

#include <chrono>

// One pass over the pending events other than user input; nothing on any other thread.
void KeepPainting();
// An operation's pause that keeps painting on the GUI thread and simply sleeps elsewhere.
void PaintingPause(std::chrono::milliseconds duration);
