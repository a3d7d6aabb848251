// simulate [qtm-sim options]: the virtual module, as qtm-sim runs it.
#include "cli.h"

#include "base/version.h"

#include "sim/command_line.h"

#include <iostream>

namespace qtm::cli {

int SimulateCommand(Cli&, Arguments args)
{
    sim::SimCommandLine commandLine;
    std::string error;
    if (!sim::ParseSimCommandLine(args, commandLine, &error))
        return UsageError("simulate", error);
    if (commandLine.help) {
        std::cout << sim::kSimUsage;
        return kOk;
    }
    if (commandLine.version) {
        std::cout << "qtmutil-cli " << kVersion << '\n';
        return kOk;
    }
    return sim::RunSimulator(commandLine, "qtmutil-cli simulate");
}

}  // namespace qtm::cli
