// What the network ports put on the connection and take off it: Telnet with RFC 2217 port control
// and Modbus TCP framing, fed in every split a TCP stream may make.
#include "link/mbap_codec.h"
#include "link/network_port_name.h"
#include "link/telnet_port_control.h"

#include <gtest/gtest.h>

#include <vector>

namespace qtm {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace telnet;

// Decodes `wire` cut in two at every position: the result must not depend on the cut.
void ExpectDecodedInEverySplit(IStreamCodec& (*make)(), const Bytes& wire, const Bytes& data, const Bytes& answer)
{
    for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
        IStreamCodec& codec = make();
        Bytes gotData, gotAnswer;
        codec.Decode(std::span(wire).first(cut), gotData, gotAnswer);
        codec.Decode(std::span(wire).subspan(cut), gotData, gotAnswer);
        EXPECT_EQ(gotData, data) << "cut at " << cut;
        EXPECT_EQ(gotAnswer, answer) << "cut at " << cut;
    }
}

IStreamCodec& FreshTelnet()
{
    static std::unique_ptr<IStreamCodec> codec;
    codec = MakeStreamCodec(NetworkPortKind::Rfc2217);
    Bytes greeting;
    codec->Greet(greeting);
    return *codec;
}

TEST(TelnetPortControl, GreetsAskingForPortControlAndBinaryBothWays)
{
    TelnetPortControl codec;
    Bytes wire;
    codec.Greet(wire);
    EXPECT_EQ(wire, (Bytes{kIac, kWill, kComPortOption, kIac, kWill, kBinary, kIac, kWill, kSuppressGoAhead, kIac, kDo,
                           kBinary, kIac, kDo, kSuppressGoAhead}));
}

