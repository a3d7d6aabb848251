// CQtmUtilApp: the program's start. It chooses the language, creates the document and the main
// window, opens a configuration file named on the command line and shows the window maximised.
// With --simulator it also starts a virtual module in the process and connects to it; --port names
// any serial device to use instead of the saved one.
#pragma once

#include "base/prompts.h"
#include "base/string_table.h"
#include "gui/app/session_module.h"
#include "gui/pages/serial_port_source.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CMainFrame;
class GuiPrompts;

namespace qtm {
class CQtmUtilDoc;
}

class CQtmUtilApp {
public:
    struct Options {
        QString file;
        bool simulator = false;
        QString port;  // a device for this session, e.g. /dev/ttyUSB0
        std::optional<qtm::Language> language;
    };
    // --help and --version, answered before the application object exists so that they need no
    // display: the exit status (0) once answered; nothing for any other command line.
    static std::optional<int> AnswerAtOnce(const QStringList& arguments);
    // The options, or nothing after printing what is wrong to standard error.
    static std::optional<Options> ParseCommandLine(const QStringList& arguments);

    // Message boxes unless other prompts are given, and the serial devices present unless other
    // devices are given (tests record the prompts and name the devices). --simulator starts its
    // module with `startSimulator`; without one the option fails.
    explicit CQtmUtilApp(SessionModuleStarter startSimulator, qtm::IPrompts* prompts = nullptr,
                         PortSource ports = PresentSerialPorts);
    ~CQtmUtilApp();

    // True when the main window is up; false to end the program.
    bool InitInstance(const Options& options);

    qtm::Language Language() const { return language_; }
    qtm::CQtmUtilDoc& Doc() { return *doc_; }
    CMainFrame* MainFrame() { return frame_.get(); }

private:
    std::unique_ptr<GuiPrompts> ownPrompts_;
    qtm::IPrompts* prompts_;
    PortSource ports_;
    SessionModuleStarter startSimulator_;
    qtm::Language language_ = qtm::Language::English;
    std::unique_ptr<qtm::CQtmUtilDoc> doc_;
    std::unique_ptr<SessionModule> simulator_;
    std::unique_ptr<CMainFrame> frame_;  // closes the port before the virtual module stops
};
