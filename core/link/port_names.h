// How a COM port number turns into the name of a device.
#pragma once

#include <string>
#include <string_view>

namespace qtm {

// The Windows rule the module's users know: "COM%d" below 10, "\\.\COM%d" from 10 on.
std::string WindowsPortName(int number);

// Here a port is a tty: COM n is /dev/ttyS(n-1), as the serial driver numbers the same UARTs.
std::string PortDevicePath(int number);
// The other way: n for /dev/ttyS(n-1), 0 for any other device.
int ComPortNumberOfDevice(std::string_view device);

}  // namespace qtm