TEST(TelnetPortControl, DoublesTheCommandByteInData)
{
    TelnetPortControl codec;
    Bytes wire;
    codec.Encode(Bytes{0x01, 0xFF, 0x02, 0xFF, 0xFF}, wire);
    EXPECT_EQ(wire, (Bytes{0x01, 0xFF, 0xFF, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(TelnetPortControl, TakesTheServersTalkOutOfTheData)
{
    const struct {
        const char* what;
        Bytes wire;
        Bytes data;
        Bytes answer;
    } cases[] = {
        {"plain data", {0x01, 0x03, 0x00}, {0x01, 0x03, 0x00}, {}},
        {"a doubled 0xFF is one data byte", {0x10, kIac, kIac, 0x20}, {0x10, 0xFF, 0x20}, {}},
        // The server agreeing to what the greeting asked is not answered again.
        {"agreement", {kIac, kDo, kComPortOption, kIac, kWill, kBinary, 0x42}, {0x42}, {}},
        // An answer to the set baud rate, with 0xFF doubled in its value, and a notification.
        {"subnegotiations",
         {0x01, kIac, kSb, kComPortOption, 101, 0x00, 0x00, 0x4B, 0x00, kIac, kSe, 0x02, kIac, kSb, kComPortOption, 106,
          kIac, kIac, kIac, kSe, 0x03},
         {0x01, 0x02, 0x03},
         {}},
        {"an option we do not offer is refused", {kIac, kDo, 1 /* echo */, 0x07}, {0x07}, {kIac, kWont, 1}},
        {"an option of theirs we do not want is refused", {kIac, kWill, 1, 0x07}, {0x07}, {kIac, kDont, 1}},
        {"a withdrawn option is acknowledged once", {kIac, kDont, kBinary, kIac, kDont, kBinary}, {},
         {kIac, kWont, kBinary}},
        {"a bare command carries no data", {0x05, kIac, 241 /* NOP */, 0x06}, {0x05, 0x06}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectDecodedInEverySplit(FreshTelnet, c.wire, c.data, c.answer);
    }
}

TEST(TelnetPortControl, AgreesOnceTheServerTakesPortControl)
{
    TelnetPortControl codec;
    Bytes data, answer;
    codec.Greet(answer);
    EXPECT_FALSE(codec.Agreed());
    codec.Decode(Bytes{kIac, kDo, kBinary}, data, answer);
    EXPECT_FALSE(codec.Agreed());
    codec.Decode(Bytes{kIac, kDo, kComPortOption}, data, answer);
    EXPECT_TRUE(codec.Agreed());
    codec.Decode(Bytes{kIac, kDont, kComPortOption}, data, answer);
    EXPECT_FALSE(codec.Agreed());
}

TEST(TelnetPortControl, SetsTheLineByComPortCommands)
{
    TelnetPortControl codec;
    LineSettings line;
    line.baudRate = 19200;
    line.parity = Parity::Even;
    line.stopBits = StopBits::Two;
    line.dtrOn = false;
    line.rtsOn = true;
    Bytes wire;
    codec.SetLine(line, wire);
    EXPECT_EQ(wire, (Bytes{kIac, kSb, kComPortOption, kSetBaudRate, 0x00, 0x00, 0x4B, 0x00, kIac, kSe,  //
                           kIac, kSb, kComPortOption, kSetDataSize, 8, kIac, kSe,                        //
                           kIac, kSb, kComPortOption, kSetParity, kParityEven, kIac, kSe,                //
                           kIac, kSb, kComPortOption, kSetStopSize, kStopTwo, kIac, kSe,                 //
                           kIac, kSb, kComPortOption, kSetControl, kRtsOn, kIac, kSe}));
    Bytes purge;
    codec.Purge(PurgeQueue::Input, purge);
    EXPECT_EQ(purge, (Bytes{kIac, kSb, kComPortOption, kPurgeData, 1, kIac, kSe}));
}

TEST(TelnetPortControl, DoublesA0xFFInACommandsValue)
{
    TelnetPortControl codec;
    LineSettings line;
    line.baudRate = 0x0001'C2FF;
    line.dtrOn = line.rtsOn = false;
    Bytes wire;
    codec.SetLine(line, wire);
    const Bytes baud{kIac, kSb, kComPortOption, kSetBaudRate, 0x00, 0x01, 0xC2, 0xFF, 0xFF, kIac, kSe};
    EXPECT_TRUE(std::equal(baud.begin(), baud.end(), wire.begin()));
}

// 01 03 00 00 00 0A with its CRC C5 CD: the well-known read of ten holding registers.
const Bytes kRtuRequest{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD};

IStreamCodec& FreshMbapAwaitingFirst()
{
    static std::unique_ptr<IStreamCodec> codec;
    codec = MakeStreamCodec(NetworkPortKind::ModbusTcp);
    Bytes wire;
    codec->Encode(kRtuRequest, wire);
    return *codec;
}

TEST(MbapCodec, SendsTheFrameWithoutItsCrcBehindAHeader)
{
    MbapCodec codec;
    Bytes first, second;
    codec.Encode(kRtuRequest, first);
    codec.Encode(kRtuRequest, second);
    EXPECT_EQ(first, (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}));
    EXPECT_EQ(second[1], 0x02) << "each request has a transaction of its own";
    Bytes none;
    codec.Encode(Bytes{0x01, 0x03, 0xC5}, none);
    EXPECT_TRUE(none.empty());
}

TEST(MbapCodec, GivesTheRepliesOfTheRequestAsRtuFrames)
{
    const Bytes header{0x00, 0x01, 0x00, 0x00, 0x00, 0x06};
    const Bytes pdu{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    Bytes reply = header;
    reply.insert(reply.end(), pdu.begin(), pdu.end());
    Bytes stale{0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, 0x02};
    Bytes staleThenReply = stale;
    staleThenReply.insert(staleThenReply.end(), reply.begin(), reply.end());
    const struct {
        const char* what;
        Bytes wire;
        Bytes data;
    } cases[] = {
        {"the reply", reply, kRtuRequest},
        {"a late reply to an earlier request is dropped", staleThenReply, kRtuRequest},
        {"a second copy of the reply is dropped", [&] {
             Bytes twice = reply;
             twice.insert(twice.end(), reply.begin(), reply.end());
             return twice;
         }(), kRtuRequest},
        {"not Modbus TCP", {0x00, 0x01, 0x12, 0x34, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, {}},
        {"a length no frame has", {0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x03}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectDecodedInEverySplit(FreshMbapAwaitingFirst, c.wire, c.data, {});
    }
}

}  // namespace
}  // namespace qtm
