/*
 * Checks the conversion between the module's raw register blocks and the editable model.
 * DecodeConfigBlock fills a ModuleConfig from a configuration read block, and
 * EncodeConfigWriteBlock puts it back into a write block that mirrors read bytes 16 to 91.
 * EncodeChannelBlock and DecodeChannelBlock turn one ChannelConfig into a channel block and back.
 * Each test decodes or encodes a known block and shows which input is kept, truncated, clamped or
 * dropped.
 */
#include "model/register_blocks.h"

#include <gtest/gtest.h>

using namespace qtm;

namespace {

// Every byte first holds 0xA0 XOR its index, so a field read from the wrong byte shows a filler
// value; cfgByte84 is expected to be exactly that filler.
ConfigReadBlock SampleConfig()
{
    ConfigReadBlock b{};
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(0xA0 ^ i);  // recognisable filler in bytes no field covers
    b[0] = 102;
    // The expectations put byte 3 before byte 2 ("001.002") and byte 5 before byte 4 ("002.005").
    b[2] = 2;
    b[3] = 1;
    b[4] = 5;
    b[5] = 2;
    b[16] = 9;
    b[17] = 0x26;  // 8 bits, one stop bit, even
    b[33] = 0x36;  // 8 bits, odd
    b[49] = 17;
    // Bits 0 and 1 of byte 83 give sysalarmsnd and cfgFlag83b1; bits 0, 1 and 2 of byte 90 give
    // apcmode, singleRead and writeThTl, so 0x05 reads 1, 0, 1.
    b[83] = 0x03;
    b[90] = 0x05;
    b[113] = 3;
    b[114] = 0x28;
    b[115] = 0x26;
    b[116] = 0x30;
    return b;
}

}  // namespace

TEST(ConfigBlock, DecodesEveryField)
{
    ModuleConfig c;
    DecodeConfigBlock(SampleConfig(), c);
    EXPECT_EQ(c.moduleType, 102);
    EXPECT_EQ(c.hwVersionText, "001.002");
    EXPECT_EQ(c.fwVersionText, "002.005");
    EXPECT_EQ(c.baudrate1, 9);
    EXPECT_EQ(c.bytesize1, 3);
    EXPECT_EQ(c.stopbits1, 0);
    EXPECT_EQ(c.parity1, 1);
    EXPECT_EQ(c.parity2, 2);
    EXPECT_EQ(c.devaddress, 17);
    EXPECT_EQ(c.sysalarmsnd, 1);
    EXPECT_EQ(c.cfgFlag83b1, 1);
    EXPECT_EQ(c.apcmode, 1);
    EXPECT_EQ(c.singleRead, 0);
    EXPECT_EQ(c.writeThTl, 1);
    EXPECT_EQ(c.groupCount, 3);
    EXPECT_EQ(c.groups[2], 0x30);
    EXPECT_EQ(c.cfgByte84, 0xA0 ^ 84);
}

// The byte expected at write offset 1 is the mirror of read byte 17, because the write block
// starts at read byte 16.
struct LineFormatCase {
    std::uint8_t byte;
    int bytesize, stopbits, parity;
    std::uint8_t written;
};

class LineFormat : public ::testing::TestWithParam<LineFormatCase> {};

TEST_P(LineFormat, DecodesAndWritesBack)
{
    ConfigReadBlock b = SampleConfig();
    b[17] = GetParam().byte;
    ModuleConfig c;
    DecodeConfigBlock(b, c);
    EXPECT_EQ(c.bytesize1, GetParam().bytesize);
    EXPECT_EQ(c.stopbits1, GetParam().stopbits);
    EXPECT_EQ(c.parity1, GetParam().parity);
    ConfigWriteBlock w{};
    EncodeConfigWriteBlock(c, w);
    EXPECT_EQ(w[1], GetParam().written);
}

// The cases put the data size in bits 1 and 2, the stop bit in bit 3 and the parity code in bits 4
// and 5, where 00 and 01 read 0, 10 reads 1 and 11 reads 2. Encoding writes back only these bits,
// so 0x1E returns as 0x0E.
INSTANTIATE_TEST_SUITE_P(Bytes, LineFormat,
                         ::testing::Values(LineFormatCase{0x1E, 3, 1, 0, 0x0E},  // parity code 01 reads as none
                                           LineFormatCase{0x26, 3, 0, 1, 0x26},
                                           LineFormatCase{0x36, 3, 0, 2, 0x36},
                                           LineFormatCase{0xC1, 0, 0, 0, 0x00},  // bits 0, 6, 7 are dropped
                                           LineFormatCase{0x0A, 1, 1, 0, 0x0A}));

