// The lines of the communication log in a fixed-width font, drawn a screen at a time: a reply line
// runs to 600 characters, and laying each out whole on every insertion would cost more than the
// whole poll.
#pragma once

#include <QStyledItemDelegate>

class LogDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // How far the list scrolls sideways.
    static constexpr int kExtent = 4000;

    using QStyledItemDelegate::QStyledItemDelegate;

    static int RowHeight(const QFontMetrics& metrics);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
