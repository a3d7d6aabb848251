// The progress bar cells of the monitoring grid: the cell's background with its filled share in
// the highlight colour. The number itself reaches the user through the model's display role.
#pragma once

#include <QStyledItemDelegate>

class BarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
