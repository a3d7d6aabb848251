#include "base/worker_thread.h"

namespace qtm {

bool WorkerThread::Start(Body body, std::function<void()> ended)
{
    if (running_)
        return false;
    Join();  // a thread whose body has returned ends by itself
    // Held until the thread is stored: a body that asks for its own stop reaches it through
    // thread_, which must be written by then.
    std::lock_guard lock(mutex_);
    running_ = true;
    thread_ = std::jthread([this, body = std::move(body), ended = std::move(ended)](std::stop_token stop) {
        { std::lock_guard stored(mutex_); }
        body(stop);
        {
            std::lock_guard end(mutex_);
            running_ = false;
        }
        changed_.notify_all();
        if (ended)
            ended();
    });
    return true;
}

void WorkerThread::RequestStop()
{
    // Start replaces the thread under the lock: another thread's stop must not read it meanwhile.
    std::lock_guard lock(mutex_);
    thread_.request_stop();
}

bool WorkerThread::WaitForEnd(std::chrono::milliseconds wait)
{
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, wait, [this] { return !running_; }))
            return false;
    }
    Join();
    return true;
}

void WorkerThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

bool WorkerThread::WaitFor(const std::function<bool()>& condition)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return condition() || !running_; });
    return condition();
}

bool WorkerThread::WaitUntil(std::stop_token stop, std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, stop, until, [&stop] { return stop.stop_requested(); });
    // The token tells, not the wait's answer: libstdc++ 12 answers false for a stop that comes
    // between its check of the condition and its wait.
    return stop.stop_requested();
}

void WorkerThread::Notify()
{
    // Taking the lock orders the change before a waiter's check of it.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

}  // namespace qtm
