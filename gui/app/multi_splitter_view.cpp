/*
 * Keeps a map from page id to page alongside a stacked widget so pages can be found by id. AddView
 * registers and stacks a page, ShowView switches to it and carries the keyboard focus across, and
 * ShownPage maps the current widget back to its id.
 */
#include "gui/app/multi_splitter_view.h"

#include "gui/pages/page_view.h"
#include "gui/widgets/control_id.h"

CMultiSplitterView::CMultiSplitterView(QWidget* parent) : QStackedWidget(parent) {}

void CMultiSplitterView::AddView(qtm::PageId id, PageView* page, bool show)
{
    WithId(page, static_cast<int>(id));
    pages_.insert(id, page);
    addWidget(page);
    if (show)
        setCurrentWidget(page);
}

bool CMultiSplitterView::ShowView(qtm::PageId id)
{
    PageView* page = pages_.value(id);
    if (page == nullptr || page == currentWidget())
        return false;
    // Focus moves to the new page only when it sat inside the page being hidden, so focus
    // elsewhere in the window stays where it is.
    const bool hadFocus = currentWidget() != nullptr && currentWidget()->isAncestorOf(focusWidget());
    setCurrentWidget(page);
    if (hadFocus)
        page->setFocus();
    emit pageShown(id);
    return true;
}

PageView* CMultiSplitterView::ShownView() const
{
    return static_cast<PageView*>(currentWidget());
}

qtm::PageId CMultiSplitterView::ShownPage() const
{
    // A current widget missing from the map, or no widget at all, reads as Welcome.
    return pages_.key(ShownView(), qtm::PageId::Welcome);
}
