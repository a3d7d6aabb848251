/*
 * Turns the platform's device list into the entries of the port list. It keeps serial names, fills
 * in the path and COM number each entry needs, sorts the entries, and puts "<None>" in front, so
 * index 0 is that entry. FindPortEntry and AddDeviceEntry work on this list, skipping or keeping
 * that first entry.
 */
#include "link/port_list.h"

#include "link/port_names.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace qtm {

namespace {

// "COM7" from "USB Serial Port (COM7)".
std::string NameFromDescription(const std::string& description)
{
    const std::size_t open = description.find("(COM");
    if (open == std::string::npos)
        return {};
    const std::size_t close = description.find(')', open);
    return close == std::string::npos ? std::string() : description.substr(open + 1, close - open - 1);
}

int ComNumber(const std::string& name)
{
    if (name.rfind("COM", 0) != 0)
        return 0;
    // strtol stops at the first non-digit: "COM12" gives 12, while "COM" or "COMX" gives 0, which
    // IsSerialName does not take as a COM port.
    return static_cast<int>(std::strtol(name.c_str() + 3, nullptr, 10));
}

bool IsSerialName(const std::string& name)
{
    return ComNumber(name) > 0 || name.rfind("tty", 0) == 0 || name.rfind("rfcomm", 0) == 0;
}

}  // namespace

std::vector<PortEntry> BuildPortList(const std::vector<PortDevice>& devices)
{
    std::vector<PortEntry> ports;
    for (const PortDevice& device : devices) {
        const std::string name = device.name.empty() ? NameFromDescription(device.description) : device.name;
        if (!IsSerialName(name))
            continue;
        const int com = ComNumber(name);
        if (device.devicePath.empty() && com == 0)
            continue;  // a tty name without its device cannot be opened
        PortEntry entry;
        entry.text = name + "    [ " + device.description + " ] ";
        // A COM port without a path opens the serial driver's UART: COM3 becomes /dev/ttyS2, whose
        // number maps back to 3 on the next line.
        entry.devicePath = !device.devicePath.empty() ? device.devicePath : PortDevicePath(com);
        entry.comPort = com > 0 ? com : ComPortNumberOfDevice(entry.devicePath);
        if (!device.stablePath.empty()) {
            entry.text += " " + device.stablePath.substr(device.stablePath.find_last_of('/') + 1);
            // The stable path becomes the path opened and saved, and the node it points to moves
            // into node, where FindPortEntry still finds a choice saved by the node.
            entry.node = std::exchange(entry.devicePath, device.stablePath);
        }
        ports.push_back(std::move(entry));
    }
    // Sorted as a sorted list box sorts: by text, without regard to case.
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    // The sort is stable, so entries whose texts differ only in case keep the platform's order.
    std::stable_sort(ports.begin(), ports.end(), [&](const PortEntry& a, const PortEntry& b) {
        return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                            [&](char x, char y) { return lower(x) < lower(y); });
    });

    std::vector<PortEntry> entries{{kNoPortEntry, {}, 0}};
    entries.insert(entries.end(), ports.begin(), ports.end());
    return entries;
}

int FindPortEntry(const std::vector<PortEntry>& entries, const std::string& devicePath)
{
    if (devicePath.empty())
        return 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i].devicePath == devicePath || entries[i].node == devicePath)
            return static_cast<int>(i);
    return 0;
}

int AddDeviceEntry(std::vector<PortEntry>& entries, const std::string& devicePath)
{
    // An empty path, or one already listed, adds nothing. A new entry goes last, after the sorted
    // ones, named by its own path.
    if (const int listed = FindPortEntry(entries, devicePath); listed != 0 || devicePath.empty())
        return listed;
    entries.push_back({devicePath, devicePath, ComPortNumberOfDevice(devicePath)});
    return static_cast<int>(entries.size()) - 1;
}

}  // namespace qtm
