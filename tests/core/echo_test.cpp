// Exchanges over a line that hears itself: each request comes back in front of its reply. With
// the echo mode auto or on the copy is dropped and counted; off reads the line as it is.
#include "link/service_link.h"

#include "echoing_line.h"
#include "recording_prompts.h"
#include "recording_store.h"
#include "sim/virtual_module.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kConfigAt = 0x0040;
constexpr std::uint16_t kConfigLength = 128;
// The writable part of the configuration: its bytes 16 to 91, written at 80.
constexpr std::uint16_t kConfigWriteAt = 0x0050;
constexpr std::size_t kWrittenFrom = 16;
constexpr std::uint16_t kWrittenLength = 76;
constexpr ModbusReadRequest kRegisters{1, 3, 0, 4};
// A write of one coil: its reply is its request, byte for byte.
const Bytes kWriteCoil = WithModbusCrc({1, 5, 0x00, 0x10, 0xFF, 0x00});

enum class Exchange {
    ConfigRead,      // the virtual module's configuration over the service protocol
    ConfigWrite,     // a write of it back: a request longer than its reply
    Conversion,      // a service command, answered by its own frame
    ModbusRead,      // the virtual module's registers over Modbus
    WriteCoil,       // a Modbus write answered by its own frame
    LookalikeRead,   // a read whose data begin with the request's CRC: the reply starts as a copy
    GarbledEcho,     // the line hands back a spoiled copy in front of the configuration
};

const char* Name(Exchange e)
{
    constexpr std::array names{"ConfigRead", "ConfigWrite", "Conversion", "ModbusRead", "WriteCoil", "LookalikeRead", "GarbledEcho"};
    return names[static_cast<std::size_t>(e)];
}

Bytes ConfigRequest()
{
    std::array<std::uint8_t, 8> frame{};
    BuildServiceRequest({fn::kRead, kConfigAt, kConfigLength, {}}, frame);
    return {frame.begin(), frame.end()};
}

// The configuration a lookalike read carries: it starts with the two CRC bytes of its request.
Bytes LookalikeData()
{
    const Bytes request = ConfigRequest();
    Bytes data = Pattern(kConfigLength);
    data[0] = request[6];
    data[1] = request[7];
    return data;
}

struct EchoCase {
    Exchange exchange;
    bool lineEchoes;
    EchoMode mode;
    TransactionResult result;
    int echoesDropped;  // per exchange
};

std::ostream& operator<<(std::ostream& os, const EchoCase& c)
{
    return os << Name(c.exchange) << (c.lineEchoes ? "/echo/" : "/plain/") << EchoModeName(c.mode);
}

std::string CaseName(const ::testing::TestParamInfo<EchoCase>& info)
{
    const EchoCase& c = info.param;
    return std::string(Name(c.exchange)) + (c.lineEchoes ? "Echoing" : "Plain") + EchoModeName(c.mode);
}

constexpr auto A = EchoMode::Auto;
constexpr auto On = EchoMode::On;
constexpr auto Off = EchoMode::Off;
constexpr auto kOk = result::kSuccess;
constexpr auto kSilent = result::kNoConnection;

const EchoCase kCases[] = {
    {Exchange::ConfigRead, true, A, kOk, 1},
    {Exchange::ConfigRead, true, On, kOk, 1},
    {Exchange::ConfigRead, true, Off, result::kReplyCrcError, 0},
    {Exchange::ConfigRead, false, A, kOk, 0},
    {Exchange::ConfigRead, false, On, kSilent, 0},
    {Exchange::ConfigRead, false, Off, kOk, 0},
    {Exchange::ConfigWrite, true, A, kOk, 1},
    {Exchange::ConfigWrite, true, On, kOk, 1},
    {Exchange::ConfigWrite, true, Off, result::kReplyCrcError, 0},
    {Exchange::ConfigWrite, false, A, kOk, 0},
    // The copy passes as the reply: auto tells the echo by the reply behind it.
    {Exchange::Conversion, true, A, kOk, 1},
    {Exchange::Conversion, true, On, kOk, 1},
    {Exchange::Conversion, true, Off, kOk, 0},
    {Exchange::Conversion, false, A, kOk, 0},
    {Exchange::Conversion, false, On, kSilent, 0},
    {Exchange::ModbusRead, true, A, kOk, 1},
    {Exchange::ModbusRead, true, On, kOk, 1},
    {Exchange::ModbusRead, true, Off, result::kReplyCrcError, 0},
    {Exchange::ModbusRead, false, A, kOk, 0},
    {Exchange::ModbusRead, false, On, kSilent, 0},
    {Exchange::WriteCoil, true, A, kOk, 1},
    {Exchange::WriteCoil, true, On, kOk, 1},
    {Exchange::WriteCoil, false, A, kOk, 0},
    {Exchange::WriteCoil, false, On, kSilent, 0},
    // A reply that begins as a copy of its request, with nothing behind it, is the reply.
    {Exchange::LookalikeRead, false, A, kOk, 0},
    {Exchange::LookalikeRead, true, A, kOk, 1},
    // The spoiled copy comes from the module's side, the line itself passing the frames on.
    {Exchange::GarbledEcho, false, On, result::kIncompleteFrame, 0},
};

