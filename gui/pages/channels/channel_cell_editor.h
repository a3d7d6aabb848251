// The in-place editor of a text cell of the channel grid. It takes only the characters the
// column's mask admits and the edit rules accept, up to the mask's length, upper-cased where the
// column asks for it.
#pragma once

#include "base/prompts.h"

#include <QLineEdit>

class ChannelCellEditor : public QLineEdit {
    Q_OBJECT

public:
    ChannelCellEditor(qtm::IPrompts& prompts, int column, bool upperCase, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Admits(QChar character) const;

    qtm::IPrompts& prompts_;
    int column_;
    bool upperCase_;
    QString mask_;  // one class character per admitted position; empty: any text
};
