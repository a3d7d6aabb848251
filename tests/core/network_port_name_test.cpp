// Names of ports on the network: what is taken, what is refused and why, and what is told.
#include "link/network_port_name.h"

#include "base/string_ids.h"

#include <gtest/gtest.h>

namespace qtm {
namespace {

TEST(NetworkPortNameTest, GoodNamesGiveKindHostAndPort)
{
    using enum NetworkPortKind;
    const struct {
        const char* name;
        const char* host;
        std::uint16_t port;
        // tcp rows leave the kind out and so expect Raw; only the rfc2217 and modbus-tcp schemes
        // name another kind.
        NetworkPortKind kind = Raw;
    } cases[] = {
        {"tcp://127.0.0.1:4001", "127.0.0.1", 4001},
        {"tcp://device-server:1", "device-server", 1},
        {"tcp://moxa-5130.plant.example.com:65535", "moxa-5130.plant.example.com", 65535},
        {"tcp://[::1]:23", "::1", 23},
        {"tcp://[fd00::20:1]:4001", "fd00::20:1", 4001},
        {"tcp://localhost:2217", "localhost", 2217},
        {"tcp://a.b2:7", "a.b2", 7},
        {"rfc2217://10.0.0.5:2217", "10.0.0.5", 2217, Rfc2217},
        {"rfc2217://[::1]:7000", "::1", 7000, Rfc2217},
        {"modbus-tcp://gateway.lan:502", "gateway.lan", 502, ModbusTcp},
    };
    for (const auto& c : cases) {
        // The error starts at a value that success does not need to change; these rows check only
        // the parsed endpoint.
        NetworkNameError error = NetworkNameError::Scheme;
        const auto endpoint = ParseNetworkPortName(c.name, &error);
        // A bracketed IPv6 host comes back without its brackets, for example "[::1]" gives "::1".
        ASSERT_TRUE(endpoint) << c.name;
        EXPECT_EQ(endpoint->host, c.host) << c.name;
        EXPECT_EQ(endpoint->port, c.port) << c.name;
        EXPECT_EQ(endpoint->kind, c.kind) << c.name;
        // Every kind but ModbusTcp counts as carrying the service protocol.
        EXPECT_EQ(CarriesServiceProtocol(c.name), c.kind != ModbusTcp) << c.name;
        EXPECT_TRUE(IsNetworkPortName(c.name)) << c.name;
    }
}

// The scheme must be one of the three lowercase ones followed by "://". Host refusals cover
// spaces, an empty host, underscores, a label that starts or ends with a hyphen, an empty label, a
// bad dotted quad, unbracketed or broken IPv6, IPv4 in brackets, and user info. Port refusals
// cover a missing or empty port, 0, values over 65535, a sign, anything after the digits, and
// extra leading zeros.
TEST(NetworkPortNameTest, BadNamesAreRefusedWithTheReason)
{
    const struct {
        const char* name;
        NetworkNameError error;
    } cases[] = {
        {"udp://127.0.0.1:4001", NetworkNameError::Scheme},
        {"TCP://127.0.0.1:4001", NetworkNameError::Scheme},
        {"telnet://host:23", NetworkNameError::Scheme},
        {"modbus://host:502", NetworkNameError::Scheme},
        {"rfc2217:/host:2217", NetworkNameError::Scheme},
        {"modbus-tcp://host", NetworkNameError::Port},
        {"rfc2217://host name:2217", NetworkNameError::Host},
        {"tcp://:4001", NetworkNameError::Host},
        {"tcp://host_name:4001", NetworkNameError::Host},
        {"tcp://-host:4001", NetworkNameError::Host},
        {"tcp://host-.lan:4001", NetworkNameError::Host},
        {"tcp://host..lan:4001", NetworkNameError::Host},
        {"tcp://256.1.1.1:4001", NetworkNameError::Host},
        {"tcp://1.2.3:4001", NetworkNameError::Host},
        {"tcp://::1:4001", NetworkNameError::Host},
        {"tcp://[::1:4001", NetworkNameError::Host},
        {"tcp://[fe80::zz]:4001", NetworkNameError::Host},
        {"tcp://[127.0.0.1]:4001", NetworkNameError::Host},
        {"tcp://user@host:4001", NetworkNameError::Host},
        {"tcp://host:4001/path", NetworkNameError::Port},
        {"tcp://host", NetworkNameError::Port},
        {"tcp://host:", NetworkNameError::Port},
        {"tcp://host:0", NetworkNameError::Port},
        {"tcp://host:65536", NetworkNameError::Port},
        {"tcp://host:+80", NetworkNameError::Port},
        {"tcp://host:4001 ", NetworkNameError::Port},
        {"tcp://host:000080", NetworkNameError::Port},
        {"tcp://[::1]", NetworkNameError::Port},
        {"tcp://[::1]4001", NetworkNameError::Port},
    };
    for (const auto& c : cases) {
        // The error starts as Scheme, so only the Host and Port rows prove that the parser writes
        // a reason.
        NetworkNameError error = NetworkNameError::Scheme;
        EXPECT_FALSE(ParseNetworkPortName(c.name, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(NetworkPortNameTest, OnlyNamesWithASchemeMeanTheNetwork)
{
    EXPECT_TRUE(IsNetworkPortName("tcp://"));
    EXPECT_TRUE(IsNetworkPortName("rfc2217://host:23"));
    EXPECT_FALSE(IsNetworkPortName("/dev/ttyUSB0"));
    EXPECT_FALSE(IsNetworkPortName("/dev/serial/by-id/usb-x://y"));
    EXPECT_FALSE(IsNetworkPortName("3"));
    EXPECT_FALSE(IsNetworkPortName("://host:1"));
}

TEST(NetworkPortNameTest, TheMessageNamesThePortAndWhatIsWrong)
{
    // In each language the message must quote the port name and contain that language's bad-port
    // text.
    for (const Language language : {Language::English, Language::Polish}) {
        const StringTable& strings = StringTable::BuiltIn(language);
        const std::string text = NetworkNameErrorText(strings, "tcp://host:0", NetworkNameError::Port);
        EXPECT_NE(text.find("tcp://host:0"), std::string::npos) << text;
        EXPECT_NE(text.find(strings.Text(ids::kNetworkNameBadPort)), std::string::npos) << text;
    }
}

TEST(NetworkPortNameTest, EndpointTextPutsAnIpv6AddressInBrackets)
{
    // An IPv6 host goes in brackets so that its colons stay apart from the port's colon; a host
    // name is joined to the port with a single colon.
    EXPECT_EQ(EndpointText({"::1", 4001}), "[::1]:4001");
    EXPECT_EQ(EndpointText({"device-server", 23}), "device-server:23");
}

}  // namespace
}  // namespace qtm
