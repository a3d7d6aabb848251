// Device paths a user names: which are terminals, and the stable names of USB adapters.
#include "link/device_paths.h"

#include "pty_pair.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qtm {
namespace {

namespace fs = std::filesystem;

class DevicePathsTest : public ::testing::Test {
protected:
    // The constructor body runs after the members, so temp_ and folder_ already name an existing
    // folder.
    DevicePathsTest() { std::ofstream(folder_ / "plain-file") << "not a device"; }

    test::TempFolder temp_{"qtm-devices"};
    fs::path folder_ = temp_.Path();
    // Provides a real terminal slave device for the positive cases.
    test::PtyPair pty_;
};

TEST_F(DevicePathsTest, OnlyCharacterDevicesAreTerminals)
{
    fs::create_symlink(pty_.SlavePath(), folder_ / "link-to-pty");
    // A link to a name that was never created, so it resolves to nothing.
    fs::create_symlink(folder_ / "gone", folder_ / "dangling");
    const struct {
        std::string path;
        bool terminal;
    } cases[] = {
        {pty_.SlavePath(), true},
        {(folder_ / "link-to-pty").string(), true},
        {(folder_ / "plain-file").string(), false},
        {folder_.string(), false},
        {(folder_ / "dangling").string(), false},
        {"/dev/qtm-no-such-port", false},
        {"", false},
    };
    // A link to the pty counts as a terminal; a regular file, a folder, a dangling link, a missing
    // path and the empty string do not.
    for (const auto& c : cases)
        EXPECT_EQ(IsTerminalDevice(c.path), c.terminal) << c.path;
}

TEST_F(DevicePathsTest, StableLinksAreKeyedByTheDeviceTheyResolveTo)
{
    const fs::path byId = folder_ / "by-id";
    fs::create_directory(byId);
    fs::create_symlink(pty_.SlavePath(), byId / "usb-FTDI_FT232R_USB_UART_A10K3F2M-if00-port0");
    // A relative target is resolved against the by-id folder, so "../plain-file" reaches the file
    // created by the constructor.
    fs::create_symlink("../plain-file", byId / "usb-Prolific_PL2303-if00-port0");  // relative, as udev makes them
    fs::create_symlink(folder_ / "gone", byId / "usb-unplugged");

    // The result maps each resolved target's canonical path to the link's full path; the dangling
    // link yields no entry, hence two.
    const auto links = StableDeviceLinks(byId.string());
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links.at(fs::canonical(pty_.SlavePath()).string()),
              (byId / "usb-FTDI_FT232R_USB_UART_A10K3F2M-if00-port0").string());
    EXPECT_EQ(links.at(fs::canonical(folder_ / "plain-file").string()), (byId / "usb-Prolific_PL2303-if00-port0").string());
    // A missing folder gives an empty map rather than a failure.
    EXPECT_TRUE(StableDeviceLinks((folder_ / "no-such-folder").string()).empty());
}

}  // namespace
}  // namespace qtm
