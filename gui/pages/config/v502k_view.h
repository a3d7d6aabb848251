// CV502KView: the module page. It shows the module's identity and general configuration, moves
// every change into the document at once, reads and saves the configuration, reads and resets the
// diagnostic counters, reads the 1-Wire bus diagnostics and uploads new firmware.
#pragma once

#include "config/counters.h"
#include "gui/pages/page_view.h"

#include <QHash>

#include <chrono>
#include <functional>
#include <vector>

class PageHost;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CV502KView : public PageView {
    Q_OBJECT

public:
    explicit CV502KView(PageHost& host, QWidget* parent = nullptr);

    // Fills the lists and applies the enable rule for a document loaded from a file.
    void OnInitialUpdate();
    void OnUpdate() override;

    // Copies every control into the document. A value out of its range is reported, gets the
    // focus back and stops the copy there; false then.
    bool StoreControls();
    // Enables the controls that follow a read configuration (or a loaded file) when `flag` is set.
    void EnableControls(bool flag);

    // The time between the installation check's two counter reads.
    void SetCheckInterval(std::chrono::milliseconds interval) { checkInterval_ = interval; }

private:
    // A control bound to a field of the document's module configuration.
    struct Binding {
        QWidget* control;
        const char* field;
    };

    QWidget* BuildTop();
    QWidget* BuildConfiguration();
    QWidget* BuildDiagnostics();
    QGroupBox* Group(int id, int textId);
    QLabel* Label(int id, int textId);
    // A field that shows one value the page reads, named by its label.
    QLineEdit* Display(int id);
    QPushButton* Button(int id, int textId);
    QCheckBox* Check(int id, int textId, const char* field, std::function<void()> handler = {});
    QComboBox* Combo(int id, const char* field);
    QLineEdit* Edit(int id, const char* field);
    // A row of a group's grid: label, control, and the range label after it when there is one.
    void Row(QGridLayout& grid, int labelId, int labelTextId, QWidget* control, int rangeId = 0, int rangeTextId = 0);

    // Whether a command sends the page's values to the module.
    enum class PageValues { NotSent, Sent };
    // Runs a command of the page once the controls are in the document; an empty one only stores.
    // A value out of its range holds back only a command that sends the page's values.
    void Command(const std::function<void()>& handler, PageValues values = PageValues::NotSent);
    // True when the module's configuration was read.
    bool OnReadConfiguration();
    void OnSaveConfiguration();
    void OnAutoAssignClicked();
    void OnReadCounters(qtm::CounterGroup group);
    // A counter display shows its counter, or "---" when it was not read.
    void ShowCounter(int displayId, int counter);
    void OnResetCounter(qtm::CounterReset which);
    void OnReadBusDiagnostics();
    void OnChangeFirmware();
    void OnCheckInstallation();
    void ShowControls();
    QString Text(int id) const;

    PageHost& host_;
    std::vector<Binding> bindings_;
    QHash<int, QWidget*> controls_;
    QLabel* moduleLine_ = nullptr;
    QLineEdit* hwVersion_ = nullptr;
    QLineEdit* fwVersion_ = nullptr;
    QLineEdit* groupCount_ = nullptr;
    QListWidget* groups_ = nullptr;
    QListWidget* busList_ = nullptr;  // the bus diagnostics, each line in its own colours
    QCheckBox* autoAssign_ = nullptr;
    QLineEdit* autoAssignTemperature_ = nullptr;
    QString firmwarePath_;  // the last firmware file: the dialog starts in its folder
    bool storing_ = false;
    std::chrono::milliseconds checkInterval_{std::chrono::seconds(10)};
};
