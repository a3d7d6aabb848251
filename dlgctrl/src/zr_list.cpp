/*
 * A list widget on a black base whose items all draw in one text colour and one background colour,
 * both held by its delegate. The setters change a colour and repaint.
 */
#include "dlgctrl/zr_list.h"

#include "coloured_item_delegate.h"

using dvdlgctrl::ColouredItemDelegate;

// The delegate has the list as its parent, so the list deletes it.
CZrList::CZrList(QWidget* parent) : QListWidget(parent), delegate_(new ColouredItemDelegate(this))
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::black);
    setPalette(palette);
    setItemDelegate(delegate_);
}

CZrList::~CZrList() = default;

QColor CZrList::SetBkColorEx(const QColor& colour)
{
    delegate_->background = colour;
    // Items paint on the viewport, so the viewport is what needs updating.
    viewport()->update();
    // Returns the colour just set, not the previous one.
    return colour;
}

QColor CZrList::SetTextColorEx(const QColor& colour)
{
    delegate_->text = colour;
    viewport()->update();
    return colour;
}
