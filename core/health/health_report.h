// The verdict of an installation check: one item per thing checked, each good, a warning or a
// fault, with the evidence that decided it.
#pragma once

#include "base/string_table.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qtm {

enum class Verdict { Good, Warning, Fault };

// "good", "warning", "fault": the stable names of scripts and JSON.
std::string_view VerdictName(Verdict verdict);
// The same in the user's language.
std::string VerdictText(Verdict verdict, const StringTable& strings);

struct HealthItem {
    std::string key;       // what was checked: "link", "configuration", "channel", "modbus", ...
    int channel = -1;      // the channel of a "channel" item
    Verdict verdict = Verdict::Good;
    std::string title;     // in the user's language
    std::vector<std::string> evidence;
    // The evidence as numbers, by name, for scripts.
    std::vector<std::pair<std::string, double>> figures;
};

struct HealthReport {
    std::vector<HealthItem> items;

    Verdict Overall() const;
    int Count(Verdict verdict) const;
    // The first item of `key` (and of `channel` for channel items), or null.
    const HealthItem* Find(std::string_view key, int channel = -1) const;
    // "The installation is healthy." or how many warnings and faults were found.
    std::string Summary(const StringTable& strings) const;
};

}  // namespace qtm
