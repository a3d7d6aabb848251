// CV502KInView: the measuring channels page. The channel grid over the document's channel
// records, the buttons that move channel configurations and measurements between the document and
// the module, the swap and move of sensors between channels, and the sensor monitor with its lamp.
#pragma once

#include "model/reading_recorder.h"
#include "channels/rearrangement.h"
#include "channels/sensor_monitor.h"
#include "gui/pages/page_view.h"

#include <QHash>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class PageHost;
class CV502KCfgUG;
class CVStatic;
class ChannelTableModel;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RecordControl;
class QTimer;

class CV502KInView : public PageView {
    Q_OBJECT

public:
    explicit CV502KInView(PageHost& host, QWidget* parent = nullptr);
    // Stops a running monitor and waits for it.
    ~CV502KInView() override;

    void OnInitialUpdate();
    void OnUpdate() override;

    CV502KCfgUG& Grid() const { return *grid_; }
    bool MonitorRunning() const { return monitor_->Running(); }

    // The transfer controls follow a read (or a loaded file); read-all always stays enabled.
    bool EnableChannelControls(bool enable);
    // While the monitor runs every transfer control is off, its check box stays on.
    bool EnableForMonitoring(bool enable);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* BuildButtons();
    QPushButton* Button(int id, int textId, std::function<void()> handler);
    QLineEdit* NumberEdit(int id);
    QWidget* Label(int id, int textId);
    // A number edit's value; nothing when it holds no number.
    std::optional<int> NumberOf(int id) const;

    // Every exchange of the page with the module starts here: none while the monitor still holds
    // the link.
    void Command(const std::function<void()>& handler);
    qtm::ChannelPageHooks Hooks();

    void OnReadAll();
    void OnReadRange();
    void OnSave();
    void OnRearrange(qtm::Rearrangement kind, int fromId, int toId);
    void OnReadMeasurements();
    void OnResetBus();
    void OnRowChosen(int row, bool onCell);
    void OnSpinStep(int row);
    void OnSpinSettled();
    void OnMonitoringClicked();
    void StartMonitor();
    void StopMonitor();
    void SetSpinRange();
    bool ChannelsAvailable() const;
    void ShowLamp(qtm::Lamp lamp);
    QString Text(int id) const;

    PageHost& host_;
    ChannelTableModel* model_;
    CV502KCfgUG* grid_;
    QHash<int, QWidget*> controls_;
    QSpinBox* spin_ = nullptr;
    QTimer* spinSettle_ = nullptr;
    QCheckBox* monitoring_ = nullptr;
    CVStatic* lamp_ = nullptr;
    QTimer* monitorEnd_ = nullptr;  // watches a worker that outlived its stop
    int selectedRow_ = 0;
    int moveStartRow_ = 0;
    bool stopping_ = false;
    std::atomic<bool> redrawPending_{false};
    qtm::ReadingRecorder recorder_;  // fed by the monitor's worker: ends after it
    RecordControl* record_ = nullptr;
    std::unique_ptr<qtm::SensorMonitor> monitor_;
};
