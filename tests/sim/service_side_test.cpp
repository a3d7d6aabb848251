// The virtual module's service side, checked through the program's own link over its
// pseudo-terminal.
#include "sim/virtual_module.h"

#include "link/checksums.h"
#include "link/service_link.h"

#include "recording_store.h"
#include "test_frames.h"
#include "virtual_module_link.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

// Runs a virtual module with the given number of channels behind the program's own link. Requests
// go through Transact with a RecordingStore that keeps whatever each transaction hands on.
// ServiceSide, Refusals, Faults and SixtyFourChannels each combine this fixture with a gtest base.
class ModuleFixture : public VirtualModuleLink {
protected:
    explicit ModuleFixture(int channels = 100) : VirtualModuleLink(channels) {}

    // The function code picks a plain read or a status read, and a read carries no data.
    TransactionResult Read(std::uint8_t function, std::uint16_t address, std::uint16_t quantity)
    {
        return link.Transact(store_, {function, address, quantity, {}});
    }

    // The quantity is the data's length, so a write covers exactly the bytes given.
    TransactionResult Write(std::uint16_t address, const Bytes& data)
    {
        return link.Transact(store_, {fn::kWrite, address, static_cast<std::uint16_t>(data.size()), data});
    }

    // A command is named by the address field, with a quantity of 1 and no data.
    TransactionResult Command(std::uint16_t address)
    {
        return link.Transact(store_, {fn::kCommand, address, 1, {}});
    }

    // The data of the last store call.
    Bytes LastStored() const
    {
        // Empty when nothing was stored, as after a refused request.
        const auto calls = store_.Calls();
        return calls.empty() ? Bytes{} : calls.back().data;
    }

    RecordingStore store_;
};

// Copies any member of ModuleMemory that has begin and end into Bytes, so it compares directly
// with what was stored.
template <typename Span>
Bytes B(const Span& s)
{
    return Bytes(s.begin(), s.end());
}

class ServiceSide : public ModuleFixture, public ::testing::Test {};

}  // namespace

TEST_F(ServiceSide, EveryBlockReadsAsTheModuleHoldsIt)
{
    // A copy of the memory, taken before the reads, is what each block must match byte for byte.
    const sim::ModuleMemory m = module.Memory();
    ASSERT_EQ(Read(fn::kRead, 0x0040, 128), result::kSuccess);
    EXPECT_EQ(LastStored(), B(m.config));
    // The counters are read in three pieces of 2, 2 and 4 bytes at consecutive addresses, and each
    // piece must land at its own offset.
    ASSERT_EQ(Read(fn::kRead, 0x00C0, 2), result::kSuccess);
    EXPECT_EQ(LastStored(), Bytes(m.counters.begin(), m.counters.begin() + 2));
    ASSERT_EQ(Read(fn::kRead, 0x00C2, 2), result::kSuccess);
    EXPECT_EQ(LastStored(), Bytes(m.counters.begin() + 2, m.counters.begin() + 4));
    ASSERT_EQ(Read(fn::kRead, 0x00C4, 4), result::kSuccess);
    EXPECT_EQ(LastStored(), Bytes(m.counters.begin() + 4, m.counters.end()));
    ASSERT_EQ(Read(fn::kReadStatus, 0x0500, 7), result::kSuccess);
    EXPECT_EQ(LastStored(), B(m.busStatus));
    // Channel i's block lies at 0x0200 + 24 * i and its status at 0x0600 + 12 * i; for channel 7
    // that is 0x02A8 and 0x0654.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(Read(fn::kRead, static_cast<std::uint16_t>(0x0200 + 24 * i), 24), result::kSuccess) << i;
        EXPECT_EQ(LastStored(), B(m.Channel(i))) << i;
        ASSERT_EQ(Read(fn::kReadStatus, static_cast<std::uint16_t>(0x0600 + 12 * i), 12), result::kSuccess) << i;
        EXPECT_EQ(LastStored(), B(m.Status(i))) << i;
    }
    // No prompt was recorded during all these reads.
    EXPECT_TRUE(prompts.Messages().empty());
    // A plausible module: a QTM-502K of 100 channels whose sensors carry valid ROM codes.
    EXPECT_EQ(m.config[0], 102);
    EXPECT_EQ(m.ChannelCount(), 100);
    for (int i : {0, 5, 9, 12, 14}) {
        const sim::Rom rom = m.ChannelRom(i);
        CVCrc8 crc;
        // The CRC-8 over a ROM code, including its last byte, which is the CRC itself, comes out 0
        // when the code is valid.
        EXPECT_EQ(crc.Compute(rom.data(), 8), 0) << i;
    }
}

