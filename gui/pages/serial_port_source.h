// The serial devices present now, as the platform (udev, through Qt) lists them.
#pragma once

#include "link/port_list.h"

#include <functional>
#include <vector>

using PortSource = std::function<std::vector<qtm::PortDevice>()>;

std::vector<qtm::PortDevice> PresentSerialPorts();
