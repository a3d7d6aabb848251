// The main window at work: the tree's navigation rules with their warnings, and the connection
// page opening, changing and refusing ports of a virtual module.
#include "app_fixture.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "channels/channel_transfers.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/lock_indicators.h"
#include "link/file_trace.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/com_port_combo.h"
#include "gui/pages/comm_view.h"
#include "pty_pair.h"
#include "test_files.h"

#include <sim/virtual_module.h>

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QAccessible>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

namespace controls = qtm::controls;

// Only the selection is set, with no event turn. The checks right after each call expect the page,
// the warnings and the channel count to have changed already.
void Choose(CMainFrame& frame, int textId)
{
    frame.Tree().setCurrentItem(frame.Tree().ItemOf(textId));
}

// A virtual module on its pseudo-terminal, and the program about to start.
void StartModule(std::unique_ptr<qtm::sim::VirtualModule>& module, std::unique_ptr<AppFixture>& fixture)
{
    // Both pointers are replaced; the fixture is made first, then a module with default options.
    fixture = std::make_unique<AppFixture>();
    module = std::make_unique<qtm::sim::VirtualModule>(qtm::sim::VirtualModuleOptions{});
    std::string error;
    // On failure Start fills `error`, and that text becomes the failure message.
    QVERIFY2(module->Start(&error), error.c_str());
}

