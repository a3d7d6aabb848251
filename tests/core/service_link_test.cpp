/*
 * Drives the service link over a pseudo-terminal, with a scripted peer playing the module. Each
 * case sends one request, scripts the reply, and checks four things: the result code, what reached
 * the store, the "Rx : " frame log, and how the failure was reported. It is reported either as a
 * modal message box or, with the message-box switch on, as status text with a warning sound.
 * Further tests cover statistics, late replies, unplugged devices, opening and closing the port,
 * port numbering, traces to memory and to a file, and the Polish texts. The fixture opens nothing
 * by itself; each test must call OpenPort first.
 */
#include "link/file_trace.h"
#include "link/service_link.h"

#include "pty_pair.h"
#include "recording_prompts.h"
#include "recording_store.h"
#include "recording_trace.h"
#include "scripted_peer.h"
#include "test_files.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <regex>
#include <thread>
#include <tuple>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

// Formats bytes as two uppercase hex digits followed by a space, so {0x16, 0x05} becomes "16 05 ",
// with the trailing space the frame log also has. The 4-byte cell holds the three characters plus
// the terminator.
std::string Hex(const Bytes& bytes)
{
    std::string text;
    char cell[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        text += cell;
    }
    return text;
}

const StringTable& English()
{
    return StringTable::BuiltIn(Language::English);
}

// A link on the slave side of a pseudo-terminal, with a short reply time-out.
class LinkFixture {
protected:
    // Points port 1 at the pseudo-terminal's slave side and sets a 300 ms reply time-out, which
    // the LateReply timings and the statistics bound depend on. The zero pre-read pause keeps each
    // exchange from waiting before it reads.
    explicit LinkFixture(const StringTable& strings = English()) : link_(prompts_, strings)
    {
        link_.SetPort(1, pty_.SlavePath());
        link_.SetReplyTimeout(300);
        link_.SetPreReadPause(0ms);
    }

    PtyPair pty_;
    RecordingPrompts prompts_;
    RecordingStore store_;
    CServiceLink link_;
};

// One reply scenario for either protocol: the request, what the module sends back, and the
// expected code, message and store calls.
struct ReplyCase {
    const char* name;
    ReplyKind kind;
    ServiceRequest service;  // for ReplyKind::Service
    Bytes data;              // the service request's data
    ModbusReadRequest modbus;  // for ReplyKind::Modbus
    Bytes reply;             // what the module sends back; empty: nothing
    // For a module error this is the code the module sent; otherwise it is the link's own result
    // number, such as -1 for no connection.
    int code;       // the result's number
    const char* message;  // what the link reports; nullptr: nothing
    std::vector<StoreCall> stored;
};

std::ostream& operator<<(std::ostream& os, const ReplyCase& c)
{
    return os << c.name;
}

// Builds a service request without data; cases that write add their data from the data field.
ServiceRequest Svc(std::uint8_t function, std::uint16_t start, std::uint16_t quantity)
{
    return {function, start, quantity, {}};
}

// A zero-initialised Modbus request, used as the filler for service cases.
const ModbusReadRequest kNoModbus{};

