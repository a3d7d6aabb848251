// read-config: the module's general configuration.
#include "cli.h"
#include "module_session.h"
#include "output.h"

#include "config/module_configuration.h"

#include <iostream>

namespace qtm::cli {

int ReadConfigCommand(Cli& cli, Arguments args)
{
    if (!args.empty())
        return UsageError("read-config", "takes no arguments");
    ModuleSession session(cli);
    if (!session.Open() || !ReadConfiguration(session.ctx))
        return kFailed;
    PrintConfig(std::cout, session.doc, cli.options.json);
    return kOk;
}

}  // namespace qtm::cli
