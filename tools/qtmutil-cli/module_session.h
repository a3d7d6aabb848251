// A document and a link to the module at --port, ready for the operations.
#pragma once

#include "cli.h"

#include "operation/operation_context.h"

namespace qtm::cli {

class ModuleSession {
public:
    explicit ModuleSession(Cli& cli);
    ~ModuleSession();

    // Opens the port; a failure has been reported.
    bool Open();

    CQtmUtilDoc doc;
    CServiceLink link;
    OperationContext ctx;
};

}  // namespace qtm::cli
