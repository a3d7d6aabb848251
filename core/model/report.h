// The configuration report: its lines, and where each goes on the printed pages.
#pragma once

#include "base/string_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace qtm {

class CQtmUtilDoc;

// A line that is exactly this (in any case) starts page 2; it is not printed.
inline constexpr const char* kPageBreakMarker = "e1";
bool IsPageBreak(std::string_view line);

// The module's identity, its general configuration, a page break, then four lines for every
// channel in use that has a sensor. Texts come from `strings`.
std::vector<std::string> BuildReportLines(const CQtmUtilDoc& doc, const StringTable& strings);

}  // namespace qtm
