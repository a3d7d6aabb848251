/*
 * A list delegate that replaces each item's background brush and text colour after Qt has filled
 * in the default style options.
 */
#include "coloured_item_delegate.h"

namespace dvdlgctrl {

ColouredItemDelegate::ColouredItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ColouredItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base call must run first, because the two assignments after it are what override the
    // model's own colours.
    QStyledItemDelegate::initStyleOption(option, index);
    option->backgroundBrush = background;
    option->palette.setColor(QPalette::Text, text);
}

}  // namespace dvdlgctrl
