/*
 * Refills a list widget with diagnostic lines, colouring each by its state.
 */
#include "gui/widgets/diagnostic_list.h"

#include "gui/widgets/rgb.h"

#include <QListWidget>

void ShowDiagnosticLines(QListWidget& list, const std::vector<qtm::DiagnosticLine>& lines)
{
    list.clear();
    for (const qtm::DiagnosticLine& line : lines) {
        auto* item = new QListWidgetItem(QString::fromStdString(line.text), &list);
        // A plain line is still added; only its colours are skipped. A Good line is black on
        // green, and any other line is white on red.
        if (line.colours == qtm::LineColours::Plain)
            continue;
        const bool good = line.colours == qtm::LineColours::Good;
        item->setBackground(ColourOf(good ? qtm::colour::kGreen : qtm::colour::kRed));
        item->setForeground(ColourOf(good ? qtm::colour::kBlack : qtm::colour::kWhite));
    }
}
