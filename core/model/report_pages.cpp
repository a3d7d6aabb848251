#include "model/report_pages.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "model/report.h"

#include <algorithm>

namespace qtm {

namespace {

constexpr int kLineStep = 50;     // 5 mm between body lines
constexpr int kBodyTop = 155;     // first body line, below the top
constexpr int kMargins = 300;     // header and footer together
constexpr int kTextIndent = 105;
constexpr int kRuleIndent = 100;
constexpr int kRuleOffset = 150;  // header rule below the top, footer rule above the bottom

// The frame's texts are the same in both languages.
ReportPage FramedPage(int number, const PageRect& r, const std::string& title, const StringTable& strings)
{
    ReportPage page{number, {}, {}, {}};
    page.rules.push_back({r.left + kRuleIndent, r.top - kRuleOffset, r.right - kRuleIndent, r.top - kRuleOffset});
    page.rules.push_back({r.left + kRuleIndent, r.bottom + kRuleOffset, r.right - kRuleIndent, r.bottom + kRuleOffset});
    page.texts.push_back({r.left + kTextIndent, r.top - 20, ReportFont::Body, strings.Text(ids::kReportPageHeader)});
    page.texts.push_back({r.left + kTextIndent, r.top - 80, ReportFont::Body, title});
    page.texts.push_back({r.left + kTextIndent, r.bottom + 75, ReportFont::Footer, strings.Text(ids::kReportPageFooter)});
    page.texts.push_back({(r.left + r.right) / 2, r.bottom + 75, ReportFont::Footer,
                          FormatText(strings.Text(ids::kReportPageNumber), {number})});
    return page;
}

void AddBodyLine(ReportPage& page, const PageRect& r, int row, int index, const std::string& text)
{
    page.texts.push_back({r.left + kTextIndent, r.top - kBodyTop - kLineStep * row, ReportFont::Body, text});
    page.lineIndexes.push_back(index);
}

}  // namespace

std::vector<ReportPage> PaginateReport(const std::vector<std::string>& lines, const PageRect& r,
                                       const std::string& title, const StringTable& strings)
{
    // Body lines of a page after the first. A page too small for even one would never finish
    // the job: it still takes one line.
    const int perPage = std::max(1, (r.top - r.bottom - kMargins) / kLineStep);
    const auto marker = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return IsPageBreak(l); });
    const int afterMarker = marker == lines.end() ? 0 : static_cast<int>(marker - lines.begin()) + 1;
    const int lineCount = static_cast<int>(lines.size());

    std::vector<ReportPage> pages;
    ReportPage first = FramedPage(1, r, title, strings);
    for (int i = 0; i <= afterMarker - 2 && i <= perPage; ++i)
        AddBodyLine(first, r, i, i, lines[static_cast<std::size_t>(i)]);
    pages.push_back(std::move(first));

    for (int number = 2;; ++number) {
        ReportPage page = FramedPage(number, r, title, strings);
        bool ended = false;
        for (int row = 0; row < perPage; ++row) {
            const int index = afterMarker + perPage * (number - 2) + row;
            if (index >= lineCount) {
                ended = true;
                break;
            }
            AddBodyLine(page, r, row, index, lines[static_cast<std::size_t>(index)]);
        }
        pages.push_back(std::move(page));
        if (ended)
            return pages;
    }
}

}  // namespace qtm
