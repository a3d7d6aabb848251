#include "gui/pages/page_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

void CPageView::OnUpdate()
{
    update();
}

void CPageView::SetScrolledContent(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
}
