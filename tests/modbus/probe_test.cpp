/*
 * Checks how a probe of one slave address sorts the two replies it gets and which reads it sends.
 * ClassifyProbe takes the address and the raw reply to the identity read and to the channel-count
 * read. Each table row gives those bytes with the outcome and channel count they must yield.
 * ProbeIdentityRead and ProbeChannelCountRead are checked for the registers they ask for, and
 * ProbeBudget for the time it allows at given line settings and module latency.
 */
#include "modbus/modbus_probe.h"

#include "test_frames.h"

#include <gtest/gtest.h>

using namespace qtm;
using test::Bytes;

namespace {

// The slave address every probe here is made for; a reply from any other address counts as
// garbled.
constexpr std::uint8_t kAddress = 7;

// A one-register reply of `address` to function 3 holding `value`.
Bytes Register(std::uint16_t value, std::uint8_t address = kAddress, std::uint8_t function = 3)
{
    // Byte count 2 covers the single register, which is sent high byte first.
    return test::WithModbusCrc({address, function, 2, static_cast<std::uint8_t>(value >> 8),
                                static_cast<std::uint8_t>(value & 0xFF)});
}

// An exception reply to function 3: 0x83 is that function with its top bit set, followed by the
// exception code, e.g. 2 for an illegal data address.
Bytes Exception(std::uint8_t code, std::uint8_t address = kAddress)
{
    return test::WithModbusCrc({address, 0x83, code});
}

// The bytes a reply becomes when the master reads it at another parity: each character loses
// its parity bit to the next one's start, and the CRC no longer holds.
Bytes AtWrongParity(Bytes frame)
{
    // The shift drops each byte's top bit and the OR sets bit 0, e.g. 0x03 becomes 0x07.
    for (std::uint8_t& b : frame)
        b = static_cast<std::uint8_t>((b << 1) | 1);
    return frame;
}

// One row: the bytes received for the identity read and for the channel-count read, where empty
// means no reply, and the outcome and channel count they must give.
struct ProbeCase {
    const char* name;
    Bytes identity;
    Bytes channelCount;
    ProbeOutcome outcome;
    int channels;
};

class Classification : public ::testing::TestWithParam<ProbeCase> {};

}  // namespace

TEST_P(Classification, SaysWhatAnswered)
{
    const ProbeCase& c = GetParam();
    const ProbeResult r = ClassifyProbe(kAddress, c.identity, c.channelCount);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.channels, c.channels);
    // Only a silent probe leaves the result without bytes; every other outcome keeps what was
    // received.
    if (c.outcome == ProbeOutcome::Silent)
        EXPECT_TRUE(r.bytes.empty());
    else
        EXPECT_FALSE(r.bytes.empty());
}

// Flag 1 then count 0 gives 100 channels, and flag 0 then exception 2 gives 64. A flag other than
// 0 or 1, an exception to the identity read, a reply to another function or with two registers, or
// a second reply that is missing, exception 4 or the value 7, marks another device. A bad CRC, a
// short frame, another address or garbage in either reply is Garbled.
INSTANTIATE_TEST_SUITE_P(
    Replies, Classification,
    ::testing::Values(
        ProbeCase{"Silent", {}, {}, ProbeOutcome::Silent, 0},
        ProbeCase{"Module100", Register(1), Register(0), ProbeOutcome::Qtm502k, 100},
        ProbeCase{"Module64", Register(0), Exception(2), ProbeOutcome::Qtm502k, 64},
        ProbeCase{"FlagNotZeroOrOne", Register(0x1234), {}, ProbeOutcome::OtherDevice, 0},
        ProbeCase{"ExceptionToIdentity", Exception(2), {}, ProbeOutcome::OtherDevice, 0},
        ProbeCase{"IllegalFunction", Exception(1), {}, ProbeOutcome::OtherDevice, 0},
        ProbeCase{"OtherFunction", Register(1, kAddress, 4), {}, ProbeOutcome::OtherDevice, 0},
        ProbeCase{"TwoRegistersForOne", test::WithModbusCrc({kAddress, 3, 4, 0, 1, 0, 0}), {},
                  ProbeOutcome::OtherDevice, 0},
        ProbeCase{"FlagButSilentAfter", Register(1), {}, ProbeOutcome::OtherDevice, 0},
        ProbeCase{"FlagButOtherException", Register(1), Exception(4), ProbeOutcome::OtherDevice, 0},
        ProbeCase{"FlagButNoFlagAfter", Register(1), Register(7), ProbeOutcome::OtherDevice, 0},
        ProbeCase{"BadCrc", Bytes{kAddress, 3, 2, 0, 1, 0x12, 0x34}, {}, ProbeOutcome::Garbled, 0},
        ProbeCase{"TooShort", Bytes{0xFF, 0x00}, {}, ProbeOutcome::Garbled, 0},
        ProbeCase{"AnotherSlave", Register(1, kAddress + 1), {}, ProbeOutcome::Garbled, 0},
        ProbeCase{"GarbledAfterFlag", Register(1), Bytes{0x55, 0xAA, 0x55, 0xAA, 0x55}, ProbeOutcome::Garbled, 0},
        ProbeCase{"WrongParity", AtWrongParity(Register(1)), {}, ProbeOutcome::Garbled, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProbeReads, AskForTheLastFlagOf64AndOf100Channels)
{
    const ModbusReadRequest identity = ProbeIdentityRead(kAddress);
    EXPECT_EQ(identity.slave, kAddress);
    // The identity read asks for one register at 1663 and the count read at 1699; a 64-channel
    // module answers the first with flag 0 and refuses the second with exception 2, as in the
    // Module64 row.
    EXPECT_EQ(identity.start, 1663);
    EXPECT_EQ(identity.count, 1);
    EXPECT_EQ(ProbeChannelCountRead(kAddress).start, 1699);
}

TEST(ProbeBudget, CoversBothFramesTheGapsAndTheLatency)
{
    LineSettings line;
    line.baudRate = 9600;
    // 8 + 7 characters of 10 bits at 9600 baud: 15.6 ms; two gaps of 4 ms; 50 ms latency.
    EXPECT_EQ(ProbeBudget(line, std::chrono::milliseconds(50)), std::chrono::milliseconds(74));
    // Even parity adds a bit to each character, 11 instead of 10, so the same frames take longer.
    line.parity = Parity::Even;
    EXPECT_GT(ProbeBudget(line, std::chrono::milliseconds(50)), std::chrono::milliseconds(74));
    // Parity is still even here: 15 characters of 11 bits at 300 baud take 550 ms on their own,
    // before any gap.
    line.baudRate = 300;
    EXPECT_GT(ProbeBudget(line, std::chrono::milliseconds(0)), std::chrono::milliseconds(500));
}
