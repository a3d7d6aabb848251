/*
 * Checks how service request frames are built and how replies are checked. Each case gives a
 * request and the exact bytes on the wire: the request's start and quantity appear big-endian
 * after the leading byte and the function, followed by a two-byte CRC. It also checks the expected
 * reply length, which is the quantity plus 8 for reads and 8 for commands and writes. It also
 * checks that oversized, mismatched or truncated input is refused instead of being built or read
 * past its end.
 */
#include "link/checksums.h"
#include "link/service_frame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qtm;
using Bytes = std::vector<std::uint8_t>;

// A named request and its data, with the frame it must produce and the reply length the link must
// wait for.
struct BuildCase {
    const char* name;
    ServiceRequest request;
    Bytes data;
    Bytes frame;  // CRC computed independently (binascii.crc_hqx with 0xFFFF)
    std::size_t replyLength;
};

class ServiceRequestFrames : public ::testing::TestWithParam<BuildCase> {};

// The data is set on the request after copying because ServiceRequest is stored in the case
// without it. The built length bounds the comparison, so bytes past the frame in the output array
// are never compared.
TEST_P(ServiceRequestFrames, MatchTheWireFormat)
{
    const BuildCase& c = GetParam();
    ServiceRequest request = c.request;
    request.data = c.data;
    std::uint8_t out[kRequestBufferSize];
    const std::size_t length = BuildServiceRequest(request, out);
    EXPECT_EQ(Bytes(out, out + length), c.frame);
    EXPECT_EQ(ServiceReplyLength(request), c.replyLength);
}

// Reply lengths follow from the frames: the ReadConfig read of 128 bytes expects 136, and the
// BusStatus read of 7 expects 15. The command and the one-byte write are answered by an 8-byte
// echo.
INSTANTIATE_TEST_SUITE_P(
    Requests, ServiceRequestFrames,
    ::testing::Values(
        BuildCase{"ReadConfig", {fn::kRead, 0x0040, 128, {}}, {}, {0x16, 0x03, 0x00, 0x40, 0x00, 0x80, 0xFB, 0x82}, 136},
        BuildCase{"BusStatus", {fn::kReadStatus, 0x0500, 7, {}}, {}, {0x16, 0x02, 0x05, 0x00, 0x00, 0x07, 0x11, 0x54}, 15},
        BuildCase{"Conversion", {fn::kCommand, command::kConversion, 1, {}}, {}, {0x16, 0x05, 0x00, 0xC9, 0x00, 0x01, 0x12, 0x65}, 8},
        BuildCase{"EndReload", {fn::kCommand, command::kEndReload, 1, {}}, {}, {0x16, 0x05, 0x00, 0xFE, 0x00, 0x01, 0x52, 0x50}, 8},
        BuildCase{"ResetRestartCounter", {fn::kWrite, 0x00C4, 1, {}}, {0x00}, {0x16, 0x10, 0x00, 0xC4, 0x00, 0x01, 0x00, 0x37, 0x70}, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceRequestFrames, FirmwarePageCarriesItsBytesAndAnsweredByAnEcho)
{
    // A 256-byte page of varied bytes (i * 7 truncated to 8 bits), so that a dropped or shifted
    // byte changes the comparison.
    Bytes page(256);
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<std::uint8_t>(i * 7);
    const ServiceRequest request{fn::kCommand, 300, 0x0100, page};
    std::uint8_t out[kRequestBufferSize];
    // 264 = 6 header bytes + 256 data bytes + 2 CRC bytes; the page must sit at bytes 6 to 261.
    ASSERT_EQ(BuildServiceRequest(request, out), 264u);
    EXPECT_EQ(Bytes(out + 6, out + 262), page);
    // Running the CRC over the whole frame, its own CRC included, gives zero when the appended CRC
    // is correct.
    EXPECT_EQ(ServiceCrc16(out, 264), 0);
    EXPECT_EQ(ServiceReplyLength(request), 8u);
}

TEST(ServiceRequestFrames, RefusesWhatDoesNotFitOrDoesNotMatch)
{
    std::uint8_t out[kRequestBufferSize];
    // Each of the three calls must return 0 and build nothing. One carries too much data, one has
    // data whose size disagrees with its quantity, and one has a target array that is too short.
    const Bytes big(kRequestBufferSize - 7);  // one byte more than the area holds with header and CRC
    EXPECT_EQ(BuildServiceRequest({fn::kCommand, 5, 0x0100, big}, out), 0u);
    const Bytes three(3);
    // A write of quantity 24 that carries 3 data bytes is refused as a mismatch.
    EXPECT_EQ(BuildServiceRequest({fn::kWrite, 0x0200, 24, three}, out), 0u);
    std::uint8_t small[7];
    // A 7-byte output array cannot take the 8-byte read frame.
    EXPECT_EQ(BuildServiceRequest({fn::kRead, 0x0040, 128, {}}, small), 0u);
}

// Replies the link can never read (it reads exactly the expected length) still must not be read
// beyond their end.
TEST(ServiceReplyCheck, ShortFramesAreRejectedWithoutReadingPastThem)
{
    const Bytes request = {0x16, 0x03, 0x00, 0x40, 0x00, 0x80, 0xFB, 0x82};
    // A frame of the leading byte, the function and a valid CRC: only 4 bytes, with no address or
    // quantity to check.
    Bytes tiny = {0x16, 0x03};
    const std::uint16_t crc = ServiceCrc16(tiny.data(), 2);
    tiny.push_back(static_cast<std::uint8_t>(crc >> 8));
    tiny.push_back(static_cast<std::uint8_t>(crc));
    EXPECT_EQ(CheckServiceReply(request, tiny), result::kReplyInvalidQuantity);
    // The header echoes 128 bytes but the frame carries none of them.
    EXPECT_EQ(CheckServiceReply(request, request), result::kReplyInvalidQuantity);
}
