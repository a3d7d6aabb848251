// The verdict of an installation check: one item per thing checked, each good, a warning, unknown
// or a fault, with the evidence that decided it.
#pragma once

#include "base/string_table.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qtm {

// Worse to the right. Unknown: the evidence could not be gathered, so nothing vouches for the
// item; only a fault seen is worse.
enum class Verdict { Good, Warning, Unknown, Fault };

// "good", "warning", "unknown", "fault": the stable names of scripts and JSON.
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
    // "The installation is healthy." or how many warnings and faults were found, and how many
    // items could not be checked.
    std::string Summary(const StringTable& strings) const;
};

}  // namespace qtm
