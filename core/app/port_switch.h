// The connection page's rules for the module's port: which port is opened at start, and what
// happens when the user picks another one and it cannot be opened.
#pragma once

#include "base/prompts.h"
#include "base/string_table.h"

#include <optional>
#include <string>

namespace qtm {

// What the rules need of the program: the service link's port, as the main window keeps it.
class IModulePort {
public:
    virtual ~IModulePort() = default;
    // 1 open; otherwise the failure has been shown.
    virtual int OpenPort() = 0;
    // 1 closed (or not open); otherwise the failure has been shown.
    virtual int ClosePort() = 0;
    // Chooses the port that the next OpenPort opens; returns the port number in force.
    virtual int SetPort(int number, const std::string& device) = 0;
};

// The port the page shows: a number and its device; no device is the "<None>" entry.
struct PagePort {
    int number = 0;
    std::string device;

    bool operator==(const PagePort&) const = default;
};

// At start: the saved port is opened when it is present; otherwise the user is told to choose
// another and the page shows none. Returns what the page shows.
PagePort OpenPortAtStart(IModulePort& port, const StringTable& strings, IPrompts& prompts,
                         const PagePort& saved, bool present);

// The user picked `chosen` while the page showed `current`. The old port is closed and the new
// one opened; when that fails the old one is opened again, and when that fails too the page shows
// none. Picking "<None>" leaves the open port as it is. Nothing when the old port would not close
// (the link has told why): the page keeps its port.
std::optional<PagePort> SwitchPort(IModulePort& port, const StringTable& strings, IPrompts& prompts,
                                   const PagePort& current, const PagePort& chosen);

}  // namespace qtm
