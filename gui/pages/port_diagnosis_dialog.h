// "Why no connection?": what the diagnosis of the port will send and the longest it may take,
// then, after Start, its progress and the cause it found, in one sentence with what to do.
//
// The diagnosis runs on a worker that holds the link as an exchange does, so the window keeps
// painting; Cancel stops it at once, the wait of its probe too.
#pragma once

#include "base/worker_thread.h"
#include "health/port_diagnosis.h"

#include <QDialog>

class PageHost;
class QLabel;
class QProgressBar;
class QPushButton;

class PortDiagnosisDialog : public QDialog {
    Q_OBJECT

public:
    explicit PortDiagnosisDialog(PageHost& host, QWidget* parent = nullptr);

    void Start();

signals:
    // From the worker: the next probe and the line settings it uses.
    void probeStarted(int done, int total, const QString& line);
    void diagnosisFinished(const QString& text);

protected:
    // Escape and Cancel stop a diagnosis under way, which then tells how far it came; otherwise close.
    void reject() override;

private:
    void OnProbeStarted(int done, int total, const QString& line);
    void OnDiagnosisFinished(const QString& text);
    QString Text(int id) const;

    PageHost& host_;
    qtm::DiagnosisPlan plan_;
    QLabel* planLabel_;
    QProgressBar* progress_;
    QLabel* step_;
    QLabel* result_;
    QPushButton* start_;
    QPushButton* cancel_;
    qtm::WorkerThread worker_;  // last: stopped and joined before the rest goes
};
