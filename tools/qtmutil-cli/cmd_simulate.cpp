// simulate [qtm-sim options]: the virtual module, as qtm-sim runs it.
#include "cli.h"

#include "base/version.h"

#include "sim_command_line.h"

#include <iostream>

namespace qtm::cli {

namespace {

// Help, the version and completion words are answered in that order and return at once. Only
// without any of them does the simulator run.
int Simulate(Cli&, const sim::SimCommandLine& options, Operands)
{
    if (options.help) {
        sim::PrintSimUsage(std::cout);
        return kOk;
    }
    if (options.version) {
        std::cout << "qtmutil-cli " << kVersion << '\n';
        return kOk;
    }
    if (options.completionWords) {
        // SimProgramTable needs options to bind its lambdas to. Only the table's words are printed
        // here, so these options are never read.
        sim::SimCommandLine unused;
        cmdline::PrintCompletionWords(std::cout, sim::SimProgramTable(unused));
        return kOk;
    }
    // A mutable copy is made because the parsed options arrive as const, while RunSimulator takes
    // them by non-const reference.
    sim::SimCommandLine commandLine = options;
    return sim::RunSimulator(commandLine, "qtmutil-cli simulate");
}

}  // namespace

std::unique_ptr<Command> SimulateCommand()
{
    // The false in the info means simulate needs no --port.
    return MakeCommand({"simulate", "", "run the virtual module and print its device (see simulate --help)", false},
                       sim::SimOptions, Simulate);
}

}  // namespace qtm::cli
