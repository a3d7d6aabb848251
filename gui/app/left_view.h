// The navigation tree on the left of the main window. Choosing an item announces its text; the
// main window decides what that means.
#pragma once

#include "base/string_table.h"

#include <QTreeWidget>

class CLeftView : public QTreeWidget {
    Q_OBJECT

public:
    CLeftView(const qtm::StringTable& strings, QWidget* parent = nullptr);

    // Removes every item and inserts the five in their hierarchy, the upper three expanded.
    void OnInitialUpdate();
    QTreeWidgetItem* ItemOf(int textId) const;
    // Wide enough for the longest item in this language, with its indentation, the frame and room
    // for a scroll bar.
    int FittingWidth() const;

signals:
    void itemChosen(const QString& text);

private:
    const qtm::StringTable& strings_;
};
