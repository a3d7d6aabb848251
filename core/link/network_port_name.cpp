/*
 * Parses and prints the names of ports reached over the network. ParseNetworkPortName picks the
 * scheme by its prefix. It then reads the host either as a bracketed IPv6 address or as the text
 * before the last colon, checked as a DNS name or a dotted IPv4 address, and reads the port after
 * it. The other public functions build on it, or on IsNetworkPortName, which only tells whether a
 * name means to be one.
 */
#include "link/network_port_name.h"

#include "base/string_ids.h"
#include "base/text_format.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace qtm {

namespace {

constexpr std::size_t kLongestDnsName = 253;
constexpr std::size_t kLongestDnsLabel = 63;

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsDnsName(std::string_view host)
{
    if (host.empty() || host.size() > kLongestDnsName)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        // With no dot left, a count of npos takes the rest of the name as the last label. An empty
        // label, from a leading, trailing or doubled dot, is refused.
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > kLongestDnsLabel || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!IsAsciiLetterOrDigit(c) && c != '-')
                return false;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    // A name of digits and dots only would be read as an address by the resolver: it must be one.
    return host.find_first_not_of("0123456789.") != std::string_view::npos;
}

bool IsIpv4Address(std::string_view host)
{
    in_addr address{};
    // inet_pton needs a terminated string, which a string_view does not promise, hence the copy.
    return inet_pton(AF_INET, std::string(host).c_str(), &address) == 1;
}

bool IsIpv6Address(std::string_view host)
{
    in6_addr address{};
    return inet_pton(AF_INET6, std::string(host).c_str(), &address) == 1;
}

std::optional<std::uint16_t> ParsePort(std::string_view text)
{
    // Five digits at most keep the value below 100000, so it cannot overflow. Leading zeros pass,
    // so "00502" is 502.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<NetworkEndpoint> Refuse(NetworkNameError why, NetworkNameError* error)
{
    if (error != nullptr)
        *error = why;
    return std::nullopt;
}

}  // namespace

bool IsNetworkPortName(std::string_view name)
{
    const std::size_t scheme = name.find("://");
    return scheme != std::string_view::npos && scheme > 0 && name.find('/') == scheme + 1;
}

std::optional<NetworkEndpoint> ParseNetworkPortName(std::string_view name, NetworkNameError* error)
{
    const auto scheme = std::ranges::find_if(kNetworkPortSchemes, [&](const NetworkPortScheme& s) {
        return name.starts_with(s.prefix);
    });
    if (scheme == std::ranges::end(kNetworkPortSchemes))
        return Refuse(NetworkNameError::Scheme, error);
    const std::string_view rest = name.substr(scheme->prefix.size());
    NetworkEndpoint endpoint;
    endpoint.kind = scheme->kind;
    std::string_view portText;
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos || !IsIpv6Address(rest.substr(1, close - 1)))
            return Refuse(NetworkNameError::Host, error);
        endpoint.host = rest.substr(1, close - 1);
        if (rest.size() == close + 1 || rest[close + 1] != ':')
            return Refuse(NetworkNameError::Port, error);
        portText = rest.substr(close + 2);
    } else {
        // The last colon splits host from port, so an IPv6 address without brackets leaves a host
        // with colons, which both checks refuse. Without any colon the whole rest is the host, and
        // a good host then fails on the port.
        const std::size_t colon = rest.rfind(':');
        const std::string_view host = rest.substr(0, colon);
        if (!IsDnsName(host) && !IsIpv4Address(host))
            return Refuse(NetworkNameError::Host, error);
        if (colon == std::string_view::npos)
            return Refuse(NetworkNameError::Port, error);
        endpoint.host = host;
        portText = rest.substr(colon + 1);
    }
    const auto port = ParsePort(portText);
    if (!port)
        return Refuse(NetworkNameError::Port, error);
    endpoint.port = *port;
    return endpoint;
}

std::string NetworkNameErrorText(const StringTable& strings, std::string_view name, NetworkNameError error)
{
    // Indexed by NetworkNameError, so its order must follow Scheme, Host, Port.
    static constexpr int kReasons[] = {ids::kNetworkNameBadScheme, ids::kNetworkNameBadHost, ids::kNetworkNameBadPort};
    return FormatText(strings.Text(ids::kNetworkNameRefused), {std::string(name)}) + "\n" +
           strings.Text(kReasons[static_cast<int>(error)]);
}

bool CarriesServiceProtocol(std::string_view portName)
{
    const auto endpoint = ParseNetworkPortName(portName);
    // A device path, or a malformed network name, parses to nothing and counts as carrying it.
    return !endpoint || endpoint->kind != NetworkPortKind::ModbusTcp;
}

std::string PortKindText(std::string_view device, const StringTable& strings)
{
    static constexpr int kKinds[] = {ids::kPortKindRaw, ids::kPortKindRfc2217, ids::kPortKindModbusTcp};
    const auto endpoint = ParseNetworkPortName(device);
    // kKinds follows the order of NetworkPortKind. A name that does not parse, a malformed network
    // name too, is reported as a serial port.
    return strings.Text(endpoint ? kKinds[static_cast<int>(endpoint->kind)] : ids::kPortKindSerial);
}

std::string EndpointText(const NetworkEndpoint& endpoint)
{
    // Only an IPv6 host holds a colon: "::1" and 502 give "[::1]:502".
    const bool ipv6 = endpoint.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
}

}  // namespace qtm
