// Ctrl-C as a stop: while an InterruptStop lives, SIGINT calls its action at once (on a thread
// of its own, since little is safe inside a signal handler), so that a worker's wait on the wire
// ends without waiting out its time-out. The old handling comes back at the first Ctrl-C and at
// its end: a second Ctrl-C ends the program as usual.
#pragma once

#include "base/worker_thread.h"

#include <atomic>
#include <csignal>
#include <functional>

namespace qtm::cli {

class InterruptStop {
public:
    // `stop` runs on the watcher's thread, once, at the first Ctrl-C.
    explicit InterruptStop(std::function<void()> stop);
    ~InterruptStop();
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    // Ctrl-C has come.
    bool Interrupted() const { return interrupted_; }

private:
    std::function<void()> stop_;
    std::atomic<bool> interrupted_{false};
    struct sigaction old_ {};
    WorkerThread watcher_;
};

}  // namespace qtm::cli
