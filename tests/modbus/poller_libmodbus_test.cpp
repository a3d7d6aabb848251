// The poller against an independent Modbus implementation: a libmodbus RTU server at the other
// end of a null-modem pair of pseudo-terminals, serving a known register map.
#include "modbus/modbus_poller.h"

#include "link/checksums.h"

#include "libmodbus_server.h"
#include "null_modem.h"
#include "recording_prompts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qtm;
using namespace std::chrono_literals;

namespace {

// Each test runs once for a 64-channel and once for a 100-channel module; the link uses side A of
// the null-modem pair and the libmodbus server side B.
class PollerAgainstLibmodbus : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        link.SetPort(1, modem.PathA());
        link.SetReplyTimeout(1000);
        link.SetPreReadPause(0ms);
        ASSERT_EQ(link.OpenPort(), 1);
        doc.channelCount = GetParam();
    }

    // Runs the poller until `cycles` full cycles are done.
    void Poll(int cycles)
    {
        // The pause hook does nothing, so the poller runs its requests and cycles without waiting.
        ModbusPoller poller(link, doc, log, [](std::chrono::milliseconds) {});
        ASSERT_TRUE(poller.Start({1, 7, 3, 0, 0, 3}));
        // A 20 s deadline lets a stalled poller fail the assertion below instead of hanging the
        // test.
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (poller.CompletedCycles() < cycles && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        poller.Stop();
        ASSERT_GE(poller.CompletedCycles(), cycles);
    }

    test::NullModem modem;
    test::LibmodbusServer server{modem.PathB()};
    test::RecordingPrompts prompts;
    CServiceLink link{prompts, StringTable::BuiltIn(Language::English)};
    CQtmUtilDoc doc;
    CommunicationLog log;
};

}  // namespace

TEST_P(PollerAgainstLibmodbus, OneCycleSendsTheTenRequestsOfTheTable)
{
    const int n = GetParam();
    Poll(1);
    const std::vector<std::uint8_t> sent = modem.SentFromA();
    ASSERT_GE(sent.size(), 80u);
    const int b = n == 100 ? 100 : 64;
    const int s = n == 100 ? 20 : 16;
    // Each request is 8 bytes: address 1, function 3, start and count high byte first, then the
    // CRC. Value blocks read one register per channel. Serial numbers take 4 registers and places
    // 5 per channel, read in slices of 16 or 20 channels, so 64 channels ask 64 and 80 registers.
    const int starts[] = {0, 200, 300, 400, 800, 1300, 1400, 1500, 1600, 1700};
    const int counts[] = {b, b, b, 4 * s, 5 * s, b, b, b, b, b};
    for (int r = 0; r < 10; ++r) {
        const std::uint8_t* f = sent.data() + 8 * r;
        SCOPED_TRACE("request " + std::to_string(r));
        EXPECT_EQ(f[0], 1);
        EXPECT_EQ(f[1], 3);
        EXPECT_EQ((f[2] << 8) | f[3], starts[r]);
        EXPECT_EQ((f[4] << 8) | f[5], counts[r]);
        CVCrc16 crc;
        // Running the Modbus CRC over a frame that already ends in its CRC gives zero.
        EXPECT_EQ(crc.Compute(f, 8), 0);  // low byte first; libmodbus answered, so it agreed
    }
    EXPECT_TRUE(prompts.Messages().empty());
    // Newest first, so the first request and its reply stand at the end of the log.
    const auto lines = log.Lines();
    ASSERT_GE(lines.size(), 20u);
    // Count 0x40 is 64 and 0x64 is 100 registers; the reply's byte count is twice that, 0x80 or
    // 0xC8.
    EXPECT_EQ(lines.back().substr(0, 22), "Tx : 01 03 00 00 00 " + std::string(n == 100 ? "64" : "40"));
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 13), "Rx : 01 03 " + std::string(n == 100 ? "C8" : "80"));
}

TEST_P(PollerAgainstLibmodbus, AFullRotationLeavesTheImageAsServed)
{
    const int n = GetParam();
    // 64 channels in slices of 16 need four cycles, and 100 in slices of 20 need five, before
    // every serial and place register has been read once.
    Poll(n == 100 ? 5 : 4);
    const ModbusImage m = doc.GetModbusImage();
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("channel " + std::to_string(k));
        const auto i = static_cast<std::size_t>(k);
        EXPECT_EQ(static_cast<std::uint16_t>(m.temp[i]), test::LibmodbusServer::Served(k));
        EXPECT_EQ(static_cast<std::uint16_t>(m.stateTemp[i]), test::LibmodbusServer::Served(200 + k));
        EXPECT_EQ(static_cast<std::uint16_t>(m.sensorType[i]), test::LibmodbusServer::Served(300 + k));
        EXPECT_EQ(static_cast<std::uint16_t>(m.tempLo[i]), test::LibmodbusServer::Served(1300 + k));
        EXPECT_EQ(static_cast<std::uint16_t>(m.set[i]), test::LibmodbusServer::Served(1700 + k));
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ((m.sensorSN[8 * i + 2 * r] << 8) | m.sensorSN[8 * i + 2 * r + 1], test::LibmodbusServer::Served(400 + 4 * k + r));
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ((m.place[10 * i + 2 * r] << 8) | m.place[10 * i + 2 * r + 1], test::LibmodbusServer::Served(800 + 5 * k + r));
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, PollerAgainstLibmodbus, ::testing::Values(64, 100));

TEST(PollCycle, SlicesTurnWithTheCycles)
{
    // Slice starts move by one slice per cycle. For 64 channels the serial slice is 4 x 16 = 64
    // registers, so cycle 1 starts at 464, and the place slice is 5 x 16 = 80. For 100 channels
    // the slices are 80 and 100 registers and wrap after five cycles.
    EXPECT_EQ(PollCycle(64, 0)[3].start, 400);
    EXPECT_EQ(PollCycle(64, 1)[3].start, 464);
    EXPECT_EQ(PollCycle(64, 3)[4].start, 800 + 3 * 80);
    EXPECT_EQ(PollCycle(64, 4)[3].start, 400);  // four slices, then round again
    EXPECT_EQ(PollCycle(100, 4)[3].start, 400 + 4 * 80);
    EXPECT_EQ(PollCycle(100, 4)[4].start, 800 + 4 * 100);
    EXPECT_EQ(PollCycle(100, 5)[4].start, 800);
    EXPECT_EQ(PollCycle(100, 2)[0].start, 0);  // one page of values: always from 0
}