std::vector<ReplyCase> ServiceCases()
{
    const Bytes p128 = Pattern(128), p24 = Pattern(24), p2 = Pattern(2), p4 = Pattern(4), p7 = Pattern(7),
                p12 = Pattern(12);
    // A read header that claims 127 bytes while 128 follow, so the reply has the expected length
    // but the wrong quantity.
    Bytes config127 = ServiceHeader(3, 0x0040, 127);
    config127.insert(config127.end(), p128.begin(), p128.end());
    // The same config reply, but with 0x15 passed as the header's fourth argument. The
    // WrongStartByte case expects the link to reject it as an incomplete frame.
    Bytes config0x15 = ServiceHeader(3, 0x0040, 128, 0x15);
    config0x15.insert(config0x15.end(), p128.begin(), p128.end());
    // A function-1 header padded with 0xEE to 134 bytes, which is 136 once the CRC is added. It
    // matches the length of the config reply, so the link reads it whole and can reject it only by
    // its function.
    Bytes function1 = ServiceHeader(1, 0x1234, 0x5678);
    function1.resize(128 + 6, 0xEE);
    const auto S = ReplyKind::Service;
    const auto none = std::vector<StoreCall>{};

    // Only the known read blocks are stored, each with its start where the store needs one.
    // Replies that are well formed but not wanted, such as an unknown start or a status below the
    // channel area, still succeed while storing nothing. Every failure stores nothing.
    return {
        {"ConfigBlock", S, Svc(3, 0x0040, 128), {}, kNoModbus, ServiceReadReply(3, 0x0040, 128, p128), 0, nullptr,
         {{"StoreConfigBlock", p128, 0}}},
        {"Rs485Counters", S, Svc(3, 0x00C0, 2), {}, kNoModbus, ServiceReadReply(3, 0x00C0, 2, p2), 0, nullptr,
         {{"StoreRs485Counters", p2, 0}}},
        {"OneWireCounters", S, Svc(3, 0x00C2, 2), {}, kNoModbus, ServiceReadReply(3, 0x00C2, 2, p2), 0, nullptr,
         {{"StoreOneWireCounters", p2, 0}}},
        {"RestartCounters", S, Svc(3, 0x00C4, 4), {}, kNoModbus, ServiceReadReply(3, 0x00C4, 4, p4), 0, nullptr,
         {{"StoreRestartCounters", p4, 0}}},
        {"ChannelBlock", S, Svc(3, 0x0300, 24), {}, kNoModbus, ServiceReadReply(3, 0x0300, 24, p24), 0, nullptr,
         {{"StoreChannelBlock", p24, 0x0300}}},
        {"UnknownStartStoresNothing", S, Svc(3, 0x0100, 4), {}, kNoModbus, ServiceReadReply(3, 0x0100, 4, p4), 0,
         nullptr, none},
        {"BusStatus", S, Svc(2, 0x0500, 7), {}, kNoModbus, ServiceReadReply(2, 0x0500, 7, p7), 0, nullptr,
         {{"StoreBusStatus", p7, 0x0500}}},
        {"ChannelStatus", S, Svc(2, 0x0600 + 5 * 12, 12), {}, kNoModbus, ServiceReadReply(2, 0x063C, 12, p12), 0,
         nullptr,
         {{"StoreChannelStatus", p12, 0x063C}}},
        {"StatusBelowChannelsStoresNothing", S, Svc(2, 0x0540, 4), {}, kNoModbus, ServiceReadReply(2, 0x0540, 4, p4), 0,
         nullptr, none},
        {"WrongStartByte", S, Svc(3, 0x0040, 128), {}, kNoModbus, WithServiceCrc(config0x15), 228,
         "QtmUtil Software - Incomplete frame was received.\nError code = 228", none},
        {"SwappedCrc", S, Svc(3, 0x0040, 128), {}, kNoModbus, SwapCrc(ServiceReadReply(3, 0x0040, 128, p128)), 132,
         "QtmUtil Software - CRC error in frame received from module.\nRepeat operation.\nError code = 132", none},
        {"Quantity127", S, Svc(3, 0x0040, 128), {}, kNoModbus, WithServiceCrc(config127), 131,
         "QtmUtil Software - Protocol error : Invalid data quantity.\nSend data again.\nError code = 131", none},
        {"StartAddress0041", S, Svc(3, 0x0040, 128), {}, kNoModbus, ServiceReadReply(3, 0x0041, 128, p128), 130,
         "QtmUtil Software - Protocol error : Invalid data address.\nSend data again.\nError code = 130",
         none},
        {"OtherFunction", S, Svc(3, 0x00C0, 2), {}, kNoModbus, ServiceReadReply(2, 0x00C0, 2, p2), 129,
         "QtmUtil Software - Protocol error : Invalid function.\nSend data again.\nError code = 129", none},
        {"UnknownFunction", S, Svc(3, 0x00C0, 2), {}, kNoModbus, ServiceReadReply(0x42, 0x00C0, 2, p2), 129,
         "QtmUtil Software - Protocol error : Invalid function.\nSend data again.\nError code = 129", none},
        // A reply of a function no request of ours has is no answer: the read stored nothing.
        {"Function1IsNoAnswer", S, Svc(3, 0x0040, 128), {}, kNoModbus, WithServiceCrc(function1), 129,
         "QtmUtil Software - Protocol error : Invalid function.\nSend data again.\nError code = 129", none},
        {"ModulePageError", S, Svc(3, 0x00C0, 2), {}, kNoModbus, ServiceErrorReply(0x80, 0x00C0, 2, 5, 10), 5,
         "MODULE - Protocol error : Error of page verification during Firmware reloading!\n"
         "Send data again.\nError code = 5",
         none},
        {"ModuleErrorZeroIsAFailure", S, Svc(3, 0x00C0, 2), {}, kNoModbus, ServiceErrorReply(0x80, 0x00C0, 2, 0, 10),
         0, "QtmUtil Software - Unknown protocol error.\nError code = 0", none},
        {"ModuleNoFirmware", S, Svc(3, 0x00C4, 4), {}, kNoModbus, ServiceErrorReply(0x81, 0x00C4, 4, 6, 12), 6,
         "MODULE - Protocol error : Firmware unloaded, module operation impossible!\nError code = 6",
         none},
        {"ModuleErrorUnknown", S, Svc(3, 0x00C0, 2), {}, kNoModbus, ServiceErrorReply(0x80, 0x00C0, 2, 7, 10), 7,
         "QtmUtil Software - Unknown protocol error.\nError code = 7",
         none},
        {"ModuleErrorWithAProgramCode", S, Svc(3, 0x00C0, 2), {}, kNoModbus,
         ServiceErrorReply(0x80, 0x00C0, 2, 131, 10), 131,
         "QtmUtil Software - Protocol error : Invalid data quantity.\nSend data again.\nError code = 131", none},
        {"EndOfReload", S, Svc(5, 0x00FE, 1), {}, kNoModbus, ServiceEcho(5, 0x00FE, 1), 192,
         "QtmUtil Software - Firmware reloading successful.", none},
        {"CommandEcho", S, Svc(5, 0x00FD, 1), {}, kNoModbus, ServiceEcho(5, 0x00FD, 1), 0, nullptr, none},
        {"WriteEcho", S, Svc(16, 0x0218, 24), p24, kNoModbus, ServiceEcho(16, 0x0218, 24), 0, nullptr, none},
        {"WriteEchoOtherQuantity", S, Svc(16, 0x0218, 24), p24, kNoModbus, ServiceEcho(16, 0x0218, 12), 131,
         "QtmUtil Software - Protocol error : Invalid data quantity.\nSend data again.\nError code = 131", none},
        {"NoReply", S, Svc(3, 0x0040, 128), {}, kNoModbus, {}, -1,
         "QtmUtil Software - None module connection.\nCheck connection of module with computer.", none},
        {"ShortReply", S, Svc(5, 0x00C9, 1), {}, kNoModbus, Bytes{0x16, 0x05, 0x00, 0xC9, 0x00}, -1,
         "QtmUtil Software - None module connection.\nCheck connection of module with computer.", none},
    };
}

