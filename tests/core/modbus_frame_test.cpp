/*
 * Checks Modbus request frames byte for byte, with their CRC, and the expected reply lengths. It
 * then checks how ModbusBlockOf maps a first register to a block, at the edges of each range.
 */
#include "link/modbus_frame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qtm;
using Bytes = std::vector<std::uint8_t>;

TEST(ModbusRequestFrames, MatchIndependentlyComputedFrames)
{
    const auto a = BuildModbusRequest({1, 3, 0, 10});
    EXPECT_EQ(Bytes(a.begin(), a.end()), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    const auto b = BuildModbusRequest({0x11, 4, 1300, 100});
    EXPECT_EQ(Bytes(b.begin(), b.end()), (Bytes{0x11, 0x04, 0x05, 0x14, 0x00, 0x64, 0xB3, 0xB9}));
    // A read of n registers is answered in 5 + 2n bytes: slave, function, byte count, the data and
    // two CRC bytes. For example, 100 registers give 205 and 80 give 165.
    EXPECT_EQ(ModbusReplyLength({1, 3, 0, 100}), 205u);
    EXPECT_EQ(ModbusReplyLength({1, 3, 400, 80}), 165u);
}

struct BlockCase {
    std::uint16_t firstRegister;
    std::optional<ModbusBlock> block;
};

class ModbusBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ModbusBlocks, ByTheRangeOfTheFirstRegister)
{
    EXPECT_EQ(ModbusBlockOf(GetParam().firstRegister), GetParam().block);
}

// The cases sit at range edges: 0–199 is Temp, 200 is StateTemp and 400–799 is SensorSN. From 1800
// up there is no block, right to 65535.
INSTANTIATE_TEST_SUITE_P(Ranges, ModbusBlocks,
                         ::testing::Values(BlockCase{0, ModbusBlock::Temp}, BlockCase{199, ModbusBlock::Temp},
                                           BlockCase{200, ModbusBlock::StateTemp},
                                           BlockCase{399, ModbusBlock::SensorType},
                                           BlockCase{400, ModbusBlock::SensorSN}, BlockCase{799, ModbusBlock::SensorSN},
                                           BlockCase{800, ModbusBlock::Place}, BlockCase{1299, ModbusBlock::Place},
                                           BlockCase{1300, ModbusBlock::TempLo}, BlockCase{1450, ModbusBlock::TempHi},
                                           BlockCase{1500, ModbusBlock::TempOffset},
                                           BlockCase{1600, ModbusBlock::Enable}, BlockCase{1799, ModbusBlock::Set},
                                           BlockCase{1800, std::nullopt}, BlockCase{65535, std::nullopt}));
