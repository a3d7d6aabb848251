/*
 * Tests the three checksum routines: the free function ServiceCrc16, and CVCrc16 and CVCrc8, which
 * keep running state between Compute calls. CVCrc8 also counts the bytes it has consumed. Each
 * routine is checked against published check values, against empty and negative lengths, and by
 * the property that a frame with its own CRC appended checks to zero. Further tests cover the
 * 16-bit length parameter of ServiceCrc16 and CVCrc8's lookup table compared against the bitwise
 * definition.
 */
#include "link/checksums.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qtm;

namespace {

// The ASCII digits one to nine, the standard input for catalogue check values.
const std::uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

}  // namespace

// Check values from the catalogue of parametrised CRC algorithms.
TEST(Checksums, CatalogueCheckValues)
{
    EXPECT_EQ(ServiceCrc16(kDigits, 9), 0x29B1);  // CRC-16/CCITT-FALSE
    CVCrc16 modbus;
    EXPECT_EQ(modbus.Compute(kDigits, 9), 0x374B);  // CRC-16/MODBUS 0x4B37, bytes swapped
    // Result reports the value the last Compute returned, without computing again.
    EXPECT_EQ(modbus.Result(), 0x374B);
    CVCrc8 maxim;
    EXPECT_EQ(maxim.Compute(kDigits, 9), 0xA1);  // CRC-8/MAXIM-DOW
}

TEST(Checksums, EmptyBlocks)
{
    EXPECT_EQ(ServiceCrc16(kDigits, 0), 0xFFFF);
    CVCrc16 modbus;
    EXPECT_EQ(modbus.Compute(kDigits, 0), 0xFFFF);
    // A negative length is treated like zero: no bytes are read and the initial 0xFFFF comes back.
    EXPECT_EQ(modbus.Compute(kDigits, -3), 0xFFFF);
    CVCrc8 maxim;
    maxim.Compute(kDigits, 2);
    // Crc reads the running value after two bytes, so the following empty calls can be shown to
    // leave it unchanged.
    const std::uint8_t before = maxim.Crc();
    EXPECT_EQ(maxim.Compute(kDigits, 0), before);
    EXPECT_EQ(maxim.Compute(kDigits, -1), before);
    // Zero and negative lengths add nothing to the byte count.
    EXPECT_EQ(maxim.ByteCount(), 2u);
}

TEST(Checksums, ServiceCrcAppendedHighByteFirstChecksToZero)
{
    std::vector<std::uint8_t> frame = {0x16, 0x03, 0x00, 0x40, 0x00, 0x80};
    const std::uint16_t crc = ServiceCrc16(frame.data(), static_cast<std::uint16_t>(frame.size()));
    EXPECT_EQ(crc, 0xFB82);  // computed independently (binascii.crc_hqx with 0xFFFF)
    // With no final XOR, appending the CRC high byte first makes the remainder over the whole
    // frame zero.
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    EXPECT_EQ(ServiceCrc16(frame.data(), static_cast<std::uint16_t>(frame.size())), 0);
}

TEST(Checksums, ServiceCrcLengthWrapsAt16Bits)
{
    std::vector<std::uint8_t> block(65540, 0x5A);
    // Bytes 0 and 3 differ from the fill, so a result over four bytes differs from one over other
    // lengths of uniform data.
    block[0] = 0x12;
    block[3] = 0x34;
    // 65540 passed through the 16-bit length is 4.
    EXPECT_EQ(ServiceCrc16(block.data(), static_cast<std::uint16_t>(65540)), ServiceCrc16(block.data(), 4));
}

TEST(Checksums, ModbusCrcStoredHighThenLowChecksToZero)
{
    std::vector<std::uint8_t> frame = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    CVCrc16 crc;
    // Compute returns the Modbus CRC byte-swapped, so sending its high byte and then its low byte
    // gives the wire order: 0xC5CD becomes C5 then CD.
    const std::uint16_t swapped = crc.Compute(frame.data(), static_cast<std::int32_t>(frame.size()));
    frame.push_back(static_cast<std::uint8_t>(swapped >> 8));
    frame.push_back(static_cast<std::uint8_t>(swapped & 0xFF));
    // The classic "read 10 holding registers of slave 1" frame.
    EXPECT_EQ(frame, (std::vector<std::uint8_t>{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    // A fresh object, because CVCrc16 would otherwise continue from crc's state.
    CVCrc16 check;
    EXPECT_EQ(check.Compute(frame.data(), static_cast<std::int32_t>(frame.size())), 0);
}

TEST(Checksums, RomCodeWithItsCrcChecksToZero)
{
    // The eighth byte is the CRC of the first seven, so computing over all eight gives zero.
    const std::uint8_t rom[8] = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2};
    CVCrc8 crc;
    EXPECT_EQ(crc.Compute(rom, 8), 0);
    CVCrc8 broken;
    std::uint8_t bad[8];
    std::copy(rom, rom + 8, bad);
    // Flipping one bit in a ROM byte must leave a nonzero remainder.
    bad[3] ^= 0x01;
    EXPECT_NE(broken.Compute(bad, 8), 0);
}

TEST(Checksums, Crc8ContinuesAcrossCallsAndCountsBytes)
{
    CVCrc8 whole;
    whole.Compute(kDigits, 9);
    CVCrc8 parts;
    parts.Compute(kDigits, 4);
    EXPECT_EQ(parts.ByteCount(), 4u);
    // Continuing a running CRC over the remaining five bytes must match a single call over all
    // nine.
    EXPECT_EQ(parts.Compute(kDigits + 4, 5), whole.Crc());
    EXPECT_EQ(parts.ByteCount(), 9u);
}

// The table must be the bitwise reflected polynomial 0x8C, entry by entry.
TEST(Checksums, Crc8TableMatchesBitwiseDefinition)
{
    // A fresh CVCrc8 fed one byte returns that byte's table entry, since this catalogue algorithm
    // starts from zero; each entry is compared with eight shift-and-XOR steps.
    for (int i = 0; i < 256; ++i) {
        std::uint8_t expected = static_cast<std::uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            expected = (expected & 1) ? static_cast<std::uint8_t>((expected >> 1) ^ 0x8C) : static_cast<std::uint8_t>(expected >> 1);
        const std::uint8_t byte = static_cast<std::uint8_t>(i);
        CVCrc8 crc;
        EXPECT_EQ(crc.Compute(&byte, 1), expected) << "entry " << i;
    }
}
