// The entries of the port list that the connection page offers: "<None>" first, then every serial
// device present, as "NAME    [ DESCRIPTION ] " in the order of their texts, then devices named by
// their path. An entry carries the device to open.
#pragma once

#include <string>
#include <vector>

namespace qtm {

// One device as the platform reports it. A name may be missing; the description may then
// carry a Windows port name in brackets, "USB Serial Port (COM3)".
struct PortDevice {
    std::string name;         // "ttyUSB0", "COM3"
    std::string description;  // "FT232R USB UART"
    std::string devicePath;   // "/dev/ttyUSB0"; empty: COM n's own device
    std::string stablePath{};  // "/dev/serial/by-id/usb-…"; empty when udev gives it none
};

struct PortEntry {
    std::string text;
    std::string devicePath;  // what is opened and saved; empty for "<None>"
    int comPort = 0;         // COM n when the device is one, else 0
    std::string node{};      // the device node behind a stable path; empty when devicePath is it

    friend bool operator==(const PortEntry&, const PortEntry&) = default;
};

inline constexpr const char* kNoPortEntry = "<None>";

// Serial devices are named COM n (n above 0), tty… or rfcomm…; other devices (LPT1, lp0) and
// devices without a name are left out. A device with a stable path is opened by it, so that a
// saved choice follows the adapter, and its text ends in the path's last part to tell two
// adapters of one make apart.
std::vector<PortEntry> BuildPortList(const std::vector<PortDevice>& devices);

// The index of the entry for `devicePath`, by the path it is opened by or by its device node (a
// choice saved before the stable path was known). Without one: "<None>" (0).
int FindPortEntry(const std::vector<PortEntry>& entries, const std::string& devicePath);

// Lists a device the platform did not enumerate (a pseudo-terminal, a network adapter's tty) under
// its own path, unless it is listed already. Returns the index of its entry.
int AddDeviceEntry(std::vector<PortEntry>& entries, const std::string& devicePath);

}  // namespace qtm
