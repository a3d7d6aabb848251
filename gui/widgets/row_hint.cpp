#include "gui/widgets/row_hint.h"

#include <QCursor>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>

void ShowRowHintWhileDragging(QTableView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    // Connected after the view's own scrolling: the view has moved when the hint reads its top row.
    QObject::connect(bar, &QAbstractSlider::valueChanged, &view, [&view, bar] {
        const int row = view.rowAt(0);
        if (!bar->isSliderDown() || row < 0)
            return;
        QToolTip::showText(QCursor::pos(), view.model()->headerData(row, Qt::Vertical).toString(), bar);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, &view, [] { QToolTip::hideText(); });
}