TEST_F(ServiceSide, WritesChangeExactlyTheirBytes)
{
    sim::ModuleMemory expected = module.Memory();

    // Address 0x0050 is 16 bytes into the block at 0x0040, so these 76 bytes land at config
    // offsets 16 to 91.
    const Bytes config = Pattern(76, 0x40);
    ASSERT_EQ(Write(0x0050, config), result::kSuccess);
    std::copy(config.begin(), config.end(), expected.config.begin() + 16);

    const Bytes channel = Pattern(24, 0x90);
    ASSERT_EQ(Write(0x0200 + 24 * 7, channel), result::kSuccess);
    std::copy(channel.begin(), channel.end(), expected.Channel(7).begin());

    // The writes to 0x00C0 and 0x00C6 clear counters 0, 1 and 6 and no others.
    ASSERT_EQ(Write(0x00C0, {0, 0}), result::kSuccess);
    expected.counters[0] = expected.counters[1] = 0;
    ASSERT_EQ(Write(0x00C6, {0}), result::kSuccess);
    expected.counters[6] = 0;

    // Comparing the whole memory proves that no byte around the written ranges changed.
    EXPECT_TRUE(module.Memory() == expected);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(ServiceSide, CommandsWorkTheBus)
{
    ASSERT_EQ(Command(command::kResetBus), result::kSuccess);
    EXPECT_EQ(module.Memory().busStatus[0], 0);
    EXPECT_EQ(module.Memory().busStatus[1], 0x20);  // controller only

    // A search after the reset must fill the bus status again, as the read that follows shows.
    ASSERT_EQ(Command(command::kSearch), result::kSuccess);
    ASSERT_EQ(Read(fn::kReadStatus, 0x0500, 7), result::kSuccess);
    const Bytes bus = LastStored();
    EXPECT_EQ(bus[0], 14);    // every sensor on the bus, assigned or not
    EXPECT_EQ(bus[1], 0x26);  // controller, 3-conductor bus, sensors found

    const std::int16_t before = module.Memory().Value(0);
    bool moved = false;
    // One conversion may give the same reading again, so up to five are allowed before the value
    // counts as stuck.
    for (int i = 0; i < 5 && !moved; ++i) {
        ASSERT_EQ(Command(command::kConversion), result::kSuccess);
        moved = module.Memory().Value(0) != before;
    }
    EXPECT_TRUE(moved);

    // Status against each channel's limits: assigned | enabled | detected, and Lo / Hi.
    const sim::ModuleMemory m = module.Memory();
    // Channel 1 differs from channel 0 by 0x08 and channel 2 by 0x10, the Lo and Hi bits for
    // values past their limits.
    EXPECT_EQ(m.Status(0)[0], 0x26);
    EXPECT_EQ(m.Status(1)[0], 0x2E);   // 4.20 degC, Lo 5
    EXPECT_EQ(m.Status(2)[0], 0x36);   // 35.10 degC, Hi 30
    EXPECT_EQ(m.Status(20)[0], 0x22);  // not enabled: no limit bits
    EXPECT_EQ(m.Status(4)[0], 0x00);   // no sensor
}

TEST_F(ServiceSide, AFirmwareUploadIsReceivedWhole)
{
    // A small image: 4 pages of 256 bytes, its information block, its CRC word behind it.
    Bytes image(4 * 256);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 13 + 1);
    // Stores v little-endian at offset at.
    const auto le16 = [&](std::size_t at, std::uint16_t v) {
        image[at] = static_cast<std::uint8_t>(v);
        image[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    // The information block at 512 gives 4 pages of 256 bytes, and at 520 the version word 0x0307,
    // which the last checks read back as 3 and 7.
    le16(512, 4);
    le16(514, 256);
    le16(520, 0x0307);
    std::copy_n("DAL-VEN", 7, image.begin() + 541);
    // The CRC covers the four pages, 1024 bytes; a fifth page of 0xFF then carries it
    // little-endian at its start.
    const std::uint16_t crc = ServiceCrc16(image.data(), static_cast<std::uint16_t>(image.size()));
    image.resize(5 * 256, 0xFF);
    le16(1024, crc);

    ASSERT_EQ(Command(command::kBeginReload), result::kSuccess);
    // Five pages, numbered 0 to 4, are sent. The page number rides in the address field, with a
    // quantity of 256 and the page as data.
    for (std::uint16_t page = 0; page <= 4; ++page) {
        const Bytes data(image.begin() + page * 256, image.begin() + (page + 1) * 256);
        ASSERT_EQ(link.Transact(store_, {fn::kCommand, page, 0x0100, data}), result::kSuccess) << page;
    }
    EXPECT_EQ(Command(command::kEndReload), result::kReloadSuccessful);

    const sim::FirmwareUpload upload = module.Firmware();
    EXPECT_TRUE(upload.complete);
    EXPECT_TRUE(upload.crcMatches);
    EXPECT_EQ(upload.pagesReceived, 5);
    // Only the first 1280 bytes, five pages, are compared, since the image may hold more.
    EXPECT_EQ(Bytes(upload.image.begin(), upload.image.begin() + 1280), image);
    EXPECT_EQ(module.Memory().config[5], 3);  // the module now runs version 3.7
    EXPECT_EQ(module.Memory().config[4], 7);
}

TEST_F(ServiceSide, ADamagedUploadIsNoticed)
{
    ASSERT_EQ(Command(command::kBeginReload), result::kSuccess);
    // One page only: the information block at 512 never arrives, so the image names 0xFFFF
    // pages of 0xFFFF bytes and no CRC word can match.
    const Bytes page0(256, 0x00);
    ASSERT_EQ(link.Transact(store_, {fn::kCommand, 0, 0x0100, page0}), result::kSuccess);
    // Ending the reload succeeds even so; only the upload record and the unchanged version show
    // the damage.
    EXPECT_EQ(Command(command::kEndReload), result::kReloadSuccessful);
    EXPECT_TRUE(module.Firmware().complete);
    EXPECT_FALSE(module.Firmware().crcMatches);
    EXPECT_EQ(module.Memory().config[5], 2);  // still the version it had
}

TEST_F(ServiceSide, APageOutsideAnUploadIsRefused)
{
    // No BeginReload came first, so this page is refused.
    const Bytes data(256, 0x11);
    EXPECT_EQ(link.Transact(store_, {fn::kCommand, 3, 0x0100, data}), result::kReplyCrcError)
        << "an error reply to an 8-byte echo cannot be read whole";
    // Read as a status read of its own length, the error code shows: page verification.
    auto exchange = link.BeginExchange(ReplyKind::Service);
    std::uint8_t frame[kRequestBufferSize];
    // Building and sending the frame by hand lets the reply be awaited at 9 bytes rather than the
    // 8-byte echo a page expects.
    const std::size_t length = BuildServiceRequest({fn::kCommand, 3, 0x0100, data}, frame);
    exchange.SendFrame(frame, length);
    EXPECT_EQ(exchange.ReceiveServiceReply(store_, 9), result::kPageVerifyError);
}

// In every case below, expected is the quantity plus 8, the length the link would wait for if the
// request succeeded.
struct RefusalCase {
    const char* name;
    Bytes frame;            // sent as it stands
    std::size_t expected;   // reply length the program waits for
    TransactionResult result;
};

class Refusals : public ModuleFixture, public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, TheModuleAnswersWithItsErrorCode)
{
    const RefusalCase& c = GetParam();
    auto exchange = link.BeginExchange(ReplyKind::Service);
    exchange.SendFrame(c.frame.data(), c.frame.size());
    EXPECT_EQ(exchange.ReceiveServiceReply(store_, c.expected), c.result);
    // A refused request stores nothing.
    EXPECT_TRUE(store_.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Refusals,
    ::testing::Values(RefusalCase{"InvalidFunction", WithServiceCrc(ServiceHeader(7, 0x0040, 1)), 9,
                                  result::kInvalidFunction},
                      RefusalCase{"AddressOutsideEveryBlock", WithServiceCrc(ServiceHeader(3, 0x0100, 4)), 12,
                                  result::kInvalidAddress},
                      RefusalCase{"QuantityOfAnotherBlock", WithServiceCrc(ServiceHeader(3, 0x0040, 64)), 72,
                                  result::kInvalidQuantity},
                      RefusalCase{"InsideAChannelBlock", WithServiceCrc(ServiceHeader(2, 0x0601, 12)), 20,
                                  result::kInvalidQuantity},
                      RefusalCase{"UnknownCommand", WithServiceCrc(ServiceHeader(5, 0x0099, 1)), 9,
                                  result::kInvalidAddress},
                      RefusalCase{"RequestCrcWrong", SwapCrc(WithServiceCrc(ServiceHeader(3, 0x0040, 128))), 136,
                                  result::kRequestCrcError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceSide, ABrokenRequestCountsAsAnRs485FrameError)
{
    const std::uint8_t before = module.Memory().counters[0];
    // A counters read with its CRC bytes swapped; the module refuses it and counter 0 rises by
    // exactly one.
    const Bytes broken = SwapCrc(WithServiceCrc(ServiceHeader(3, 0x00C0, 2)));
    auto exchange = link.BeginExchange(ReplyKind::Service);
    exchange.SendFrame(broken.data(), broken.size());
    EXPECT_EQ(exchange.ReceiveServiceReply(store_, 10), result::kRequestCrcError);
    EXPECT_EQ(module.Memory().counters[0], before + 1);
}

// For an Error fault, argument is the code the module answers with; for a Delay, it is the
// milliseconds.
struct FaultCase {
    const char* name;
    sim::RequestKind kind;
    sim::FaultType type;
    int argument;
    TransactionResult result;
};

class Faults : public ModuleFixture, public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, YieldTheResultTheLinkSpecifies)
{
    const FaultCase& c = GetParam();
    // Each kind is provoked by its own request: a Modbus read of 4 registers from slave 1, a
    // conversion command, or channel 3's status read at 0x0600 + 36.
    module.SetFault(c.kind, {c.type, c.argument, 1.0});
    TransactionResult r;
    if (c.kind == sim::RequestKind::Modbus) {
        const ModbusReadRequest request{1, 3, 0, 4};
        const auto frame = BuildModbusRequest(request);
        auto exchange = link.BeginExchange(ReplyKind::Modbus);
        exchange.SendFrame(frame.data(), frame.size());
        // ModbusReplyLength gives the length of a correct reply to this request, and the exchange
        // waits for that many bytes.
        r = exchange.ReceiveModbusReply(store_, ModbusReplyLength(request));
    } else if (c.kind == sim::RequestKind::Conversion) {
        r = Command(command::kConversion);
    } else {
        r = Read(fn::kReadStatus, 0x0600 + 12 * 3, 12);
    }
    EXPECT_EQ(r, c.result);
    // A failed transaction must store nothing.
    if (r != result::kSuccess) {
        EXPECT_TRUE(store_.Calls().empty());
    }
    // A late reply must be over before the next request, or it would be read as that one's.
    if (c.type == sim::FaultType::Delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(c.argument));
    // A fault on one kind leaves the others alone.
    RecordingStore other;
    EXPECT_EQ(link.Transact(other, {fn::kRead, 0x0040, 128, {}}), result::kSuccess);
}

using sim::FaultType;
using sim::RequestKind;

// A short reply and silence both read as no connection, and a wrong first byte reads as an
// incomplete frame. Error codes 5, 6 and Modbus 2 map to page verification, firmware not loaded
// and invalid address. A 50 ms delay still succeeds, while 800 ms outlasts the link's reply
// timeout here.
INSTANTIATE_TEST_SUITE_P(
    Injected, Faults,
    ::testing::Values(FaultCase{"NoReply", RequestKind::ChannelStatus, FaultType::NoReply, 0, result::kNoConnection},
                      FaultCase{"Short", RequestKind::ChannelStatus, FaultType::Short, 0, result::kNoConnection},
                      FaultCase{"BadCrc", RequestKind::ChannelStatus, FaultType::BadCrc, 0, result::kReplyCrcError},
                      FaultCase{"WrongStart", RequestKind::ChannelStatus, FaultType::WrongStart, 0,
                                result::kIncompleteFrame},
                      FaultCase{"WrongFunction", RequestKind::ChannelStatus, FaultType::WrongFunction, 0,
                                result::kReplyInvalidFunction},
                      FaultCase{"WrongAddress", RequestKind::ChannelStatus, FaultType::WrongAddress, 0,
                                result::kReplyInvalidAddress},
                      FaultCase{"WrongQuantity", RequestKind::ChannelStatus, FaultType::WrongQuantity, 0,
                                result::kReplyInvalidQuantity},
                      FaultCase{"PageVerifyError", RequestKind::ChannelStatus, FaultType::Error, 5,
                                result::kPageVerifyError},
                      FaultCase{"NoFirmwareError", RequestKind::ChannelStatus, FaultType::Error, 6,
                                result::kFirmwareNotLoaded},
                      FaultCase{"ShortDelay", RequestKind::Conversion, FaultType::Delay, 50, result::kSuccess},
                      FaultCase{"DelayPastTheTimeout", RequestKind::Conversion, FaultType::Delay, 800,
                                result::kNoConnection},
                      FaultCase{"ModbusNoReply", RequestKind::Modbus, FaultType::NoReply, 0, result::kNoConnection},
                      FaultCase{"ModbusBadCrc", RequestKind::Modbus, FaultType::BadCrc, 0, result::kReplyCrcError},
                      FaultCase{"ModbusWrongSlave", RequestKind::Modbus, FaultType::WrongStart, 0,
                                result::kIncompleteFrame},
                      FaultCase{"ModbusWrongFunction", RequestKind::Modbus, FaultType::WrongFunction, 0,
                                result::kReplyInvalidFunction},
                      FaultCase{"ModbusWrongByteCount", RequestKind::Modbus, FaultType::WrongQuantity, 0,
                                result::kReplyInvalidQuantity},
                      FaultCase{"ModbusError", RequestKind::Modbus, FaultType::Error, 2, result::kInvalidAddress}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceSide, TheSwitchInModbusPositionSilencesTheServiceProtocol)
{
    // The mode changes at once. In the Modbus position a service read gets no reply, and back in
    // Automatic it is served again on the same open port.
    module.SetMode(sim::Sw1Mode::Modbus);
    EXPECT_EQ(Read(fn::kRead, 0x0040, 128), result::kNoConnection);
    module.SetMode(sim::Sw1Mode::Automatic);
    EXPECT_EQ(Read(fn::kRead, 0x0040, 128), result::kSuccess);
}

TEST_F(ServiceSide, AProgramThatReopensTheDeviceIsServedAgain)
{
    ASSERT_EQ(Read(fn::kRead, 0x0040, 128), result::kSuccess);
    // Both return 1 on success, and the module keeps serving the device after the program lets go
    // of it and opens it again.
    ASSERT_EQ(link.ClosePort(), 1);
    ASSERT_EQ(link.OpenPort(), 1);
    EXPECT_EQ(Read(fn::kRead, 0x0040, 128), result::kSuccess);
}

class SixtyFourChannels : public ModuleFixture, public ::testing::Test {
protected:
    // The same fixture with a 64-channel module.
    SixtyFourChannels() : ModuleFixture(64) {}
};

TEST_F(SixtyFourChannels, ChannelsPast63DoNotExist)
{
    ASSERT_EQ(Read(fn::kRead, 0x0040, 128), result::kSuccess);
    EXPECT_EQ(LastStored()[2], 1);  // hardware minor version 1: 64 channels
    EXPECT_EQ(Read(fn::kRead, 0x0200 + 24 * 63, 24), result::kSuccess);
    // Channel 64 would start at 0x0800 and its status at 0x0900, and both are refused as invalid
    // addresses while channel 63 still reads.
    EXPECT_EQ(Read(fn::kRead, 0x0200 + 24 * 64, 24), result::kInvalidAddress);
    EXPECT_EQ(Read(fn::kReadStatus, 0x0600 + 12 * 64, 12), result::kInvalidAddress);
}
