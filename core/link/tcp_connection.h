// The socket side of a port on the network: connecting within a time limit, and sending
// without a signal.
#pragma once

#include "link/network_port_name.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace qtm {

// Name resolution and connecting together never take longer than this.
inline constexpr std::chrono::milliseconds kConnectTimeout{5000};

// A connected, non-blocking TCP socket to `endpoint` (keep-alive on, no Nagle delay), or -1
// with errno set: ETIMEDOUT when the limit ran out, ENXIO when the name does not resolve (no
// such address), otherwise the error of the last address tried.
// `waitHook`, when set, runs about every kConnectWaitSlice of the wait, so that a window keeps
// painting.
int ConnectTcp(const NetworkEndpoint& endpoint, std::chrono::milliseconds limit = kConnectTimeout,
               const std::function<void()>& waitHook = {});
inline constexpr std::chrono::milliseconds kConnectWaitSlice{20};

// Acknowledges what has been received without the usual delay, until the next read. A device
// server that holds a reply's last small segment until its earlier ones are acknowledged (Nagle's
// rule, on by default in many) would otherwise wait for the delayed acknowledgement, 40 ms, on
// every reply.
void AcknowledgeAtOnce(int socket);

// write() for a socket: a peer that has gone gives EPIPE, never a signal that ends the program.
ssize_t SendSome(int socket, const std::uint8_t* bytes, std::size_t count);

}  // namespace qtm
