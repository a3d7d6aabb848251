// Failures that test helpers find on any thread, handed to QtTest: each fails the test function
// that runs when the GUI thread takes it up — at once when it arises there, otherwise when the GUI
// thread next handles events or when this object ends, whichever comes first. QtTest's own failure
// calls are for the GUI thread only.
#pragma once

#include <QObject>

#include <mutex>
#include <string>
#include <vector>

class QtTestFailures {
public:
    // Made on the GUI thread; fails whatever is still pending as it ends.
    QtTestFailures() = default;
    ~QtTestFailures();
    QtTestFailures(const QtTestFailures&) = delete;
    QtTestFailures& operator=(const QtTestFailures&) = delete;

    // From any thread.
    void Fail(const std::string& what);

private:
    void FailPending();

    std::mutex mutex_;
    std::vector<std::string> pending_;
    // Receives the queued calls from other threads; those still queued when it goes are dropped,
    // their failures taken up by the destructor.
    QObject gui_;
};
