// The module's diagnostic counters: reading the three groups and resetting them.
#pragma once

#include "operation/operation_context.h"

#include <functional>
#include <string>
#include <vector>

namespace qtm {

enum class CounterGroup { Rs485, Restarts, OneWire };
enum class CounterReset { Rs485, Watchdog, PowerOn, Button, BrownOut, OneWire };

struct CounterReadResult {
    bool ok = false;
    // Lines for the top of the 1-Wire diagnostics list (a failed 1-Wire read has two).
    std::vector<std::string> diagnosticLines;
};

// Called with the outcome once the progress has closed and before any message box, so that the
// displays already say what the box then explains.
using CounterReadShown = std::function<void(const CounterReadResult&)>;

// Reads one group into the document and sets its flag as the page does.
CounterReadResult ReadCounters(OperationContext& ctx, CounterGroup group, const CounterReadShown& shown = {});

// Asks (warning when the group was not read, then confirmation), writes zeros and marks the
// counters as not read. True when the module reset them.
bool ResetCounter(OperationContext& ctx, CounterReset which);

// A counter as its display shows it: "%d", or "---" for one not read.
std::string CounterText(int value);

}  // namespace qtm
