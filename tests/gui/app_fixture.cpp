/*
 * Sets up each test with its own configuration folder: the constructor points XDG_CONFIG_HOME and
 * QSettings at a temporary folder, and the destructor puts the old XDG_CONFIG_HOME back. Start and
 * StartWithModule parse the arguments as a command line and build CQtmUtilApp with the fixture's
 * prompts and a device list read from devices_. StartWithModule also wraps a virtual module and
 * keeps a raw pointer to it in module_. Stop ends the program and clears that pointer, so Module()
 * is only usable between a successful StartWithModule and Stop.
 */
#include "app_fixture.h"

#include "app/app_settings.h"
#include "gui/simulator/virtual_session_module.h"
#include "sim/virtual_module.h"

#include <QDir>
#include <QSettings>

#include <fstream>

namespace {

// The virtual module as the program's session module, left reachable for the test.
class TestSessionModule : public SessionModule {
public:
    // Starting is a separate step so the app's starter can pass its error out and return null when
    // it fails.
    TestSessionModule() : module_(qtm::sim::VirtualModuleOptions{}) {}
    bool Start(std::string* error) { return module_.Start(error); }
    std::string DevicePath() const override { return module_.DevicePath(); }
    qtm::sim::VirtualModule& Module() { return module_; }

private:
    qtm::sim::VirtualModule module_;
};

}  // namespace

// The old value is kept so the destructor can put it back for later fixtures in the same process.
AppFixture::AppFixture() : savedConfigHome_(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.Path()));
    // Qt finds its settings folder once per process; each fixture names its own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ConfigFolder());
    prompts_.ReportUnexpectedQuestionsTo([this](const std::string& what) { failures_.Fail(what); });
}

AppFixture::~AppFixture()
{
    // The program ends here, while XDG_CONFIG_HOME still names this fixture's folder.
    app_.reset();
    qputenv("XDG_CONFIG_HOME", savedConfigHome_);
}

bool AppFixture::Start(const QStringList& arguments)
{
    // The program name is put first, as argv[0] would be; if parsing fails, no app is built.
    const auto options = CQtmUtilApp::ParseCommandLine(QStringList{QStringLiteral("QTMUtil")} + arguments);
    if (!options)
        return false;
    // The device lambda reads devices_ each time it is called, so a SetDevices call after Start is
    // also seen.
    app_ = std::make_unique<CQtmUtilApp>(StartVirtualModule, &prompts_, [this] { return devices_; });
    return app_->InitInstance(*options);
}

bool AppFixture::StartWithModule(const QStringList& arguments)
{
    const auto options = CQtmUtilApp::ParseCommandLine(QStringList{QStringLiteral("QTMUtil")} + arguments +
                                                       QStringList{QStringLiteral("--simulator")});
    if (!options)
        return false;
    // module_ is set only after the module has started; the app takes ownership of the returned
    // module.
    const auto start = [this](std::string* error) -> std::unique_ptr<SessionModule> {
        auto module = std::make_unique<TestSessionModule>();
        if (!module->Start(error))
            return nullptr;
        module_ = &module->Module();
        return module;
    };
    app_ = std::make_unique<CQtmUtilApp>(start, &prompts_, [this] { return devices_; });
    return app_->InitInstance(*options);
}

void AppFixture::Stop()
{
    // There may be no main frame if InitInstance failed, so closing is skipped then.
    if (app_ && app_->MainFrame() != nullptr)
        app_->MainFrame()->close();
    app_.reset();
    // The module belonged to the app that was just destroyed.
    module_ = nullptr;
}

void AppFixture::WriteSettings(const std::string& content)
{
    const std::string root = config_.Path();
    // The settings folder is made first, since std::ofstream does not create missing folders.
    QDir().mkpath(QString::fromStdString(qtm::SettingsFolder(root)));
    std::ofstream(qtm::SettingsFilePath(root)) << content;
}

std::string AppFixture::SettingsText() const
{
    return qtm::test::ReadWholeFile(qtm::SettingsFilePath(config_.Path()));
}

std::vector<std::string> AppFixture::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const qtm::Message& m : prompts_.Messages())
        texts.push_back(m.text);
    return texts;
}
