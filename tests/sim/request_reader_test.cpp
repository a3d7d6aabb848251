/*
 * Checks how RequestReader cuts a byte stream into requests. Service frames are cut by the length
 * their header gives, and a Modbus frame is told apart by its CRC. The SW1 mode decides which
 * protocol is heard at all. Bytes go in through Feed and complete frames come out through Next,
 * while Pending and Drop deal with an unfinished frame.
 */
#include "sim/request_reader.h"

#include "test_frames.h"

#include <gtest/gtest.h>

using namespace qtm;
using namespace qtm::sim;
using qtm::test::Bytes;

namespace {

const Bytes kConfigRead = {0x16, 0x03, 0x00, 0x40, 0x00, 0x80, 0xFB, 0x82};
const Bytes kModbusRead = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD};
// A Modbus read for slave 0x16: starts like a service frame, and only its CRC tells.
const Bytes kModbusToSlave22 = WithModbusCrc({0x16, 0x03, 0x00, 0x00, 0x00, 0x02});

std::vector<Request> ReadAll(RequestReader& reader, const Bytes& bytes)
{
    std::vector<Request> requests;
    // Byte by byte: a frame may arrive in any number of pieces.
    for (std::uint8_t b : bytes) {
        reader.Feed({&b, 1});
        // Drained after each byte, since that byte may complete a frame; the bytes after it then
        // start the next one.
        while (auto r = reader.Next())
            requests.push_back(*r);
    }
    return requests;
}

}  // namespace

TEST(RequestReader, CutsServiceFramesByTheirHeader)
{
    RequestReader reader(Sw1Mode::Automatic);
    Bytes page = qtm::test::ServiceHeader(5, 17, 0x0100);
    // Six header bytes come first, then the 256 data bytes the header's quantity announces, and
    // WithServiceCrc appends the checksum. The write frame is built the same way with 76 data
    // bytes.
    page.resize(6 + 256, 0xAB);
    page = WithServiceCrc(page);
    Bytes write = qtm::test::ServiceHeader(16, 0x0050, 76);
    write.resize(6 + 76, 0x01);
    write = WithServiceCrc(write);

    Bytes stream = kConfigRead;
    stream.insert(stream.end(), page.begin(), page.end());
    stream.insert(stream.end(), write.begin(), write.end());
    stream.insert(stream.end(), kModbusRead.begin(), kModbusRead.end());
    // Four frames arrive back to back with no gap between them, so only their lengths decide where
    // each one ends.
    const auto requests = ReadAll(reader, stream);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].frame, kConfigRead);
    EXPECT_EQ(requests[1].frame, page);
    EXPECT_EQ(requests[2].frame, write);
    EXPECT_EQ(requests[3].frame, kModbusRead);
    EXPECT_FALSE(requests[0].modbus);
    EXPECT_TRUE(requests[3].modbus);
}

TEST(RequestReader, TellsAModbusFrameForSlave22FromAServiceFrame)
{
    RequestReader reader(Sw1Mode::Automatic);
    const auto requests = ReadAll(reader, kModbusToSlave22);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].modbus);
}

TEST(RequestReader, TheSwitchDecidesWhatIsHeard)
{
    RequestReader service(Sw1Mode::Service);
    Bytes stream = kModbusRead;
    stream.insert(stream.end(), kConfigRead.begin(), kConfigRead.end());
    // The Modbus frame is not delivered in Service mode, yet the reader stays in step and still
    // cuts the service frame behind it.
    auto requests = ReadAll(service, stream);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].frame, kConfigRead);

    RequestReader modbus(Sw1Mode::Modbus);
    requests = ReadAll(modbus, kConfigRead);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].modbus);  // heard as a (broken) Modbus frame, which the slave ignores
}

TEST(RequestReader, AnIncompleteFrameWaitsAndCanBeDropped)
{
    RequestReader reader(Sw1Mode::Automatic);
    // Five bytes of eight, not enough for a frame.
    reader.Feed({kConfigRead.data(), 5});
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.Pending());
    reader.Drop();
    EXPECT_FALSE(reader.Pending());
    // After Drop the same whole frame is read cleanly, with none of the dropped bytes in front of
    // it.
    const auto requests = ReadAll(reader, kConfigRead);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].frame, kConfigRead);
}