// Expected word for word on the Channels page when no configuration was read.
const char* kChannelsWarning = "Do not read the main configuration of the device - Support for 64 channels";
// Expected word for word on the Modbus page, even when the program runs with --lang en.
const char* kModbusWarning = "Nie odczytano konfiguracji głównej z urzadzenia- Obsługa 64 kanałów";

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void treeChoosesPagesAndWarnsWithoutAConfiguration()
    {
        // Started without a module, so no configuration can have been read, and choosing a page
        // takes the warning path.
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", "en"}));
        CMainFrame& frame = fixture.Frame();
        fixture.Prompts().Clear();
        // Set above 64 so the reset to 64 that comes with the warning can be seen.
        frame.Doc().channelCount = 100;

        Choose(frame, qtm::ids::kNavigationModule);
        QCOMPARE(frame.Pages().ShownPage(), qtm::PageId::Module);
        // The Module page neither warns nor touches the channel count.
        QVERIFY(fixture.MessageTexts().empty());
        QCOMPARE(frame.Doc().channelCount, 100);

        Choose(frame, qtm::ids::kNavigationChannels);
        QCOMPARE(frame.Pages().ShownPage(), qtm::PageId::Channels);
        QCOMPARE(fixture.MessageTexts(), std::vector<std::string>{kChannelsWarning});
        // The caption is compared as the program spells it.
        QCOMPARE(fixture.Prompts().Messages()[0].caption, std::string("WARRING !"));
        QCOMPARE(frame.Doc().channelCount, 64);

        // Raised again so the Modbus page can be seen to reset it to 64 as well.
        frame.Doc().channelCount = 100;
        Choose(frame, qtm::ids::kNavigationModbus);
        QCOMPARE(frame.Pages().ShownPage(), qtm::PageId::Modbus);
        // The warning comes first; then the page itself says how to set the module's switch.
        const std::string startSwitches = frame.Strings().Text(qtm::ids::kModbusMonitoringStartSwitches);
        // MessageTexts keeps every message since Clear: the earlier Channels warning, then the
        // Modbus warning, then the page's own text on the start switch.
        QCOMPARE(fixture.MessageTexts(), (std::vector<std::string>{kChannelsWarning, kModbusWarning, startSwitches}));
        QCOMPARE(fixture.Prompts().Messages()[1].caption, std::string("Uwaga !"));
        QCOMPARE(frame.Doc().channelCount, 64);

        Choose(frame, qtm::ids::kNavigationConfiguration);
        // The Configuration item shows the Welcome page, and leaving the Modbus page adds the
        // stop-switch text as the fourth message.
        QCOMPARE(frame.Pages().ShownPage(), qtm::PageId::Welcome);
        QCOMPARE(fixture.MessageTexts().back(), frame.Strings().Text(qtm::ids::kModbusMonitoringStopSwitches));
        QCOMPARE(fixture.MessageTexts().size(), std::size_t(4));
    }

    void noWarningOnceTheConfigurationWasRead()
    {
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", "pl"}));
        CMainFrame& frame = fixture.Frame();
        fixture.Prompts().Clear();
        // With configRead set, neither page warns and the channel count stays at 100.
        frame.Doc().configRead = true;
        frame.Doc().channelCount = 100;

        Choose(frame, qtm::ids::kNavigationChannels);
        Choose(frame, qtm::ids::kNavigationModbus);
        QCOMPARE(frame.Pages().ShownPage(), qtm::PageId::Modbus);
        // Only the page's own word on the module's switch.
        QCOMPARE(fixture.MessageTexts(),
                 std::vector<std::string>{frame.Strings().Text(qtm::ids::kModbusMonitoringStartSwitches)});
        QCOMPARE(frame.Doc().channelCount, 100);
    }

    void communicationAlwaysRefreshesTheViews()
    {
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", "en"}));
        CMainFrame& frame = fixture.Frame();
        // Counts each time the frame refreshes all its views.
        QSignalSpy updates(&frame, &CMainFrame::allViewsUpdated);

        Choose(frame, qtm::ids::kNavigationCommunication);
        QCOMPARE(frame.Pages().ShownPage(), qtm::PageId::Connection);
        QCOMPARE(updates.count(), 1);

        // Chosen again while its page is shown: the page stays, the views are refreshed.
        frame.Tree().setCurrentItem(nullptr);
        // The current item was cleared first, so choosing the same item is a real selection change
        // again.
        Choose(frame, qtm::ids::kNavigationCommunication);
        QCOMPARE(frame.Pages().ShownPage(), qtm::PageId::Connection);
        QCOMPARE(updates.count(), 2);

        Choose(frame, qtm::ids::kNavigationModule);
        // Choosing the Module page does not refresh the views, so the count stays at 2.
        QCOMPARE(updates.count(), 2);
    }

    // The status bar ends with the Caps Lock, Num Lock and Scroll Lock panes, in both languages.
    // The offscreen platform does not tell the locks' states: the panes start as they are off.
    void statusBarShowsTheKeyboardLocks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Polish") << QStringLiteral("pl");
    }
    void statusBarShowsTheKeyboardLocks()
    {
        QFETCH(QString, language);
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", language}));
        CMainFrame& frame = fixture.Frame();
        // Under the offscreen platform no lock states can be read, so every pane must start empty
        // and disabled.
        QVERIFY(!ReadKeyboardLocks().has_value());
        const std::pair<int, QString> panes[] = {{controls::kCapsLockIndicator, QStringLiteral("CAP")},
                                                 {controls::kNumLockIndicator, QStringLiteral("NUM")},
                                                 {controls::kScrollLockIndicator, QStringLiteral("SCRL")}};
        QList<QLabel*> shown;
        for (const auto& [id, text] : panes) {
            auto* pane = frame.statusBar()->findChild<QLabel*>(ControlName(id));
            QVERIFY2(pane != nullptr, qPrintable(text));
            QVERIFY(pane->isVisible());
            QCOMPARE(pane->text(), QString());
            QVERIFY(!pane->isEnabled());
            // Even while empty, each pane is wide enough for its text, so turning a lock on does
            // not make the bar jump.
            QVERIFY(pane->width() >= pane->fontMetrics().horizontalAdvance(text));
            // A screen reader hears the pane's name even while the pane shows nothing.
            QCOMPARE(QAccessible::queryAccessibleInterface(pane)->text(QAccessible::Name), text);
            shown << pane;
        }
        // Left to right as the panes stand.
        QVERIFY(shown[0]->x() < shown[1]->x() && shown[1]->x() < shown[2]->x());

        auto* locks = frame.statusBar()->findChild<LockIndicators*>();
        QVERIFY(locks != nullptr);
        // Show takes the states in pane order: Caps, Num, Scroll. A lock that is on shows its text
        // and is enabled; one that is off is empty and disabled.
        locks->Show({true, false, true});
        QCOMPARE(shown[0]->text(), QStringLiteral("CAP"));
        QCOMPARE(shown[1]->text(), QString());
        QCOMPARE(shown[2]->text(), QStringLiteral("SCRL"));
        QVERIFY(shown[0]->isEnabled() && !shown[1]->isEnabled() && shown[2]->isEnabled());
        locks->Show({false, true, false});
        QCOMPARE(shown[0]->text(), QString());
        QCOMPARE(shown[1]->text(), QStringLiteral("NUM"));
        QCOMPARE(shown[2]->text(), QString());
    }

    // The link trace of QTMUTIL_TRACE meets a full disk (here: a file size limit below its second
    // line): the status bar says so once, however many exchanges follow.
    void aTraceThatCannotBeWrittenIsToldOnceInTheStatusBar()
    {
        const qtm::test::TempFolder folder("qtm-gui");
        const std::string path = folder.File("support.trace");
        // Set only around Start, and unset before any check can return, so no other slot writes a
        // trace.
        qputenv(qtm::kTraceVariable, QByteArray::fromStdString(path));
        AppFixture fixture;
        const bool started = fixture.StartWithModule({"--lang", "en"});
        qunsetenv(qtm::kTraceVariable);
        QVERIFY(started);
        CMainFrame& frame = fixture.Frame();
        QSignalSpy shown(frame.statusBar(), &QStatusBar::messageChanged);

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // 64 bytes lets the trace's first line be written and makes a later write fail.
        small.rlim_cur = 64;
        // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG ("File too large")
        // rather than killing the process.
        const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Two exchanges run while the limit is in force, so the trace fails more than once.
        const qtm::TransactionResult results[] = {
            frame.Link().Transact(frame.Doc(), qtm::ChannelStatusRead(0)),
            frame.Link().Transact(frame.Doc(), qtm::ChannelStatusRead(1)),
        };
        // The limit and the signal handler are restored before any QCOMPARE, since a failing check
        // returns at once and would leave them in force.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedSignal);
        // A trace that cannot be written does not make the exchanges fail.
        for (const qtm::TransactionResult r : results)
            QCOMPARE(r, qtm::result::kSuccess);

        QCoreApplication::processEvents();
        const QString told = QStringLiteral("The link trace %1 is incomplete: File too large").arg(QString::fromStdString(path));
        QCOMPARE(frame.statusBar()->currentMessage(), told);
        // Over both exchanges, the status bar gets this text exactly once.
        QCOMPARE(std::count_if(shown.begin(), shown.end(), [&](const QList<QVariant>& s) { return s[0] == told; }), 1);
    }
};

