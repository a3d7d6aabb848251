// The verdict of the installation check: every item with its verdict in its colours, the
// evidence beneath it, and the summary above.
#pragma once

#include "base/string_table.h"
#include "health/health_report.h"

#include <QDialog>

class HealthDialog : public QDialog {
    Q_OBJECT

public:
    HealthDialog(const qtm::HealthReport& report, const qtm::StringTable& strings, QWidget* parent = nullptr);
};
