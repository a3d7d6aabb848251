// The virtual module's Modbus side, checked by an independent master: libmodbus.
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <modbus/modbus.h>

#include <cerrno>

using namespace qtm::sim;

namespace {

class ModbusSide : public ::testing::Test {
protected:
    // A virtual module with the fixed seed 5, reached by libmodbus as RTU slave 1 at 9600 baud,
    // 8N1, with a 500 ms reply time-out.
    void SetUp() override
    {
        VirtualModuleOptions options;
        options.module.seed = 5;
        module_ = std::make_unique<VirtualModule>(options);
        std::string error;
        ASSERT_TRUE(module_->Start(&error)) << error;
        ctx_ = modbus_new_rtu(module_->DevicePath().c_str(), 9600, 'N', 8, 1);
        ASSERT_NE(ctx_, nullptr);
        modbus_set_response_timeout(ctx_, 0, 500000);
        ASSERT_EQ(modbus_set_slave(ctx_, 1), 0);
        ASSERT_EQ(modbus_connect(ctx_), 0) << modbus_strerror(errno);
    }

    // ctx_ stays null when SetUp stopped before creating it, so only a created context is closed
    // and freed.
    void TearDown() override
    {
        if (ctx_ != nullptr) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
    }

    // Reads registers [first, first + count) with function 3 (or 4), in pieces of at most 100.
    std::vector<std::uint16_t> ReadRange(int first, int count, bool input = false)
    {
        std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
        // A failed piece stops the loop and leaves the later values zero, while the EXPECT marks
        // the test as failed.
        for (int done = 0; done < count;) {
            const int n = std::min(100, count - done);
            const int got = input ? modbus_read_input_registers(ctx_, first + done, n, values.data() + done)
                                  : modbus_read_registers(ctx_, first + done, n, values.data() + done);
            EXPECT_EQ(got, n) << "registers " << first + done << ": " << modbus_strerror(errno);
            if (got != n)
                break;
            done += n;
        }
        return values;
    }

    std::unique_ptr<VirtualModule> module_;
    modbus_t* ctx_ = nullptr;
};

std::uint16_t Word(std::uint8_t high, std::uint8_t low)
{
    return static_cast<std::uint16_t>((high << 8) | low);
}

}  // namespace

TEST_F(ModbusSide, EveryRangeHoldsTheModulesMemory)
{
    const ModuleMemory m = module_->Memory();
    const int n = m.ChannelCount();
    const auto values = ReadRange(0, n);
    const auto status = ReadRange(200, n);
    const auto types = ReadRange(300, n);
    const auto roms = ReadRange(400, 4 * n);
    const auto places = ReadRange(800, 5 * n);
    const auto lo = ReadRange(1300, n);
    const auto hi = ReadRange(1400, n);
    const auto correction = ReadRange(1500, n);
    const auto enabled = ReadRange(1600, n, true);  // function 4 reads the same map
    const auto assigned = ReadRange(1700, n);
    // Every range must have read in full before any value is compared.
    ASSERT_FALSE(HasFailure());

    for (int k = 0; k < n; ++k) {
        const auto block = m.Channel(k);
        // A channel counts as having a sensor unless block bytes 1 and 2 are both 0xFF.
        const bool sensor = block[1] != 0xFF || block[2] != 0xFF;
        SCOPED_TRACE("channel " + std::to_string(k));
        EXPECT_EQ(values[k], static_cast<std::uint16_t>(m.Value(k)));
        // Only channel 0's status carries the bus status byte, in its high half.
        const std::uint16_t flags = k == 0 ? static_cast<std::uint16_t>(m.busStatus[1] << 8) : 0;
        // A channel without a sensor reads 0xFFFF; channel 0 keeps the bus flags above a low byte
        // of 0xFF.
        EXPECT_EQ(status[k], sensor ? flags | m.Status(k)[0] : (k == 0 ? flags | 0xFF : 0xFFFF));
        EXPECT_EQ(types[k], Word(block[1], block[13]));
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(roms[4 * k + r], Word(block[1 + 2 * r], block[2 + 2 * r]));
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(places[5 * k + r], Word(block[15 + 2 * r], block[16 + 2 * r]));
        // Bytes 15 to 23 are nine, so the fifth word has block[23] high and zero low.
        EXPECT_EQ(places[5 * k + 4], Word(block[23], 0));
        // block[12] is sign-extended, e.g. 0xFE reads as 0xFFFE.
        EXPECT_EQ(correction[k], static_cast<std::uint16_t>(static_cast<std::int8_t>(block[12])));
        EXPECT_EQ(enabled[k], (block[0] >> 1) & 1);
        EXPECT_EQ(assigned[k], block[0] & 1);
    }
    // Limits: signed on temperature sensors, unsigned bytes elsewhere.
    EXPECT_EQ(lo[1], 5);
    EXPECT_EQ(hi[2], 30);
    EXPECT_EQ(hi[5], 105);  // DS2438Z barometer, in tens of hPa
    // 0xF6 in byte 10 of channel 0 is -10 as a signed byte and reads back at 1300 as 0xFFF6.
    module_->Change([](ModuleState& s) { s.memory.Channel(0)[10] = 0xF6; });
    EXPECT_EQ(ReadRange(1300, 1)[0], static_cast<std::uint16_t>(-10));
}

TEST_F(ModbusSide, IllegalAddressesAndCountsRaiseExceptions)
{
    std::uint16_t dest[130];
    // Address 100 is neither a value nor a status register, so the module answers with an illegal
    // data address.
    EXPECT_EQ(modbus_read_registers(ctx_, 100, 2, dest), -1);  // between values and statuses
    EXPECT_EQ(errno, EMBXILADD);
    // 1799 is the last register of the map, so a count of 2 overruns it by one.
    EXPECT_EQ(modbus_read_registers(ctx_, 1799, 2, dest), -1);  // runs past the map
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(modbus_read_registers(ctx_, 1800, 1, dest), -1);
    EXPECT_EQ(errno, EMBXILADD);
    std::uint8_t bits[8];
    // Reading coils is not served at all, hence the illegal function exception.
    EXPECT_EQ(modbus_read_bits(ctx_, 0, 8, bits), -1);  // function 1
    EXPECT_EQ(errno, EMBXILFUN);
}

TEST_F(ModbusSide, FramesForAnotherSlaveGoUnanswered)
{
    std::uint16_t dest[4];
    ASSERT_EQ(modbus_set_slave(ctx_, 2), 0);
    EXPECT_EQ(modbus_read_registers(ctx_, 0, 4, dest), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    // The slave address follows the module's configuration.
    module_->Change([](ModuleState& s) { s.memory.config[cfg::kDeviceAddress] = 2; });
    EXPECT_EQ(modbus_read_registers(ctx_, 0, 4, dest), 4);
}

TEST_F(ModbusSide, TheSwitchInServicePositionSilencesModbus)
{
    std::uint16_t dest[4];
    module_->SetMode(Sw1Mode::Service);
    EXPECT_EQ(modbus_read_registers(ctx_, 0, 4, dest), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    module_->SetMode(Sw1Mode::Modbus);
    // Drop anything left from the unanswered read, so no leftover bytes are taken into the next
    // reply.
    modbus_flush(ctx_);
    EXPECT_EQ(modbus_read_registers(ctx_, 0, 4, dest), 4);
}