// The connection page against a virtual module on a pseudo-terminal.
class ConnectionPageTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        StartModule(module_, fixture_);
        // One listed device is the module's pseudo-terminal; the other names a path that does not
        // exist.
        fixture_->SetDevices({{"ttyQTM0", "Virtual QTM-502K", module_->DevicePath()},
                              {"ttyUSB9", "Unplugged adapter", "/nonexistent/ttyUSB9"}});
        // The settings name the module's path, so Start opens it.
        fixture_->WriteSettings("[serial]\ncomport=" + module_->DevicePath() + "\n");
        QVERIFY(fixture_->Start({"--lang", "en"}));
        QVERIFY(fixture_->MessageTexts().empty());
        fixture_->Prompts().Clear();
    }
    void cleanup()
    {
        fixture_.reset();
        module_.reset();
    }

    void initialisationOpensTheConfiguredPort()
    {
        CComPortCombo& ports = Ports();
        // Four entries: "<None>" first, the two listed devices, and "Other device..." last.
        QCOMPARE(ports.count(), 4);
        QCOMPARE(ports.itemText(3), QStringLiteral("Other device..."));
        QCOMPARE(ports.itemText(0), QStringLiteral("<None>"));
        // A listed device shows as its name, four spaces, then its description in brackets with a
        // trailing space.
        QCOMPARE(ports.currentText(), QStringLiteral("ttyQTM0    [ Virtual QTM-502K ] "));
        QVERIFY(Frame().Link().IsPortOpen());
        // 10000 is the reply timeout in force when the settings name none.
        QCOMPARE(Frame().findChild<QLineEdit*>(ControlName(controls::kReplyTimeoutEdit))->text(),
                 QStringLiteral("10000"));
    }

    void choosingNoneKeepsTheOpenPortAndFallsBackToComOne()
    {
        // Index 0 is "<None>".
        Choose(0);
        QCOMPARE(fixture_->MessageTexts(),
                 std::vector<std::string>{"Unable to open " + module_->DevicePath() +
                                          ", error = -1\nTry to select other port."});
        QCOMPARE(Ports().currentIndex(), 0);
        QCOMPARE(Frame().GetPortNumber(), 1);
        QCOMPARE(Frame().Link().DeviceName(), std::string("/dev/ttyS0"));
        QVERIFY(Frame().Link().IsPortOpen());
        QCOMPARE(Frame().Connection().PagePort(), 0);
    }

    void aPortThatCannotBeOpenedFallsBackToThePreviousOne()
    {
        Choose(Ports().FindDevice("/nonexistent/ttyUSB9"));
        const auto texts = fixture_->MessageTexts();
        QCOMPARE(texts.size(), std::size_t(2));
        // rfind at position 0 tests only whether the text starts with the given words.
        QVERIFY2(texts[0].rfind("Error = 2 : unable to open COM port.", 0) == 0, texts[0].c_str());
        QCOMPARE(texts[1], std::string("Unable to open /nonexistent/ttyUSB9, error = 0"));
        QVERIFY(Frame().Link().IsPortOpen());
        // The failed open leaves the link and the combo on the module's device.
        QCOMPARE(Frame().PortDevice(), module_->DevicePath());
        QCOMPARE(Ports().currentIndex(), Ports().FindDevice(module_->DevicePath()));
    }

    void portListIsRefilledWhenDroppedDown()
    {
        // The unplugged adapter is gone and a new device appears, as if one were plugged in while
        // the program ran.
        fixture_->SetDevices({{"ttyQTM0", "Virtual QTM-502K", module_->DevicePath()},
                              {"ttyACM0", "Plugged in later", "/dev/ttyACM0"}});
        // Opening the list refills it from the current devices. The new entry is found past
        // "<None>", the old one is gone, and the selection stays on the module.
        Ports().showPopup();
        QVERIFY(Ports().findText(QStringLiteral("ttyACM0    [ Plugged in later ] ")) > 0);
        QCOMPARE(Ports().findText(QStringLiteral("ttyUSB9    [ Unplugged adapter ] ")), -1);
        QCOMPARE(Ports().currentIndex(), Ports().FindDevice(module_->DevicePath()));
        Ports().hidePopup();
    }

    void timeoutOutsideItsRangeIsRefused()
    {
        auto* timeout = Frame().findChild<QLineEdit*>(ControlName(controls::kReplyTimeoutEdit));
        timeout->setText(QStringLiteral("100"));
        // setText does not emit editingFinished, so it is emitted by hand as leaving the edit
        // would.
        emit timeout->editingFinished();
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{"Please enter an integer between 5000 and 999999."});
        // A refused value puts the edit back to the timeout in force and leaves the link
        // unchanged.
        QCOMPARE(timeout->text(), QStringLiteral("10000"));
        QCOMPARE(Frame().Link().ReplyTimeout(), 10000u);

        timeout->setText(QStringLiteral("6000"));
        emit timeout->editingFinished();
        // A value inside 5000 to 999999 goes at once to both the link and the settings, and adds
        // no message.
        QCOMPARE(Frame().Link().ReplyTimeout(), 6000u);
        QCOMPARE(Frame().Settings().replyTimeout, 6000);
        QCOMPARE(fixture_->MessageTexts().size(), std::size_t(1));
    }

    void messageSwitchTakesEffectAtOnce()
    {
        auto* messageSwitch = Frame().findChild<QCheckBox*>(ControlName(controls::kHideErrorBoxesCheck));
        QCOMPARE(messageSwitch->text(), QStringLiteral("Hide message boxes of communication errors"));
        // A single click turns the switch on for the link and the settings together.
        messageSwitch->click();
        QVERIFY(Frame().Link().MessageBoxSwitch());
        QVERIFY(Frame().Settings().messageBoxSwitch);
    }

    void fastTransfersTakeEffectAtOnceAndAreKept()
    {
        auto* fast = Frame().findChild<QCheckBox*>(ControlName(controls::kFastTransfersCheck));
        QCOMPARE(fast->text(), QStringLiteral("Fast transfers (read each reply as it arrives)"));
        QVERIFY(!fast->isChecked());
        // Each click applies to the link and the settings at once, in both directions.
        fast->click();
        QVERIFY(Frame().Link().FastTransfers());
        QVERIFY(Frame().Settings().fastTransfers);
        fast->click();
        QVERIFY(!Frame().Link().FastTransfers());
        QVERIFY(!Frame().Settings().fastTransfers);
    }

    // The RS-485 mode takes effect on the open port: the pseudo-terminal refuses the driver's mode
    // once, with a warning, and stays open. The choice is kept in the settings file.
    void rs485ModeTakesEffectAtOnceAndIsKept()
    {
        auto* label = Frame().findChild<QLabel*>(ControlName(controls::kRs485Label));
        auto* modes = Frame().findChild<QComboBox*>(ControlName(controls::kRs485Combo));
        QCOMPARE(label->text(), QStringLiteral("RS485 direction"));
        // The label's buddy is the combo, so the label's shortcut moves focus to it.
        QCOMPARE(label->buddy(), modes);
        QCOMPARE(modes->count(), 4);
        QCOMPARE(modes->currentData().toString(), QStringLiteral("auto"));
        QCOMPARE(modes->currentText(), QStringLiteral("Automatic (as the port's driver is set)"));

        // The entry is found by its data, not its text, so the check holds in either language.
        const int kernel = modes->findData(QStringLiteral("kernel"));
        QCOMPARE(modes->itemText(kernel), QStringLiteral("The port's driver (kernel RS485)"));
        modes->setCurrentIndex(kernel);
        // setCurrentIndex does not emit activated, so it is emitted as a user's choice would emit
        // it.
        emit modes->activated(kernel);
        QCOMPARE(Frame().Link().GetRs485Mode(), qtm::Rs485Mode::Kernel);
        QCOMPARE(Frame().Settings().rs485Mode, qtm::Rs485Mode::Kernel);
        // One warning starts with the device's path; the mode is still stored and the port stays
        // open.
        const auto texts = fixture_->MessageTexts();
        QCOMPARE(texts.size(), std::size_t(1));
        QVERIFY2(texts[0].rfind(module_->DevicePath() + " does not support RS485 direction control", 0) == 0,
                 texts[0].c_str());
        QVERIFY(Frame().Link().IsPortOpen());

        // Stop writes the settings, so the file can be checked afterwards.
        fixture_->Stop();
        QVERIFY(fixture_->SettingsText().find("\nrs485=kernel\n") != std::string::npos);
    }