// Modbus read replies and module errors. The texts here begin "Program QtmUtil" instead of
// "QtmUtil Software", so each case pins its own wording.
std::vector<ReplyCase> ModbusCases()
{
    const auto M = ReplyKind::Modbus;
    const auto none = std::vector<StoreCall>{};
    const Bytes p8 = Pattern(8), p4 = Pattern(4);
    // Builds a Modbus read reply: slave address, function, byte count, the data, and then the
    // Modbus CRC.
    auto read = [](std::uint8_t slave, std::uint8_t function, const Bytes& data) {
        Bytes frame = {slave, function, static_cast<std::uint8_t>(data.size())};
        frame.insert(frame.end(), data.begin(), data.end());
        return WithModbusCrc(frame);
    };
    // A fixed 11-byte error reply from slave 1 whose only varying bytes are the function and the
    // code. The code sits at index 6.
    auto error = [](std::uint8_t function, std::uint8_t code) {
        return WithModbusCrc({0x01, function, 0x08, 0x00, 0x00, 0x00, code, 0x00, 0x00, 0x00, 0x00});
    };

    // Register reads at known addresses are stored, and a read at 1800 succeeds with nothing
    // stored. A reply from another slave counts as an incomplete frame. The write function, an
    // exception function and function 1 are all rejected as invalid functions. A byte count of 6
    // over 8 data bytes is rejected as an invalid quantity.
    return {
        {"ModbusValues", M, {}, {}, {1, 3, 0, 4}, read(1, 3, p8), 0, nullptr, {{"StoreModbusRegisters/0", p8, 0}}},
        {"ModbusLimitsByInputRegisters", M, {}, {}, {1, 4, 1300, 2}, read(1, 4, p4), 0, nullptr,
         {{"StoreModbusRegisters/5", p4, 1300}}},
        {"ModbusBeyondTheMap", M, {}, {}, {1, 3, 1800, 2}, read(1, 3, p4), 0, nullptr, none},
        {"ModbusOtherAddress", M, {}, {}, {1, 3, 0, 4}, read(2, 3, p8), 228,
         "Program QtmUtil - Incomplete frame was received.\nError code = 228", none},
        {"ModbusBadCrc", M, {}, {}, {1, 3, 0, 4}, SwapCrc(read(1, 3, p8)), 132,
         "Program QtmUtil - CRC error in frame received from module.\nRepeat operation\nError code = 132", none},
        {"ModbusOtherFunction", M, {}, {}, {1, 3, 0, 4}, read(1, 4, p8), 129,
         "Program QtmUtil - Protocol error : Invalid function.\nSend data again.\nError code = 129", none},
        {"ModbusWriteFunction", M, {}, {}, {1, 3, 0, 4}, read(1, 16, p8), 129,
         "Program QtmUtil - Protocol error : Invalid function.\nSend data again.\nError code = 129", none},
        {"ModbusException", M, {}, {}, {1, 3, 0, 4}, read(1, 0x83, p8), 129,
         "Program QtmUtil - Protocol error : Invalid function.\nSend data again.\nError code = 129", none},
        {"ModbusByteCount", M, {}, {}, {1, 3, 0, 4}, WithModbusCrc({1, 3, 6, 0, 1, 2, 3, 4, 5, 6, 7}), 131,
         "Program QtmUtil - Protocol error : Invalid data quantity.\nSend data again.\nError code = 131", none},
        {"ModbusModuleAddressError", M, {}, {}, {1, 3, 0, 4}, error(0x80, 2), 2,
         "MODULE - Protocol error : Invalid data address.\nSend data again.\nError code = 2", none},
        {"ModbusModuleNoFirmware", M, {}, {}, {1, 3, 0, 4}, error(0x81, 6), 6,
         "MODULE - Protocol error : Firmware unloaded, module operation impossible!\nError code = 6", none},
        {"ModbusModuleErrorZero", M, {}, {}, {1, 3, 0, 4}, error(0x80, 0), 0,
         "Program QtmUtil - Unknown protocol error.\nError code = 0\"", none},
        {"ModbusFunction1", M, {}, {}, {1, 3, 0, 4}, read(1, 1, p8), 129,
         "Program QtmUtil - Protocol error : Invalid function.\nSend data again.\nError code = 129", none},
        {"ModbusNoReply", M, {}, {}, {1, 3, 0, 4}, {}, -1,
         "Program QtmUtil - None module connection.\nCheck connection of module with computer.", none},
    };
}

