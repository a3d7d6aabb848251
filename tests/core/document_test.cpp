/*
 * Tests CQtmUtilDoc's Store methods, which take blocks read from the module and fill the
 * configuration, diagnostics, channel records, channel states and a Modbus register image. It also
 * checks that the Build methods assemble write blocks from that state, and which fields
 * DeleteContents resets and which it keeps. Channel blocks and channel status records are located
 * from a module address: 24 bytes per channel from 0x0200, and 12 bytes per channel from 0x0600. A
 * final test has a worker thread store live records while the test thread reads them.
 */
#include "model/qtm_util_doc.h"

#include "recording_prompts.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qtm;
using qtm::test::Bytes;
using qtm::test::Pattern;

TEST(Document, ClearingSetsTheDefaultsAndKeepsWhatItShould)
{
    CQtmUtilDoc doc;
    EXPECT_EQ(doc.channelCount, 64);
    Bytes config(128, 0);
    // Non-default bytes throughout the block, so the checks after the clear can tell reset fields
    // from kept ones.
    config[0] = 102;
    config[2] = 2;
    config[5] = 3;
    config[113] = 4;
    for (int i = 0; i < 4; ++i)
        config[114 + i] = static_cast<std::uint8_t>(0x20 + i);
    doc.StoreConfigBlock(config);
    doc.StoreBusStatus(Bytes{3, 0x26, 0, 0, 0, 0, 0x42}, 0x0500);
    doc.StoreChannelStatus(Bytes{0x26, 0x08, 0x66}, 0x0600);
    doc.Diagnostics().countersRead = true;
    doc.Channel(4).thTlWrite = 1;
    doc.Channel(4).sensorsn = "28FF4C60911604B4";
    doc.SetValueText(4, "21.50");
    doc.configRead = true;
    doc.channelCount = 100;

    // Expectations: groups[0] and groups[1] return to 0x10 and 0x28, while groups[2] keeps the
    // 0x22 stored from byte 116.
    doc.DeleteContents();
    EXPECT_EQ(doc.Config().moduleType, 100);
    EXPECT_EQ(doc.Config().fwVersionText, "---");
    EXPECT_EQ(doc.Config().fwVersionMajor, 3);  // kept
    EXPECT_EQ(doc.Config().groupCount, 0);
    EXPECT_EQ(doc.Config().groups[0], 0x10);
    EXPECT_EQ(doc.Config().groups[1], 0x28);
    EXPECT_EQ(doc.Config().groups[2], 0x22);  // kept
    EXPECT_EQ(doc.Config().busStatusByte6, 0x42);
    EXPECT_EQ(doc.Diagnostics().busFlags, kNotRead);
    EXPECT_EQ(doc.Diagnostics().rs485FrameErrors, kNotRead);
    EXPECT_TRUE(doc.Diagnostics().countersRead);
    EXPECT_EQ(doc.Channel(4).sensorsn, "");
    EXPECT_EQ(doc.Channel(4).thTlWrite, 1);
    EXPECT_EQ(doc.Channel(4).index, 4);
    // Channel 0's status goes back to not-read, while channel 4 keeps the value text set before
    // the clear.
    EXPECT_EQ(doc.GetChannelState(0).status, kStatusNotRead);
    EXPECT_EQ(doc.GetChannelState(4).valueText, "21.50");
    EXPECT_FALSE(doc.configRead);
    EXPECT_TRUE(doc.documentReplaced);
    EXPECT_EQ(doc.channelCount, 100);  // unchanged by a clear
}

TEST(Document, HardwareDecidesTheChannelCount)
{
    CQtmUtilDoc doc;
    Bytes config(128, 0);
    config[2] = 2;
    doc.StoreConfigBlock(config);
    // Byte 2 of the configuration set to 2 means 100 channels; 1 means 64.
    EXPECT_EQ(doc.ChannelCountOfHardware(), 100);
    config[2] = 1;
    doc.StoreConfigBlock(config);
    EXPECT_EQ(doc.ChannelCountOfHardware(), 64);
}

