/*
 * Maps the integer fields of the general configuration to their names through member pointers, so
 * a tool can read or set one by name as config.*field.member. The table is fixed;
 * ModuleConfigFields hands out all of it and FindModuleConfigField searches it by exact name.
 */
#include "model/module_config_fields.h"

namespace qtm {

namespace {

using C = ModuleConfig;

// The last flag tells whether the configuration page lets the user change the field; the version
// and cfgByte fields, among others, are marked read only.
constexpr ModuleConfigField kFields[] = {
    {"moduleType", &C::moduleType, false},
    {"hwVersionMinor", &C::hwVersionMinor, false},
    {"hwVersionMajor", &C::hwVersionMajor, false},
    {"fwVersionMinor", &C::fwVersionMinor, false},
    {"fwVersionMajor", &C::fwVersionMajor, false},
    {"baudrate1", &C::baudrate1, true},
    {"bytesize1", &C::bytesize1, false},
    {"stopbits1", &C::stopbits1, true},
    {"parity1", &C::parity1, true},
    {"frameinterval1", &C::frameinterval1, true},
    {"protocol", &C::protocol, false},
    {"bytesize2", &C::bytesize2, false},
    {"stopbits2", &C::stopbits2, false},
    {"parity2", &C::parity2, false},
    {"cfgByte34", &C::cfgByte34, false},
    {"cfgByte35", &C::cfgByte35, false},
    {"cfgByte48", &C::cfgByte48, false},
    {"devaddress", &C::devaddress, true},
    {"sysalarmsnd", &C::sysalarmsnd, true},
    {"cfgFlag83b1", &C::cfgFlag83b1, false},
    {"cfgByte84", &C::cfgByte84, false},
    {"baudrate2", &C::baudrate2, false},
    {"tempreadstep", &C::tempreadstep, true},
    {"dataformat", &C::dataformat, false},
    {"cfgByte88", &C::cfgByte88, false},
    {"cfgByte89", &C::cfgByte89, false},
    {"apcmode", &C::apcmode, true},
    {"singleRead", &C::singleRead, true},
    {"writeThTl", &C::writeThTl, true},
    {"apcmodetemp", &C::apcmodetemp, true},
    {"groupCount", &C::groupCount, false},
};

}  // namespace

std::span<const ModuleConfigField> ModuleConfigFields()
{
    return kFields;
}

const ModuleConfigField* FindModuleConfigField(std::string_view name)
{
    // A linear search: an unknown name gives null, and case must match.
    for (const ModuleConfigField& f : kFields)
        if (f.name == name)
            return &f;
    return nullptr;
}

}  // namespace qtm
