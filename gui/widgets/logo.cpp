/*
 * Draws the logo: a rounded module box with the module's name, and below it a bus line with three
 * sensor dots. The size hint is also the widget's minimum size.
 */
#include "gui/widgets/logo.h"

#include <QPainter>
#include <QPainterPath>

Logo::Logo(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(sizeHint());
}

void Logo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box leaves 10 pixels on three sides and 40 below it for the bus. At the 220 by 120 hint
    // the box is 200 by 70, so the name is 70 / 3 = 23 pixels high.
    const QRectF box = QRectF(rect()).adjusted(10, 10, -10, -40);

    // The module.
    painter.setPen(QPen(QColor(30, 60, 110), 2));
    painter.setBrush(QColor(225, 235, 248));
    painter.drawRoundedRect(box, 8, 8);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(static_cast<int>(box.height() / 3));
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("QTM-502K"));

    // The 1-Wire bus with three sensors.
    const qreal y = box.bottom() + 22;
    painter.drawLine(QPointF(box.left() + 10, box.bottom()), QPointF(box.left() + 10, y));
    painter.drawLine(QPointF(box.left() + 10, y), QPointF(box.right(), y));
    painter.setBrush(QColor(200, 60, 40));
    for (int i = 1; i <= 3; ++i)
        painter.drawEllipse(QPointF(box.left() + box.width() * i / 4, y), 6, 6);
}
