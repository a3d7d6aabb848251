// A module page whose controls are still to come: it shows the page's title, so that the
// navigation already leads somewhere recognisable.
#pragma once

#include "gui/pages/page_view.h"

class PlaceholderPage : public CPageView {
    Q_OBJECT

public:
    PlaceholderPage(const QString& title, QWidget* parent = nullptr);
};
