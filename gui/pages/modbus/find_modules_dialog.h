// "Find modules": scans the RS485 bus on the Modbus page's port for modules at every address of a
// range and every chosen line setting, on a worker, and offers what it found to the page.
#pragma once

#include "base/worker_thread.h"
#include "modbus/bus_scan.h"

#include <QDialog>

class PageHost;
class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class ScanResultsModel;

class FindModulesDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindModulesDialog(PageHost& host, QWidget* parent = nullptr);
    ~FindModulesDialog() override;

    bool Scanning() const { return worker_.Running(); }
    // The settings the controls give now.
    qtm::BusScanSettings Settings() const;
    // Closing stops a scan first, painting while its last probe ends.
    void done(int result) override;

signals:
    // The user chose a device: the page takes its address and line.
    void deviceChosen(int address, const qtm::LineSettings& line);
    // The worker has ended; the outcome is shown.
    void scanEnded();

private:
    QString Text(int id) const;
    QLabel* Label(int id, int textId, QWidget* buddy);
    void ShowEstimate();
    void EnableSettings(bool enable);

    void OnStart();
    void OnCancel();
    void OnProgress(const qtm::ScanProgress& progress);
    void OnEnded(const qtm::ScanOutcome& outcome);
    void OnUse();

    PageHost& host_;
    ScanResultsModel* results_;
    QSpinBox* firstAddress_ = nullptr;
    QSpinBox* lastAddress_ = nullptr;
    QListWidget* bauds_ = nullptr;
    QCheckBox* parityNone_ = nullptr;
    QCheckBox* parityEven_ = nullptr;
    QCheckBox* parityOdd_ = nullptr;
    QSpinBox* latency_ = nullptr;
    QLabel* estimate_ = nullptr;
    QPushButton* start_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* use_ = nullptr;
    QLabel* status_ = nullptr;
    // Last, so destroyed first: the scan ends before the controls it reports to.
    qtm::WorkerThread worker_;
};
