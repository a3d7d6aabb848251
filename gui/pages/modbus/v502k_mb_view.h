// CV502KMBView: the Modbus monitoring page. While "Monitoring" is ticked a worker polls the module
// as a Modbus RTU master would; the grid and the 1-Wire diagnostics list show what it read, the
// log every frame, the sound alarm the channels beyond their limits, and the trend chart, a panel
// of the main window, the values of the ticked channels over time.
#pragma once

#include "model/reading_recorder.h"
#include "gui/pages/page_view.h"
#include "modbus/communication_log.h"
#include "modbus/modbus_poller.h"

#include <QSize>
#include <QTimer>

#include <cstdint>
#include <span>
#include <vector>

class PageHost;
class TrendPanel;
class CV502KMBUG;
class CVStatic;
class LogModel;
class MonitoringModel;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class RecordControl;

class CV502KMBView : public PageView {
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 1000;  // grid and diagnostics
    static constexpr int kAlarmMs = 2300;    // sound alarm
    static constexpr QSize kTrendSize{900, 420};

    explicit CV502KMBView(PageHost& host, QWidget* parent = nullptr);

    // Once the port is open: fills the lists and shows the document's settings.
    void OnInitialUpdate();
    void OnUpdate() override;

    bool Monitoring() const { return poller_.Running(); }
    int CompletedCycles() const { return poller_.CompletedCycles(); }
    const qtm::CommunicationLog& Log() const { return log_; }
    MonitoringModel& Model() { return *model_; }
    TrendPanel& Trend() { return *trend_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QGroupBox* BuildSettings();
    QGroupBox* BuildLog();
    QLabel* Label(int id, int textId);
    QComboBox* Combo(int id, std::span<const int> items);
    QString Text(int id) const;

    // The settings the page keeps, from the document's configuration and into the controls.
    void LoadSettings();
    void ShowSettings();
    // Reads the controls back; an address or time-out out of its range is reported, and false.
    bool ReadControls();
    void EnableSettings(bool flag);

    void OnMonitoring(bool on);
    void StartMonitoring();
    void StopMonitoring();
    void OnFunctionChange(int index);
    void OnTimeoutChange();
    void OnRefresh();
    // A completed cycle's readings, to the trend chart.
    void RecordTrend();
    void OnAlarm();
    // Names the channels in alarm on the status bar; none hides the line.
    void ShowAlarm(const std::vector<int>& channels);
    void OnSaveLog();
    // Opens the bus scan; a device chosen there gives the page its address and line.
    void OnFindModules();
    void UseFoundDevice(int address, const qtm::LineSettings& line);

    PageHost& host_;
    qtm::CommunicationLog log_;
    qtm::ReadingRecorder recorder_;  // fed by the poller's worker: ends after it
    qtm::ModbusPoller poller_;
    qtm::MonitoringSettings settings_;
    std::uint32_t replyTimeout_ = 0;
    bool shown_ = false;
    int shownBusFlags_ = -1;  // what the diagnostics list shows; none yet
    int trendCycles_ = 0;     // the cycles the trend chart has

    MonitoringModel* model_;
    LogModel* logModel_;
    CV502KMBUG* grid_ = nullptr;
    QLineEdit* address_ = nullptr;
    QComboBox* port_ = nullptr;
    QComboBox* baud_ = nullptr;
    QComboBox* dataBits_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* stopBits_ = nullptr;
    QComboBox* function_ = nullptr;
    QLineEdit* timeout_ = nullptr;
    QCheckBox* soundAlarm_ = nullptr;
    QCheckBox* monitoring_ = nullptr;
    CVStatic* lamp_ = nullptr;
    QListWidget* diagnostics_ = nullptr;
    QListView* logList_ = nullptr;
    RecordControl* record_ = nullptr;
    QTimer refresh_;
    QTimer alarm_;
    QLabel* alarmLabel_ = nullptr;  // on the main window's status bar
    TrendPanel* trend_ = nullptr;
    QDockWidget* trendDock_ = nullptr;  // the main window's
};
