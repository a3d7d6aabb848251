// The installation check: reads the module's configuration, its counters twice an interval
// apart, the 1-Wire bus, every assigned channel's status and, when asked, a short Modbus poll,
// and judges each. The user's document is left as it was: the readings go to a document of
// their own.
#pragma once

#include "health/health_report.h"
#include "operation/operation_context.h"

#include <chrono>

namespace qtm {

struct InstallationCheckOptions {
    std::chrono::milliseconds interval{10000};  // between the two counter reads
    // The module answers Modbus only when its SW1 switch lets it; a silent Modbus side is then
    // only a warning.
    bool modbus = true;
};

// Reads, with a progress dialog, and judges. The link's failures go to its status text meanwhile,
// not to message boxes: the report names them.
HealthReport CheckInstallation(OperationContext& ctx, const InstallationCheckOptions& options);

}  // namespace qtm
