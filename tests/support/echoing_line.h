// A line that hears itself, as a two-wire RS-485 adapter whose receiver stays on while it sends:
// every request the program sends comes back to it first, then the module's reply.
#pragma once

#include "pty_pair.h"
#include "scripted_peer.h"

#include <string>

namespace qtm::test {

class EchoingLine {
public:
    // `module` answers each request; with `echoes` false the line only passes the frames on, as
    // an adapter without the echo would.
    EchoingLine(bool echoes, ScriptedPeer::Responder module);

    // The program's end of the line.
    const std::string& DevicePath() const { return pty_.SlavePath(); }

private:
    PtyPair pty_;
    ScriptedPeer peer_;
};

// The module on `device` (the virtual module's) as a responder: each request passed on to it,
// its reply (the bytes up to a short silence) returned.
ScriptedPeer::Responder ModuleAt(const std::string& device);

}  // namespace qtm::test
