// The Modbus monitoring page against the virtual module with its switch set for Modbus: the line
// settings while monitoring, the grid, the diagnostics list, the log, the alarm, and the stops.
#include "app_fixture.h"
#include "control_lookup.h"
#include "csv_reader.h"
#include "test_files.h"
#include "failed_reads.h"
#include "file_choice.h"
#include "recording_trace.h"

#include "app/navigation.h"
#include "base/control_ids.h"
#include "base/string_ids.h"
#include "channels/channel_transfers.h"
#include "gui/app/command_ids.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/modbus/monitoring_model.h"
#include "gui/pages/modbus/trend_panel.h"
#include "gui/pages/modbus/v502k_mb_view.h"
#include "gui/pages/record_control.h"
#include "gui/widgets/v_static.h"
#include "link/line_settings.h"
#include "sim/virtual_module.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDockWidget>
#include <QFile>
#include <QLineSeries>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

namespace controls = qtm::controls;

namespace sim = qtm::sim;
namespace mon = qtm::monitoring;

// Budget for one poll cycle plus the refresh that follows it. WaitCycles multiplies it by the
// number of cycles, and the single-cycle waits below use it as their timeout.
constexpr int kCycleMs = 8000;  // a generous bound on one poll cycle and the refresh after it

// init compares this text exactly with the one message that showing the Modbus page produces. Any
// change in wording or line breaks fails every test before it starts.
const char* const kStartSwitches = "Attention ! You start MODBUS monitoring mode.\nYou should set SW1 microswitch as "
                                   "follow : \nSW1-1 to OFF\nSW1-2 to OFF.";
// This is the message that leaving the page must produce. hidingThePageStopsThePoller compares it
// exactly, and also the order in which it and kStartSwitches arrive.
const char* const kStopSwitches = "Attention ! You finish MODBUS monitoring mode.\nYou should set SW1 microswitch as "
                                  "follow :\nSW1-1 to ON\nSW1-2 to OFF.";

// Channel 0 as a DS18B20 at 21.50 between 10 and 30, enabled, detected and assigned; the bus flags
// D1, D3, D4 and D5 set.
void SetTestChannels(sim::ModuleState& state)
{
    // The stored value is in hundredths. 2150 appears in the grid as "  21.50", and later tests
    // use 2500 for 25.0 and 2600 for 26.0 in the same way.
    state.memory.SetValue(0, 2150);
    state.memory.Status(0)[0] = sim::bits::kEnabled | sim::bits::kDetected | sim::bits::kAssigned;
    // The grid's diagnostics test expects exactly the five lines and colours this value yields, so
    // changing it changes aCycleFillsTheGridAndTheDiagnostics.
    state.memory.busStatus[1] = 0x3A;
}

// Compares just the four framing fields of two line settings, so the tests can check which line is
// in force without depending on any other member.
bool SameLine(const qtm::LineSettings& a, const qtm::LineSettings& b)
{
    return a.baudRate == b.baudRate && a.dataBits == b.dataBits && a.parity == b.parity && a.stopBits == b.stopBits;
}

}  // namespace

// Qt Test runs every private slot as a test and calls init before each one and cleanup after each
// one. Every test therefore gets a freshly started application, a configured virtual module and
// the Modbus page already shown.
class V502KMBViewTest : public QObject {
    Q_OBJECT

private:
    // Owned here. It is created in init and deleted in cleanup, and
    // theGridFitsBesideTheSettingsInBothLanguages replaces it in the middle of a test.
    AppFixture* fixture_ = nullptr;
    // Not owned. It points at the page inside the fixture's frame, so it dangles once the fixture
    // is deleted and must be fetched again after a new fixture starts.
    CV502KMBView* page_ = nullptr;

