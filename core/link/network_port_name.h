// Ports reached through the network: a serial device server that passes the module's bytes on
// a TCP connection. Such a port is named tcp://HOST:PORT, beside the device paths of ttys.
#pragma once

#include "base/string_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qtm {

// Raw bytes both ways: the device server's own line settings rule the serial side.
inline constexpr std::string_view kTcpPortScheme = "tcp://";

struct NetworkEndpoint {
    std::string host;  // a DNS name or an address, without the brackets of an IPv6 literal
    std::uint16_t port = 0;

    friend bool operator==(const NetworkEndpoint&, const NetworkEndpoint&) = default;
};

// What is wrong with a name that means to be a network port.
enum class NetworkNameError { Scheme, Host, Port };

// Whether `name` is meant as a network port (it has a scheme, "...://"), whether or not it is a
// good one: such a name is never a device path.
bool IsNetworkPortName(std::string_view name);

// tcp://HOST:PORT, strictly: HOST a DNS name (letters, digits, hyphens and dots, labels of 1 to
// 63 characters not beginning or ending with a hyphen), a dotted IPv4 address, or an IPv6
// address in brackets; PORT a decimal number from 1 to 65535. Nothing may follow.
std::optional<NetworkEndpoint> ParseNetworkPortName(std::string_view name, NetworkNameError* error = nullptr);

// The message for a refused name, naming it and what is wrong.
std::string NetworkNameErrorText(const StringTable& strings, std::string_view name, NetworkNameError error);

// HOST:PORT as messages name the other end (an IPv6 address in brackets).
std::string EndpointText(const NetworkEndpoint& endpoint);

}  // namespace qtm
