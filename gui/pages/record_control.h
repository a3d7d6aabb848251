// RecordControl: the "Record…" button of a monitoring page and, while it records, the file's path
// and its row count. The page's worker feeds the recorder; this control starts and stops it.
#pragma once

#include "model/reading_recorder.h"

#include <QTimer>
#include <QWidget>

class PageHost;
class QLabel;
class QPushButton;

class RecordControl : public QWidget {
    Q_OBJECT

public:
    static constexpr int kProgressMs = 500;

    RecordControl(PageHost& host, qtm::ReadingRecorder& recorder, QWidget* parent = nullptr);

    // Asks for the file and its format (by the dialog's filter) and starts; while recording, stops.
    void OnRecordClicked();

signals:
    void recordingChanged(bool recording);

private:
    void Start(const QString& path, const qtm::CsvFormat& format);
    void Stop();
    // The path and row count; a recording the file refused ends here, with its reason.
    void ShowProgress();
    void ShowState();
    QString Text(int id) const;

    PageHost& host_;
    qtm::ReadingRecorder& recorder_;
    QPushButton* button_;
    QLabel* progress_;
    QTimer timer_;
    std::size_t formatIndex_ = 0;  // in qtm::kCsvFormats: the one chosen last is offered first
};