// Joins both protocols' cases so that each runs through both reporting modes below.
std::vector<ReplyCase> AllCases()
{
    auto cases = ServiceCases();
    const auto modbus = ModbusCases();
    cases.insert(cases.end(), modbus.begin(), modbus.end());
    return cases;
}

class ReceiveReply : public LinkFixture, public ::testing::TestWithParam<ReplyCase> {
protected:
    // Sends the case's request through the link with the case's reply scripted; returns what the
    // request looked like on the wire.
    TransactionResult Run(Bytes& sent)
    {
        const ReplyCase& c = GetParam();
        // Opening is checked with EXPECT, not ASSERT, so that the case still runs and reports its
        // own failures too.
        EXPECT_EQ(link_.OpenPort(), 1);
        // The peer answers every request with the case's reply; an empty reply means it stays
        // silent.
        ScriptedPeer peer(pty_, [&](const Bytes&) { return c.reply; });
        TransactionResult r;
        if (c.kind == ReplyKind::Service) {
            ServiceRequest request = c.service;
            request.data = c.data;
            r = link_.Transact(store_, request);
        } else {
            const auto frame = BuildModbusRequest(c.modbus);
            auto exchange = link_.BeginExchange(ReplyKind::Modbus);
            exchange.SendFrame(frame.data(), frame.size());
            r = exchange.ReceiveModbusReply(store_, ModbusReplyLength(c.modbus));
        }
        const auto requests = peer.Requests();
        // Each case must put exactly one request on the wire; when none arrived, sent is left
        // empty.
        EXPECT_EQ(requests.size(), 1u);
        if (!requests.empty())
            sent = requests.front();
        return r;
    }


    // The log shows the reply when the expected bytes arrived, and nothing after "Rx : " otherwise.
    std::string ExpectedLog() const
    {
        // When the link times out it logs nothing after the prefix. This holds even when some
        // bytes came, as in ShortReply, whose 5 bytes are never logged.
        return GetParam().code == ResultCode(result::kNoConnection) ? "Rx : " : "Rx : " + Hex(GetParam().reply);
    }
};

TEST_P(ReceiveReply, ResultStoreLogAndMessageBox)
{
    const ReplyCase& c = GetParam();
    Bytes sent;
    const TransactionResult r = Run(sent);
    // The result must carry the case's number even for module errors, whose number is the module's
    // own code.
    EXPECT_EQ(ResultCode(r), c.code);
    // A code of 0 is shown as the module sent it, and is still no success.
    EXPECT_EQ(r == result::kSuccess, c.message == nullptr);
    // With message boxes on, failures must leave the status text empty and make no sound.
    EXPECT_EQ(store_.Calls(), c.stored);
    EXPECT_EQ(link_.LastFrameLog(), ExpectedLog());
    EXPECT_EQ(link_.StatusText(), "");
    EXPECT_TRUE(prompts_.Sounds().empty());

    const auto messages = prompts_.Messages();
    if (c.message == nullptr) {
        EXPECT_TRUE(messages.empty());
        return;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.message);
    // Only the service reload-successful result is shown as information. Even then the icon is
    // Error, and every box is system-modal.
    const bool information = c.code == ResultCode(result::kReloadSuccessful) && c.kind == ReplyKind::Service;
    EXPECT_EQ(messages[0].caption, information ? "INFORMATION.." : "WARRING !");
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(messages[0].systemModal);
}

TEST_P(ReceiveReply, WithTheSwitchOnFailuresBeepIntoStatusText)
{
    const ReplyCase& c = GetParam();
    // With the switch on, a failure is reported as status text with one warning sound, and no box
    // appears.
    link_.SetMessageBoxSwitch(true);
    Bytes sent;
    EXPECT_EQ(ResultCode(Run(sent)), c.code);
    EXPECT_EQ(store_.Calls(), c.stored);
    EXPECT_TRUE(prompts_.Messages().empty());
    if (c.message == nullptr) {
        EXPECT_EQ(link_.StatusText(), "");
        EXPECT_TRUE(prompts_.Sounds().empty());
    } else {
        EXPECT_EQ(link_.StatusText(), c.message);
        EXPECT_EQ(prompts_.Sounds(), std::vector<SoundKind>{SoundKind::Warning});
    }
}

