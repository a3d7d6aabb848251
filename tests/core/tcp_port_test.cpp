// A port on the network: CCSerial connected to a device server, here a listening socket of the
// test on loopback that plays the server's part.
#include "link/serial_port.h"
#include "link/service_link.h"

#include "recording_prompts.h"
#include "recording_store.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

// A TCP server on 127.0.0.1 at a port the system picked.
class LoopbackServer {
public:
    LoopbackServer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket: errno " << errno;
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackServer()
    {
        CloseClient();
        close(listener_);
    }

    std::string Name() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
    std::uint16_t Port() const { return port_; }

    // Takes the next connection; false when none came within five seconds.
    bool Accept()
    {
        CloseClient();
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return false;
        client_ = accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }
    void Send(const Bytes& bytes) { ASSERT_EQ(send(client_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }
    // Exactly n bytes, or what came before five seconds of silence.
    Bytes Receive(std::size_t n)
    {
        Bytes got(n);
        std::size_t have = 0;
        pollfd p{client_, POLLIN, 0};
        while (have < n && poll(&p, 1, 5000) == 1) {
            const ssize_t r = recv(client_, got.data() + have, n - have, 0);
            if (r <= 0)
                break;
            have += static_cast<std::size_t>(r);
        }
        got.resize(have);
        return got;
    }
    void CloseClient()
    {
        if (client_ >= 0)
            close(client_);
        client_ = -1;
    }

private:
    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
};

SerialTimeouts ShortTimeouts()
{
    return ServiceTimeouts(2000);
}

class TcpPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_.SetPreReadPause(0ms);
        ASSERT_EQ(port_.Open(server_.Name(), ServiceLineSettings(), ShortTimeouts(), kServiceQueueSize), 1)
            << port_.GetError();
        ASSERT_TRUE(server_.Accept());
    }

    LoopbackServer server_;
    CCSerial port_;
};

}  // namespace

TEST_F(TcpPort, CarriesBytesBothWaysUnchanged)
{
    const Bytes request = Pattern(256);
    port_.Write(request.data(), request.size());
    EXPECT_EQ(server_.Receive(request.size()), request);

    const Bytes reply = Pattern(300, 0x80);
    server_.Send(reply);
    Bytes got(reply.size());
    ASSERT_EQ(port_.Read(got.data(), got.size()), static_cast<int>(got.size()));
    EXPECT_EQ(got, reply);
    EXPECT_FALSE(port_.HungUp());
}

TEST_F(TcpPort, TakesLineSettingsWithoutEffect)
{
    LineSettings line = ServiceLineSettings();
    line.baudRate = 19200;
    line.parity = Parity::Even;
    line.stopBits = StopBits::Two;
    EXPECT_EQ(port_.Reconfigure(line, ServiceTimeouts(500), kServiceQueueSize), 1);
    EXPECT_EQ(port_.AppliedLine().baudRate, 19200u);
    EXPECT_EQ(port_.AppliedLine().parity, Parity::Even);
    SerialTimeouts timeouts;
    ASSERT_EQ(port_.GetTimeouts(timeouts), 1);
    EXPECT_EQ(timeouts, ServiceTimeouts(500));
    // The RS-485 driver is the device server's business: nothing is refused, nothing switched.
    port_.SetRs485Mode(Rs485Mode::Rts);
    EXPECT_EQ(port_.TakeRs485Refusal(), 0);
    EXPECT_EQ(port_.Rs485InForce(), Rs485Mode::Off);
}

TEST_F(TcpPort, PurgeDropsWhatHasArrived)
{
    server_.Send(Pattern(10));
    std::uint8_t one = 0;
    // Once the first byte can be read, the others have come with it.
    ASSERT_EQ(port_.ReadOn(&one, 1), 1);
    EXPECT_TRUE(port_.PurgeRx());
    EXPECT_TRUE(port_.PurgeTx());
    server_.Send({0x42});
    ASSERT_EQ(port_.ReadOn(&one, 1), 1);
    EXPECT_EQ(one, 0x42);
}

TEST_F(TcpPort, AClosedConnectionIsADeviceThatHasGone)
{
    server_.CloseClient();
    std::uint8_t byte = 0;
    EXPECT_EQ(port_.Read(&byte, 1), 0);
    EXPECT_TRUE(port_.HungUp());
    // Writing into the dropped connection must not end the program with SIGPIPE.
    port_.Write(&byte, 1);
    port_.Write(&byte, 1);
    EXPECT_TRUE(port_.HungUp());
    EXPECT_EQ(port_.Close(), 1);
    EXPECT_FALSE(port_.IsOpen());
}

TEST(TcpPortOpen, FailsWithTheReason)
{
    std::string refusing;
    {
        LoopbackServer gone;
        refusing = gone.Name();
    }
    const struct {
        std::string name;
        std::uint32_t error;
    } cases[] = {
        {refusing, ECONNREFUSED},
        {"tcp://127.0.0.1:0", EINVAL},
        {"tcp://bad_host:4001", EINVAL},
        {"udp://127.0.0.1:4001", EINVAL},
    };
    for (const auto& c : cases) {
        CCSerial port;
        EXPECT_EQ(port.Open(c.name, ServiceLineSettings(), ShortTimeouts(), kServiceQueueSize), 0) << c.name;
        EXPECT_EQ(port.GetError(), c.error) << c.name;
        EXPECT_FALSE(port.IsOpen());
    }
}

// The link over a dropped connection: one message naming the server, then the next request
// connects again.
TEST(TcpLink, ADroppedConnectionIsToldOnceAndTheNextRequestConnectsAgain)
{
    LoopbackServer server;
    RecordingPrompts prompts;
    RecordingStore store;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, server.Name());
    link.SetReplyTimeout(2000);
    link.SetPreReadPause(0ms);
    ASSERT_EQ(link.OpenPort(), 1);
    ASSERT_TRUE(server.Accept());
    server.CloseClient();

    const ServiceRequest request{fn::kRead, 0, 16, {}};
    EXPECT_EQ(link.Transact(store, request), result::kDeviceGone);
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_NE(prompts.Texts()[0].find("The connection to " + server.Name() + " has been lost"), std::string::npos)
        << prompts.Texts()[0];

    auto next = std::async(std::launch::async, [&] { return link.Transact(store, request); });
    ASSERT_TRUE(server.Accept());
    const Bytes header = ServiceHeader(fn::kRead, 0, 16);
    const Bytes sent = server.Receive(header.size() + 2);
    ASSERT_EQ(sent.size(), header.size() + 2);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), sent.begin()));
    server.Send(ServiceReadReply(fn::kRead, 0, 16, Pattern(16)));
    EXPECT_EQ(next.get(), result::kSuccess);
    EXPECT_EQ(prompts.Texts().size(), 1u);
}