TEST(Document, TheWriteBlockIsZeroBeforeAReadAndKeepsTheModulesBytesAfterIt)
{
    CQtmUtilDoc doc;
    doc.BuildConfigWriteBlock();
    // A reference into the document, so it reflects each later BuildConfigWriteBlock.
    const ConfigWriteBlock& w = doc.GetConfigWriteBlock();
    EXPECT_EQ(w[5], 0);    // no field covers it: zero before any read
    EXPECT_EQ(w[33], 1);   // devaddress default

    const Bytes config = Pattern(128, 0x30);
    doc.StoreConfigBlock(config);
    // Storing a configuration fills the write block with its bytes from offset 16 onward, before
    // any new Build.
    EXPECT_TRUE(std::equal(w.begin(), w.end(), config.begin() + 16));
    doc.BuildConfigWriteBlock();
    // Write-block byte 5 comes from configuration byte 16 + 5 = 21.
    EXPECT_EQ(w[5], config[21]);
    // Until the bus status is read, byte 16 carries what the module had at configuration byte 32.
    EXPECT_EQ(w[16], config[32]);
    doc.StoreBusStatus(Bytes{1, 2, 3, 4, 5, 6, 0x77}, 0x0500);
    doc.BuildConfigWriteBlock();
    // Once a bus status is stored, its byte 6 replaces the configuration byte.
    EXPECT_EQ(w[16], 0x77);
}

TEST(Document, StoresIgnoreWhatDoesNotFit)
{
    CQtmUtilDoc doc;
    // A block shorter than the configuration is ignored, so moduleType keeps its default of 100.
    doc.StoreConfigBlock(Bytes(10, 0x55));  // too short for the block
    EXPECT_EQ(doc.Config().moduleType, 100);
    // Address 0x0200 + 24 * 100 would be channel 100, past the last channel 99, so the block is
    // dropped.
    doc.StoreChannelBlock(Bytes(24, 0x00), 0x0200 + 24 * 100);  // channel 100 does not exist
    doc.StoreChannelStatus(Bytes(12, 0x00), 0x0600 + 12 * 100);
    // One byte is too few for the two RS-485 counters, so neither is stored.
    doc.StoreRs485Counters(Bytes{7});
    EXPECT_EQ(doc.Diagnostics().rs485FrameErrors, kNotRead);
    doc.StoreRs485Counters(Bytes{7, 8});
    EXPECT_EQ(doc.Diagnostics().rs485FrameErrors, 7);
    EXPECT_EQ(doc.Diagnostics().rs485ParityErrors, 8);
    doc.StoreRestartCounters(Bytes{1, 2, 3, 4});
    // The fourth byte of the restart counters is boRestarts.
    EXPECT_EQ(doc.Diagnostics().boRestarts, 4);
}

TEST(Document, ChannelBlocksGoToTheirChannelAndTheSharedBlock)
{
    CQtmUtilDoc doc;
    Bytes block(24, 0);
    block[0] = 0x03;
    const Bytes rom = {0x28, 0xFF, 0x4C, 0x60, 0x91, 0x16, 0x04, 0xB4};
    std::copy(rom.begin(), rom.end(), block.begin() + 1);
    // Byte 0 is a flag byte, bytes 1 to 8 the ROM code, byte 9 the high limit and byte 14 a byte
    // kept in the shared block.
    block[9] = 30;
    block[14] = 0xAB;
    doc.Channel(7).modified = 1;
    // (0x0200 + 173 - 0x0200) / 24 = 7, so any offset within the 24 bytes selects channel 7.
    doc.StoreChannelBlock(block, 0x0200 + 24 * 7 + 5);  // any address inside channel 7's block
    EXPECT_EQ(doc.Channel(7).sensorsn, "28FF4C60911604B4");
    EXPECT_EQ(doc.Channel(7).temphi, "30");
    // Storing the module's copy clears the channel's modified flag.
    EXPECT_EQ(doc.Channel(7).modified, 0);
    EXPECT_EQ(doc.GetChannelBlock()[14], 0xAB);

    doc.Channel(2).sensorsn = "28FF4C60911604B4";
    doc.Channel(2).sensorfamily = 0x28;
    doc.Channel(2).modified = 1;
    doc.BuildChannelBlock(2);
    // Building channel 2 keeps byte 14 from the block last read for channel 7, so that byte is not
    // per channel.
    EXPECT_EQ(doc.GetChannelBlock()[14], 0xAB);  // byte 14 of the block most recently read
    EXPECT_EQ(doc.Channel(2).modified, 0);
}

