/*
 * Draws each log line in the item's font but lays out only the characters across the viewport, and
 * gives every row the fixed kExtent width so the list scrolls sideways.
 */
#include "gui/pages/modbus/log_delegate.h"

#include <QAbstractScrollArea>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kMargin = 2;

}  // namespace

void LogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect, option.palette.highlight());
    const QString text = index.data().toString();
    const QFontMetrics metrics(option.font);
    // A digit's width stands for every character's width, as the font is fixed-width. It is at
    // least 1, so the divisions below never divide by zero.
    const int advance = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    // Only the characters over the visible part of the list.
    const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
    const int visibleWidth = view != nullptr ? view->viewport()->width() : option.rect.width();
    const int left = option.rect.left() + kMargin;
    // left goes negative as the list scrolls right: with left at -100 and an advance of 8, drawing
    // starts at character 12. The count is the viewport's width in characters plus 2, covering the
    // partly visible characters at each edge.
    const int first = std::max(0, -left / advance);
    const int count = visibleWidth / advance + 2;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(left + first * advance, option.rect.top(), count * advance, option.rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, text.mid(first, count));
    painter->restore();
}

int LogDelegate::RowHeight(const QFontMetrics& metrics)
{
    return metrics.height() + kMargin;
}

QSize LogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {kExtent, RowHeight(QFontMetrics(option.font))};
}
