/*
 * A loop on the peer's own thread reads a frame from the pty's master, records it, and sends back
 * the responder's reply. The destructor sets the stop flag and joins that thread.
 */
#include "scripted_peer.h"

namespace qtm::test {

ScriptedPeer::ScriptedPeer(const PtyPair& pty, Responder responder)
    : pty_(pty), responder_(std::move(responder)), thread_([this] { Serve(); })
{
}

ScriptedPeer::~ScriptedPeer()
{
    // Serve sees the flag only between polls, so the join waits out the current poll and any
    // responder call in progress.
    stop_ = true;
    thread_.join();
}

std::vector<Bytes> ScriptedPeer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedPeer::Serve()
{
    using namespace std::chrono_literals;
    while (!stop_) {
        // Short polls, so that the destructor never waits long for the thread.
        const Bytes request = pty_.ReceiveFrame(20ms, 10ms);
        if (request.empty())
            continue;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        // Called outside the lock, so a responder may call Requests itself.
        const Bytes reply = responder_(request);
        if (!reply.empty())
            pty_.Send(reply);
    }
}

}  // namespace qtm::test
