#include "gui/app/report_printer.h"

#include "model/report.h"
#include "model/report_pages.h"

#include <QPainter>
#include <QPrinter>

namespace {

constexpr int kBodyCell = 40;    // 4 mm
constexpr int kFooterCell = 25;  // 2.5 mm

// Maps the report's 0.1 mm, y-up coordinates (origin at the page's top-left, y negative
// downward) onto printer pixels.
class PageMapping {
public:
    explicit PageMapping(const QPrinter& printer) : scale_(printer.resolution() / 254.0) {}

    QPointF Point(int x, int y) const { return {x * scale_, -y * scale_}; }
    double Length(int units) const { return units * scale_; }

private:
    double scale_;
};

// Arial of the heaviest weight whose character cell is `cell` units high.
QFont ReportFont(const PageMapping& mapping, int cell)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Black);
    const double target = mapping.Length(cell);
    font.setPixelSize(std::max(1, qRound(target)));
    const double height = QFontMetricsF(font).height();
    font.setPixelSize(std::max(1, qRound(target * target / height)));
    return font;
}

}  // namespace

void PrintReport(QPrinter& printer, const qtm::CQtmUtilDoc& doc, const qtm::StringTable& strings,
                 const std::string& title)
{
    const PageMapping mapping(printer);
    const QRectF page = printer.pageRect(QPrinter::Millimeter);
    const qtm::PageRect rect{0, qRound(page.width() * 10), 0, -qRound(page.height() * 10)};
    const std::vector<qtm::ReportPage> pages =
        qtm::PaginateReport(qtm::BuildReportLines(doc, strings), rect, title, strings);

    QPainter painter(&printer);
    const QFont body = ReportFont(mapping, kBodyCell);
    const QFont footer = ReportFont(mapping, kFooterCell);
    painter.setPen(QPen(Qt::black, 0));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            printer.newPage();
        for (const qtm::PlacedRule& rule : pages[p].rules)
            painter.drawLine(mapping.Point(rule.x1, rule.y1), mapping.Point(rule.x2, rule.y2));
        for (const qtm::PlacedText& text : pages[p].texts) {
            // A text stands with the top of its character cell at its point.
            painter.setFont(text.font == qtm::ReportFont::Body ? body : footer);
            const QPointF top = mapping.Point(text.x, text.y);
            painter.drawText(top + QPointF(0, painter.fontMetrics().ascent()), QString::fromStdString(text.text));
        }
    }
}
