// A module played by a script: on its own thread, it reads each request frame from the master
// side of a pseudo-terminal and writes back whatever the responder returns for it.
#pragma once

#include "pty_pair.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qtm::test {

using Bytes = std::vector<std::uint8_t>;

class ScriptedPeer {
public:
    // Returns the reply to send; an empty reply sends nothing, as a silent module would.
    using Responder = std::function<Bytes(const Bytes& request)>;

    ScriptedPeer(const PtyPair& pty, Responder responder);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // Every request frame seen so far, in order.
    std::vector<Bytes> Requests() const;

private:
    void Serve();

    const PtyPair& pty_;
    Responder responder_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Bytes> requests_;
    std::thread thread_;
};

}  // namespace qtm::test
