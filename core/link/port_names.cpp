#include "link/port_names.h"

namespace qtm {

std::string WindowsPortName(int number)
{
    return (number < 10 ? "COM" : "\\\\.\\COM") + std::to_string(number);
}

std::string PortDevicePath(int number)
{
    return "/dev/ttyS" + std::to_string(number - 1);
}

}  // namespace qtm
