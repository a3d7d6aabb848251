// CQtmUtilView: the welcome page, with the program's description, its logo and the maker's notice.
#pragma once

#include "base/string_table.h"
#include "gui/pages/page_view.h"

class CQtmUtilView : public PageView {
    Q_OBJECT

public:
    CQtmUtilView(const qtm::StringTable& strings, QWidget* parent = nullptr);
};
