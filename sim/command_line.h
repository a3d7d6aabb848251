// The command line of the virtual module, shared by qtm-sim and `qtmutil-cli simulate`.
#pragma once

#include "sim/virtual_module.h"

#include <span>
#include <string>
#include <string_view>

namespace qtm::sim {

extern const char* const kSimUsage;

struct SimCommandLine {
    VirtualModuleOptions options;
    bool steady = false;   // --steady: values stay close to their nominal values (RunSimulator moves them otherwise)
    bool verbose = false;  // print every request and reply
    bool help = false;
    bool version = false;
};

// Parses the options (without the program name); false with the reason in *error.
bool ParseSimCommandLine(std::span<const std::string_view> args, SimCommandLine& out, std::string* error);

// Starts the module, prints its device on standard output and serves until SIGINT, SIGTERM or
// SIGHUP. Returns the exit status.
int RunSimulator(SimCommandLine& commandLine, std::string_view program);

}  // namespace qtm::sim
