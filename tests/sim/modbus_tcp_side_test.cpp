// The virtual module as a Modbus TCP server behind a gateway, checked by an independent client:
// libmodbus over TCP, against libmodbus over RTU on the module's device.
#include "loopback.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <modbus/modbus.h>

#include <cerrno>
#include <functional>
#include <mutex>
#include <ostream>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qtm::sim;

namespace {

// Long enough for a reply on a busy machine, short enough that a silence does not drag on.
constexpr int kResponseTimeoutUs = 300000;
// How long a raw socket waits for what the server does, so that a server that does nothing
// fails the test instead of hanging it.
constexpr int kSocketWaitMs = 5000;

// Opens a libmodbus TCP client to the loopback port for unit id slave. On any failure it frees the
// context and returns null, so callers check only the pointer and read errno.
modbus_t* ConnectTcp(std::uint16_t port, int slave = 1)
{
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (ctx == nullptr)
        return nullptr;
    modbus_set_response_timeout(ctx, 0, kResponseTimeoutUs);
    if (modbus_set_slave(ctx, slave) != 0 || modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return nullptr;
    }
    return ctx;
}

// Takes the pointer by reference and nulls it, so a second call, or a call after a failed connect,
// does nothing.
void Disconnect(modbus_t*& ctx)
{
    if (ctx == nullptr)
        return;
    modbus_close(ctx);
    modbus_free(ctx);
    ctx = nullptr;
}


// What the server sends next, up to `size` bytes, until it closes the connection or sends
// nothing more for kSocketWaitMs.
struct Received {
    bool timedOut = false;
    std::vector<std::uint8_t> bytes;
};

// Loops until size bytes have come. A poll that fails, or that waits kSocketWaitMs with nothing,
// sets timedOut; recv returning 0 or less, as when the server closes, ends the loop without it.
// The buffer is cut to what arrived, so a connection closed with no reply gives timedOut false and
// no bytes.
Received ReceiveRaw(int s, std::size_t size)
{
    Received r;
    r.bytes.resize(size);
    std::size_t got = 0;
    while (got < size) {
        pollfd p{s, POLLIN, 0};
        if (poll(&p, 1, kSocketWaitMs) <= 0) {
            r.timedOut = true;
            break;
        }
        const ssize_t n = recv(s, r.bytes.data() + got, size - got, 0);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    r.bytes.resize(got);
    return r;
}

// Builds a Modbus TCP frame: transaction id, protocol id and length as big-endian 16-bit fields,
// then rest, which holds the unit id and the PDU. The length is written as given rather than
// counted from rest, so the bad-header cases can state one that does not match. A normal read
// request uses 6, the unit id plus five PDU bytes.
std::vector<std::uint8_t> Mbap(std::uint16_t transaction, std::uint16_t protocol, std::uint16_t length,
                               std::vector<std::uint8_t> rest)
{
    std::vector<std::uint8_t> frame;
    for (const std::uint16_t field : {transaction, protocol, length}) {
        frame.push_back(static_cast<std::uint8_t>(field >> 8));
        frame.push_back(static_cast<std::uint8_t>(field));
    }
    for (const std::uint8_t b : rest)
        frame.push_back(b);
    return frame;
}

class ModbusTcpSide : public ::testing::Test {
protected:
    // Each test starts with a single module and no bus.
    void SetUp() override { StartModule({}); }

    void StartModule(std::vector<BusMember> bus)
    {
        VirtualModuleOptions options;
        options.module.seed = 5;
        // The port in use is read back from ModbusTcpPort after Start and must not be 0.
        options.modbusTcpPort = 0;
        options.bus = std::move(bus);
        if (!options.bus.empty())
            options.mode = Sw1Mode::Modbus;
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        };
        // The old client is closed before the module it talks to is replaced, since StartModule
        // can run a second time in one test.
        Disconnect(tcp_);
        module_ = std::make_unique<VirtualModule>(options);
        std::string error;
        ASSERT_TRUE(module_->Start(&error)) << error;
        ASSERT_NE(module_->ModbusTcpPort(), 0);
        tcp_ = ConnectTcp(module_->ModbusTcpPort());
        ASSERT_NE(tcp_, nullptr) << modbus_strerror(errno);
    }

    void TearDown() override
    {
        // Close the client first, then the module it is connected to.
        Disconnect(tcp_);
        module_.reset();
    }

    // Registers [first, first + count) read with function 3 (or 4); empty when the read fails.
    static std::vector<std::uint16_t> Read(modbus_t* ctx, int first, int count, bool input)
    {
        std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
        const int got = input ? modbus_read_input_registers(ctx, first, count, values.data())
                              : modbus_read_registers(ctx, first, count, values.data());
        // A partial or failed read gives an empty vector, and errno keeps the libmodbus reason for
        // the message.
        if (got != count)
            values.clear();
        return values;
    }

    bool Logged(const std::string& line)
    {
        std::lock_guard lock(logMutex_);
        return std::find(log_.begin(), log_.end(), line) != log_.end();
    }

    std::unique_ptr<VirtualModule> module_;
    modbus_t* tcp_ = nullptr;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

struct RangeCase {
    const char* name;
    int first;
    int count;
    bool input;  // function 4
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModbusTcpRanges : public ModbusTcpSide, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ModbusTcpRanges, ReadTheSameAsOverTheDevice)
{
    const RangeCase c = GetParam();
    // The same range is first read over the module's RTU device as the reference, and that context
    // is closed before the TCP read.
    modbus_t* rtu = modbus_new_rtu(module_->DevicePath().c_str(), 9600, 'N', 8, 1);
    ASSERT_NE(rtu, nullptr);
    modbus_set_response_timeout(rtu, 0, 500000);
    modbus_set_slave(rtu, 1);
    ASSERT_EQ(modbus_connect(rtu), 0) << modbus_strerror(errno);
    const auto overDevice = Read(rtu, c.first, c.count, c.input);
    Disconnect(rtu);
    const auto overNetwork = Read(tcp_, c.first, c.count, c.input);
    ASSERT_EQ(overNetwork.size(), static_cast<std::size_t>(c.count)) << modbus_strerror(errno);
    EXPECT_EQ(overNetwork, overDevice);
}

// Places reads 125 registers in one request, the most function 3 allows; ValuesInput, Types and
// Assigned go through function 4.
INSTANTIATE_TEST_SUITE_P(Map, ModbusTcpRanges,
                         ::testing::Values(RangeCase{"Values", 0, 100, false}, RangeCase{"ValuesInput", 0, 100, true},
                                           RangeCase{"Statuses", 200, 12, false}, RangeCase{"Types", 300, 12, true},
                                           RangeCase{"Roms", 400, 48, false}, RangeCase{"Places", 800, 125, false},
                                           RangeCase{"Limits", 1300, 20, false}, RangeCase{"Assigned", 1700, 100, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModbusTcpSide, ServesTheModulesStateAndLogsTheExchange)
{
    const ModuleMemory m = module_->Memory();
    const auto values = Read(tcp_, 0, 4, false);
    ASSERT_EQ(values.size(), 4u) << modbus_strerror(errno);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(values[k], static_cast<std::uint16_t>(m.Value(k))) << "channel " << k;
    // The module logs the exchange on its line, as it does the device's.
    EXPECT_TRUE(Logged("Rx : 01 03 00 00 00 04 44 09 ")) << testing::PrintToString(log_);

    // A change made to the state shows over the network at once.
    module_->Change([](ModuleState& s) { s.memory.Channel(0)[10] = 0xF6; });
    // The limit byte set to 0xF6 reads back as 0xFFF6 over the network, as it does over the
    // device.
    EXPECT_EQ(Read(tcp_, 1300, 1, false), std::vector<std::uint16_t>{static_cast<std::uint16_t>(-10)});
}

struct ExceptionCase {
    const char* name;
    std::function<int(modbus_t*)> request;
    int error;
};

void PrintTo(const ExceptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModbusTcpExceptions : public ModbusTcpSide, public ::testing::WithParamInterface<ExceptionCase> {};

TEST_P(ModbusTcpExceptions, ComeBackAsOverTheLine)
{
    // errno is cleared first, so a value left from an earlier call cannot pass the check.
    errno = 0;
    EXPECT_EQ(GetParam().request(tcp_), -1);
    EXPECT_EQ(errno, GetParam().error) << modbus_strerror(errno);
}

// Each request must fail with the exception the device line gives; writing a register, function 6,
// is refused as an illegal function, like reading coils.
INSTANTIATE_TEST_SUITE_P(
    Requests, ModbusTcpExceptions,
    ::testing::Values(
        ExceptionCase{"BetweenValuesAndStatuses",
                      [](modbus_t* ctx) {
                          std::uint16_t dest[2];
                          return modbus_read_registers(ctx, 100, 2, dest);
                      },
                      EMBXILADD},
        ExceptionCase{"PastTheMap",
                      [](modbus_t* ctx) {
                          std::uint16_t dest[2];
                          return modbus_read_input_registers(ctx, 1799, 2, dest);
                      },
                      EMBXILADD},
        ExceptionCase{"ReadCoils",
                      [](modbus_t* ctx) {
                          std::uint8_t bits[8];
                          return modbus_read_bits(ctx, 0, 8, bits);
                      },
                      EMBXILFUN},
        ExceptionCase{"WriteRegister", [](modbus_t* ctx) { return modbus_write_register(ctx, 0, 1); }, EMBXILFUN}),
    [](const auto& info) { return std::string(info.param.name); });

struct SilenceCase {
    const char* name;
    std::function<void(VirtualModule&, modbus_t*)> make;
    std::function<void(VirtualModule&, modbus_t*)> undo;
};

void PrintTo(const SilenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModbusTcpSilences : public ModbusTcpSide, public ::testing::WithParamInterface<SilenceCase> {};

// make creates the silence and undo removes it; the read in between must run into the 300 ms
// client time-out.
TEST_P(ModbusTcpSilences, LeaveTheClientToItsTimeOut)
{
    std::uint16_t dest[4];
    GetParam().make(*module_, tcp_);
    EXPECT_EQ(modbus_read_registers(tcp_, 0, 4, dest), -1);
    EXPECT_EQ(errno, ETIMEDOUT) << modbus_strerror(errno);
    // The connection stays, and serves again once the cause is gone.
    GetParam().undo(*module_, tcp_);
    EXPECT_EQ(modbus_read_registers(tcp_, 0, 4, dest), 4) << modbus_strerror(errno);
}

// The service position is undone by Automatic, which serves Modbus too; SetFault with an empty
// fault clears the Modbus fault.
INSTANTIATE_TEST_SUITE_P(
    Causes, ModbusTcpSilences,
    ::testing::Values(
        SilenceCase{"AnotherUnitId", [](VirtualModule&, modbus_t* ctx) { modbus_set_slave(ctx, 2); },
                    [](VirtualModule&, modbus_t* ctx) { modbus_set_slave(ctx, 1); }},
        SilenceCase{"SwitchInServicePosition", [](VirtualModule& m, modbus_t*) { m.SetMode(Sw1Mode::Service); },
                    [](VirtualModule& m, modbus_t*) { m.SetMode(Sw1Mode::Automatic); }},
        SilenceCase{"NoReplyFromTheModule",
                    [](VirtualModule& m, modbus_t*) { m.SetFault(RequestKind::Modbus, {FaultType::NoReply}); },
                    [](VirtualModule& m, modbus_t*) { m.SetFault(RequestKind::Modbus, {}); }},
        // The gateway passes on no reply that fails its CRC or comes from another slave.
        SilenceCase{"BrokenReply",
                    [](VirtualModule& m, modbus_t*) { m.SetFault(RequestKind::Modbus, {FaultType::BadCrc}); },
                    [](VirtualModule& m, modbus_t*) { m.SetFault(RequestKind::Modbus, {}); }},
        SilenceCase{"ReplyFromAnotherSlave",
                    [](VirtualModule& m, modbus_t*) { m.SetFault(RequestKind::Modbus, {FaultType::WrongStart}); },
                    [](VirtualModule& m, modbus_t*) { m.SetFault(RequestKind::Modbus, {}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModbusTcpSide, AnswersRequestsSentTogetherOrInPiecesWithTheirTransactionIds)
{
    const int s = qtm::test::ConnectLoopback(module_->ModbusTcpPort());
    ASSERT_GE(s, 0);
    // Two requests in one write, then one in two writes.
    auto both = Mbap(0x1234, 0, 6, {1, 3, 0, 0, 0, 1});
    const auto second = Mbap(0xABCD, 0, 6, {1, 4, 0, 1, 0, 1});
    both.insert(both.end(), second.begin(), second.end());
    // Both requests go out in one send, so the server must split them by their length fields.
    ASSERT_EQ(send(s, both.data(), both.size(), MSG_NOSIGNAL), static_cast<ssize_t>(both.size()));
    const auto third = Mbap(0x0007, 0, 6, {1, 3, 0, 2, 0, 1});
    // Only the first four bytes of the third request go out, the transaction and protocol ids, so
    // its length has not arrived yet.
    ASSERT_EQ(send(s, third.data(), 4, MSG_NOSIGNAL), 4);
    // Each reply is 11 bytes: the 7-byte header with the unit id, then function, byte count and
    // one register. The first two replies must come before the third request is complete.
    const Received firstTwo = ReceiveRaw(s, 2 * 11);
    ASSERT_EQ(send(s, third.data() + 4, third.size() - 4, MSG_NOSIGNAL), static_cast<ssize_t>(third.size() - 4));
    const Received last = ReceiveRaw(s, 11);
    close(s);

    const ModuleMemory m = module_->Memory();
    // A reply's length of 5 counts the unit id, function, byte count and the two data bytes;
    // register k of either function holds channel k's value.
    auto reply = [&](std::uint16_t transaction, std::uint8_t function, int k) {
        const auto value = static_cast<std::uint16_t>(m.Value(k));
        return Mbap(transaction, 0, 5,
                    {1, function, 2, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    };
    // Transaction ids must come back unchanged, in the order the requests were sent.
    auto expected = reply(0x1234, 3, 0);
    const auto secondReply = reply(0xABCD, 4, 1);
    expected.insert(expected.end(), secondReply.begin(), secondReply.end());
    EXPECT_EQ(firstTwo.bytes, expected);
    EXPECT_EQ(last.bytes, reply(0x0007, 3, 2));
}

struct BadHeaderCase {
    const char* name;
    std::vector<std::uint8_t> frame;
};

void PrintTo(const BadHeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModbusTcpBadHeaders : public ModbusTcpSide, public ::testing::WithParamInterface<BadHeaderCase> {};

TEST_P(ModbusTcpBadHeaders, EndTheConnection)
{
    const int s = qtm::test::ConnectLoopback(module_->ModbusTcpPort());
    ASSERT_GE(s, 0);
    const auto& frame = GetParam().frame;
    ASSERT_EQ(send(s, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    // One byte is enough to tell a reply, a close and a silence apart.
    const Received r = ReceiveRaw(s, 1);
    close(s);
    // The server must close the connection, neither answering nor leaving it open until the wait
    // runs out.
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.bytes.empty());
    // Other connections go on.
    EXPECT_EQ(Read(tcp_, 0, 1, false).size(), 1u) << modbus_strerror(errno);
}

// Protocol id 1 is not Modbus. Length 1 leaves no function code, and length 0 counts not even the
// unit id. 255 is more than a Modbus TCP frame may hold. Length255 sends only six bytes after its
// header, so it must be refused on the header alone.
INSTANTIATE_TEST_SUITE_P(Headers, ModbusTcpBadHeaders,
                         ::testing::Values(BadHeaderCase{"ProtocolOne", Mbap(1, 1, 6, {1, 3, 0, 0, 0, 1})},
                                           BadHeaderCase{"LengthOne", Mbap(1, 0, 1, {1})},
                                           BadHeaderCase{"LengthZero", Mbap(1, 0, 0, {1})},
                                           BadHeaderCase{"Length255", Mbap(1, 0, 255, {1, 3, 0, 0, 0, 1})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModbusTcpSide, ServesAClientThatConnectsWhileAnotherIsConnected)
{
    modbus_t* other = ConnectTcp(module_->ModbusTcpPort());
    ASSERT_NE(other, nullptr) << modbus_strerror(errno);
    // Both connections are served in turn, and the first goes on after the second leaves.
    EXPECT_EQ(Read(other, 0, 2, false).size(), 2u) << modbus_strerror(errno);
    EXPECT_EQ(Read(tcp_, 0, 2, false).size(), 2u) << modbus_strerror(errno);
    EXPECT_EQ(Read(other, 200, 2, true).size(), 2u) << modbus_strerror(errno);
    Disconnect(other);
    EXPECT_EQ(Read(tcp_, 300, 2, false).size(), 2u) << modbus_strerror(errno);
}

TEST_F(ModbusTcpSide, DroppedClientsFailTheirNextReadAndMayConnectAgain)
{
    modbus_t* other = ConnectTcp(module_->ModbusTcpPort());
    ASSERT_NE(other, nullptr) << modbus_strerror(errno);
    // A read each: both connections have been accepted, not only queued, when they are cut.
    ASSERT_EQ(Read(tcp_, 0, 2, false).size(), 2u) << modbus_strerror(errno);
    ASSERT_EQ(Read(other, 0, 2, false).size(), 2u) << modbus_strerror(errno);

    // Cut every network client from the module's side; each one's next read fails.
    module_->DropNetworkClients();
    EXPECT_TRUE(Read(tcp_, 0, 2, false).empty());
    EXPECT_TRUE(Read(other, 0, 2, false).empty());
    Disconnect(other);

    // The same context reconnects after closing its dead socket and is served again.
    modbus_close(tcp_);
    ASSERT_EQ(modbus_connect(tcp_), 0) << modbus_strerror(errno);
    EXPECT_EQ(Read(tcp_, 0, 2, false).size(), 2u) << modbus_strerror(errno);
}

TEST_F(ModbusTcpSide, StopEndsTheConnectionsAndTheListener)
{
    const std::uint16_t port = module_->ModbusTcpPort();
    // After Stop the port is reported as 0, the open client's read fails and a new connect to the
    // old port is refused.
    module_->Stop();
    EXPECT_EQ(module_->ModbusTcpPort(), 0);
    EXPECT_TRUE(Read(tcp_, 0, 2, false).empty());
    EXPECT_EQ(qtm::test::ConnectLoopback(port), -1);
}

TEST_F(ModbusTcpSide, ModulesOnABusAnswerAtTheirUnitIdsWhateverTheirBaudRate)
{
    // Replaces the default module with a bus of two, at unit ids 3 and 7 and with different line
    // settings, reached over one TCP connection.
    StartModule({{3, 9600, qtm::Parity::None}, {7, 19200, qtm::Parity::Even}});
    std::uint16_t dest[2];
    for (const int unit : {3, 7}) {
        modbus_set_slave(tcp_, unit);
        EXPECT_EQ(modbus_read_registers(tcp_, 0, 2, dest), 2) << "unit " << unit << ": " << modbus_strerror(errno);
    }
    // Unit 1 is not on the bus, so no reply comes and the client times out.
    modbus_set_slave(tcp_, 1);
    EXPECT_EQ(modbus_read_registers(tcp_, 0, 2, dest), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
}

}  // namespace
