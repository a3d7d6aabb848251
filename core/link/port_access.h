// What a Linux user needs to know about a port that would not open: the system's own words for the
// error, and what to do about it where there is something to do (join the device's group; close
// the other program that holds it).
#pragma once

#include "base/string_table.h"

#include <string>

namespace qtm {

// A line break and the system's text for `error`.
std::string SystemErrorLine(int error);

// SystemErrorLine, then for EACCES or EPERM a paragraph naming the
// device's group and how to join it (only when that group may use the device and the user is not
// in it), for EBUSY one saying that another program holds it.
std::string PortAccessHint(int error, const std::string& device, const StringTable& strings);

}  // namespace qtm