// Each test is named after its case, so a failure names the scenario.
INSTANTIATE_TEST_SUITE_P(Replies, ReceiveReply, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ServiceLinkTest : public LinkFixture, public ::testing::Test {};

TEST_F(ServiceLinkTest, SendsTheBuiltFrameAndLogsIt)
{
    ASSERT_EQ(link_.OpenPort(), 1);
    // The echo equals the request, so the logged reply shows the same bytes as the frame that was
    // sent.
    ScriptedPeer peer(pty_, [](const Bytes&) { return ServiceEcho(5, 0x00C9, 1); });
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kConversion, 1, {}}), result::kSuccess);
    const Bytes expected = {0x16, 0x05, 0x00, 0xC9, 0x00, 0x01, 0x12, 0x65};
    EXPECT_EQ(peer.Requests(), std::vector<Bytes>{expected});
    EXPECT_EQ(link_.LastFrameLog(), "Rx : 16 05 00 C9 00 01 12 65 ");
}

TEST_F(ServiceLinkTest, MessagesReadAsTheTechnicianSeesThem)
{
    ASSERT_EQ(link_.OpenPort(), 1);
    // A leading 0x15 and a zero CRC: the link reports an incomplete frame, with the default
    // caption.
    ScriptedPeer peer(pty_, [](const Bytes&) { return Bytes{0x15, 0x05, 0x00, 0xC9, 0x00, 0x01, 0x00, 0x00}; });
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kConversion, 1, {}}), result::kIncompleteFrame);
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    EXPECT_EQ(prompts_.Messages()[0].text, "QtmUtil Software - Incomplete frame was received.\nError code = 228");
    EXPECT_EQ(prompts_.Messages()[0].caption, "WARRING !");
}

TEST_F(ServiceLinkTest, ARequestTooLargeForTheAreaIsNotSent)
{
    ASSERT_EQ(link_.OpenPort(), 1);
    ScriptedPeer peer(pty_, [](const Bytes&) { return Bytes{}; });
    // 600 data bytes exceed the request area, so the frame is refused with an invalid-quantity
    // result before anything is written.
    const Bytes huge(600);
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, 7, 0x0100, huge}), result::kReplyInvalidQuantity);
    // Nor is a read whose reply would not fit the receive area.
    EXPECT_EQ(link_.Transact(store_, {fn::kRead, 0x0200, 2000, {}}), result::kReplyInvalidQuantity);
    // Both refusals store nothing and each shows its own box, and the peer never sees a request.
    EXPECT_TRUE(store_.Calls().empty());
    ASSERT_EQ(prompts_.Messages().size(), 2u);
    EXPECT_EQ(prompts_.Messages()[0].text,
              "QtmUtil Software - Protocol error : Invalid data quantity.\nSend data again.\nError code = 131");
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(ServiceLinkTest, SuccessEmptiesTheStatusTextOfAFailure)
{
    link_.SetMessageBoxSwitch(true);
    ASSERT_EQ(link_.OpenPort(), 1);
    std::atomic<bool> answer = false;
    // The first search goes unanswered and leaves the no-connection text; once the peer answers,
    // the next success must empty that text.
    ScriptedPeer peer(pty_, [&](const Bytes&) { return answer ? ServiceEcho(5, 0x00CA, 1) : Bytes{}; });
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kSearch, 1, {}}), result::kNoConnection);
    EXPECT_EQ(link_.StatusText(),
              "QtmUtil Software - None module connection.\nCheck connection of module with computer.");
    answer = true;
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kSearch, 1, {}}), result::kSuccess);
    EXPECT_EQ(link_.StatusText(), "");
}

