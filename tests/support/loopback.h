// TCP on 127.0.0.1 for tests of network ports: a port for a server to take, and a connection.
#pragma once

#include <cstdint>

namespace qtm::test {

// A port no one listens on now (0 when the system gave none).
std::uint16_t FreeLoopbackPort();

// A connected socket to 127.0.0.1:port, or -1 when nothing listens there.
int ConnectLoopback(std::uint16_t port);

}  // namespace qtm::test
