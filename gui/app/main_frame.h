// CMainFrame: the main window. It owns the link to the module and the program's settings,
// shows the navigation tree beside one page at a time, and carries out the menu's commands.
#pragma once

#include "app/app_settings.h"
#include "app/navigation.h"
#include "app/port_switch.h"
#include "base/string_table.h"
#include "gui/app/dialog_progress.h"
#include "gui/app/serial_port_source.h"
#include "link/service_link.h"
#include "operation/operation_context.h"

#include <QHash>
#include <QMainWindow>
#include <QPrinter>

#include <memory>

class CCommView;
class CLeftView;
class CMultiSplitterView;
class CV502KInView;
class CV502KMBView;
class CV502KView;
class QAction;
class QLabel;
class QSplitter;
class RecentFileList;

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

class CMainFrame : public QMainWindow, public qtm::IModulePort {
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
    int GetPortNumber() const { return settings_.comPort; }
    // The device of the port in use; empty while there is none.
    std::string PortDevice() const;
    void ApplyReplyTimeout(int milliseconds);
    void SetMessageBoxSwitch(bool on);
    qtm::CServiceLink& Link() { return link_; }
    const qtm::AppSettings& Settings() const { return settings_; }

    // A port for this session only (--port, the virtual module): used at start, while the
    // settings file keeps the port it named. The virtual module is also listed by its name.
    void UseSessionPort(const std::string& devicePath);
    void UseSessionPort(const qtm::PortDevice& device);

    const qtm::StringTable& Strings() const { return services_.strings; }
    qtm::CQtmUtilDoc& Doc() { return services_.doc; }
    qtm::IPrompts& Prompts() { return services_.prompts; }
    qtm::IProgress& Progress() { return progress_; }
    // What a page's command works with; its pauses keep the window painting.
    qtm::OperationContext Operation();

    // Opens a configuration file into the document; false after telling why.
    bool OpenDocumentFile(const QString& path);
    QString DocumentTitle() const;
    // "QTMUtil": the caption of the framework's own messages.
    QString ApplicationTitle() const;
    // Tells every page that the document changed.
    void UpdateAllViews();

    CLeftView& Tree() { return *tree_; }
    CMultiSplitterView& Pages() { return *pages_; }
    CCommView& Connection() { return *connection_; }
    QAction* Command(int id) const { return commands_.value(id); }

    // True while the Modbus page polls the module: the port then belongs to its worker, and no
    // page may start a service transaction (their commands ask this first and do nothing).
    bool MonitoringRuns() const { return monitoringRuns_; }
    void SetMonitoringRuns(bool runs) { monitoringRuns_ = runs; }

signals:
    void allViewsUpdated();
    // The document is about to be replaced (File New, File Open): workers that write into it
    // must end first.
    void documentAboutToBeReplaced();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateBars();
    void CreatePages();
    void ConnectCommands();
    void Navigate(const QString& itemText);
    std::vector<qtm::PortDevice> ListPorts() const;

    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    bool SaveDocument(const QString& path);
    void DocumentNowAt(const QString& path);
    // Asks to save unsaved changes; false when the user cancels.
    bool SaveModified();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    void OnEditCommand(const char* slot);
    void OnHelp();
    void UpdateTitle();
    void UpdateRecentMenu();
    void ShowFileError(int textId, const QString& path, const std::string& reason);

    FrameServices services_;
    qtm::CServiceLink link_;
    qtm::AppSettings settings_;
    qtm::AppSettings savedSettings_;  // as read, for the session port
    std::string sessionDevice_;
    std::vector<qtm::PortDevice> sessionPorts_;
    DialogProgress progress_;
    QString documentPath_;
    std::unique_ptr<RecentFileList> recent_;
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
