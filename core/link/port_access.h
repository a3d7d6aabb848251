// What a Linux user must do about a port that refuses access: join the group that owns it.
#pragma once

#include "base/string_table.h"

#include <string>

namespace qtm {

// For EACCES or EPERM: a paragraph naming the device's group and how to join it; otherwise empty.
std::string PortAccessHint(int error, const std::string& device, const StringTable& strings);

}  // namespace qtm
