#include "gui/pages/page_view.h"

void CPageView::OnUpdate()
{
    update();
}