// What an installation check reports of the line: each exchange counted once by how it ended, and
// the round trips of the replies that came.
TEST_F(ServiceLinkTest, StatisticsCountEveryExchangeByItsEnd)
{
    link_.SetMessageBoxSwitch(true);
    ASSERT_EQ(link_.OpenPort(), 1);
    std::atomic<int> seen = 0;
    // The five replies are: silence, an echo with its last byte spoiled, a frame with the wrong
    // leading byte, and then two good echoes after 20 ms each.
    ScriptedPeer peer(pty_, [&](const Bytes&) {
        switch (++seen) {
        case 1: return Bytes{};  // silent
        case 2: {
            Bytes spoiled = ServiceEcho(5, 0x00CA, 1);
            spoiled.back() ^= 0x5A;
            return spoiled;
        }
        case 3: return Bytes{0x15, 0x05, 0x00, 0xCA, 0x00, 0x01, 0x00, 0x00};
        default: std::this_thread::sleep_for(20ms); return ServiceEcho(5, 0x00CA, 1);
        }
    });
    // Message boxes are switched off so that the five failing and succeeding exchanges can run
    // without anything to dismiss.
    for (const TransactionResult expected :
         {result::kNoConnection, result::kReplyCrcError, result::kIncompleteFrame, result::kSuccess, result::kSuccess})
        EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kSearch, 1, {}}), expected);
    const ExchangeStatistics s = link_.Statistics();
    // Each exchange is counted once, by how it ended; Answered is 4 because only the silent one
    // timed out.
    EXPECT_EQ(s.exchanges, 5);
    EXPECT_EQ(s.timeouts, 1);
    EXPECT_EQ(s.crcFailures, 1);
    EXPECT_EQ(s.otherFailures, 1);
    EXPECT_EQ(s.Answered(), 4);
    // The two delayed echoes give a longest round trip of at least 20 ms and a total of at least
    // 40 ms.
    EXPECT_GE(s.longestRoundTrip, 20ms);
    EXPECT_GE(s.totalRoundTrip, 40ms);
    EXPECT_LT(s.totalRoundTrip, 300ms);  // the silent one's wait of 300 ms is not a round trip

    // Reset clears both the counters and the accumulated time.
    link_.ResetStatistics();
    EXPECT_EQ(link_.Statistics().exchanges, 0);
    EXPECT_EQ(link_.Statistics().totalRoundTrip, 0ms);
}

// The module answers the value block only after the link gave up on it, and the status block at
// once: the late answer must not be taken for the status block's, however slow the module.
class LateReply : public LinkFixture, public ::testing::TestWithParam<std::chrono::milliseconds> {};

TEST_P(LateReply, IsNotTakenForTheNextRequests)
{
    ASSERT_EQ(link_.OpenPort(), 1);
    // The late and fresh replies differ in their first byte, so a store call holding the late data
    // would be caught.
    const Bytes late = Pattern(8);
    Bytes fresh = late;
    fresh[0] ^= 0xFF;
    auto modbusReply = [](const Bytes& data) {
        Bytes frame = {1, 3, static_cast<std::uint8_t>(data.size())};
        frame.insert(frame.end(), data.begin(), data.end());
        return WithModbusCrc(frame);
    };
    std::atomic<int> seen = 0;
    ScriptedPeer peer(pty_, [&](const Bytes&) {
        // Only the first request is delayed past the 300 ms time-out; later requests are answered
        // at once.
        if (++seen == 1) {
            std::this_thread::sleep_for(GetParam());
            return modbusReply(late);
        }
        return modbusReply(fresh);
    });
    // The first read must time out. The second, at address 200, must succeed with the fresh data
    // even though the late reply is also on the line.
    const std::pair<ModbusReadRequest, TransactionResult> steps[] = {{{1, 3, 0, 4}, result::kNoConnection},
                                                                     {{1, 3, 200, 4}, result::kSuccess}};
    for (const auto& [request, expected] : steps) {
        const auto frame = BuildModbusRequest(request);
        auto exchange = link_.BeginExchange(ReplyKind::Modbus);
        exchange.SendFrame(frame.data(), frame.size());
        EXPECT_EQ(exchange.ReceiveModbusReply(store_, ModbusReplyLength(request)), expected);
    }
    // The late block must not be stored under the second request's start.
    EXPECT_EQ(store_.Calls(), (std::vector<StoreCall>{{"StoreModbusRegisters/1", fresh, 200}}));
}

// The reply time-out is 300 ms: a reply just after it, and one well after it.
INSTANTIATE_TEST_SUITE_P(AfterTheTimeout, LateReply, ::testing::Values(330ms, 500ms),
                         [](const auto& info) { return std::to_string(info.param.count()) + "ms"; });

TEST_F(ServiceLinkTest, AnUnpluggedDeviceEndsTheWaitAndIsReportedOnceUntilReopened)
{
    // A 5-second time-out means that only the hang-up at 150 ms can end the wait within the 2500
    // ms bound.
    link_.SetReplyTimeout(5000);
    ASSERT_EQ(link_.OpenPort(), 1);
    const ServiceRequest read{fn::kRead, 0x0040, 128, {}};
    std::thread unplug([&] {
        std::this_thread::sleep_for(150ms);
        pty_.HangUp();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link_.Transact(store_, read), result::kDeviceGone);
    unplug.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "the wait outlasted the unplug";
    // A second exchange on the same dead device reports the device gone again, but adds no further
    // message.
    EXPECT_EQ(link_.Transact(store_, read), result::kDeviceGone);
    const std::string gone = "QtmUtil Software - The serial device has gone (unplugged?).\n"
                             "Plug it in again and choose the port once more.";
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{gone});
    // Closing a device that is gone has nothing to restore and nothing to complain about.
    EXPECT_EQ(link_.ClosePort(), 1);
    EXPECT_EQ(prompts_.Texts().size(), 1u);

    // Plugged in again (here: another device), the port opens and a new unplug is told again.
    PtyPair again;
    // Once the port is set to a new device and opened again, the gone message is told once more on
    // the next hang-up.
    link_.SetPort(1, again.SlavePath());
    ASSERT_EQ(link_.OpenPort(), 1);
    again.HangUp();
    EXPECT_EQ(link_.Transact(store_, read), result::kDeviceGone);
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{gone, gone}));
    // No exchange on a gone device stores anything.
    EXPECT_TRUE(store_.Calls().empty());
}

