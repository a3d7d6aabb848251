// A worker thread: runs one body at a time, hands it a stop token, lets it wait so that a stop
// wakes it at once, and lets its owner wait for its end with or without a limit.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace qtm {

class WorkerThread {
public:
    using Body = std::function<void(std::stop_token)>;

    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `body` on a new thread, then `ended` on that thread once Running() has fallen, so that
    // whoever `ended` tells sees the worker ended. False while a body still runs (also one whose
    // end a wait gave up on).
    bool Start(Body body, std::function<void()> ended = {});
    // Asks the body to stop, from any thread, the body's own too. Each start begins without a
    // stop: one asked for while no body runs has no effect on the next.
    void RequestStop();
    // From Start until the body has returned.
    bool Running() const { return running_; }
    // A thread is there to wait for: from Start until a wait has seen it end.
    bool Joinable() const { return thread_.joinable(); }
    // Waits up to `wait` for the body to return; true once it has and its thread has ended.
    bool WaitForEnd(std::chrono::milliseconds wait);
    // Waits for the thread to end, however long the body takes.
    void Join();
    // Waits until `condition` holds or the body has returned; true for the former. The condition
    // is checked whenever the body calls Notify().
    bool WaitFor(const std::function<bool()>& condition);

    // For the body: waits until `until` or a stop, whichever comes first; true for a stop.
    bool WaitUntil(std::stop_token stop, std::chrono::steady_clock::time_point until);
    // For the body: wakes those in WaitFor to check their condition again.
    void Notify();

private:
    std::mutex mutex_;
    // The kind that a stop token wakes.
    std::condition_variable_any changed_;
    std::atomic<bool> running_{false};
    // Last, so destroyed first: asks the body to stop and waits for it while the members it
    // uses are still there.
    std::jthread thread_;
};

}  // namespace qtm
