/*
 * A label that fills its whole area with the set colour, then draws its text over it in black.
 */
#include "gui/widgets/v_static.h"

#include <QPainter>

CVStatic::CVStatic(QWidget* parent) : QLabel(parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
}

QColor CVStatic::SetBkColor(const QColor& colour)
{
    colour_ = colour;
    update();
    return colour_;
}

void CVStatic::paintEvent(QPaintEvent* event)
{
    // The temporary painter ends at this semicolon, before the label opens its own painter.
    QPainter(this).fillRect(rect(), colour_);
    QLabel::paintEvent(event);
}