TEST(Document, ChannelStatusLettersValueAndTheAssignmentBeep)
{
    test::RecordingPrompts prompts;
    CQtmUtilDoc doc(&prompts);
    // Address 0x0600 + 36 is channel 3; the value bytes 0xFF38 read as signed 16-bit give -200.
    doc.StoreChannelStatus(Bytes{0xA7, 0xFF, 0x38}, 0x0600 + 12 * 3);
    ChannelState s = doc.GetChannelState(3);
    EXPECT_EQ(s.status, 0xA7);
    EXPECT_EQ(s.statusLetters, "PFETTS_E");
    EXPECT_EQ(s.value, -200);
    EXPECT_TRUE(prompts.Sounds().empty());  // automatic assignment is off

    doc.Config().apcmode = 1;
    doc.StoreChannelStatus(Bytes{0x1A, 0, 0}, 0x0600 + 12 * 3);  // bit 5 differs from 0xFFFF's
    EXPECT_EQ(doc.GetChannelState(3).statusLetters, "NFDHL__C");
    EXPECT_EQ(prompts.Sounds().size(), 1u);
    doc.StoreChannelStatus(Bytes{0x1A, 0, 0}, 0x0600 + 12 * 3);
    // The same status again makes no sound; 0x3A then flips bit 5 back and beeps once more.
    EXPECT_EQ(prompts.Sounds().size(), 1u);  // no change, no beep
    doc.StoreChannelStatus(Bytes{0x3A, 0, 0}, 0x0600 + 12 * 3);
    EXPECT_EQ(prompts.Sounds().size(), 2u);
}

TEST(Document, ModbusRegistersLandByTheirRange)
{
    CQtmUtilDoc doc;
    // Registers are big-endian: 0x0866 = 2150 and 0xFF38 = -200.
    doc.StoreModbusRegisters(ModbusBlock::Temp, Bytes{0x08, 0x66, 0xFF, 0x38}, 0);
    doc.StoreModbusRegisters(ModbusBlock::StateTemp, Bytes{0x26, 0x22}, 205);
    doc.StoreModbusRegisters(ModbusBlock::SensorSN, Bytes{0x28, 0xFF, 0x4C, 0x60}, 404);  // channel 1, first half
    // Address 805 lands at place[10] and 1295 at place[990], so each Place register holds two
    // entries; the 40 bytes from 990 are cut at 1000.
    doc.StoreModbusRegisters(ModbusBlock::Place, Pattern(10, 'A'), 805);
    // A reply running past the block's end is cut there.
    doc.StoreModbusRegisters(ModbusBlock::Set, Bytes{0, 1, 0, 1, 0, 1}, 1798);
    doc.StoreModbusRegisters(ModbusBlock::Place, Pattern(40, 'a'), 1295);

    const ModbusImage m = doc.GetModbusImage();
    EXPECT_EQ(m.temp[0], 2150);
    EXPECT_EQ(m.temp[1], -200);
    EXPECT_EQ(m.stateTemp[5], 0x2622);
    EXPECT_EQ(m.sensorSN[8], 0x28);
    EXPECT_EQ(m.sensorSN[11], 0x60);
    EXPECT_EQ(m.place[10], 'A');
    EXPECT_EQ(m.place[19], 'A' + 9);
    EXPECT_EQ(m.set[98], 1);
    EXPECT_EQ(m.set[99], 1);
    EXPECT_EQ(m.place[990], 'a');
    EXPECT_EQ(m.place[999], 'a' + 9);

    doc.DeleteContents();
    // DeleteContents zeroes the Modbus image too.
    EXPECT_EQ(doc.GetModbusImage().temp[0], 0);
}

// A worker stores channel states and registers while the GUI thread reads them.
TEST(Document, LiveRecordsCanBeReadWhileAWorkerWrites)
{
    CQtmUtilDoc doc;
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            const std::uint8_t v = static_cast<std::uint8_t>(i);
            doc.StoreChannelStatus(Bytes{0x26, 0, v}, static_cast<std::uint16_t>(0x0600 + 12 * (i % 100)));
            doc.StoreModbusRegisters(ModbusBlock::Temp, Bytes{0, v}, static_cast<std::uint16_t>(i % 100));
        }
    });
    int seen = 0;
    for (int i = 0; i < 2000; ++i) {
        // The sum only needs to be positive; the test exercises concurrent stores and reads.
        seen += doc.GetChannelState(i % 100).status == 0x26;
        seen += doc.GetModbusImage().temp[static_cast<std::size_t>(i % 100)] >= 0;
    }
    worker.join();
    EXPECT_GT(seen, 0);
    // The worker's last store, i = 1999, wrote status 0x26 for channel 1999 % 100 = 99.
    EXPECT_EQ(doc.GetChannelState(99).status, 0x26);
}
