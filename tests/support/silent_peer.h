// A module that never answers and tells when requests have reached it: the tests of a stop ask
// for it once a request is on the line, so that the stop must end a wait for a reply.
#pragma once

#include "pty_pair.h"
#include "scripted_peer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace qtm::test {

// A reply time-out that no stop test may wait out, and the bound within which its stop must have
// ended the wait: well below it, and far above what a stop takes even under a sanitiser.
inline constexpr std::chrono::milliseconds kUnwaitableTimeout{60000};
inline constexpr std::chrono::milliseconds kStopBound{15000};

class SilentPeer {
public:
    explicit SilentPeer(const PtyPair& pty);

    // Waits until `n` requests have arrived, at most `bound`; true when they have.
    bool WaitForRequests(std::size_t n, std::chrono::milliseconds bound = kStopBound);
    std::size_t Requests() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::size_t requests_ = 0;
    ScriptedPeer peer_;  // last: its thread ends before the rest goes
};

}  // namespace qtm::test
