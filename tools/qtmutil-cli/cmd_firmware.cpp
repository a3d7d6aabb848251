// firmware FILE.bin: replaces the module's firmware.
#include "cli.h"
#include "module_session.h"

#include "config/firmware_update.h"

namespace qtm::cli {

int FirmwareCommand(Cli& cli, Arguments args)
{
    if (args.size() != 1)
        return UsageError("firmware", "takes the firmware file");
    ModuleSession session(cli);
    if (!session.Open())
        return kFailed;
    switch (UpdateFirmware(session.ctx, std::string(args[0]))) {
    case FirmwareUpdateResult::Done: return kOk;
    case FirmwareUpdateResult::FileRefused: return kUsage;
    default: return kFailed;
    }
}

}  // namespace qtm::cli
