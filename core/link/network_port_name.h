// Ports reached through the network, named beside the device paths of ttys:
//   tcp://HOST:PORT         a serial device server passing the bytes as they are;
//   rfc2217://HOST:PORT     one speaking Telnet with RFC 2217 port control, so that its line
//                           follows the settings the program sets;
//   modbus-tcp://HOST:PORT  a Modbus TCP gateway: Modbus requests only, the module's address
//                           as the unit id.
#pragma once

#include "base/string_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qtm {

enum class NetworkPortKind { Raw, Rfc2217, ModbusTcp };

struct NetworkPortScheme {
    NetworkPortKind kind;
    std::string_view prefix;
};

inline constexpr NetworkPortScheme kNetworkPortSchemes[] = {
    {NetworkPortKind::Raw, "tcp://"},
    {NetworkPortKind::Rfc2217, "rfc2217://"},
    {NetworkPortKind::ModbusTcp, "modbus-tcp://"},
};

struct NetworkEndpoint {
    std::string host;  // a DNS name or an address, without the brackets of an IPv6 literal
    std::uint16_t port = 0;
    NetworkPortKind kind = NetworkPortKind::Raw;

    friend bool operator==(const NetworkEndpoint&, const NetworkEndpoint&) = default;
};

// What is wrong with a name that means to be a network port.
enum class NetworkNameError { Scheme, Host, Port };

// Whether `name` is meant as a network port (it has a scheme, "...://"), whether or not it is a
// good one: such a name is never a device path.
bool IsNetworkPortName(std::string_view name);

// SCHEME://HOST:PORT with a scheme of kNetworkPortSchemes, strictly: HOST a DNS name (letters, digits, hyphens and dots, labels of 1 to
// 63 characters not beginning or ending with a hyphen), a dotted IPv4 address, or an IPv6
// address in brackets; PORT a decimal number from 1 to 65535. Nothing may follow.
std::optional<NetworkEndpoint> ParseNetworkPortName(std::string_view name, NetworkNameError* error = nullptr);

// The message for a refused name, naming it and what is wrong.
std::string NetworkNameErrorText(const StringTable& strings, std::string_view name, NetworkNameError error);

// Whether the service protocol can pass: a Modbus TCP gateway carries Modbus requests only.
bool CarriesServiceProtocol(std::string_view portName);

// What kind of port `device` is, as one sentence for a report: a serial port of this computer,
// or which kind of port on the network.
std::string PortKindText(std::string_view device, const StringTable& strings);

// HOST:PORT as messages name the other end (an IPv6 address in brackets).
std::string EndpointText(const NetworkEndpoint& endpoint);

}  // namespace qtm