// The module died after its last reply, so no exchange saw it go: closing the port, and closing it
// as the program ends, says nothing either.
TEST_F(ServiceLinkTest, ClosingAfterAnUnseenUnplugIsNoError)
{
    ASSERT_EQ(link_.OpenPort(), 1);
    pty_.HangUp();
    // No exchange saw the hang-up, so closing the port must still return 1 and stay silent.
    EXPECT_EQ(link_.ClosePort(), 1);
    EXPECT_FALSE(link_.IsPortOpen());

    PtyPair again;
    link_.SetPort(1, again.SlavePath());
    ASSERT_EQ(link_.OpenPort(), 1);
    again.HangUp();
    // Shutdown on a device hung up the same way must also close it without a message.
    link_.Shutdown();
    EXPECT_FALSE(link_.IsPortOpen());
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{});
}

TEST_F(ServiceLinkTest, OpenClosePortAndTheirMessages)
{
    ASSERT_EQ(link_.OpenPort(), 1);
    EXPECT_TRUE(link_.IsPortOpen());
    // A second open is refused with a non-modal error box, while the port stays open.
    EXPECT_EQ(link_.OpenPort(), 0);
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    const Message already = prompts_.Messages()[0];
    EXPECT_EQ(already.text, "Error : unable to open COM port, because it is already open !!!");
    EXPECT_EQ(already.caption, "ERROR !");
    EXPECT_EQ(already.icon, MessageIcon::Error);
    EXPECT_FALSE(already.systemModal);

    EXPECT_EQ(link_.ClosePort(), 1);
    EXPECT_FALSE(link_.IsPortOpen());
    // Shutdown after ClosePort adds no message.
    link_.Shutdown();
    EXPECT_EQ(prompts_.Messages().size(), 1u);

    // With the port closed nothing answers.
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kSearch, 1, {}}), result::kNoConnection);
    prompts_.Clear();

    // A device that does not exist: the box shows the system error number and its text.
    link_.SetPort(4, "/dev/no-such-adapter");
    EXPECT_EQ(link_.OpenPort(), 0);
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    EXPECT_EQ(prompts_.Messages()[0].text, "Error = 2 : unable to open COM port.\nNo such file or directory");
    EXPECT_EQ(prompts_.Messages()[0].caption, "ERROR !");
}

TEST_F(ServiceLinkTest, PortNumbersAndDevices)
{
    // Port numbers below 1 become 1, and port n maps to /dev/ttyS(n-1), so 12 gives /dev/ttyS11.
    EXPECT_EQ(link_.SetPort(0), 1);
    EXPECT_EQ(link_.DeviceName(), "/dev/ttyS0");
    EXPECT_EQ(link_.SetPort(-4), 1);
    EXPECT_EQ(link_.SetPort(12), 12);
    EXPECT_EQ(link_.DeviceName(), "/dev/ttyS11");
    // With a device path given, the number is kept and the path is used as it stands.
    EXPECT_EQ(link_.SetPort(3, "/dev/ttyUSB0"), 3);
    EXPECT_EQ(link_.GetPortNumber(), 3);
    EXPECT_EQ(link_.DeviceName(), "/dev/ttyUSB0");
}

TEST_F(ServiceLinkTest, TracesEveryFrameAndResultInOrderUntilCleared)
{
    auto trace = std::make_shared<RecordingTrace>();
    // The trace records only while it is set; the exchange after SetTrace(nullptr) adds no entry.
    link_.SetTrace(trace);
    ASSERT_EQ(link_.OpenPort(), 1);
    std::atomic<bool> answer = true;
    ScriptedPeer peer(pty_, [&](const Bytes&) { return answer ? ServiceEcho(5, 0x00C9, 1) : Bytes{}; });
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kConversion, 1, {}}), result::kSuccess);
    answer = false;
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kConversion, 1, {}}), result::kNoConnection);
    link_.SetTrace(nullptr);
    answer = true;
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kConversion, 1, {}}), result::kSuccess);

    const std::string frame = "16 05 00 C9 00 01 12 65 ";
    std::vector<std::string> what;
    for (const auto& e : trace->entries)
        what.push_back(e.what);
    // Each exchange yields a sent line, a received line and a result line. A silent reply leaves
    // "Rx " with nothing after it, and its result is -1.
    EXPECT_EQ(what, (std::vector<std::string>{"Tx " + frame, "Rx " + frame, "= 0", "Tx " + frame, "Rx ", "= -1"}));
    // Entry times may not go backwards.
    for (std::size_t i = 1; i < trace->entries.size(); ++i)
        EXPECT_LE(trace->entries[i - 1].at, trace->entries[i].at) << i;
}

