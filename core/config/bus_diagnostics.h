// The 1-Wire bus diagnostics: search, conversion, bus status, and the five lines that show it.
#pragma once

#include "operation/operation_context.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qtm {

enum class LineColours { Plain, Good, Bad };  // plain: the list's own colours

struct DiagnosticLine {
    int textId;
    std::string text;
    LineColours colours;

    friend bool operator==(const DiagnosticLine&, const DiagnosticLine&) = default;
};

// The five lines D0, D1, D2/3, D4, D5 of a bus flag byte. With a sensor count, D1 names it
// (the configuration page); without, D1 only says sensors were found (the Modbus page).
std::vector<DiagnosticLine> BusFlagLines(int flags, std::optional<int> foundSensors, const StringTable& strings);

struct BusDiagnosticsResult {
    bool ok = false;
    std::vector<DiagnosticLine> lines;  // what the list shows afterwards
};

// Called whenever the list's lines change: emptied before the first request, then the line of a
// failed status read or the five lines, each time before the message box or the end.
using DiagnosticLinesShown = std::function<void(const std::vector<DiagnosticLine>&)>;

// Search, convert, read the bus status, each a step of the progress dialog.
BusDiagnosticsResult ReadBusDiagnostics(OperationContext& ctx, const DiagnosticLinesShown& shown = {});

}  // namespace qtm
