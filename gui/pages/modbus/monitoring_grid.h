// CV502KMBUG: the monitoring grid. One row a channel, numbered from 0 in the row headings; the
// serial number and location stay in place (a second view over the same model) while the other
// columns scroll sideways.
#pragma once

#include <QTableView>

class BarDelegate;
class MonitoringModel;
class QLabel;

class CV502KMBUG : public QTableView {
    Q_OBJECT

public:
    static constexpr int kLockedColumns = 2;

    CV502KMBUG(MonitoringModel& model, const QString& channelHeading, QWidget* parent = nullptr);

    QTableView& LockedView() { return *locked_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void PlaceOverlays();

    QTableView* locked_;
    QLabel* corner_;
    BarDelegate* bars_;
};
