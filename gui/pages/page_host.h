// PageHost: what a page may ask of the window that shows it — the document, the link and the
// settings, the texts and prompts, and a place on the window for its docks and status widgets.
// The main window implements it; a page knows nothing else of the window.
#pragma once

#include "app/port_switch.h"
#include "link/rs485_mode.h"
#include "operation/operation_context.h"

#include <QString>

#include <functional>
#include <string>

class QDockWidget;
class QObject;
class QWidget;

namespace qtm {
class CQtmUtilDoc;
class CServiceLink;
class IPrompts;
class StringTable;
struct AppSettings;
}  // namespace qtm

class PageHost : public qtm::IModulePort {
public:
    virtual const qtm::StringTable& Strings() const = 0;
    virtual qtm::CQtmUtilDoc& Doc() = 0;
    virtual qtm::IPrompts& Prompts() = 0;
    // What a page's command works with; its pauses keep the window painting.
    virtual qtm::OperationContext Operation() = 0;
    // "QTMUtil": the caption of the program's own messages.
    virtual QString ApplicationTitle() const = 0;
    // Tells every page that the document changed.
    virtual void UpdateAllViews() = 0;

    virtual qtm::CServiceLink& Link() = 0;
    virtual const qtm::AppSettings& Settings() const = 0;
    virtual int GetPortNumber() const = 0;
    // The device of the port in use; empty while there is none.
    virtual std::string PortDevice() const = 0;
    // These apply to the link at once and are kept in the settings.
    virtual void ApplyReplyTimeout(int milliseconds) = 0;
    virtual void SetMessageBoxSwitch(bool on) = 0;
    virtual void SetFastTransfers(bool on) = 0;
    virtual void SetRs485Mode(qtm::Rs485Mode mode) = 0;

    // True while the Modbus page polls the module: the port then belongs to its worker, and no
    // page may start a service transaction (their commands ask this first and do nothing).
    virtual bool MonitoringRuns() const = 0;
    virtual void SetMonitoringRuns(bool runs) = 0;

    // Runs `action` before the document is replaced (File New, File Open), for as long as
    // `receiver` lives: workers that write into the document must end first.
    virtual void BeforeDocumentReplaced(QObject* receiver, std::function<void()> action) = 0;
    // A message on the status bar, until the next.
    virtual void ShowStatus(const QString& text) = 0;
    // A widget at the right of the status bar, for as long as the window lives.
    virtual void AddStatusWidget(QWidget* widget) = 0;
    // A dock at the window's bottom edge; the window takes it over.
    virtual void AddDock(QDockWidget* dock) = 0;
    // Raises the window above the others and makes it the active one.
    virtual void BringToFront() = 0;
};
