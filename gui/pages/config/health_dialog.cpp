/*
 * Builds the report window for an installation check. The summary goes in a wrapping label at the
 * top. A two-column tree holds one top-level row per report item, with its verdict text and title,
 * and each evidence line sits beneath it as a child row. An OK button closes the window by
 * accepting it. ColoursOf maps each verdict to a background and text colour pair, and only the
 * verdict cell is painted.
 */
#include "gui/pages/config/health_dialog.h"

#include "base/colours.h"
#include "base/control_ids.h"
#include "base/string_ids.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/rgb.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace controls = qtm::controls;

struct VerdictColours {
    qtm::Rgb background;
    qtm::Rgb text;
};

// The colours of the bus diagnostics' good and bad lines; a warning between them, and what could
// not be checked in neither.
VerdictColours ColoursOf(qtm::Verdict verdict)
{
    // Fault leaves the switch and reaches the red-on-white return. A verdict value not named here
    // gets the same colours.
    switch (verdict) {
    case qtm::Verdict::Good: return {qtm::colour::kGreen, qtm::colour::kBlack};
    case qtm::Verdict::Warning: return {qtm::colour::kLightYellow, qtm::colour::kBlack};
    case qtm::Verdict::Unknown: return {qtm::colour::kLightGrey, qtm::colour::kBlack};
    case qtm::Verdict::Fault: break;
    }
    return {qtm::colour::kRed, qtm::colour::kWhite};
}

}  // namespace

HealthDialog::HealthDialog(const qtm::HealthReport& report, const qtm::StringTable& strings, QWidget* parent)
    : QDialog(parent)
{
    // Looks up a string-table entry by id and converts it to a QString.
    const auto text = [&](int id) { return QString::fromStdString(strings.Text(id)); };
    setObjectName(QStringLiteral("healthDialog"));
    setWindowTitle(text(qtm::ids::kHealthCaption));

    auto* summary = WithId(new QLabel(QString::fromStdString(report.Summary(strings))), controls::kHealthSummaryLabel);
    // The accessible name is the summary text itself, so a screen reader announces the verdict
    // rather than a generic caption.
    summary->setAccessibleName(summary->text());
    summary->setWordWrap(true);

    auto* items = WithId(new QTreeWidget, controls::kHealthItemsTree);
    items->setAccessibleName(text(qtm::ids::kHealthCaption));
    items->setColumnCount(2);
    items->setHeaderHidden(true);
    // Without branch decorations there is no arrow to open an item, so expandAll below is what
    // makes the evidence visible.
    items->setRootIsDecorated(false);
    // A long line of evidence scrolls rather than being cut short.
    items->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    items->header()->setStretchLastSection(false);
    for (const qtm::HealthItem& item : report.items) {
        // Column 0 holds the verdict and column 1 the title. Evidence children leave column 0
        // empty, so their lines align under the titles.
        auto* row = new QTreeWidgetItem(items, {QString::fromStdString(qtm::VerdictText(item.verdict, strings)),
                                                QString::fromStdString(item.title)});
        const VerdictColours colours = ColoursOf(item.verdict);
        row->setBackground(0, ColourOf(colours.background));
        row->setForeground(0, ColourOf(colours.text));
        for (const std::string& line : item.evidence)
            new QTreeWidgetItem(row, {QString(), QString::fromStdString(line)});
    }
    items->expandAll();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    WithId(buttons->button(QDialogButtonBox::Ok), controls::kOkButton)->setText(text(qtm::ids::kMarkOk));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(items, 1);
    layout->addWidget(buttons);
    // Starting size only; the layout still lets the user resize the window.
    resize(720, 520);
}
