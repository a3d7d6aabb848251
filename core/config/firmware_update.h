// Replacing the module's firmware with the image of a firmware file.
#pragma once

#include "config/firmware_file.h"
#include "operation/operation_context.h"

#include <functional>

namespace qtm {

enum class FirmwareUpdateResult {
    Done,          // every page sent and the module confirmed the reload
    FileRefused,   // the file cannot be used; nothing was sent
    Cancelled,     // a question was answered No, or the module's version could not be read
    Failed,        // a request failed during the upload
};

// Checks the file, reads the module's configuration for its version, asks, then sends the
// begin command, pages 0 to N and the end command. The read is `readConfiguration` when given (a
// page's own read command, which shows what it read), else the plain read; true when it read.
FirmwareUpdateResult UpdateFirmware(OperationContext& ctx, const std::string& path,
                                    const std::function<bool()>& readConfiguration = {});

}  // namespace qtm
