// The integer fields of the general configuration by name, for tools that print or set them.
#pragma once

#include "model/module_config.h"

#include <span>
#include <string_view>

namespace qtm {

struct ModuleConfigField {
    std::string_view name;
    int ModuleConfig::*member;
    bool editable;  // the configuration page lets the user change it
};

// In the order of the model; the texts, busStatusByte6 and the groups are not among them.
std::span<const ModuleConfigField> ModuleConfigFields();

const ModuleConfigField* FindModuleConfigField(std::string_view name);

}  // namespace qtm
