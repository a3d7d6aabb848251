// The thread the sensor monitor and the Modbus poller run on: how a body is stopped, how it
// waits, and how its owner waits for its end.
#include "base/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

using namespace qtm;
using namespace std::chrono_literals;

namespace {

// Far beyond any test's run: a body whose wait ends before this was woken by a stop.
std::chrono::steady_clock::time_point Never()
{
    return std::chrono::steady_clock::now() + 24h;
}

// How long a test waits for a body that must end, so that it fails instead of hanging.
constexpr std::chrono::milliseconds kEndLimit = 30s;

}  // namespace

TEST(WorkerThread, AStopWakesAWaitingBody)
{
    WorkerThread worker;
    std::latch waiting(1);
    std::atomic<bool> stopped{false};
    ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
        waiting.count_down();
        stopped = worker.WaitUntil(stop, Never());
    }));
    waiting.wait();
    EXPECT_TRUE(worker.Running());
    worker.RequestStop();
    ASSERT_TRUE(worker.WaitForEnd(kEndLimit));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(worker.Running());
}

TEST(WorkerThread, AWaitWhoseTimeHasComeEndsWithoutAStop)
{
    WorkerThread worker;
    std::atomic<int> stopped{-1};
    ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
        stopped = worker.WaitUntil(stop, std::chrono::steady_clock::now());
    }));
    // Nobody asks it to stop: it ends by itself.
    ASSERT_TRUE(worker.WaitForEnd(kEndLimit));
    EXPECT_EQ(stopped, 0);
}

TEST(WorkerThread, ABodyThatAsksForItsOwnStopSeesItAndTheNextStartBeginsWithout)
{
    WorkerThread worker;
    std::atomic<bool> sawStop{false};
    std::atomic<bool> waitStopped{false};
    ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
        worker.RequestStop();
        sawStop = stop.stop_requested();
        waitStopped = worker.WaitUntil(stop, Never());
    }));
    ASSERT_TRUE(worker.WaitForEnd(kEndLimit));
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(waitStopped);

    // Neither that stop nor one asked for while nothing runs carries over to the next body.
    worker.RequestStop();
    std::atomic<int> stoppedAtStart{-1};
    std::latch started(1);
    ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
        stoppedAtStart = stop.stop_requested();
        started.count_down();
        worker.WaitUntil(stop, Never());
    }));
    started.wait();
    worker.RequestStop();
    ASSERT_TRUE(worker.WaitForEnd(kEndLimit));
    EXPECT_EQ(stoppedAtStart, 0);
}

// A body held up where a stop cannot reach it, as one awaiting a reply is.
TEST(WorkerThread, ABoundedWaitReportsABlockedBodyAndTheEndComesLater)
{
    WorkerThread worker;
    std::promise<void> release;
    std::atomic<int> endedWhileRunning{-1};
    ASSERT_TRUE(worker.Start([reply = release.get_future().share()](std::stop_token) { reply.wait(); },
                             [&] { endedWhileRunning = worker.Running(); }));
    worker.RequestStop();
    EXPECT_FALSE(worker.WaitForEnd(20ms));
    EXPECT_TRUE(worker.Running());
    EXPECT_TRUE(worker.Joinable());
    std::atomic<bool> secondRan{false};
    EXPECT_FALSE(worker.Start([&](std::stop_token) { secondRan = true; }));
    EXPECT_EQ(endedWhileRunning, -1);

    release.set_value();
    ASSERT_TRUE(worker.WaitForEnd(kEndLimit));
    EXPECT_FALSE(worker.Running());
    EXPECT_FALSE(worker.Joinable());
    // Whoever the end is told to sees the worker ended.
    EXPECT_EQ(endedWhileRunning, 0);
    EXPECT_FALSE(secondRan);
}

TEST(WorkerThread, WaitForSeesWhatTheBodyTellsAndGivesUpWhenItEnds)
{
    WorkerThread worker;
    std::atomic<int> steps{0};
    ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
        for (int i = 0; i < 3; ++i) {
            ++steps;
            worker.Notify();
        }
        worker.WaitUntil(stop, Never());
    }));
    // The body stays until stopped: only its telling can end this wait.
    EXPECT_TRUE(worker.WaitFor([&] { return steps >= 3; }));
    EXPECT_TRUE(worker.Running());
    worker.RequestStop();
    EXPECT_FALSE(worker.WaitFor([&] { return steps >= 4; }));
    EXPECT_FALSE(worker.Running());
    worker.Join();
}

TEST(WorkerThread, DestroyingARunningWorkerStopsTheBodyAndWaitsForIt)
{
    std::latch waiting(1);
    std::atomic<bool> stopped{false};
    std::atomic<bool> ended{false};
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start(
            [&](std::stop_token stop) {
                waiting.count_down();
                stopped = worker.WaitUntil(stop, Never());
            },
            [&] { ended = true; }));
        waiting.wait();
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(ended);
}

// Ctrl-C in the command line asks for the stop on a thread of its own, whenever it comes: also
// while the owner starts the next body.
TEST(WorkerThread, AStopFromAnotherThreadMayComeWhileABodyStarts)
{
    WorkerThread worker;
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done)
            worker.RequestStop();
    });
    constexpr int kBodies = 50;
    std::atomic<int> stopped{0};
    for (int i = 0; i < kBodies; ++i) {
        ASSERT_TRUE(worker.Start([&](std::stop_token stop) { stopped += worker.WaitUntil(stop, Never()) ? 1 : 0; }));
        ASSERT_TRUE(worker.WaitForEnd(kEndLimit));
    }
    done = true;
    stopper.join();
    EXPECT_EQ(stopped, kBodies);
}