TEST(ConfigBlock, GroupCountIsAtMostTenAndLaterGroupsKeepTheirValues)
{
    ConfigReadBlock b = SampleConfig();
    // A count of 12 is clamped to 10, and group i still comes from byte 114 + i, so groups[9] is
    // byte 123.
    b[113] = 12;
    ModuleConfig c;
    DecodeConfigBlock(b, c);
    EXPECT_EQ(c.groupCount, 10);
    EXPECT_EQ(c.groups[9], b[123]);

    // A count of 2 overwrites only the first two entries; groups[2] keeps the 3 set beforehand.
    ModuleConfig kept;
    kept.groups = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    b[113] = 2;
    DecodeConfigBlock(b, kept);
    EXPECT_EQ(kept.groups[0], b[114]);
    EXPECT_EQ(kept.groups[2], 3);
}

TEST(ConfigBlock, WritingChangesOnlyTheFieldsBytes)
{
    const ConfigReadBlock read = SampleConfig();
    ModuleConfig c;
    DecodeConfigBlock(read, c);
    ConfigWriteBlock w;
    // Write index i now mirrors read index i + 16, so every byte the encoder does not own must
    // come out unchanged.
    std::copy(read.begin() + 16, read.begin() + 92, w.begin());
    const ConfigWriteBlock before = w;

    c.devaddress = 300;  // only its low 8 bits travel
    c.sysalarmsnd = 0;
    c.apcmode = 0;
    EncodeConfigWriteBlock(c, w);
    // The changed fields land at write bytes 33, 67 and 74, mirrors of read bytes 49, 83 and 90;
    // the flags clear only bit 0 of their bytes.
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (i == 33)
            EXPECT_EQ(w[i], 300 & 0xFF);
        else if (i == 67)
            EXPECT_EQ(w[i], before[i] & ~0x01);
        else if (i == 74)
            EXPECT_EQ(w[i], before[i] & ~0x01);
        else
            EXPECT_EQ(w[i], before[i]) << "write byte " << i;
    }
}

struct ChannelCase {
    const char* name;
    int family;
    int type;
    const char* hi;
    const char* lo;
    const char* offset;
    std::uint8_t hiByte, loByte, offsetByte;
    const char* hiBack;
    const char* loBack;
    const char* offsetBack;
};

class ChannelScales : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelScales, EncodeAndReadBack)
{
    const ChannelCase& k = GetParam();
    ChannelConfig c;
    c.sensorsn = "28FF4C60911604B4";
    // The first two serial characters become the family in hex, so the serial agrees with
    // sensorfamily.
    c.sensorsn[0] = "0123456789ABCDEF"[k.family >> 4];
    c.sensorsn[1] = "0123456789ABCDEF"[k.family & 0xF];
    c.sensorfamily = k.family;
    c.sensortype = k.type;
    c.temphi = k.hi;
    c.templo = k.lo;
    c.tempoffset = k.offset;
    ChannelBlock b{};
    EncodeChannelBlock(c, b, kDefaultCodePage);
    EXPECT_EQ(b[9], k.hiByte);
    EXPECT_EQ(b[10], k.loByte);
    EXPECT_EQ(b[12], k.offsetByte);
    EXPECT_EQ(b[11], 0x7F);

    ChannelConfig back;
    // Index 3 is not in the block; it only passes through to back.index.
    DecodeChannelBlock(b, 3, back, kDefaultCodePage);
    EXPECT_EQ(back.temphi, k.hiBack);
    EXPECT_EQ(back.templo, k.loBack);
    EXPECT_EQ(back.tempoffset, k.offsetBack);
    EXPECT_EQ(back.sensorfamily, k.family);
    EXPECT_EQ(back.index, 3);
}

