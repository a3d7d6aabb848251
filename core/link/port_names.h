// How a COM port number turns into the name of a device.
#pragma once

#include "base/string_table.h"

#include <string>
#include <string_view>

namespace qtm {

// The Windows rule the module's users know: "COM%d" below 10, "\\.\COM%d" from 10 on.
std::string WindowsPortName(int number);

// Here a port is a tty: COM n is /dev/ttyS(n-1), as the serial driver numbers the same UARTs.
std::string PortDevicePath(int number);
// The other way: n for /dev/ttyS(n-1), 0 for any other device.
int ComPortNumberOfDevice(std::string_view device);

// The failures told about a port; each has a text naming COM n and one naming the device.
enum class PortFailure { Open, OpenTryOther, CloseAtExit };

// A message names the port as the user knows it: COM n for the serial driver's UARTs (and while
// no device is chosen), the device itself for anything else, a USB adapter or a pseudo-terminal.
std::string PortFailureText(const StringTable& strings, PortFailure failure, int number, const std::string& device,
                            int code);

}  // namespace qtm
