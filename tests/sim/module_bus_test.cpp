/*
 * Checks the multi-module bus. The --bus text form gives each member as address:baud with an
 * optional parity letter, and an address may appear only once. Serve hands a Modbus read only to
 * the member at that address that listens at that baud.
 */
#include "sim/frames.h"
#include "sim/module_bus.h"

#include <gtest/gtest.h>

using namespace qtm;
using namespace qtm::sim;

namespace {

// A read of register 1663 (channel 63's enabled flag) from `address`.
Block Read(std::uint8_t address)
{
    // Only the address byte changes, and the CRC is recomputed each time, so a silent bus below
    // means a wrong address or baud, never a bad frame.
    return WithModbusCrc({address, 3, 0x06, 0x7F, 0x00, 0x01});
}

}  // namespace

TEST(ModuleBus, ParsesAddressesBaudsAndParities)
{
    std::vector<BusMember> members;
    std::string error;
    ASSERT_TRUE(ParseBusMembers("3:9600,7:19200:e,12:115200:o", members, &error)) << error;
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].address, 3);
    EXPECT_EQ(members[0].parity, Parity::None);
    EXPECT_EQ(members[1].baud, 19200u);
    EXPECT_EQ(members[1].parity, Parity::Even);
    EXPECT_EQ(members[2].parity, Parity::Odd);
    EXPECT_FALSE(ParseBusMembers("3:9600,3:9600:e", members, &error));
    EXPECT_NE(error.find("two modules at address 3"), std::string::npos) << error;
}

TEST(ModuleBus, EachMemberAnswersAtItsAddressAndOnlyAtItsBaud)
{
    ModuleBus bus({{3, 9600, Parity::None}, {7, 19200, Parity::Even}}, ModuleOptions{});
    const auto answer = bus.Serve(Read(7), 19200);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[0], 7);
    EXPECT_EQ((*answer)[1], 3);
    EXPECT_FALSE(bus.Serve(Read(7), 9600));
    EXPECT_FALSE(bus.Serve(Read(3), 19200));
    EXPECT_TRUE(bus.Serve(Read(3), 9600));
    EXPECT_FALSE(bus.Serve(Read(5), 9600));
}