private:
    CMainFrame& Frame() { return fixture_->Frame(); }
    // Dereferences the result of findChild unchecked, so the connection page's combo must exist.
    CComPortCombo& Ports() { return *Frame().findChild<CComPortCombo*>(ControlName(controls::kPortCombo)); }
    void Choose(int index)
    {
        Ports().setCurrentIndex(index);
        // As in the RS-485 slot, activated is emitted by hand because setCurrentIndex alone does
        // not emit it.
        emit Ports().activated(index);
    }

    // cleanup resets fixture_ before module_, so the program is gone before the module's
    // pseudo-terminal is.
    std::unique_ptr<qtm::sim::VirtualModule> module_;
    std::unique_ptr<AppFixture> fixture_;
};

// Serial devices the platform does not list (a pseudo-terminal, a network adapter's tty), named
// in the settings, on the command line or typed on the connection page.
class AnyDeviceTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        StartModule(module_, fixture_);
        // An empty list, so every device these slots open is one the platform does not list.
        fixture_->SetDevices({});
    }
    void cleanup()
    {
        fixture_.reset();
        module_.reset();
    }

    void unlistedTerminalIsOpenedWithoutAWarning_data()
    {
        QTest::addColumn<bool>("onCommandLine");
        QTest::newRow("comport in the settings") << false;
        QTest::newRow("--port") << true;
    }
    void unlistedTerminalIsOpenedWithoutAWarning()
    {
        QFETCH(bool, onCommandLine);
        const std::string device = module_->DevicePath();
        // With --port the settings name port 3 and the command line names the module. Without it,
        // the settings name the module's path directly.
        fixture_->WriteSettings("[serial]\ncomport=" + (onCommandLine ? std::string("3") : device) + "\n");
        QStringList arguments{"--lang", "en"};
        if (onCommandLine)
            arguments << "--port" << QString::fromStdString(device);
        QVERIFY(fixture_->Start(arguments));

        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{});
        QVERIFY(Frame().Link().IsPortOpen());
        QCOMPARE(Frame().Link().DeviceName(), device);
        // An unlisted device shows in the combo as its bare path.
        QCOMPARE(Ports().currentText().toStdString(), device);
        fixture_->Stop();
        // --port is for the session: the file keeps the port it named.
        const std::string saved = onCommandLine ? "comport=3" : "comport=" + device;
        QVERIFY2(fixture_->SettingsText().find(saved) != std::string::npos, fixture_->SettingsText().c_str());
    }

    void typedDeviceIsOpenedAndListed()
    {
        StartOnTheModule();
        // A second pseudo-terminal to switch to, with no virtual module on it.
        qtm::test::PtyPair other;
        TypeDevice(QString::fromStdString(other.SlavePath()));
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{});
        QCOMPARE(Frame().Link().DeviceName(), other.SlavePath());
        QVERIFY(Frame().Link().IsPortOpen());
        QCOMPARE(Ports().currentText().toStdString(), other.SlavePath());
        QVERIFY(Ports().FindDevice(module_->DevicePath()) == 0);  // no longer in use, no longer listed
    }

    void typedNetworkPortIsOpenedAndListed()
    {
        StartOnTheModule();
        // A listening socket is enough: the connection completes in its backlog.
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 lets the system pick a free port on the loopback address; getsockname then reads
        // the chosen port back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(listener, 1) == 0 &&
                getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        const std::string name = "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        TypeDevice(QString::fromStdString(name));
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{});
        QCOMPARE(Frame().Link().DeviceName(), name);
        QVERIFY(Frame().Link().IsPortOpen());
        QCOMPARE(Ports().currentText().toStdString(), name);
        // The program stops before the listener closes, and the settings then keep the typed
        // network name.
        fixture_->Stop();
        close(listener);
        QVERIFY2(fixture_->SettingsText().find("comport=" + name) != std::string::npos, fixture_->SettingsText().c_str());
    }

    void typedBadNetworkNameIsRefused()
    {
        StartOnTheModule();
        // Port 0 is outside 1 to 65535, so the name is refused, and the link stays on the module.
        TypeDevice(QStringLiteral("tcp://device-server:0"));
        QCOMPARE(fixture_->MessageTexts(),
                 std::vector<std::string>{"\"tcp://device-server:0\" is not a network port name.\nThe port must follow a "
                                          "colon and be a number from 1 to 65535, for example tcp://192.168.1.20:4001."});
        QCOMPARE(Frame().Link().DeviceName(), module_->DevicePath());
        QVERIFY(Frame().Link().IsPortOpen());
    }

    void typedPathThatIsNoDeviceIsRefused()
    {
        StartOnTheModule();
        // A regular file that exists, so the refusal comes from it not being a serial device
        // rather than from a missing path.
        QTemporaryFile file;
        QVERIFY(file.open());
        TypeDevice(file.fileName());
        QCOMPARE(fixture_->MessageTexts(),
                 std::vector<std::string>{file.fileName().toStdString() +
                                          " is not a serial device.\nName a terminal device, for example /dev/ttyUSB0."});
        QCOMPARE(Frame().Link().DeviceName(), module_->DevicePath());
        QVERIFY(Frame().Link().IsPortOpen());
        QCOMPARE(Ports().currentText().toStdString(), module_->DevicePath());
    }

