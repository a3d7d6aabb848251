// What a Linux user needs to know about a port that would not open: the system's own words for the
// error, and what to do about it where there is something to do (join the device's group; close
// the other program that holds it).
#pragma once

#include "base/string_table.h"

#include <string>

namespace qtm {

// Whether a device server's words, as it turned a connection away, say that its port is held by
// another client (ser2net: "Port already in use"; others say busy).
bool SaysThePortIsTaken(const std::string& words);

// What a device server's words, as it turned a connection away (CCSerial::FarEndSaid), tell the
// user, as a paragraph: busy with another client, or only what it said; empty without words.
std::string FarEndHint(const std::string& device, const std::string& farEndSaid, const StringTable& strings);

// A line break and the system's text for `error`.
std::string SystemErrorLine(int error);

// SystemErrorLine, then for EACCES or EPERM a paragraph naming the
// device's group and how to join it (only when that group may use the device and the user is not
// in it), for EBUSY one saying that another program holds it. For a port on the network, what
// the error means there, or the FarEndHint of what its far end said as it turned the connection
// away.
std::string PortAccessHint(int error, const std::string& device, const StringTable& strings,
                           const std::string& farEndSaid = {});

}  // namespace qtm
