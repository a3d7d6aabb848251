// A port on the network: CCSerial connected to a device server, here a listening socket of the
// test on loopback that plays the server's part.
#include "link/serial_port.h"
#include "link/service_link.h"
#include "link/telnet_port_control.h"

#include "pty_pair.h"
#include "recording_prompts.h"
#include "recording_store.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>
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
    LoopbackServer silent;
    const struct {
        std::string name;
        std::uint32_t error;
    } cases[] = {
        {refusing, ECONNREFUSED},
        {"tcp://127.0.0.1:0", EINVAL},
        {"tcp://bad_host:4001", EINVAL},
        {"udp://127.0.0.1:4001", EINVAL},
        // A server that never agrees to port control is no RFC 2217 server.
        {"rfc2217://127.0.0.1:" + std::to_string(silent.Port()), EPROTONOSUPPORT},
    };
    for (const auto& c : cases) {
        CCSerial port;
        EXPECT_EQ(port.Open(c.name, ServiceLineSettings(), ShortTimeouts(), kServiceQueueSize), 0) << c.name;
        EXPECT_EQ(port.GetError(), c.error) << c.name;
        EXPECT_FALSE(port.IsOpen());
    }
}

// The link with the server's part played by `server`.
class TcpLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        link_.SetPort(1, server_->Name());
        link_.SetReplyTimeout(2000);
        link_.SetPreReadPause(0ms);
        ASSERT_EQ(link_.OpenPort(), 1);
        ASSERT_TRUE(server_->Accept());
    }

    // A read of 16 bytes whose request the server takes, answered when `answer`.
    std::future<TransactionResult> Read()
    {
        return std::async(std::launch::async, [this] { return link_.Transact(store_, request_); });
    }
    void TakeTheRequest(bool answer)
    {
        const Bytes header = ServiceHeader(fn::kRead, 0, 16);
        const Bytes sent = server_->Receive(header.size() + 2);
        ASSERT_EQ(sent.size(), header.size() + 2);
        EXPECT_TRUE(std::equal(header.begin(), header.end(), sent.begin()));
        if (answer)
            server_->Send(ServiceReadReply(fn::kRead, 0, 16, Pattern(16)));
    }
    std::size_t LostMessages()
    {
        const auto texts = prompts_.Texts();
        return static_cast<std::size_t>(std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.find("The connection to " + name_ + " has been lost") != std::string::npos;
        }));
    }

    std::unique_ptr<LoopbackServer> server_ = std::make_unique<LoopbackServer>();
    std::string name_ = server_->Name();
    RecordingPrompts prompts_;
    RecordingStore store_;
    CServiceLink link_{prompts_, StringTable::BuiltIn(Language::English)};
    const ServiceRequest request_{fn::kRead, 0, 16, {}};
};

// A device server or gateway that closed the connection while the link was idle: the request
// is not sent into it; one message, and the next request connects again.
TEST_F(TcpLink, AConnectionClosedWhileIdleIsToldOnceAndTheNextRequestConnectsAgain)
{
    server_->CloseClient();
    EXPECT_EQ(link_.Transact(store_, request_), result::kDeviceGone);
    EXPECT_EQ(LostMessages(), 1u);

    auto next = Read();
    ASSERT_TRUE(server_->Accept());
    TakeTheRequest(true);
    EXPECT_EQ(next.get(), result::kSuccess);
    EXPECT_EQ(prompts_.Texts().size(), 1u);
}

// A connection lost under an exchange: one message naming the server, then the next request
// connects again.
TEST_F(TcpLink, AConnectionLostInAnExchangeIsToldOnceAndTheNextRequestConnectsAgain)
{
    auto lost = Read();
    TakeTheRequest(false);
    server_->CloseClient();
    EXPECT_EQ(lost.get(), result::kDeviceGone);
    EXPECT_EQ(LostMessages(), 1u);

    auto next = Read();
    ASSERT_TRUE(server_->Accept());
    TakeTheRequest(true);
    EXPECT_EQ(next.get(), result::kSuccess);
    EXPECT_EQ(prompts_.Texts().size(), 1u);
}

// While the server stays away each request fails as the device that has gone, at once and
// without another message; when it is back, the link is too.
TEST_F(TcpLink, AServerThatStaysAwayIsStillTheDeviceThatHasGone)
{
    auto lost = Read();
    TakeTheRequest(false);
    server_.reset();
    EXPECT_EQ(lost.get(), result::kDeviceGone);
    EXPECT_EQ(link_.Transact(store_, request_), result::kDeviceGone);
    EXPECT_EQ(link_.Transact(store_, request_), result::kDeviceGone);
    EXPECT_EQ(LostMessages(), 1u);
    EXPECT_EQ(prompts_.Texts().size(), 1u);
}

