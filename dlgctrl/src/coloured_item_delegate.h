// Draws every item of a list in one text colour on one background colour.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace dvdlgctrl {

class ColouredItemDelegate : public QStyledItemDelegate {
public:
    explicit ColouredItemDelegate(QObject* parent);

    QColor text = Qt::white;
    QColor background = Qt::white;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace dvdlgctrl
