// The 1-Wire diagnostics lists of the pages: each line in the colours of its state.
#pragma once

#include "config/bus_diagnostics.h"

#include <vector>

class QListWidget;

// Empties the list and shows the lines; a plain line keeps the list's own colours.
void ShowDiagnosticLines(QListWidget& list, const std::vector<qtm::DiagnosticLine>& lines);
