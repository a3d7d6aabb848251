// qtm-sim: the virtual QTM-502K on a pseudo-terminal, for learning the tool without a module
// and for testing against a real tty.
#include "base/version.h"
#include "sim_command_line.h"

#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    using namespace qtm::sim;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    SimCommandLine commandLine;
    std::string error;
    if (!ParseSimCommandLine(args, commandLine, &error)) {
        std::cerr << "qtm-sim: " << error << "\nTry 'qtm-sim --help'.\n";
        return 2;
    }
    if (commandLine.help) {
        PrintSimUsage(std::cout);
        return 0;
    }
    if (commandLine.version) {
        std::cout << "qtm-sim " << qtm::kVersion << '\n';
        return 0;
    }
    if (commandLine.completionWords) {
        SimCommandLine unused;
        qtm::cmdline::PrintCompletionWords(std::cout, SimProgramTable(unused));
        return 0;
    }
    return RunSimulator(commandLine, "qtm-sim");
}