class EchoTest : public ::testing::TestWithParam<EchoCase> {
protected:
    EchoTest() : module_(Options()), link_(prompts_, StringTable::BuiltIn(Language::English))
    {
        std::string error;
        if (!module_.Start(&error))
            throw std::runtime_error(error);
    }

    static sim::VirtualModuleOptions Options()
    {
        sim::VirtualModuleOptions o;
        o.module.channels = 64;
        o.module.seed = 5;
        return o;
    }

    ScriptedPeer::Responder ModuleFor(Exchange e)
    {
        switch (e) {
        case Exchange::WriteCoil:
            return [](const Bytes& request) { return request; };
        case Exchange::LookalikeRead:
            return [](const Bytes&) { return ServiceReadReply(fn::kRead, kConfigAt, kConfigLength, LookalikeData()); };
        case Exchange::GarbledEcho: {
            auto module = ModuleAt(module_.DevicePath());
            return [module](const Bytes& request) {
                Bytes heard = request;
                heard[2] ^= 0x01;
                const Bytes reply = module(request);
                heard.insert(heard.end(), reply.begin(), reply.end());
                return heard;
            };
        }
        default:
            return ModuleAt(module_.DevicePath());
        }
    }

    TransactionResult Run(Exchange e)
    {
        if (e == Exchange::Conversion)
            return link_.Transact(store_, {fn::kCommand, command::kConversion, 1, {}});
        if (e == Exchange::ConfigWrite) {
            const auto config = module_.Memory().config;
            const std::span<const std::uint8_t> written(config.data() + kWrittenFrom, kWrittenLength);
            return link_.Transact(store_, {fn::kWrite, kConfigWriteAt, kWrittenLength, written});
        }
        if (e == Exchange::ModbusRead || e == Exchange::WriteCoil) {
            const auto read = BuildModbusRequest(kRegisters);
            const bool coil = e == Exchange::WriteCoil;
            auto exchange = link_.BeginExchange(ReplyKind::Modbus);
            exchange.SendFrame(coil ? kWriteCoil.data() : read.data(), coil ? kWriteCoil.size() : read.size());
            return exchange.ReceiveModbusReply(store_, coil ? kWriteCoil.size() : ModbusReplyLength(kRegisters));
        }
        return link_.Transact(store_, {fn::kRead, kConfigAt, kConfigLength, {}});
    }

    // What a good reply of the exchange stores.
    std::vector<StoreCall> Stored(Exchange e) const
    {
        const auto config = module_.Memory().config;
        switch (e) {
        case Exchange::ConfigRead:
            return {{"StoreConfigBlock", Bytes(config.begin(), config.begin() + kConfigLength), 0}};
        case Exchange::LookalikeRead:
            return {{"StoreConfigBlock", LookalikeData(), 0}};
        default:
            return {};
        }
    }

    sim::VirtualModule module_;
    RecordingPrompts prompts_;
    RecordingStore store_;
    CServiceLink link_;
};

TEST_P(EchoTest, TheCopyIsDroppedAndCountedAsTheModeSays)
{
    const EchoCase& c = GetParam();
    EchoingLine line(c.lineEchoes, ModuleFor(c.exchange));
    link_.SetPort(1, line.DevicePath());
    // A good exchange gets a time-out far beyond its round trip: no reply, the copy alone
    // included, may wait it out before it is taken.
    const auto timeout = c.result == result::kSuccess ? 20s : 300ms;
    link_.SetReplyTimeout(static_cast<std::uint32_t>(std::chrono::milliseconds(timeout).count()));
    link_.SetPreReadPause(0ms);
    link_.SetEchoMode(c.mode);
    ASSERT_EQ(link_.OpenPort(), 1);

    // Twice: nothing of the first exchange may be left for the second.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Run(c.exchange), c.result) << "exchange " << i;
    if (c.result == result::kSuccess) {
        EXPECT_LT(std::chrono::steady_clock::now() - start, timeout);
    }
    EXPECT_EQ(link_.Statistics().echoesDropped, 2 * c.echoesDropped);

    const auto calls = store_.Calls();
    if (c.result != result::kSuccess) {
        EXPECT_TRUE(calls.empty());
    } else if (c.exchange == Exchange::ModbusRead) {
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].operation, "StoreModbusRegisters/0");
        EXPECT_EQ(calls[1].data.size(), 2u * kRegisters.count);
    } else {
        const auto once = Stored(c.exchange);
        std::vector<StoreCall> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(calls, twice);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, EchoTest, ::testing::ValuesIn(kCases), CaseName);

TEST(EchoModes, ReadAndNamedForTheSettingsAndTheCommandLine)
{
    for (const EchoMode mode : {EchoMode::Auto, EchoMode::On, EchoMode::Off})
        EXPECT_EQ(ParseEchoMode(EchoModeName(mode)), mode);
    EXPECT_EQ(ParseEchoMode("AUTO"), EchoMode::Auto);
    EXPECT_EQ(ParseEchoMode("Off"), EchoMode::Off);
    EXPECT_EQ(ParseEchoMode("yes"), std::nullopt);
    EXPECT_EQ(ParseEchoMode(""), std::nullopt);
}

}  // namespace
