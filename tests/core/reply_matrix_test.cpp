// Every way a reply can come back wrong, for one read, one write and one Modbus block, through a
// pseudo-terminal: each gives its result, stores nothing it should not, and leaves the line clean
// for the next exchange.
#include "link/service_link.h"

#include "pty_pair.h"
#include "recording_prompts.h"
#include "recording_store.h"
#include "scripted_peer.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

// One exchange and the reply a sound module gives it.
struct Exchange {
    std::string name;
    ReplyKind kind;
    ServiceRequest service;
    ModbusReadRequest modbus;
    Bytes good;
    std::vector<StoreCall> stored;  // what the good reply stores
};

const Bytes kWriteData = {0x00, 0x00};
const Bytes kCounters = {0x12, 0x34};
const Bytes kRegisters = Pattern(8, 0x40);

std::vector<Exchange> Exchanges()
{
    Bytes modbus = {1, 3, 8};
    modbus.insert(modbus.end(), kRegisters.begin(), kRegisters.end());
    return {
        {"Read", ReplyKind::Service, {fn::kRead, 0x00C0, 2, {}}, {}, ServiceReadReply(3, 0x00C0, 2, kCounters),
         {{"StoreRs485Counters", kCounters, 0}}},
        {"Write", ReplyKind::Service, {fn::kWrite, 0x00C0, 2, kWriteData}, {}, ServiceEcho(16, 0x00C0, 2), {}},
        {"Modbus", ReplyKind::Modbus, {}, {1, 3, 0, 4}, WithModbusCrc(modbus), {{"StoreModbusRegisters/0", kRegisters, 0}}},
    };
}

// How the reply reaches the line.
struct Delivery {
    Bytes reply;
    std::size_t splitAt = 0;                      // 0: in one piece
    std::chrono::milliseconds delay{0};           // before the first byte
};

struct MatrixCase {
    std::string name;
    Exchange exchange;
    Delivery delivery;
    TransactionResult result;
};

std::ostream& operator<<(std::ostream& os, const MatrixCase& c)
{
    return os << c.name;
}

std::vector<MatrixCase> Cases()
{
    std::vector<MatrixCase> cases;
    for (const Exchange& e : Exchanges()) {
        const Bytes& good = e.good;
        const bool modbus = e.kind == ReplyKind::Modbus;
        auto add = [&](const std::string& what, Delivery d, TransactionResult r) {
            cases.push_back({e.name + "_" + what, e, std::move(d), r});
        };
        add("Good", {good}, result::kSuccess);
        Bytes trailing = good;
        trailing.insert(trailing.end(), {0xAA, 0x55, 0xAA});
        add("TrailingBytes", {trailing}, result::kSuccess);
        add("Split", {good, good.size() / 2}, result::kSuccess);
        add("Delayed", {good, 0, 150ms}, result::kSuccess);
        add("Silent", {{}}, result::kNoConnection);
        for (std::size_t i = 0; i < good.size(); ++i) {
            Bytes flipped = good;
            flipped[i] ^= 0x01;
            // The first byte is the start byte or the slave address; any other flip breaks the CRC.
            add("FlippedBit" + std::to_string(i), {flipped},
                i == 0 ? result::kIncompleteFrame : result::kReplyCrcError);
        }
        for (std::size_t n = 1; n < good.size(); ++n)
            add("CutTo" + std::to_string(n), {Bytes(good.begin(), good.begin() + static_cast<long>(n))},
                result::kNoConnection);
        // An error reply needs room for its code at byte 6 and the CRC behind it.
        if (good.size() < 9)
            continue;
        for (int code : {0, 1, 2, 3, 4, 5, 6, 255}) {
            const auto c = static_cast<std::uint8_t>(code);
            Bytes error = modbus ? WithModbusCrc({1, 0x80, 0x08, 0, 0, 0, c, 0, 0, 0, 0})
                                 : ServiceErrorReply(0x80, e.service.address, e.service.quantity, c, good.size());
            add("ErrorCode" + std::to_string(code), {error}, ModuleResult(c));
        }
    }
    return cases;
}

class ReplyMatrix : public ::testing::TestWithParam<MatrixCase> {
protected:
    ReplyMatrix() : link_(prompts_, StringTable::BuiltIn(Language::English))
    {
        link_.SetPort(1, pty_.SlavePath());
        link_.SetReplyTimeout(300);
        link_.SetPreReadPause(0ms);
        link_.SetMessageBoxSwitch(true);
    }

    TransactionResult Run(const Exchange& e)
    {
        if (e.kind == ReplyKind::Service)
            return link_.Transact(store_, e.service);
        const auto frame = BuildModbusRequest(e.modbus);
        auto exchange = link_.BeginExchange(ReplyKind::Modbus);
        exchange.SendFrame(frame.data(), frame.size());
        return exchange.ReceiveModbusReply(store_, ModbusReplyLength(e.modbus));
    }

    PtyPair pty_;
    RecordingPrompts prompts_;
    RecordingStore store_;
    CServiceLink link_;
};

}  // namespace

TEST_P(ReplyMatrix, GivesItsResultStoresOnlyWhatIsGoodAndLeavesTheLineClean)
{
    const MatrixCase& c = GetParam();
    ASSERT_EQ(link_.OpenPort(), 1);
    int seen = 0;
    ScriptedPeer peer(pty_, [&](const Bytes&) -> Bytes {
        // The second request always gets the sound reply.
        if (++seen > 1)
            return c.exchange.good;
        const Delivery& d = c.delivery;
        std::this_thread::sleep_for(d.delay);
        if (d.splitAt == 0)
            return d.reply;
        pty_.Send({d.reply.data(), d.splitAt});
        std::this_thread::sleep_for(40ms);
        return Bytes(d.reply.begin() + static_cast<long>(d.splitAt), d.reply.end());
    });

    EXPECT_EQ(Run(c.exchange), c.result);
    const std::vector<StoreCall> stored = store_.Calls();
    EXPECT_EQ(stored, c.result == result::kSuccess ? c.exchange.stored : std::vector<StoreCall>{});

    // Whatever the first reply left on the line, the next exchange reads its own.
    EXPECT_EQ(Run(c.exchange), result::kSuccess);
    std::vector<StoreCall> expected = stored;
    expected.insert(expected.end(), c.exchange.stored.begin(), c.exchange.stored.end());
    EXPECT_EQ(store_.Calls(), expected);
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyMatrix, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) { return info.param.name; });
