/*
 * Paints a monitoring cell: first the model's background colour, or the palette's base when the
 * model gives none, then a bar in the highlight colour over the share of the width that the
 * percent role gives.
 */
#include "gui/pages/modbus/bar_delegate.h"

#include "gui/pages/modbus/monitoring_model.h"

#include <QPainter>

void BarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    painter->fillRect(option.rect, background.isValid() ? background.value<QColor>() : option.palette.base().color());
    // One pixel of the background stays at the top and at the bottom.
    const QRect bar = option.rect.adjusted(0, 1, 0, -1);
    const int percent = index.data(MonitoringModel::kBarPercentRole).toInt();
    // The width is integer arithmetic and truncates, so a 150-pixel cell at 33 percent fills 150 *
    // 33 / 100 = 49 pixels.
    painter->fillRect(QRect(bar.left(), bar.top(), bar.width() * percent / 100, bar.height()),
                      option.palette.highlight());
}
