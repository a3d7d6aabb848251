// A QTMUtil started as the program starts, with its settings in a folder of the test's own,
// the serial devices the test names, and prompts that record what the program would show and
// fail the test function at a question it did not script.
#pragma once

#include "gui/app/main_frame.h"
#include "gui/app/qtm_util_app.h"
#include "model/qtm_util_doc.h"
#include "qtest_failures.h"
#include "recording_prompts.h"
#include "test_files.h"

#include <memory>
#include <string>
#include <vector>

namespace qtm::sim {
class VirtualModule;
}

class AppFixture {
public:
    // A fresh configuration folder ($XDG_CONFIG_HOME) and no serial device.
    AppFixture();
    ~AppFixture();

    // Starts QTMUtil with these command-line arguments (the program name comes first by itself).
    bool Start(const QStringList& arguments);
    // Starts it with --simulator on a virtual module the test reaches through Module().
    bool StartWithModule(const QStringList& arguments);
    qtm::sim::VirtualModule& Module() { return *module_; }
    // Closes the main window as the user would (the settings are written) and ends the program.
    void Stop();

    void SetDevices(std::vector<qtm::PortDevice> devices) { devices_ = std::move(devices); }
    void WriteSettings(const std::string& content);
    std::string SettingsText() const;

    CQtmUtilApp& App() { return *app_; }
    CMainFrame& Frame() { return *app_->MainFrame(); }
    qtm::test::RecordingPrompts& Prompts() { return prompts_; }
    std::vector<std::string> MessageTexts() const;
    QString ConfigFolder() const { return QString::fromStdString(config_.Path()); }

private:
    qtm::test::TempFolder config_{"qtm-gui-config"};
    QByteArray savedConfigHome_;
    std::vector<qtm::PortDevice> devices_;
    // A question nobody scripted fails the test function it is asked in, from a worker too.
    QtTestFailures failures_;
    qtm::test::RecordingPrompts prompts_;
    qtm::sim::VirtualModule* module_ = nullptr;  // owned by the program, while it runs
    std::unique_ptr<CQtmUtilApp> app_;
};
