// CMainFrame: the main window. It owns the link to the module and the program's settings, shows
// the navigation tree beside one page at a time, carries out the menu's commands, and is the host
// through which the pages reach all of this.
#pragma once

#include "app/app_settings.h"
#include "app/navigation.h"
#include "app/port_switch.h"
#include "base/string_table.h"
#include "gui/app/dialog_progress.h"
#include "gui/pages/page_host.h"
#include "gui/pages/serial_port_source.h"
#include "link/service_link.h"
#include "operation/operation_context.h"

#include <QHash>
#include <QMainWindow>
#include <QPrinter>


class CCommView;
class CLeftView;
class CMultiSplitterView;
class DocumentFiles;
class CV502KInView;
class CV502KMBView;
class CV502KView;
class QAction;
class QLabel;
class QSplitter;

namespace qtm {
class CQtmUtilDoc;
}

// What the main window is built from.
struct FrameServices {
    const qtm::StringTable& strings;
    qtm::Language language;
    qtm::CQtmUtilDoc& doc;
    qtm::IPrompts& prompts;
    std::string applicationData;  // the folder of the settings; empty when unknown
    PortSource ports;             // the serial devices present
};

class CMainFrame : public QMainWindow, public PageHost {
    Q_OBJECT

public:
    explicit CMainFrame(FrameServices services);
    // Closes the port; a failure is shown once more.
    ~CMainFrame() override;

    // Fills the tree and the connection page, which opens the port; once the document is ready.
    void InitialUpdate();

    // The link to the module.
    int OpenPort() override { return link_.OpenPort(); }
    int ClosePort() override { return link_.ClosePort(); }
    // Port 0 stands for none and becomes COM1 without opening it. Returns the number in force.
    int SetPort(int number, const std::string& devicePath = {}) override;
    int GetPortNumber() const override { return settings_.comPort; }
    std::string PortDevice() const override;
    void ApplyReplyTimeout(int milliseconds) override;
    void SetMessageBoxSwitch(bool on) override;
    void SetFastTransfers(bool on) override;
    void SetRs485Mode(qtm::Rs485Mode mode) override;
    qtm::CServiceLink& Link() override { return link_; }
    const qtm::AppSettings& Settings() const override { return settings_; }

    // A port for this session only (--port, the virtual module): used at start, while the
    // settings file keeps the port it named. The virtual module is also listed by its name.
    // "Why no connection?" for the port in use.
    void DiagnosePort();
    void UseSessionPort(const std::string& devicePath);
    void UseSessionPort(const qtm::PortDevice& device);

    const qtm::StringTable& Strings() const override { return services_.strings; }
    qtm::CQtmUtilDoc& Doc() override { return services_.doc; }
    qtm::IPrompts& Prompts() override { return services_.prompts; }
    qtm::IProgress& Progress() { return progress_; }
    qtm::OperationContext Operation() override;

    // Opens a configuration file into the document; false after telling why.
    bool OpenDocumentFile(const QString& path);
    QString ApplicationTitle() const override;
    void UpdateAllViews() override;

    CLeftView& Tree() { return *tree_; }
    CMultiSplitterView& Pages() { return *pages_; }
    CCommView& Connection() { return *connection_; }
    QAction* Command(int id) const { return commands_.value(id); }

    bool MonitoringRuns() const override { return monitoringRuns_; }
    void SetMonitoringRuns(bool runs) override { monitoringRuns_ = runs; }

    void BeforeDocumentReplaced(QObject* receiver, std::function<void()> action) override;
    void ShowStatus(const QString& text) override;
    void AddStatusWidget(QWidget* widget) override;
    void AddDock(QDockWidget* dock) override;
    void BringToFront() override;

signals:
    void allViewsUpdated();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateBars();
    void CreatePages();
    void ConnectCommands();
    void Navigate(const QString& itemText);
    std::vector<qtm::PortDevice> ListPorts() const;

    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    void OnEditCommand(const char* slot);
    void OnHelp();
    void UpdateTitle();

    FrameServices services_;
    qtm::CServiceLink link_;
    qtm::AppSettings settings_;
    qtm::AppSettings savedSettings_;  // as read, for the session port
    std::string sessionDevice_;
    std::vector<qtm::PortDevice> sessionPorts_;
    DialogProgress progress_;
    DocumentFiles* files_ = nullptr;
    QPrinter printer_;

    QHash<int, QAction*> commands_;
    QSplitter* splitter_ = nullptr;
    CLeftView* tree_ = nullptr;
    CMultiSplitterView* pages_ = nullptr;
    CCommView* connection_ = nullptr;
    CV502KView* module_ = nullptr;
    CV502KInView* channels_ = nullptr;
    CV502KMBView* modbus_ = nullptr;
    bool monitoringRuns_ = false;
};
