// The entries of the port list that the connection page offers: "<None>" first, then every serial
// device present, as "NAME    [ DESCRIPTION ] " in the order of their texts. An entry carries the
// device to open.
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
};

struct PortEntry {
    std::string text;
    std::string devicePath;  // empty for "<None>"
    int comPort = 0;         // COM n when the device is one, else 0

    friend bool operator==(const PortEntry&, const PortEntry&) = default;
};

inline constexpr const char* kNoPortEntry = "<None>";

// Serial devices are named COM n (n above 0), tty… or rfcomm…; other devices (LPT1, lp0) and
// devices without a name are left out.
std::vector<PortEntry> BuildPortList(const std::vector<PortDevice>& devices);

// The index of the entry for `devicePath`. Without one: "<None>" (0).
int FindPortEntry(const std::vector<PortEntry>& entries, const std::string& devicePath);

}  // namespace qtm
