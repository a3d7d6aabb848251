/*
 * Paints the Cut, Copy and Paste icons onto a transparent 32-pixel pixmap with an antialiased dark
 * pen. One sheet helper draws both of Copy's pages and the paper on the clipboard.
 */
#include "gui/widgets/edit_icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kSide = 32;  // drawn once at this size; the icon scales it down

// A sheet of paper with three lines of writing.
void DrawSheet(QPainter& painter, const QRectF& sheet)
{
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    for (int line = 1; line <= 3; ++line) {
        // The three lines lie at a quarter, a half and three quarters of the sheet's height, inset
        // 3 pixels from each side. For Copy's first sheet (top 3, height 21) they fall at 8.25,
        // 13.5 and 18.75.
        const qreal y = sheet.top() + line * sheet.height() / 4;
        painter.drawLine(QPointF(sheet.left() + 3, y), QPointF(sheet.right() - 3, y));
    }
}

void DrawScissors(QPainter& painter)
{
    painter.drawLine(QPointF(9, 20), QPointF(22, 3));
    painter.drawLine(QPointF(23, 20), QPointF(10, 3));
    // The blades use the dark pen. The handles are then two unfilled red rings below them, so the
    // brush is cleared first.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xc0, 0x20, 0x20), 2.5));
    painter.drawEllipse(QPointF(8, 24), 4.5, 4.5);
    painter.drawEllipse(QPointF(24, 24), 4.5, 4.5);
}

void DrawClipboard(QPainter& painter)
{
    painter.setBrush(QColor(0xa0, 0x70, 0x40));
    painter.drawRoundedRect(QRectF(5, 4, 22, 26), 2, 2);
    DrawSheet(painter, QRectF(9, 9, 14, 18));
    painter.setBrush(QColor(0x90, 0x90, 0x90));
    // The clip is drawn last so that it sits over the top edge of the board.
    painter.drawRoundedRect(QRectF(11, 2, 10, 5), 1.5, 1.5);
}

}  // namespace

QIcon DrawnEditIcon(EditIcon which)
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    switch (which) {
    case EditIcon::Cut:
        DrawScissors(painter);
        break;
    case EditIcon::Copy:
        DrawSheet(painter, QRectF(3, 3, 17, 21));
        // The second sheet is drawn after the first, so it covers the first sheet's lower right
        // part.
        DrawSheet(painter, QRectF(12, 9, 17, 21));
        break;
    case EditIcon::Paste:
        DrawClipboard(painter);
        break;
    }
    return QIcon(pixmap);
}
