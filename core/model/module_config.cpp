#include "model/module_config.h"

namespace qtm {

void ClearModuleConfig(ModuleConfig& c)
{
    // Versions, the second line format, the bytes no page shows and the two option bits keep
    // their values: only a configuration read changes them.
    c.moduleType = kModuleTypeDefault;
    c.hwVersionText = "---";
    c.fwVersionText = "---";
    c.baudrate1 = 7;
    c.bytesize1 = 3;
    c.stopbits1 = 0;
    c.parity1 = 0;
    c.frameinterval1 = 4;
    c.protocol = 0;
    c.devaddress = 1;
    c.sysalarmsnd = 0;
    c.baudrate2 = 0;
    c.tempreadstep = 1;
    c.dataformat = 0;
    c.apcmode = 0;
    c.apcmodetemp = 0;
    c.groupCount = 0;
    c.groups[0] = 0x10;
    c.groups[1] = 0x28;
}

void ClearModuleDiagnostics(ModuleDiagnostics& d)
{
    const bool countersRead = d.countersRead;  // a clear leaves it
    d = ModuleDiagnostics{};
    d.countersRead = countersRead;
}

}  // namespace qtm
