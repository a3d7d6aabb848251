/*
 * Gives every page a default refresh that repaints it, and puts a page's content in a frameless,
 * resizing scroll area filling it.
 */
#include "gui/pages/page_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

void PageView::OnUpdate()
{
    update();
}

void PageView::SetScrolledContent(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
}
