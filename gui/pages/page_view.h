// What every page of the right pane offers the main window: a refresh when the document changed.
#pragma once

#include <QWidget>

class PageView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The document changed: show it again. Pages that show nothing of it keep the default.
    virtual void OnUpdate();

protected:
    // The page's content, which scrolls when the window is too small for it (a small screen, a
    // large font) rather than squeeze its fields.
    void SetScrolledContent(QWidget* content);
};
