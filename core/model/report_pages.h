// Where the report's lines, header and footer go on each printed page. Coordinates are in
// 0.1 mm with y growing upward, as on the printer's page; the GUI only draws what this says.
#pragma once

#include "base/string_table.h"

#include <string>
#include <vector>

namespace qtm {

struct PageRect {
    int left;
    int right;
    int top;     // above bottom: y grows upward
    int bottom;
};

enum class ReportFont { Body, Footer };  // 4 mm and 2.5 mm Arial, heaviest weight

struct PlacedText {
    int x;
    int y;
    ReportFont font;
    std::string text;

    friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

struct PlacedRule {
    int x1, y1, x2, y2;

    friend bool operator==(const PlacedRule&, const PlacedRule&) = default;
};

struct ReportPage {
    int number;
    std::vector<PlacedRule> rules;
    std::vector<PlacedText> texts;  // header and footer first, then the body lines
    std::vector<int> lineIndexes;   // which report lines the body shows
};

// Page 1 holds the lines before the page-break marker, pages 2 on the lines after it; the job
// ends after the page on which the lines run out. `title` is the document's title; the page
// frame's texts come from `strings`.
std::vector<ReportPage> PaginateReport(const std::vector<std::string>& lines, const PageRect& rect,
                                       const std::string& title, const StringTable& strings);

}  // namespace qtm