// For the DS18B20 the offset is kept in hundredths, so "-1.27" is -127, byte 0x81. DS2438 type 1
// keeps limits in tens, so "1155" becomes 115 and reads back "1150". Type 7 keeps them in
// hundreds, so "350" becomes 3 and then "300". Family 0x29 reads 0xF6 as unsigned "246", and text
// that is not a number encodes as 0.
INSTANTIATE_TEST_SUITE_P(
    Families, ChannelScales,
    ::testing::Values(
        // 0.29 x 100 is a hair below 29 in double precision.
        ChannelCase{"DS18B20Correction029", 0x28, 0, "30", "10", "0.29", 30, 10, 0x1C, "30", "10", "0.28"},
        ChannelCase{"DS18B20CorrectionMinus127", 0x28, 0, "30", "-10", "-1.27", 30, 0xF6, 0x81, "30", "-10", "-1.27"},
        ChannelCase{"DS2438Type1", 0x26, 1, "1150", "150", "12.7", 115, 15, 127, "1150", "150", "12.70"},
        ChannelCase{"DS2438Type1Truncates", 0x26, 1, "1155", "159", "0", 115, 15, 0, "1150", "150", "0.00"},
        ChannelCase{"DS2438Type7", 0x26, 7, "10000", "350", "120", 100, 3, 120, "10000", "300", "120.00"},
        ChannelCase{"DS2438Type3", 0x26, 3, "100", "0", "-2.5", 100, 0, 0xE7, "100", "0", "-2.50"},
        ChannelCase{"DS2438TypeUnknownSigned", 0x26, 0, "-10", "-100", "0.5", 0xF6, 0x9C, 50, "-10", "-100", "0.50"},
        ChannelCase{"DS2408ReadsUnsigned", 0x29, 1, "-10", "0", "0", 0xF6, 0, 0, "246", "0", "0.00"},
        // Resistance thermometers' limits are signed tens of degrees: what is saved reads back.
        ChannelCase{"DS2762Type2", 0x30, 2, "250", "-20", "1.5", 25, 0xFE, 15, "250", "-20", "1.50"},
        ChannelCase{"DS2762Type1Minus150", 0x30, 1, "600", "-150", "-12.7", 60, 0xF1, 0x81, "600", "-150", "-12.70"},
        ChannelCase{"DS2438Type8Minus200", 0x26, 8, "600", "-200", "0", 60, 0xEC, 0, "600", "-200", "0.00"},
        ChannelCase{"DS2438Type9Minus155", 0x26, 9, "-10", "-155", "0", 0xFF, 0xF1, 0, "-10", "-150", "0.00"},
        ChannelCase{"DS2438Type10", 0x26, 10, "600", "-200", "0", 60, 0xEC, 0, "600", "-200", "0.00"},
        ChannelCase{"NotANumber", 0x28, 0, "abc", "", "x", 0, 0, 0, "0", "0", "0.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes 1 to 8 all 0xFF mean no sensor, so serial, limits and offset read empty or zero despite
// bytes 9, 10 and 12. The flag bits of byte 0, the config byte 11 and the type byte 13 are still
// read, and modified is cleared.
TEST(ChannelBlock, NoSensorReadsAsEmptyWhateverTheOtherBytes)
{
    ChannelBlock b{};
    b[0] = 0x07;
    std::fill(b.begin() + 1, b.begin() + 9, 0xFF);
    b[9] = 0x12;
    b[10] = 0x34;
    b[12] = 0x56;
    b[13] = 4;
    b[11] = 0x7F;
    ChannelConfig c;
    c.modified = 1;
    DecodeChannelBlock(b, 9, c, kDefaultCodePage);
    EXPECT_EQ(c.sensorsn, "");
    EXPECT_EQ(c.temphi, "0");
    EXPECT_EQ(c.templo, "0");
    EXPECT_EQ(c.tempoffset, "0.00");
    EXPECT_EQ(c.configByteText, "127");
    EXPECT_EQ(c.set, 1);
    EXPECT_EQ(c.enable, 1);
    EXPECT_EQ(c.thTlWrite, 1);
    EXPECT_EQ(c.sensortype, 4);
    EXPECT_EQ(c.modified, 0);
}

TEST(ChannelBlock, PlaceKeepsNineCharactersAndByte14Stays)
{
    ChannelConfig c;
    c.sensorsn = "28FF4C60911604B4";
    c.sensorfamily = 0x28;
    c.place = "Boiler room 2";
    c.set = 1;
    c.enable = 1;
    c.thTlWrite = 1;
    ChannelBlock b{};
    b[14] = 0x5C;
    EncodeChannelBlock(c, b, kDefaultCodePage);
    // With a full serial and all three flags set, byte 0 is 0x07, bytes 1 and 8 hold the first and
    // last serial bytes, and the seeded byte 14 stays.
    EXPECT_EQ(b[0], 0x07);
    EXPECT_EQ(b[14], 0x5C);
    EXPECT_EQ(b[1], 0x28);
    EXPECT_EQ(b[8], 0xB4);
    ChannelConfig back;
    DecodeChannelBlock(b, 0, back, kDefaultCodePage);
    EXPECT_EQ(back.place, "Boiler ro");
    EXPECT_EQ(back.sensorsn, "28FF4C60911604B4");

    // Without a serial number: no sensor, no limits, no TH/TL flag.
    c.sensorsn = "28FF";
    // A four-character serial counts as none: byte 0 becomes 0x03, the serial bytes 0xFF, and
    // bytes 9, 12 and 13 zero.
    EncodeChannelBlock(c, b, kDefaultCodePage);
    EXPECT_EQ(b[0], 0x03);
    EXPECT_EQ(b[1], 0xFF);
    EXPECT_EQ(b[8], 0xFF);
    EXPECT_EQ(b[9], 0);
    EXPECT_EQ(b[12], 0);
    EXPECT_EQ(b[13], 0);
}
