/*
 * Converts between COM port numbers, Windows port names and /dev/ttyS device paths. It also picks
 * the message text for a port failure by whether the device is one of those UARTs.
 */
#include "link/port_names.h"

#include "base/string_ids.h"
#include "base/text_format.h"

namespace qtm {

std::string WindowsPortName(int number)
{
    return (number < 10 ? "COM" : "\\\\.\\COM") + std::to_string(number);
}

std::string PortDevicePath(int number)
{
    return "/dev/ttyS" + std::to_string(number - 1);
}

int ComPortNumberOfDevice(std::string_view device)
{
    constexpr std::string_view kPrefix = "/dev/ttyS";
    // Only suffixes of 1 to 4 digits pass: "/dev/ttyS10" gives 11, and no index can overflow.
    if (!device.starts_with(kPrefix) || device.size() == kPrefix.size() || device.size() > kPrefix.size() + 4)
        return 0;
    int index = 0;
    for (const char c : device.substr(kPrefix.size())) {
        if (c < '0' || c > '9')
            return 0;
        index = index * 10 + (c - '0');
    }
    return index + 1;
}

std::string PortFailureText(const StringTable& strings, PortFailure failure, int number, const std::string& device,
                            int code)
{
    struct Texts {
        int comPort;
        int device;
    };
    static constexpr Texts kTexts[] = {
        {ids::kPortOpenFailedNumbered, ids::kDeviceOpenFailedNumbered},
        {ids::kPortOpenFailedTryOther, ids::kDeviceOpenFailedTryOther},
        {ids::kPortCloseFailedAtExit, ids::kDeviceCloseFailedAtExit},
    };
    const Texts& texts = kTexts[static_cast<int>(failure)];
    // Each text takes two arguments: the COM number or the device path, then the code. kTexts
    // follows PortFailure's order.
    if (device.empty() || ComPortNumberOfDevice(device) > 0)
        return FormatText(strings.Text(texts.comPort), {number, code});
    return FormatText(strings.Text(texts.device), {device, code});
}

}  // namespace qtm