TEST(TransactionResults, KeepTheirNumbersAndHaveTraceNames)
{
    // Module codes are named by value: 5 has its own name, 0 is an error without a code, and every
    // other code, up to 255, is a plain module error.
    const std::tuple<TransactionResult, int, std::string_view> cases[] = {
        {result::kSuccess, 0, "success"},
        {result::kNoConnection, -1, "no-connection"},
        {result::kFirmwareNotLoaded, 6, "firmware-not-loaded"},
        {result::kReloadSuccessful, 192, "reload-successful"},
        {result::kIncompleteFrame, 228, "incomplete-frame"},
        {ModuleResult(5), 5, "page-verify-error"},
        {ModuleResult(7), 7, "module-error"},
        {ModuleResult(255), 255, "module-error"},
        {ModuleResult(0), 0, "error-without-code"},
    };
    for (const auto& [r, code, name] : cases) {
        EXPECT_EQ(ResultCode(r), code) << name;
        EXPECT_EQ(ResultName(r), name) << code;
    }
}

TEST_F(ServiceLinkTest, AFileTraceHasOneTimedLineForEachFrameAndResult)
{
    const TempFolder folder("qtm-trace");
    const std::string path = folder.File("link-trace.txt");
    std::string error;
    auto trace = FileTrace::Open(path, StringTable::BuiltIn(Language::English), &error);
    ASSERT_TRUE(trace) << error;
    link_.SetTrace(trace);
    ASSERT_EQ(link_.OpenPort(), 1);
    // The peer swaps the CRC bytes, so the file must show the spoiled reply and a result of 132.
    ScriptedPeer peer(pty_, [](const Bytes&) { return SwapCrc(ServiceEcho(5, 0x00C9, 1)); });
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kConversion, 1, {}}), result::kReplyCrcError);

    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    // Each line starts with the elapsed seconds to six decimals, and the frame bytes have no
    // trailing space, unlike the in-memory trace.
    const std::regex timed(R"(\+\d+\.\d{6} s (.*))");
    const char* expected[] = {"Tx 16 05 00 C9 00 01 12 65", "Rx 16 05 00 C9 00 01 65 12", "Result 132 reply-crc-error"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, timed)) << lines[i];
        EXPECT_EQ(m[1], expected[i]);
    }
    // Opening in a folder that does not exist must fail.
    EXPECT_FALSE(FileTrace::Open(folder.File("no-such-folder/trace.txt"),
                                  StringTable::BuiltIn(Language::English), &error));
}

// QTMUTIL_TRACE naming a FIFO is refused at once. Should the open wait for a reader, the watchdog
// becomes one, which lets it go on, and the test fails.
TEST_F(ServiceLinkTest, ATraceVariableNamingAFifoIsRefusedAtOnce)
{
    const TempFolder folder("qtm-trace");
    const std::string fifo = folder.File("trace.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv(kTraceVariable, fifo.c_str(), 1);
    auto opened = std::async(std::launch::async,
                             [&] { return TraceFromEnvironment(link_, StringTable::BuiltIn(Language::English)); });
    const bool atOnce = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // If the open is still blocked, a non-blocking reader lets it finish, so that the future can
    // be waited on before the test ends.
    if (!atOnce) {
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        opened.wait();
        close(reader);
    }
    // The variable is removed before the checks run, so that a failing check does not leave it set
    // for later tests.
    unsetenv(kTraceVariable);
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(opened.get(),
              "QTMUTIL_TRACE: cannot open " + fifo + " for the link trace\n" + fifo + ": not a regular file or a terminal");
}

class PolishLinkTest : public LinkFixture, public ::testing::Test {
protected:
    // The same fixture, built with the Polish table, so every prompt comes in Polish.
    PolishLinkTest() : LinkFixture(StringTable::BuiltIn(Language::Polish)) {}
};

TEST_F(PolishLinkTest, SpeaksTheChosenLanguage)
{
    ASSERT_EQ(link_.OpenPort(), 1);
    EXPECT_EQ(link_.Transact(store_, {fn::kCommand, command::kSearch, 1, {}}), result::kNoConnection);
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    // Both the caption and the text come from the chosen table.
    EXPECT_EQ(prompts_.Messages()[0].caption, "UWAGA !");
    EXPECT_EQ(prompts_.Messages()[0].text,
              "Program QtmUtil - Brak połączenia z modułem.\nSprawdź połączenie modułu z komputerem.");
}

}  // namespace
