/*
 * Puts a scripted peer on the master side of a pseudo-terminal. The peer answers each request with
 * the request itself when echoing, followed by the module's reply. ModuleAt builds such a reply
 * function from a real serial device: it forwards the request, waits for a first byte, then
 * gathers more until the line goes quiet.
 */
#include "echoing_line.h"

#include "link/serial_port.h"

#include <array>
#include <memory>
#include <stdexcept>

namespace qtm::test {

using namespace std::chrono_literals;

EchoingLine::EchoingLine(bool echoes, ScriptedPeer::Responder module)
    : peer_(pty_, [echoes, module = std::move(module)](const Bytes& request) {
          Bytes heard = echoes ? request : Bytes{};
          const Bytes reply = module(request);
          heard.insert(heard.end(), reply.begin(), reply.end());
          return heard;
      })
{
}

ScriptedPeer::Responder ModuleAt(const std::string& device)
{
    // Opened here, before the peer's thread, which alone uses it from then on.
    auto port = std::make_shared<CCSerial>();
    port->SetPreReadPause(0ms);
    if (port->Open(device, ServiceLineSettings(), ServiceTimeouts(1000), kServiceQueueSize) != 1)
        throw std::runtime_error("cannot open the module behind the line");
    return [port](const Bytes& request) {
        port->Write(request.data(), request.size());
        std::array<std::uint8_t, 2048> reply{};
        // With no first byte there is no reply, and the requester hears only the echo.
        if (port->Read(reply.data(), 1) != 1)
            return Bytes{};
        const std::size_t rest = port->ReadUntilQuiet(reply.data() + 1, reply.size() - 1, 20ms, 1000ms);
        return Bytes(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(1 + rest));
    };
}

}  // namespace qtm::test
