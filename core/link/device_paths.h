// Serial devices by path: whether a path names one, and the stable names udev gives USB adapters.
#pragma once

#include <map>
#include <string>

namespace qtm {

// udev's links named after an adapter's make and serial number; they stay the same whichever
// socket the adapter is plugged into and whatever ttyUSB number it gets.
inline constexpr const char* kStableDeviceFolder = "/dev/serial/by-id";

// Whether `path` (a link is followed) is a character device, as every terminal is: a UART, a USB
// adapter, a pseudo-terminal. Regular files and missing paths are not.
bool IsTerminalDevice(const std::string& path);

// The links in `folder`, keyed by the device each resolves to: "/dev/ttyUSB0" ->
// "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3F2M-if00-port0". Empty without the folder.
std::map<std::string, std::string> StableDeviceLinks(const std::string& folder = kStableDeviceFolder);

}  // namespace qtm