private:
    CMainFrame& Frame() { return fixture_->Frame(); }
    CComPortCombo& Ports() { return *Frame().findChild<CComPortCombo*>(ControlName(controls::kPortCombo)); }
    void StartOnTheModule()
    {
        fixture_->WriteSettings("[serial]\ncomport=" + module_->DevicePath() + "\n");
        QVERIFY(fixture_->Start({"--lang", "en"}));
        QVERIFY(Frame().Link().IsPortOpen());
        // Cleared after a good start so the typed device's messages are the only ones checked.
        fixture_->Prompts().Clear();
    }
    // Chooses "Other device..." and types `path` into the dialog it opens.
    void TypeDevice(const QString& path)
    {
        bool typed = false;
        // The zero-time timer fires inside the prompt's modal loop. It answers only the dialog
        // whose object name is the device prompt's control name.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog->objectName() != ControlName(qtm::ids::kConnectionDevicePrompt))
                return;
            dialog->setTextValue(path);
            dialog->accept();
            typed = true;
        });
        // "Other device..." is always the last entry.
        const int other = Ports().count() - 1;
        Ports().setCurrentIndex(other);
        emit Ports().activated(other);
        // Holds only if the prompt was run and answered before activated returned, since `typed`
        // is set inside the dialog's loop.
        QVERIFY(typed);
    }

    std::unique_ptr<qtm::sim::VirtualModule> module_;
    std::unique_ptr<AppFixture> fixture_;
};

int main(int argc, char* argv[])
{
    // One application serves all three test objects, which qExec runs one after another.
    QApplication application(argc, argv);
    MainWindowTest navigation;
    ConnectionPageTest connection;
    AnyDeviceTest anyDevice;
    // The bitwise OR runs every object even after a failure, and the exit status is nonzero if any
    // of them failed.
    return QTest::qExec(&navigation, argc, argv) | QTest::qExec(&connection, argc, argv) |
           QTest::qExec(&anyDevice, argc, argv);
}

#include "main_window_test.moc"