// A tty opened after a network port reads only what its own line brings.
// A raw device server has nothing to agree at the open: one that turns the connection away says
// why and closes it, which the first exchange finds; its words name it busy.
TEST_F(TcpLink, ARawServerThatTurnsTheConnectionAwayIsNamedBusy)
{
    const std::string said = "Port already in use\r\n";
    server_->Send(Bytes(said.begin(), said.end()));
    server_->CloseClient();
    EXPECT_EQ(link_.Transact(store_, request_), result::kDeviceGone);
    ASSERT_EQ(LostMessages(), 1u);
    EXPECT_NE(prompts_.Texts().back().find("\n\n" + name_ + " is busy with another client: the device server serves one "
                                           "client at a time and answered \"Port already in use\"."),
              std::string::npos)
        << prompts_.Texts().back();
}

TEST(TcpPortThenTty, NothingOfTheConnectionIsLeftForTheNextDevice)
{
    LoopbackServer server;
    CCSerial port;
    port.SetPreReadPause(0ms);
    ASSERT_EQ(port.Open(server.Name(), ServiceLineSettings(), ShortTimeouts(), kServiceQueueSize), 1);
    ASSERT_TRUE(server.Accept());
    server.Send({1, 2, 3, 4, 5, 6, 7, 8});
    std::uint8_t two[2];
    ASSERT_EQ(port.Read(two, sizeof two), 2);
    EXPECT_EQ(port.Close(), 1);

    PtyPair pty;
    SerialTimeouts quick = ShortTimeouts();
    quick.readTotalConstant = 100;
    ASSERT_EQ(port.Open(pty.SlavePath(), ServiceLineSettings(), quick, kServiceQueueSize), 1) << port.GetError();
    std::uint8_t one[1];
    EXPECT_EQ(port.Read(one, sizeof one), 0);
    pty.Send(Bytes{0x42});
    ASSERT_EQ(port.Read(one, sizeof one), 1);
    EXPECT_EQ(one[0], 0x42);
}

namespace {

// A device server that serves one client at a time, with another connected: it takes the
// connection, says why it turns it away, and closes it, as ser2net does.
struct RefusalCase {
    const char* name;
    Bytes said;            // after its agreement to port control
    std::uint32_t error;   // of the open
    const char* farEndSaid;
    const char* hint;      // in the message the link shows
};

const Bytes kAgreement = {telnet::kIac, telnet::kDo, telnet::kComPortOption};

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

class TcpRefusal : public ::testing::TestWithParam<RefusalCase> {
protected:
    // The server's part, on its own thread while the open waits.
    std::future<void> Refuse()
    {
        return std::async(std::launch::async, [this] {
            ASSERT_TRUE(server_.Accept());
            Bytes said = kAgreement;
            said.insert(said.end(), GetParam().said.begin(), GetParam().said.end());
            server_.Send(said);
            server_.CloseClient();
        });
    }

    LoopbackServer server_;
    std::string name_ = "rfc2217://127.0.0.1:" + std::to_string(server_.Port());
};

}  // namespace

TEST_P(TcpRefusal, TheOpenFailsWithTheServersWords)
{
    auto served = Refuse();
    CCSerial port;
    EXPECT_EQ(port.Open(name_, ServiceLineSettings(), ShortTimeouts(), kServiceQueueSize), 0);
    served.get();
    EXPECT_EQ(port.GetError(), GetParam().error);
    EXPECT_EQ(port.FarEndSaid(), GetParam().farEndSaid);
    EXPECT_FALSE(port.IsOpen());
}

TEST_P(TcpRefusal, TheLinkSaysWhatTheServerMeant)
{
    auto served = Refuse();
    RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, name_);
    EXPECT_EQ(link.OpenPort(), 0);
    served.get();
    ASSERT_EQ(prompts.Texts().size(), 1u);
    const std::string text = prompts.Texts()[0];
    EXPECT_EQ(text.rfind("Error = " + std::to_string(GetParam().error) + " : unable to open COM port.\n", 0), 0u)
        << text;
    EXPECT_NE(text.find(name_ + GetParam().hint), std::string::npos) << text;
    EXPECT_EQ(text.find("Broken pipe"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    DeviceServers, TcpRefusal,
    ::testing::Values(
        RefusalCase{"PortInUse", Text("Port already in use\r\n"), EBUSY, "Port already in use",
                    " is busy with another client: the device server serves one client at a time and answered "
                    "\"Port already in use\". Close the other program or session connected to it, then try again."},
        RefusalCase{"Busy", Text("\r\nSERVER BUSY, TRY LATER"), EBUSY, "SERVER BUSY, TRY LATER",
                    " is busy with another client"},
        RefusalCase{"OtherWords", Text("Access denied\r\n\r\n"), ECONNRESET, "Access denied",
                    " closed the connection at once, saying \"Access denied\"."}),
    [](const auto& info) { return std::string(info.param.name); });
