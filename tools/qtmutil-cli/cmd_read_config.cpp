// read-config: the module's general configuration.
#include "cli.h"
#include "module_session.h"
#include "output.h"

#include "config/module_configuration.h"

#include <iostream>

namespace qtm::cli {

namespace {

// The configuration is read only when the session opened; either failure exits kFailed. --json
// chooses JSON or text output.
int ReadConfig(Cli& cli, Operands)
{
    ModuleSession session(cli);
    if (!session.Open() || !ReadConfiguration(session.ctx))
        return kFailed;
    PrintConfig(std::cout, session.doc, cli.options.json);
    return kOk;
}

}  // namespace

std::unique_ptr<Command> ReadConfigCommand()
{
    return MakeCommand({"read-config", "", "print the module's general configuration", true}, ReadConfig);
}

}  // namespace qtm::cli
