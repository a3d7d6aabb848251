// CZrList: a list whose item texts are drawn in a colour of the owner's choice on a background of
// the owner's choice, over a black list background. Until they are set both colours are white.
#pragma once

#include "dlgctrl/dvdlgctrl_export.h"

#include <QColor>
#include <QListWidget>

namespace dvdlgctrl {
class ColouredItemDelegate;
}

class DVDLGCTRL_EXPORT CZrList : public QListWidget {
    Q_OBJECT

public:
    explicit CZrList(QWidget* parent = nullptr);
    ~CZrList() override;

    // Each returns the colour it was given and redraws the list.
    QColor SetBkColorEx(const QColor& colour);
    QColor SetTextColorEx(const QColor& colour);

private:
    dvdlgctrl::ColouredItemDelegate* delegate_;
};
