// The port list's entries: which devices are listed, under which name, in which order, and
// which entry a device selects.
#include "link/port_list.h"

#include <gtest/gtest.h>

namespace qtm {
namespace {

// Collects the entry texts so that the order of the list can be checked in one comparison.
std::vector<std::string> Texts(const std::vector<PortEntry>& entries)
{
    std::vector<std::string> texts;
    for (const PortEntry& e : entries)
        texts.push_back(e.text);
    return texts;
}

TEST(PortList, NoDeviceLeavesOnlyNone)
{
    // Even with no devices, the list holds the "<None>" entry, whose path is empty and whose COM
    // number is 0.
    const auto entries = BuildPortList({});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (PortEntry{"<None>", "", 0}));
    // An unknown device gives index 0, so "<None>" is what gets selected when nothing matches.
    EXPECT_EQ(FindPortEntry(entries, "/dev/ttyUSB0"), 0);
}

TEST(PortList, EntryTextAndDevice)
{
    const auto entries = BuildPortList({{"ttyUSB0", "FT232R USB UART", "/dev/ttyUSB0"}});
    ASSERT_EQ(entries.size(), 2u);
    // The text is the name, four spaces, then the description in "[ ... ] " with a trailing space.
    // A ttyUSB device gets COM number 0.
    EXPECT_EQ(entries[1], (PortEntry{"ttyUSB0    [ FT232R USB UART ] ", "/dev/ttyUSB0", 0}));
}

TEST(PortList, NameFromTheDescription)
{
    // With no name, "COM1" is taken from the brackets in the description. With no path, COMn maps
    // to /dev/ttyS(n-1) and keeps COM number n.
    const auto entries = BuildPortList({{"", "Communications Port (COM1)", ""}});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], (PortEntry{"COM1    [ Communications Port (COM1) ] ", "/dev/ttyS0", 1}));
}

TEST(PortList, NonSerialAndNamelessDevicesAreLeftOut)
{
    // The printer ports, the entry with neither a name nor a COM name in its description, and COM0
    // are all left out. ttyS3 stays, with COM number 4 (ttySn gives n+1).
    const auto entries = BuildPortList({{"LPT1", "Printer Port (LPT1)", "/dev/lp0"},
                                        {"lp0", "parallel", "/dev/lp0"},
                                        {"", "no name at all", "/dev/x"},
                                        {"COM0", "zero", ""},
                                        {"ttyS3", "16550A", "/dev/ttyS3"}});
    EXPECT_EQ(Texts(entries), (std::vector<std::string>{"<None>", "ttyS3    [ 16550A ] "}));
    EXPECT_EQ(entries[1].comPort, 4);
}

TEST(PortList, SortedByTextSoComTenComesBeforeComTwo)
{
    // The sort compares text, so "COM10" comes before "COM2"; COM10 maps to /dev/ttyS9.
    const auto entries = BuildPortList({{"COM2", "b", ""}, {"ttyUSB0", "c", "/dev/ttyUSB0"}, {"COM10", "a", ""}});
    EXPECT_EQ(Texts(entries), (std::vector<std::string>{"<None>", "COM10    [ a ] ", "COM2    [ b ] ",
                                                        "ttyUSB0    [ c ] "}));
    EXPECT_EQ(entries[1].devicePath, "/dev/ttyS9");
}

TEST(PortList, FindsTheEntryOfADevice)
{
    const auto entries = BuildPortList({{"ttyUSB0", "a", "/dev/ttyUSB0"}, {"ttyS4", "b", "/dev/ttyS4"}});
    EXPECT_EQ(FindPortEntry(entries, "/dev/ttyS4"), 1);  // ttyS4 sorts before ttyUSB0
    EXPECT_EQ(FindPortEntry(entries, "/dev/ttyUSB0"), 2);
    // A device that is not listed, and an empty path, both select "<None>".
    EXPECT_EQ(FindPortEntry(entries, "/dev/ttyS5"), 0);
    EXPECT_EQ(FindPortEntry(entries, ""), 0);
}

TEST(PortList, AnAdapterWithAStablePathIsOpenedByItAndFoundByItsNodeToo)
{
    const std::string stable = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3F2M-if00-port0";
    // The fourth field is a stable path. Its last component is added after the bracket, and the
    // entry opens the stable path, while a lookup by the node path still finds the entry.
    const auto entries = BuildPortList({{"ttyUSB0", "FT232R USB UART", "/dev/ttyUSB0", stable},
                                        {"ttyUSB1", "FT232R USB UART", "/dev/ttyUSB1"}});
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].text, "ttyUSB0    [ FT232R USB UART ]  usb-FTDI_FT232R_USB_UART_A10K3F2M-if00-port0");
    EXPECT_EQ(entries[1].devicePath, stable);
    EXPECT_EQ(FindPortEntry(entries, stable), 1);
    EXPECT_EQ(FindPortEntry(entries, "/dev/ttyUSB0"), 1);  // saved before the stable path was known
    EXPECT_EQ(FindPortEntry(entries, "/dev/ttyUSB1"), 2);
}

TEST(PortList, ADeviceTheListLacksIsAddedUnderItsPathOnce)
{
    auto entries = BuildPortList({{"ttyS0", "16550A", "/dev/ttyS0"}});
    // An unlisted path is appended, with the path as both text and device, and its new index is
    // returned. A repeated or already listed path returns its existing index. /dev/ttyS11 gets COM
    // number 12. An empty path returns 0 and adds nothing, so the list ends with 4 entries.
    EXPECT_EQ(AddDeviceEntry(entries, "/dev/pts/7"), 2);
    EXPECT_EQ(entries[2], (PortEntry{"/dev/pts/7", "/dev/pts/7", 0}));
    EXPECT_EQ(AddDeviceEntry(entries, "/dev/pts/7"), 2);
    EXPECT_EQ(AddDeviceEntry(entries, "/dev/ttyS0"), 1);
    EXPECT_EQ(AddDeviceEntry(entries, "/dev/ttyS11"), 3);
    EXPECT_EQ(entries[3].comPort, 12);
    EXPECT_EQ(AddDeviceEntry(entries, ""), 0);
    EXPECT_EQ(entries.size(), 4u);
}

}  // namespace
}  // namespace qtm
