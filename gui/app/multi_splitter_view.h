// The right pane of the main window: every page is created once and kept; one is shown at a time.
#pragma once

#include "app/navigation.h"

#include <QMap>
#include <QStackedWidget>

class PageView;

class CMultiSplitterView : public QStackedWidget {
    Q_OBJECT

public:
    explicit CMultiSplitterView(QWidget* parent = nullptr);

    // Takes the page; the first page added, or one added with `show`, is the one shown.
    void AddView(qtm::PageId id, PageView* page, bool show);
    // Shows the page. False when it is shown already or was never added.
    bool ShowView(qtm::PageId id);

    PageView* View(qtm::PageId id) const { return pages_.value(id); }
    PageView* ShownView() const;
    qtm::PageId ShownPage() const;
    QList<PageView*> Views() const { return pages_.values(); }

signals:
    void pageShown(qtm::PageId id);

private:
    QMap<qtm::PageId, PageView*> pages_;
};
