/*
 * Counts the requests its scripted peer receives, answers none, and wakes every waiter on each
 * arrival. Waits test the count as their predicate, so an arrival made before a wait began is not
 * missed.
 */
#include "silent_peer.h"

namespace qtm::test {

SilentPeer::SilentPeer(const PtyPair& pty)
    : peer_(pty, [this](const Bytes&) {
          {
              std::lock_guard lock(mutex_);
              ++requests_;
          }
          arrived_.notify_all();
          return Bytes{};
      })
{
}

bool SilentPeer::WaitForRequests(std::size_t n, std::chrono::milliseconds bound)
{
    std::unique_lock lock(mutex_);
    // False when `bound` passes with fewer than `n`; an `n` of 0 is true at once.
    return arrived_.wait_for(lock, bound, [&] { return requests_ >= n; });
}

std::size_t SilentPeer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace qtm::test
