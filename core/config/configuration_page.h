// What the configuration page shows and enables, without its window: the module line, the list
// of searched groups, and the page's enable rule.
#pragma once

#include "base/string_table.h"
#include "model/module_config.h"

#include <span>
#include <string>
#include <vector>

namespace qtm {

// "%d - %s": the module type and its name. Types below 100 are unknown; the name table ends with
// entry 11, which every larger type shares.
std::string ModuleLineText(const ModuleConfig& config, const StringTable& strings);

// One line per searched group, "%02X - " and whether the module supports the family.
std::vector<std::string> GroupListLines(const ModuleConfig& config, const StringTable& strings);

// A drop list of the page with fixed items: the field its index sets and its items' texts. The
// RS485 baud rate list (baudrate1) is built from BaudRateList() instead.
struct ConfigurationList {
    int controlId;
    const char* field;
    std::span<const int> items;
};

std::span<const ConfigurationList> ConfigurationLists();

// How a control follows the page's enable flag (a configuration read, or a file loaded).
enum class EnableRule {
    Always,      // enabled whatever the flag
    Never,       // shown but never enabled
    Hidden,      // disabled and never shown
    WithFlag,    // enabled exactly when the flag is set
};

struct ControlEnable {
    int id;
    EnableRule rule;
};

// Every control the enable operation touches.
std::span<const ControlEnable> ConfigurationPageEnables();

inline bool IsEnabled(EnableRule rule, bool flag)
{
    return rule == EnableRule::Always || (rule == EnableRule::WithFlag && flag);
}

}  // namespace qtm
