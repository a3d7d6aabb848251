// CAboutDlg: the About box, with its texts from the string table.
#pragma once

#include "base/string_table.h"

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    CAboutDlg(const qtm::StringTable& strings, QWidget* parent = nullptr);
};