    template <class T>
    T* Control(int id) const
    {
        // Looks the control up by its numeric id among the page's children. Each helper below
        // depends on this lookup to reach the page's widgets.
        return FindControl<T>(*page_, id);
    }
    CMainFrame& Frame() { return fixture_->Frame(); }
    QAbstractItemModel& Grid() { return page_->Model(); }
    // Reads a cell of the monitoring model for the given role, as text. Numbers keep their
    // padding, so Cell(0, mon::kValue) yields "  21.50", with two leading spaces.
    QString Cell(int row, int column, int role = Qt::DisplayRole) { return Grid().index(row, column).data(role).toString(); }
    // The log as the list shows it, newest first.
    QStringList LogLines() const
    {
        // The list shows the newest entry in row 0. Index 0 of the result is therefore the latest
        // line, and last() is the oldest one still kept.
        QAbstractItemModel* log = Control<QListView>(controls::kModbusLogList)->model();
        QStringList lines;
        for (int r = 0; r < log->rowCount(); ++r)
            lines << log->index(r, 0).data().toString();
        return lines;
    }
    void Click(int id) { Control<QAbstractButton>(id)->click(); }
    // Clicks the button and has the file dialog it opens choose `path`. The recording and
    // log-saving tests then read what was written there.
    void ClickAndChoose(int id, const QString& path) { ClickAndChooseFile(*Control<QAbstractButton>(id), path); }
    // The check box toggles, so calling this while monitoring already runs would stop it. The
    // result is true only when both the page's state and the box agree that monitoring is on, and
    // it is false when a field fails validation.
    bool StartMonitoring()
    {
        Click(controls::kModbusMonitoringCheck);
        return page_->Monitoring() && Control<QCheckBox>(controls::kModbusMonitoringCheck)->isChecked();
    }
    // Waits until the poller has finished `cycles` more cycles.
    bool WaitCycles(int cycles)
    {
        // The target is relative to the cycles already completed. For example, WaitCycles(2) after
        // 5 cycles waits for 7 cycles, allowing up to 2 × 8000 ms.
        const int until = page_->CompletedCycles() + cycles;
        return QTest::qWaitFor([&] { return page_->CompletedCycles() >= until; }, cycles * kCycleMs);
    }
    // Chooses the tree's item, as the user does.
    void Choose(int textId)
    {
        Frame().Tree().setCurrentItem(Frame().Tree().ItemOf(textId));
        // Lets the queued show and hide handling of the pages run, so that the page's visibility
        // and any warnings exist when the caller checks them.
        QApplication::processEvents();
    }
    bool ShowModbusPage()
    {
        Choose(qtm::ids::kNavigationModbus);
        // Only the current page is visible. A true result therefore means navigation actually
        // switched to the Modbus page.
        return page_->isVisible();
    }

private slots:
    void init()
    {
        fixture_ = new AppFixture;
        // Every test starts in English. The layout test restarts the fixture for its own language.
        QVERIFY(fixture_->StartWithModule({"--lang", "en"}));
        CMainFrame& frame = Frame();
        // The pauses of the poller stay real; the serial port's own read pause is not what is tested.
        frame.Link().SetPreReadPause(std::chrono::milliseconds(0));
        // Puts channel 0 and the bus flags into the virtual module before anything reads it, so
        // that the configuration read and every later poll see these values.
        fixture_->Module().Change(SetTestChannels);
        // The configuration, read as the module page reads it, gives the page its settings and 100 channels.
        Choose(qtm::ids::kNavigationModule);
        // Reads the configuration through the module page's own button, as the user would. This
        // gives the document its 100 channels and the settings that the Modbus controls show.
        frame.Pages()
            .View(qtm::PageId::Module)
            ->findChild<QAbstractButton*>(ControlName(controls::kReadConfigButton))
            ->click();
        QVERIFY(frame.Doc().configRead);
        QCOMPARE(frame.Doc().channelCount, 100);
        // The module's switch is set for Modbus only after the configuration has been read, so the
        // read happens with the module in its starting mode.
        fixture_->Module().SetMode(sim::Sw1Mode::Modbus);
        // The frame's page registry returns the Modbus view through a base pointer. The cast
        // depends on that page being a CV502KMBView.
        page_ = static_cast<CV502KMBView*>(frame.Pages().View(qtm::PageId::Modbus));
        QVERIFY(ShowModbusPage());
        // Showing the page must produce exactly one message, the start warning. The caption is
        // compared with the exact text as it appears.
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{kStartSwitches});
        QCOMPARE(fixture_->Prompts().Messages()[0].caption, std::string("WARRING !"));
        // Clears the prompts so that each test starts with no messages recorded. Tests that expect
        // an empty list rely on this.
        fixture_->Prompts().Clear();
    }
    void cleanup()
    {
        delete fixture_;
        fixture_ = nullptr;
    }

    // The address, baud rate and data bits come from the configuration just read. The item texts
    // of the fixed lists are the same whatever the --lang argument is.
    void controlsShowTheModuleSettingsAndTheirFixedLists()
    {
        QCOMPARE(Control<QLineEdit>(controls::kModbusAddressEdit)->text(), QStringLiteral("1"));
        QCOMPARE(Control<QComboBox>(controls::kModbusBaudRateCombo)->currentText(), QStringLiteral("9600 bps"));
        // The baud-rate combo has 18 entries. Other tests rely on "19200 bps" being among them and
        // on baudrate1 being used directly as the combo index.
        QCOMPARE(Control<QComboBox>(controls::kModbusBaudRateCombo)->count(), 18);
        const std::pair<int, QStringList> lists[] = {
            {controls::kModbusDataBitsCombo, {"5 bitów", "6 bitów", "7 bitów", "8 bitów"}},
            {controls::kModbusParityCombo, {"None-Brak", "Even-Parzystość", "Odd-Nieparzystość"}},
            {controls::kModbusStopBitsCombo, {"1-Bit Stopu", "2-Bity Stopu"}},
            {controls::kModbusFunctionCombo, {"0x03", "0x04"}},
        };
        for (const auto& [id, items] : lists) {
            auto* combo = Control<QComboBox>(id);
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            QCOMPARE(shown, items);
        }
        QCOMPARE(Control<QComboBox>(controls::kModbusDataBitsCombo)->currentText(), QStringLiteral("8 bitów"));
        QCOMPARE(Control<QComboBox>(controls::kModbusPortCombo)->currentText(),
                 QString::fromStdString(Frame().PortDevice()));
        QCOMPARE(Control<QCheckBox>(controls::kModbusMonitoringCheck)->text(), QStringLiteral("&Monitoring"));
        // Column 7 is labelled "Progress". Vertical headers are zero-based channel numbers, so row
        // 99 is labelled "99".
        QCOMPARE(Grid().headerData(7, Qt::Horizontal).toString(), QStringLiteral("Progress"));
        QCOMPARE(Grid().headerData(99, Qt::Vertical).toString(), QStringLiteral("99"));
        // One row per configured channel, 100 of them, and 17 columns.
        QCOMPARE(Grid().rowCount(), 100);
        QCOMPARE(Grid().columnCount(), 17);
    }

    // While the thumb is dragged a hint beside it names the channel at the top of the grid.
    void draggingTheThumbShowsTheRowAsAHint()
    {
        auto* grid = Control<QTableView>(controls::kMonitoringGrid);
        QScrollBar* bar = grid->verticalScrollBar();
        // The scroll range must reach past position 40 so that moving there scrolls row 0 out of
        // view. Otherwise the hint would show "0", and the rowAt check below could not tell
        // scrolling from no scrolling.
        QVERIFY(bar->maximum() > 40);
        // Marking the slider as held down stands in for a drag. The hint is expected only while it
        // is down and must vanish once it is released.
        bar->setSliderDown(true);
        bar->setSliderPosition(40);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(grid->rowAt(0) > 0);
        // The hint is the index of the first visible row, the same number as its vertical header.
        QCOMPARE(QToolTip::text(), QString::number(grid->rowAt(0)));
        bar->setSliderDown(false);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // The cases sit just outside each accepted range: the address accepts 1 to 247, so 0 and 248
    // are rejected, and the time-out accepts up to 999999, so 1000000 is rejected.
    void aValueOutOfItsRangeStartsNothing_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("address 0") << controls::kModbusAddressEdit << "0"
                                   << "Please enter an integer between 1 and 247.";
        QTest::newRow("address 248") << controls::kModbusAddressEdit << "248"
                                     << "Please enter an integer between 1 and 247.";
        QTest::newRow("time-out 1000000") << controls::kModbusTimeoutEdit << "1000000"
                                          << "Please enter an integer between 0 and 999999.";
    }
    void aValueOutOfItsRangeStartsNothing()
    {
        QFETCH(int, edit);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Control<QLineEdit>(edit)->setText(typed);
        Click(controls::kModbusMonitoringCheck);
        // A rejected field produces exactly one message naming the range, and nothing else
        // happens.
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{message.toStdString()});
        QVERIFY(!page_->Monitoring());
        QVERIFY(!Control<QCheckBox>(controls::kModbusMonitoringCheck)->isChecked());
        QVERIFY(!Frame().MonitoringRuns());
        // The line settings stay editable because monitoring never started.
        QVERIFY(Control<QWidget>(controls::kModbusBaudRateCombo)->isEnabled());
    }

    void monitoringSwitchesTheLineAndTheSettingsBack()
    {
        Control<QComboBox>(controls::kModbusBaudRateCombo)
            ->setCurrentIndex(
                Control<QComboBox>(controls::kModbusBaudRateCombo)->findText(QStringLiteral("19200 bps")));
        // Index 1 of the fixed lists is "Even-Parzystość" for parity and "2-Bity Stopu" for stop
        // bits, matching the Even and Two values expected below.
        Control<QComboBox>(controls::kModbusParityCombo)->setCurrentIndex(1);
        Control<QComboBox>(controls::kModbusStopBitsCombo)->setCurrentIndex(1);
        QVERIFY(StartMonitoring());
        QVERIFY(Frame().MonitoringRuns());
        // The expected line is the service line with only the three changed settings applied. Data
        // bits stay at the service value because their combo is never editable here.
        qtm::LineSettings monitoring = qtm::ServiceLineSettings();
        monitoring.baudRate = 19200;
        monitoring.parity = qtm::Parity::Even;
        monitoring.stopBits = qtm::StopBits::Two;
        QVERIFY(SameLine(Frame().Link().LineInForce(), monitoring));
        const auto enabled = [&](std::initializer_list<int> ids, bool expected) {
            for (int id : ids)
                QVERIFY2(Control<QWidget>(id)->isEnabled() == expected, qPrintable(QString::number(id)));
        };
        // While monitoring, everything that shapes the open line is locked. The function and the
        // address stay editable because they only change the next request.
        enabled({controls::kModbusBaudRateCombo, controls::kModbusParityCombo, controls::kModbusStopBitsCombo,
                 controls::kModbusTimeoutEdit, controls::kModbusDataBitsCombo, controls::kModbusPortCombo},
                false);
        enabled({controls::kModbusFunctionCombo, controls::kModbusAddressEdit}, true);

        // The module page starts no service transaction meanwhile.
        Frame()
            .Pages()
            .View(qtm::PageId::Module)
            ->findChild<QAbstractButton*>(ControlName(controls::kReadRs485CountersButton))
            ->click();
        QVERIFY(fixture_->MessageTexts().empty());

        // One full cycle runs before the stop, so the stop happens with a poller that has actually
        // exchanged frames.
        QVERIFY(WaitCycles(1));
        Click(controls::kModbusMonitoringCheck);
        QVERIFY(!page_->Monitoring());
        QVERIFY(!Frame().MonitoringRuns());
        // Stopping puts the service line back in force, whatever the monitoring line was.
        QVERIFY(SameLine(Frame().Link().LineInForce(), qtm::ServiceLineSettings()));
        enabled({controls::kModbusBaudRateCombo, controls::kModbusParityCombo, controls::kModbusStopBitsCombo,
                 controls::kModbusTimeoutEdit, controls::kModbusFunctionCombo, controls::kModbusAddressEdit},
                true);
        // Data bits and port stay disabled even after the stop. Only the settings the page may
        // change come back.
        enabled({controls::kModbusDataBitsCombo, controls::kModbusPortCombo}, false);
        // The lamp returns to grey asynchronously, so the check retries until it changes or times
        // out.
        QTRY_COMPARE(Control<CVStatic>(controls::kModbusMonitorLamp)->BkColor(), QColor(128, 128, 128));
    }

    void aCycleFillsTheGridAndTheDiagnostics()
    {
        QVERIFY(StartMonitoring());
        // The lamp follows the requests and replies.
        QTRY_VERIFY_WITH_TIMEOUT(Control<CVStatic>(controls::kModbusMonitorLamp)->BkColor() != QColor(128, 128, 128),
                                 kCycleMs);
        QTRY_COMPARE_WITH_TIMEOUT(Cell(0, mon::kValue), QStringLiteral("  21.50"), kCycleMs);
        const qtm::sim::Rom rom = fixture_->Module().Memory().ChannelRom(0);
        QString serial;
        // Each byte of the channel's ROM is rendered as two uppercase hex digits and the results
        // are joined. For example, the bytes 0x0A, 0xFF become "0AFF".
        for (std::uint8_t b : rom)
            serial += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        const std::pair<int, QString> row[] = {
            {mon::kSerialNumber, serial}, {mon::kPlace, "Hall A"},   {mon::kLow, "  10.00"},  {mon::kHigh, "  30.00"},
            {mon::kOffset, "   0.00"},    {mon::kBar, "  21.50"},    {mon::kUnit, "°C"},      {mon::kBelowLo, "---"},
            {mon::kAboveHi, "---"},       {mon::kEnabled, "Yes"},    {mon::kAssignedBit, "Yes"}, {mon::kBusy, "No"},
            {mon::kDetected, "Yes"},      {mon::kCrc, "OK"},
        };
        for (const auto& [column, text] : row)
            QCOMPARE(Cell(0, column), text);
        // The bar's fill percentage comes through a dedicated role, separate from the bar's text,
        // which repeats the value.
        QCOMPARE(Grid().index(0, mon::kBar).data(MonitoringModel::kBarPercentRole).toInt(), 42);
        QCOMPARE(Grid().index(0, mon::kEnable).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // A value within its limits gets a green background.
        // aRefreshTellsTheViewsOnlyOfWhatChanged checks that it turns red above Hi.
        QCOMPARE(Grid().index(0, mon::kValue).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));

        auto* diagnostics = Control<QListWidget>(controls::kModbusDiagnosticList);
        // The diagnostics list fills after the cycle's refresh, so the count is awaited rather
        // than read at once.
        QTRY_COMPARE_WITH_TIMEOUT(diagnostics->count(), 5, kCycleMs);
        const std::pair<const char*, bool> lines[] = {
            {"D0. No short circuit on 1-WIRE bus.", true}, {"D1. Found DS sensors.", true},
            {"D2/3. 2-conductor 1-WIRE bus.", true},       {"D4. Communication errors on 1-WIRE bus.", false},
            {"D5. Found 1-WIRE bus controler.", true},
        };
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(diagnostics->item(i)->text(), QString::fromUtf8(lines[i].first));
            // Each diagnostic line is green when its condition holds and red when it does not.
            // With the bus flags set in SetTestChannels, only the D4 line is red.
            QCOMPARE(diagnostics->item(i)->background().color(), lines[i].second ? QColor(0, 255, 0) : QColor(255, 0, 0));
        }
        // The first request and its reply, newest first, came to the list.
        const QStringList log = LogLines();
        // The list is newest first, so the very first request is the last entry and its reply is
        // the entry just above it.
        QCOMPARE(log.last(), QStringLiteral("Tx : 01 03 00 00 00 64 44 21 "));
        QVERIFY(log[log.size() - 2].startsWith(QStringLiteral("Rx : 01 03 C8 08 66 ")));
    }

    // The page through a Modbus TCP gateway (the virtual module's own TCP side) shows what the
    // serial line shows; the gateway dropping the connection ends the monitoring with one message.
    void monitorsThroughAModbusTcpGateway()
    {
        sim::VirtualModuleOptions options;
        // Port 0 makes the system choose a free port. The test then reads the chosen port from the
        // gateway to build the port name.
        options.modbusTcpPort = 0;
        options.mode = sim::Sw1Mode::Modbus;
        sim::VirtualModule gateway(options);
        std::string error;
        QVERIFY2(gateway.Start(&error), error.c_str());
        gateway.Change(SetTestChannels);
        const std::string name = "modbus-tcp://127.0.0.1:" + std::to_string(gateway.ModbusTcpPort());
        // The frame's port calls return 1 on success here. The port is reopened under the
        // gateway's name before the page is shown again.
        QCOMPARE(Frame().ClosePort(), 1);
        Frame().SetPort(1, name);
        QCOMPARE(Frame().OpenPort(), 1);
        // Leaving and showing the page again makes it take up the newly opened port. The prompts
        // are cleared because showing it again repeats the start warning.
        Choose(qtm::ids::kNavigationModule);
        QVERIFY(ShowModbusPage());
        fixture_->Prompts().Clear();
        QCOMPARE(Control<QComboBox>(controls::kModbusPortCombo)->currentText(), QString::fromStdString(name));

        QVERIFY(StartMonitoring());
        QTRY_COMPARE_WITH_TIMEOUT(Cell(0, mon::kValue), QStringLiteral("  21.50"), kCycleMs);
        QCOMPARE(Cell(0, mon::kPlace), QStringLiteral("Hall A"));
        gateway.DropNetworkClients();
        QTRY_VERIFY_WITH_TIMEOUT(!page_->Monitoring(), kCycleMs);
        const std::vector<std::string> said = fixture_->MessageTexts();
        // Other messages may appear when the connection drops. Only the lost-connection message
        // for this port must appear exactly once.
        const auto lost = std::count_if(said.begin(), said.end(), [&](const std::string& text) {
            return text.find("The connection to " + name + " has been lost") != std::string::npos;
        });
        QCOMPARE(lost, 1);
    }

    void aRefreshTellsTheViewsOnlyOfWhatChanged()
    {
        QVERIFY(StartMonitoring());
        QTRY_COMPARE_WITH_TIMEOUT(Cell(0, mon::kValue), QStringLiteral("  21.50"), kCycleMs);
        // Monitoring is stopped so that no poll changes the model while the refreshes are counted.
        Click(controls::kModbusMonitoringCheck);
        // This first refresh absorbs whatever the last cycle left pending. The next one must then
        // find nothing to change and emit no signal.
        page_->Model().Refresh();
        QSignalSpy changed(&page_->Model(), &QAbstractItemModel::dataChanged);
        QCOMPARE(page_->Model().Refresh(), 0);
        QCOMPARE(changed.count(), 0);

        // Channel 0 goes above its high limit: its value, bar and V>VH cells change, nothing else.
        const std::uint8_t value[] = {0x0D, 0xAC};  // 35.00
        // The registers are written straight into the document, as a poll would store them, so the
        // refresh can be tested without the poller.
        Frame().Doc().StoreModbusRegisters(qtm::ModbusBlock::Temp, value, 0);
        const std::uint8_t status[] = {0x3A, 0x36};
        Frame().Doc().StoreModbusRegisters(qtm::ModbusBlock::StateTemp, status, 200);
        // Refresh returns the number of cells it changed: 3 here. The three cells are reported in
        // a single dataChanged signal spanning columns kBar to kAboveHi of row 0.
        QCOMPARE(page_->Model().Refresh(), 3);
        QCOMPARE(changed.count(), 1);
        const auto from = changed[0][0].value<QModelIndex>(), to = changed[0][1].value<QModelIndex>();
        QCOMPARE(from.row(), 0);
        QCOMPARE(to.row(), 0);
        QCOMPARE(from.column(), int(mon::kBar));
        QCOMPARE(to.column(), int(mon::kAboveHi));
        QCOMPARE(Cell(0, mon::kAboveHi), QStringLiteral("AL!"));
        // Above its high limit the value's background turns red.
        QCOMPARE(Grid().index(0, mon::kValue).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(Grid().index(0, mon::kBar).data(MonitoringModel::kBarPercentRole).toInt(), 50);
    }

    void aSilentModuleLogsItsFailuresAndKeepsTheLastGoodValues_data()
    {
        QTest::addColumn<bool>("foreignAddress");
        // In one case the request goes to an address the module does not answer. In the other, the
        // module is made to stay silent on Modbus requests.
        QTest::newRow("foreign address") << true;
        QTest::newRow("silent module") << false;
    }
    void aSilentModuleLogsItsFailuresAndKeepsTheLastGoodValues()
    {
        QFETCH(bool, foreignAddress);
        QVERIFY(StartMonitoring());
        QTRY_COMPARE_WITH_TIMEOUT(Cell(0, mon::kValue), QStringLiteral("  21.50"), kCycleMs);
        // A good cycle is seen first and monitoring is stopped, so the grid holds a known good
        // value before the failures begin.
        Click(controls::kModbusMonitoringCheck);

        // With this switch on, failures go into the log.
        Frame().SetMessageBoxSwitch(true);
        // The service link's time-out, which the port takes for the poll.
        Frame().Link().SetReplyTimeout(150);
        // The module's value changes to 1234, but no reply brings it in. The grid must keep
        // showing 21.50.
        fixture_->Module().Change([](sim::ModuleState& state) { state.memory.SetValue(0, 1234); });
        if (foreignAddress)
            Control<QLineEdit>(controls::kModbusAddressEdit)->setText(QStringLiteral("5"));
        else
            fixture_->Module().SetFault(sim::RequestKind::Modbus, {sim::FaultType::NoReply, 0, 1.0});
        // Deleting the log before the restart leaves only this run's lines, so the oldest entries
        // below belong to its first request.
        Click(controls::kDeleteModbusLogButton);
        QVERIFY(LogLines().isEmpty());
        QVERIFY(StartMonitoring());
        QTRY_VERIFY_WITH_TIMEOUT(LogLines().size() >= 6, kCycleMs);
        // Waits past one refresh period, so the check of the value cell comes after a refresh that
        // had the failed cycle to show.
        QTest::qWait(CV502KMBView::kRefreshMs + 200);
        const QStringList log = LogLines();
        const int last = log.size() - 1;
        // Reading oldest first: the first request (to address 5 or 1), then the failure message,
        // then an empty reply line, then the next request.
        QCOMPARE(log[last], foreignAddress ? QStringLiteral("Tx : 05 03 00 00 00 64 45 A5 ")
                                           : QStringLiteral("Tx : 01 03 00 00 00 64 44 21 "));
        QCOMPARE(log[last - 1], QStringLiteral("Program QtmUtil - None module connection.\n"
                                               "Check connection of module with computer."));
        QCOMPARE(log[last - 2], QStringLiteral("Rx : "));
        QVERIFY(log[last - 3].startsWith(QStringLiteral("Tx : ")));
        QCOMPARE(Cell(0, mon::kValue), QStringLiteral("  21.50"));
        // Deleting the log while the poller runs: its next lines come at once.
        Click(controls::kDeleteModbusLogButton);
        // The list refills from the running poller without any restart.
        QTRY_VERIFY_WITH_TIMEOUT(!LogLines().isEmpty(), kCycleMs);
    }

    // The page's time-out acts on the open port alone, from the first keystroke: the service link
    // keeps its own, which the port takes back when the page is left, and the settings file too.
    void theTimeoutActsOnTheOpenPortOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("zero") << QStringLiteral("0");
        // Both values are accepted by the Modbus page, including zero and one below what the
        // connection page allows.
        QTest::newRow("below the connection page's minimum") << QStringLiteral("300");
    }
    void theTimeoutActsOnTheOpenPortOnly()
    {
        QFETCH(QString, typed);
        const std::uint32_t service = Frame().Link().ReplyTimeout();
        QCOMPARE(Control<QLineEdit>(controls::kModbusTimeoutEdit)->text(), QString::number(service));
        Control<QLineEdit>(controls::kModbusTimeoutEdit)->selectAll();
        // Selecting everything first makes the typed text replace the old value. The port's
        // time-out follows the field at every keystroke, ending at the full typed number.
        QTest::keyClicks(Control<QLineEdit>(controls::kModbusTimeoutEdit), typed);
        QCOMPARE(Frame().Link().PortReplyTimeout(), typed.toUInt());
        // The service link's own time-out and the stored setting keep their earlier value.
        QCOMPARE(Frame().Link().ReplyTimeout(), service);
        QCOMPARE(Frame().Settings().replyTimeout, int(service));

        // The connection page shows the time-out the port has, and the service requests work.
        fixture_->Module().SetMode(sim::Sw1Mode::Automatic);
        Choose(qtm::ids::kNavigationCommunication);
        // Leaving the Modbus page gives the port back the service time-out.
        QCOMPARE(Frame().Link().PortReplyTimeout(), service);
        QCOMPARE(Frame().findChild<QLineEdit*>(ControlName(controls::kReplyTimeoutEdit))->text(),
                 QString::number(service));
        QCOMPARE(Frame().Link().Transact(Frame().Doc(), qtm::ChannelStatusRead(0)), qtm::result::kSuccess);
        // Shown again, it shows what the port has then.
        Frame().Link().ApplyPortTimeout(7000);
        Choose(qtm::ids::kNavigationModule);
        Choose(qtm::ids::kNavigationCommunication);
        QCOMPARE(Frame().findChild<QLineEdit*>(ControlName(controls::kReplyTimeoutEdit))->text(),
                 QStringLiteral("7000"));

        // Stopping the fixture writes the settings file. The saved time-out must still be the
        // service value, matched as a whole line.
        fixture_->Stop();
        const std::string saved = fixture_->SettingsText();
        QVERIFY2(saved.find("\ntimeout=" + std::to_string(service) + "\n") != std::string::npos, saved.c_str());
    }

    void functionFourTakesEffectFromTheNextRequest()
    {
        QVERIFY(StartMonitoring());
        QTRY_VERIFY_WITH_TIMEOUT(LogLines().size() >= 2, kCycleMs);
        // Index 1 is "0x04". The poller is already running when it changes, and the next request
        // uses it.
        Control<QComboBox>(controls::kModbusFunctionCombo)->setCurrentIndex(1);
        // Waits until the newest entry is a function-4 reply, which proves the module answered the
        // new function.
        QTRY_VERIFY_WITH_TIMEOUT(LogLines().constFirst().startsWith(QStringLiteral("Rx : 01 04 ")), kCycleMs);
        const QStringList log = LogLines();
        QVERIFY(log.last().startsWith(QStringLiteral("Tx : 01 03 ")));
        // Once switched, every request uses it, and the module answers it.
        const int firstFour = log.lastIndexOf(QRegularExpression(QStringLiteral("Tx : 01 04 .*")));
        // A positive index means at least one entry, the reply, is newer than that first
        // function-4 request.
        QVERIFY(firstFour > 0);
        for (int i = 0; i < firstFour; ++i)
            QVERIFY2(!log[i].startsWith(QStringLiteral("Tx : 01 03 ")) && !log[i].startsWith(QStringLiteral("Program")),
                     qPrintable(log[i]));
    }

    void hidingThePageStopsThePoller()
    {
        QVERIFY(StartMonitoring());
        QTRY_VERIFY_WITH_TIMEOUT(!LogLines().isEmpty(), kCycleMs);
        // Navigating away ends the monitoring by itself: the box is unticked, the poller stops,
        // the service line is back, and the stop warning appears.
        Choose(qtm::ids::kNavigationModule);
        QVERIFY(!page_->Monitoring());
        QVERIFY(!Control<QCheckBox>(controls::kModbusMonitoringCheck)->isChecked());
        QVERIFY(!Frame().MonitoringRuns());
        QVERIFY(SameLine(Frame().Link().LineInForce(), qtm::ServiceLineSettings()));
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{kStopSwitches});
        // Nothing more is logged, and the log stays for the next visit, which warns again.
        const QStringList log = LogLines();
        // Gives a poller that had not really stopped time to add lines. The log must stay exactly
        // as it was.
        QTest::qWait(300);
        QCOMPARE(LogLines(), log);
        QVERIFY(ShowModbusPage());
        // Showing the page again repeats the start warning after the stop warning, and the log is
        // still there.
        QCOMPARE(fixture_->MessageTexts(), (std::vector<std::string>{kStopSwitches, kStartSwitches}));
        QCOMPARE(LogLines(), log);
    }

    // Unticked while a silent module's reply is awaited, the page ends the wait at once instead of
    // holding the wait cursor for the reply time-out, and reports no failure.
    void uncheckingEndsTheWaitForASilentModule()
    {
        // A reply time-out far longer than the stop may take. If unticking waited for it, the
        // watchdog below would fire first.
        constexpr std::uint32_t kUnwaitableMs = 60000;
        constexpr int kStopBoundMs = 15000;
        Frame().Link().SetReplyTimeout(kUnwaitableMs);
        fixture_->Module().SetFault(sim::RequestKind::Modbus, {sim::FaultType::NoReply, 0, 1.0});
        // The trace counts the frames sent, so the test can wait until a request is actually
        // outstanding before unticking.
        const auto requests = std::make_shared<qtm::test::SentFrameCount>();
        Frame().Link().SetTrace(requests);
        QVERIFY(StartMonitoring());
        QTRY_VERIFY_WITH_TIMEOUT(requests->sent > 0, kCycleMs);
        // Fires only while the stop still waits: the page's wait keeps the timers running.
        bool stillStopping = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [&] { stillStopping = true; });
        watchdog.start(kStopBoundMs);
        // The click returns only when the stop is finished. If the stop waited in a local event
        // loop for the reply, the watchdog would get to fire during this call.
        Click(controls::kModbusMonitoringCheck);
        watchdog.stop();
        Frame().Link().SetTrace(nullptr);
        QVERIFY2(!stillStopping, "the stop waited for the reply time-out");
        QVERIFY(!page_->Monitoring());
        QVERIFY(!Frame().MonitoringRuns());
        QVERIFY(SameLine(Frame().Link().LineInForce(), qtm::ServiceLineSettings()));
        // Abandoning the wait is not treated as a failure: no message, and the log holds only the
        // request that went out.
        QVERIFY(fixture_->MessageTexts().empty());
        // The request, and nothing about a failure.
        QCOMPARE(LogLines().size(), 1);
        QVERIFY(LogLines().constFirst().startsWith(QStringLiteral("Tx : 01 03 ")));
    }

    // Another document shows its own address and line settings at once; the poller goes on with
    // those it started with, and the next start takes the document's.
    void aNewOrOpenedDocumentKeepsTheMonitoringAndShowsItsSettings()
    {
        qtm::CQtmUtilDoc& doc = Frame().Doc();
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/other.utl");
        // Writes a second document with address 17 and baud index 9 to disk, then restores the
        // configuration in memory, so the current document is unchanged.
        const qtm::ModuleConfig read = doc.Config();
        doc.Config().devaddress = 17;
        doc.Config().baudrate1 = 9;  // 19200 bps
        QVERIFY(doc.OnSaveDocument(path.toStdString()));
        doc.Config() = read;

        QVERIFY(StartMonitoring());
        // The line in force when monitoring starts. Neither the opened document nor the new one
        // may change it while the poller runs.
        const qtm::LineSettings monitoring = Frame().Link().LineInForce();
        QVERIFY(WaitCycles(1));
        // QVERIFY inside a lambda returns only from the lambda. The caller therefore checks
        // QTest::currentTestFailed after each use and returns itself.
        const auto stillMonitoring = [&] {
            QVERIFY(page_->Monitoring());
            QVERIFY(Frame().MonitoringRuns());
            QVERIFY(Control<QCheckBox>(controls::kModbusMonitoringCheck)->isChecked());
            QVERIFY(SameLine(Frame().Link().LineInForce(), monitoring));
            QVERIFY(WaitCycles(1));
        };

        QVERIFY(Frame().OpenDocumentFile(path));
        stillMonitoring();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Control<QLineEdit>(controls::kModbusAddressEdit)->text(), QStringLiteral("17"));
        QCOMPARE(Control<QComboBox>(controls::kModbusBaudRateCombo)->currentText(), QStringLiteral("19200 bps"));
        // The grid goes on showing what the module answers.
        QTRY_COMPARE_WITH_TIMEOUT(Cell(0, mon::kValue), QStringLiteral("  21.50"), kCycleMs);

        // Marks the document unmodified so that File New opens no save prompt.
        doc.modified = false;  // nothing to ask about
        Frame().Command(cmd::kFileNew)->trigger();
        stillMonitoring();
        if (QTest::currentTestFailed())
            return;
        // The new document shows the default address and baud rate of a freshly constructed
        // ModuleConfig. baudrate1 equals the combo's index.
        QCOMPARE(Control<QLineEdit>(controls::kModbusAddressEdit)->text(),
                 QString::number(qtm::ModuleConfig{}.devaddress));
        QCOMPARE(Control<QComboBox>(controls::kModbusBaudRateCombo)->currentIndex(), qtm::ModuleConfig{}.baudrate1);
        QVERIFY(fixture_->MessageTexts().empty());

        Click(controls::kModbusMonitoringCheck);
        QVERIFY(!page_->Monitoring());
        // Stopping restores the service line, not the settings of whichever document is open.
        QVERIFY(SameLine(Frame().Link().LineInForce(), qtm::ServiceLineSettings()));
    }

    void closingTheWindowEndsTheMonitoring()
    {
        // Closed while the worker runs: it ends with the window, which says nothing more.
        QVERIFY(StartMonitoring());
        QTRY_VERIFY_WITH_TIMEOUT(LogLines().size() > 2, kCycleMs);
        // Earlier prompts are cleared so that only what closing the window produces is checked.
        fixture_->Prompts().Clear();
        fixture_->Stop();
        QVERIFY(fixture_->MessageTexts().empty());
    }

    void theTrendChartFollowsTheTickedChannels()
    {
        QVERIFY(StartMonitoring());
        TrendPanel& trend = page_->Trend();
        auto* show = Control<QPushButton>(controls::kShowTrendButton);
        // The button toggles the trend dock. It is clicked again at the end to check that the dock
        // hides.
        show->click();
        auto* dock = Frame().findChild<QDockWidget*>(ControlName(controls::kTrendDock));
        QVERIFY(dock->isVisible());

        auto* channels = trend.findChild<QListWidget*>(ControlName(controls::kTrendChannelList));
        // The channel list fills once readings exist, which may take up to three cycles.
        QTRY_COMPARE_WITH_TIMEOUT(channels->count(), 100, 3 * kCycleMs);
        // Each list entry is "Channel", the number, two spaces and the channel's place.
        QCOMPARE(channels->item(0)->text(), QStringLiteral("Channel 0  Hall A"));
        // It opens with the first eight channels that read a value ticked.
        QTRY_VERIFY_WITH_TIMEOUT(!trend.DrawnPoints(0).isEmpty(), 3 * kCycleMs);
        const auto image = fixture_->Frame().Doc().GetModbusImage();
        std::vector<int> read, ticked;
        // Collects the first eight channels that have a reading, in channel order, and separately
        // every ticked channel. The two lists must be equal.
        for (int channel = 0; channel < channels->count(); ++channel) {
            if (qtm::ReadingOf(image, channel) && read.size() < 8)
                read.push_back(channel);
            if (channels->item(channel)->checkState() == Qt::Checked)
                ticked.push_back(channel);
        }
        QVERIFY(!read.empty());
        QCOMPARE(ticked, read);
        for (int channel : ticked)
            QVERIFY(!trend.DrawnPoints(channel).isEmpty());
        // Once the user has chosen, the ticks are the user's.
        for (int channel : ticked)
            if (channel != 0)
                channels->item(channel)->setCheckState(Qt::Unchecked);
        QVERIFY(WaitCycles(2));
        QTest::qWait(CV502KMBView::kRefreshMs + 100);
        for (int channel = 1; channel < channels->count(); ++channel)
            QCOMPARE(channels->item(channel)->checkState(), Qt::Unchecked);
        // Selecting channel 0 makes the dashed Lo and Hi lines show its limits, 10 and 30.
        channels->setCurrentRow(0);
        QCOMPARE(trend.DrawnPoints(0).last().y(), 21.5);
        QVERIFY(trend.DrawnPoints(1).isEmpty());  // not ticked
        // The selected channel's limits, dashed across the window.
        const auto series = trend.Chart()->series();
        QStringList limits;
        // Only the visible series named "Lo" or "Hi" are taken. Each is a horizontal line, so its
        // first point's y is the limit.
        for (QAbstractSeries* s : series)
            if (s->isVisible() && (s->name() == "Lo" || s->name() == "Hi"))
                limits << QString::number(static_cast<QLineSeries*>(s)->at(0).y());
        QCOMPARE(limits, (QStringList{"10", "30"}));

        fixture_->Module().Change([](sim::ModuleState& state) { state.memory.SetValue(0, 2500); });
        // The chart picks up the new module value through the poll, so it is awaited over up to
        // four cycles.
        QTRY_COMPARE_WITH_TIMEOUT(trend.DrawnPoints(0).last().y(), 25.0, 4 * kCycleMs);

        // Paused, the picture holds while the readings go on.
        trend.findChild<QCheckBox*>(ControlName(controls::kTrendPauseCheck))->setChecked(true);
        // The picture is captured right after pausing. Two cycles and a refresh later it must be
        // identical, even though the value changed to 26.00.
        const QList<QPointF> held = trend.DrawnPoints(0);
        fixture_->Module().Change([](sim::ModuleState& state) { state.memory.SetValue(0, 2600); });
        QVERIFY(WaitCycles(2));
        QTest::qWait(CV502KMBView::kRefreshMs + 100);
        QCOMPARE(trend.DrawnPoints(0), held);
        trend.findChild<QCheckBox*>(ControlName(controls::kTrendPauseCheck))->setChecked(false);
        // Unpausing shows the reading taken during the pause at once, without waiting for another
        // cycle.
        QCOMPARE(trend.DrawnPoints(0).last().y(), 26.0);

        // The time axis spans the chosen window.
        trend.findChild<QComboBox*>(ControlName(controls::kTrendSpanCombo))->setCurrentIndex(0);
        auto* time = static_cast<QDateTimeAxis*>(trend.Chart()->axes(Qt::Horizontal).first());
        QCOMPARE(time->min().msecsTo(time->max()), 60 * 1000);
        show->click();
        QVERIFY(!dock->isVisible());
    }

    void theSavedLogHoldsTheListsLinesWithCrLf()
    {
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/traffic.txt");
        const auto saveAs = [&] { ClickAndChoose(controls::kSaveModbusLogButton, path); };
        // With an empty log, saving only shows the "no data" message and creates no file.
        saveAs();
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{"Brak danych w dzienniku"});
        QVERIFY(!QFile::exists(path));

        QVERIFY(StartMonitoring());
        QVERIFY(WaitCycles(1));
        Click(controls::kModbusMonitoringCheck);
        // Gives the lines still queued when the poll stopped time to reach the list, so the list
        // and the file are compared when complete.
        QTest::qWait(50);  // the last queued lines
        const QStringList log = LogLines();
        QVERIFY(log.size() >= 20);
        saveAs();
        // The file holds the list's lines in the list's order, newest first, each ending with CR
        // LF, including the last one.
        QCOMPARE(QString::fromStdString(qtm::test::ReadWholeFile(path.toStdString())), log.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    void theLogShowsEachLinesTimeWhenAsked()
    {
        QVERIFY(StartMonitoring());
        QVERIFY(WaitCycles(1));
        Click(controls::kModbusMonitoringCheck);
        QTest::qWait(50);  // the last queued lines
        const QStringList plain = LogLines();
        QVERIFY(plain.size() >= 20);
        auto* times = Control<QCheckBox>(qtm::ids::kLogTimestamps);
        QVERIFY(!times->isChecked());
        times->click();
        // The stamp is a 23-character date and time with milliseconds followed by a space, so the
        // plain line starts at position 24.
        const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} )"));
        const QStringList stamped = LogLines();
        QCOMPARE(stamped.size(), plain.size());
        for (int i = 0; i < stamped.size(); ++i) {
            QVERIFY2(stamp.match(stamped[i]).hasMatch(), qPrintable(stamped[i]));
            // Turning the stamps on changes neither the number nor the order of the lines, only
            // their prefix.
            QCOMPARE(stamped[i].mid(24), plain[i]);
        }
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/stamped.txt");
        ClickAndChoose(controls::kSaveModbusLogButton, path);
        // Saving while the stamps are shown writes the stamped lines.
        QCOMPARE(QString::fromStdString(qtm::test::ReadWholeFile(path.toStdString())), stamped.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        times->click();
        // Turning the stamps off gives back exactly the plain lines.
        QCOMPARE(LogLines(), plain);
    }

    void aRecordingHoldsEveryCycleAsTheGridShowedIt()
    {
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/run.csv");
        auto* record = Control<QPushButton>(qtm::ids::kRecordStart);
        auto* progress = Control<QLabel>(qtm::ids::kRecordProgress);
        QCOMPARE(record->text(), QStringLiteral("Record…"));
        ClickAndChoose(qtm::ids::kRecordStart, path);
        QCOMPARE(record->text(), QStringLiteral("Stop recording"));
        // The tooltip always carries the full path and the row count. The visible text may be
        // elided.
        QCOMPARE(progress->toolTip(), path + QStringLiteral(": 0 rows"));  // the label may shorten the path
        QVERIFY(StartMonitoring());
        QVERIFY(WaitCycles(2));
        Click(controls::kModbusMonitoringCheck);
        // After the stop, one refresh brings the grid to the state of the last recorded cycle, so
        // both can be compared cell by cell.
        page_->Model().Refresh();  // the grid as the last cycle left it

        const auto rows = qtm::test::ParseCsv(qtm::test::ReadWholeFile(path.toStdString()));
        QVERIFY(rows && rows->size() > 1);
        // The header row has 14 fields. Each data row starts with a cycle key and a channel
        // number, followed by the grid columns listed below.
        QCOMPARE(rows->front().size(), std::size_t(14));
        const std::string last = rows->back()[0];
        int lastRows = 0;
        for (std::size_t i = 1; i < rows->size(); ++i) {
            const auto& row = (*rows)[i];
            // The first column never decreases from row to row. The rows sharing the last row's
            // key form the last cycle, and only those are compared with the grid.
            QVERIFY(i == 1 || (*rows)[i - 1][0] <= row[0]);
            if (row[0] != last)
                continue;
            ++lastRows;
            // The row's second field is the channel, which selects the grid row to compare
            // against.
            const int k = std::stoi(row[1]);
            const int columns[] = {mon::kSerialNumber, mon::kPlace, mon::kValue, mon::kUnit, mon::kBelowLo,
                                   mon::kAboveHi, mon::kEnabled, mon::kAssignedBit, mon::kBusy, mon::kDetected,
                                   mon::kCrc};
            for (std::size_t c = 0; c < std::size(columns); ++c)
                QCOMPARE(QString::fromStdString(row[c + 2]), Cell(k, columns[c]).trimmed());
        }
        QVERIFY(lastRows >= 10);
        // The row count excludes the header. The label updates on its own timer, so the check
        // waits up to four of its periods.
        QTRY_COMPARE_WITH_TIMEOUT(progress->toolTip(), path + QStringLiteral(": %1 rows").arg(rows->size() - 1),
                                  4 * RecordControl::kProgressMs);
        QVERIFY(progress->text().endsWith(QStringLiteral(": %1 rows").arg(rows->size() - 1)));
        Click(qtm::ids::kRecordStart);
        QCOMPARE(record->text(), QStringLiteral("Record…"));
        // Stopping the recording restores the button text and empties the label.
        QCOMPARE(progress->text(), QString());
        QVERIFY(fixture_->MessageTexts().empty());
    }

    // A cycle whose reads fail is recorded as failed, not as the values the grid still shows.
    void aRecordingSaysWhichReadsFailed()
    {
        // The recording starts before monitoring, so it captures the good first cycle before the
        // fault is set.
        Frame().SetMessageBoxSwitch(true);  // failures go into the log
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/failed.csv");
        ClickAndChoose(qtm::ids::kRecordStart, path);
        QVERIFY(StartMonitoring());
        QVERIFY(WaitCycles(1));
        // Every Modbus reply from now on has a bad checksum, so the following cycles fail as a
        // whole while the grid still shows the old values.
        fixture_->Module().SetFault(sim::RequestKind::Modbus, {sim::FaultType::BadCrc, 0, 1.0});
        QVERIFY(WaitCycles(2));  // the second of them failed whole
        Click(controls::kModbusMonitoringCheck);
        // The fault is removed only after the stop, so the cycles that ran under it are already in
        // the file.
        fixture_->Module().SetFault(sim::RequestKind::Modbus, {});
        const auto rows = qtm::test::ParseCsv(qtm::test::ReadWholeFile(path.toStdString()));
        QVERIFY(rows);
        // The helper checks that, from some cycle on, the rows are marked failed. For column 2 it
        // is given the channel's serial number from the grid and otherwise the place.
        const std::string problem = FailedFromSomeCycleOn(*rows, [&](int channel, int column) {
            return Cell(channel, column == 2 ? mon::kSerialNumber : mon::kPlace).trimmed().toStdString();
        });
        QVERIFY2(problem.empty(), problem.c_str());
    }

    void aLongPathIsShortenedNotWideningThePage()
    {
        // The page's minimum width before the long path is shown. Afterwards it must be the same.
        const int least = page_->minimumSizeHint().width();
        const QString path = fixture_->ConfigFolder() + QLatin1Char('/') + QString(200, QLatin1Char('x')) +
                             QStringLiteral(".csv");
        ClickAndChoose(qtm::ids::kRecordStart, path);
        auto* progress = Control<QLabel>(qtm::ids::kRecordProgress);
        QCOMPARE(progress->toolTip(), path + QStringLiteral(": 0 rows"));
        // The visible text is elided with an ellipsis but keeps its end, so the file name and the
        // count stay readable.
        QTRY_VERIFY(progress->text().contains(QChar(0x2026)));
        QVERIFY(progress->text().endsWith(QStringLiteral(".csv: 0 rows")));
        // The elided text fits within the label's contents rectangle.
        QVERIFY(progress->fontMetrics().horizontalAdvance(progress->text()) <= progress->contentsRect().width());
        QCOMPARE(page_->minimumSizeHint().width(), least);
        // A screen reader hears the whole path.
        QCOMPARE(QAccessible::queryAccessibleInterface(progress)->text(QAccessible::Name), progress->toolTip());
        // Stops the recording that was started here.
        Click(qtm::ids::kRecordStart);
    }

    void aRecordingThatCannotStartSaysWhy()
    {
        // The dialog takes a folder it cannot find as one below its own: the message names the path it gave.
        ClickAndChoose(qtm::ids::kRecordStart, fixture_->ConfigFolder() + QStringLiteral("/missing/run.csv"));
        const std::vector<std::string> messages = fixture_->MessageTexts();
        QCOMPARE(messages.size(), std::size_t(1));
        const QString message = QString::fromStdString(messages[0]);
        // The message starts with the fixed prefix and an absolute path, and ends with the system
        // error for that path.
        QVERIFY2(message.startsWith(QStringLiteral("The recording could not be started.\n/")) &&
                     message.endsWith(QStringLiteral("/missing/run.csv: No such file or directory")),
                 qPrintable(message));
        // A recording that could not start leaves the button ready to start one.
        QCOMPARE(Control<QPushButton>(qtm::ids::kRecordStart)->text(), QStringLiteral("Record…"));
    }

    void theAlarmBeepsForEveryChannelInAlarmOnTheModbusStatus()
    {
        // The module's live statuses: the office (channel 3) above Hi, the CO2 meter (7) below Lo,
        // every other channel within its limits or without data. The service readouts have read
        // no status at all: the alarm does not look at them.
        fixture_->Module().Change([](sim::ModuleState& state) {
            // Every channel is enabled with no limit flag. Only channels 3 and 7 then carry an
            // alarm flag, so the alarm has exactly two channels to report.
            for (int k = 0; k < sim::kMaxChannels; ++k)
                state.memory.Status(k)[0] = sim::bits::kEnabled;
            state.memory.Status(3)[0] = sim::bits::kEnabled | sim::bits::kAboveHi;
            state.memory.Status(7)[0] = sim::bits::kEnabled | sim::bits::kBelowLo;
        });
        const auto beeps = [&] {
            const auto sounds = fixture_->Prompts().Sounds();
            return std::count(sounds.begin(), sounds.end(), qtm::SoundKind::Error);
        };
        QVERIFY(StartMonitoring());
        // Waits past one alarm period with the box unticked. No error sound may play.
        QTest::qWait(CV502KMBView::kAlarmMs + 200);
        QCOMPARE(beeps(), 0);  // the box is off

        Click(controls::kValueAlarmCheck);
        QTRY_VERIFY_WITH_TIMEOUT(beeps() > 0, CV502KMBView::kAlarmMs + 1000);
        // One error sound per channel in alarm in a single alarm round, so two here.
        QCOMPARE(beeps(), 2);  // one for each channel in alarm
        // The alarm label lives in the frame's status bar and lists the channels in alarm in
        // ascending order.
        auto* alarm = Frame().statusBar()->findChild<QLabel*>(QStringLiteral("modbusAlarm"));
        QVERIFY(!alarm->isHidden());
        QCOMPARE(alarm->text(), QStringLiteral("Alarm VL/VH - channels: 3, 7"));

        // The inputs (channel 9) go beyond their limits while monitored: once the poller has read
        // that, they beep too.
        Click(controls::kValueAlarmCheck);
        fixture_->Module().Change([](sim::ModuleState& state) {
            state.memory.Status(9)[0] = sim::bits::kEnabled | sim::bits::kAboveHi;
        });
        QVERIFY(WaitCycles(2));
        // Clears the earlier sounds so that the next count covers only the round after re-ticking.
        fixture_->Prompts().Clear();
        Click(controls::kValueAlarmCheck);
        QTRY_VERIFY_WITH_TIMEOUT(beeps() > 0, CV502KMBView::kAlarmMs + 1000);
        QCOMPARE(beeps(), 3);
        QCOMPARE(alarm->text(), QStringLiteral("Alarm VL/VH - channels: 3, 7, 9"));
        Click(controls::kModbusMonitoringCheck);
        // Stopping the monitoring hides the alarm label.
        QVERIFY(alarm->isHidden());
    }

    void theGridFitsBesideTheSettingsInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Polish") << "pl";
    }
    void theGridFitsBesideTheSettingsInBothLanguages()
    {
        QFETCH(QString, language);
        // Ends the English fixture from init and starts one in the requested language. The test
        // framework's own cleanup later deletes this new one.
        cleanup();
        fixture_ = new AppFixture;
        QVERIFY(fixture_->StartWithModule({"--lang", language}));
        page_ = static_cast<CV502KMBView*>(Frame().Pages().View(qtm::PageId::Modbus));
        QVERIFY(ShowModbusPage());
        // A normal window of 1024×768 is the size the layout must fit. The short wait lets the
        // resize and layout settle.
        Frame().showNormal();
        Frame().resize(1024, 768);
        QTest::qWait(50);
        // Nothing is squeezed below its minimum; the grid shows its locked columns and more; every
        // caption and button is whole.
        const QSize least = page_->minimumSizeHint();
        QVERIFY2(least.height() <= page_->height() && least.width() <= page_->width(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(least.width()).arg(least.height())
                                .arg(page_->width()).arg(page_->height())));
        QWidget* grid = Control<QWidget>(controls::kMonitoringGrid);
        QVERIFY2(grid->width() >= 400, qPrintable(QString::number(grid->width())));
        QVERIFY(grid->height() >= 200);
        for (QWidget* control : page_->findChildren<QWidget*>()) {
            // Only visible controls whose object names start with "id" are checked.
            if (!control->isVisibleTo(page_) || !control->objectName().startsWith(QStringLiteral("id")))
                continue;
            if (qobject_cast<QAbstractButton*>(control) != nullptr || qobject_cast<QLabel*>(control) != nullptr)
                QVERIFY2(control->sizeHint().width() <= control->width(), qPrintable(control->objectName()));
            // Each control's geometry is mapped into page coordinates and must lie entirely within
            // the page.
            QVERIFY2(page_->rect().contains(control->geometry().translated(control->parentWidget()->mapTo(page_, QPoint()))),
                     qPrintable(control->objectName()));
        }
    }
};

QTEST_MAIN(V502KMBViewTest)
#include "v502k_mb_view_test.moc"
