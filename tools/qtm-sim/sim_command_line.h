// The command line of the virtual module, shared by qtm-sim and `qtmutil-cli simulate`.
#pragma once

#include "option_table.h"

#include "sim/virtual_module.h"

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qtm::sim {

struct SimCommandLine {
    VirtualModuleOptions options;
    bool steady = false;   // --steady: values stay close to their nominal values (RunSimulator moves them otherwise)
    bool verbose = false;  // print every request and reply
    bool help = false;
    bool version = false;
    bool completionWords = false;  // --completion-words: what the shell's completion offers
};

// The options, each keeping its value in `out`.
std::vector<cmdline::Option> SimOptions(SimCommandLine& out);
// qtm-sim as one table.
cmdline::ProgramTable SimProgramTable(SimCommandLine& out);

// The help of the options, with what the module is and does.
void PrintSimUsage(std::ostream& out);

// Parses the options (without the program name); false with the reason in *error.
bool ParseSimCommandLine(std::span<const std::string_view> args, SimCommandLine& out, std::string* error);

// Starts the module, prints its device on standard output and serves until SIGINT, SIGTERM or
// SIGHUP. Returns the exit status.
int RunSimulator(SimCommandLine& commandLine, std::string_view program);

}  // namespace qtm::sim
