// The module page against the virtual module: reading and saving the configuration, the range
// check of the typed values, the enable rule, and captions that fit in both languages.
#include "app_fixture.h"
#include "control_lookup.h"
#include "firmware_image.h"
#include "module_page_controls.h"

#include "app/navigation.h"
#include "base/control_ids.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/config/v502k_view.h"
#include "gui/pages/page_view.h"
#include "sim/virtual_module.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

namespace {

namespace controls = qtm::controls;

// A 100-channel QTM-502K whose fields differ from the document's defaults wherever the page can
// show it (the protocol list has one other item, SMS, which the module does not speak).
void SetTestConfiguration(qtm::sim::ModuleState& state)
{
    auto& c = state.memory.config;
    // Only bytes the page shows or the tests compare are set; every other byte keeps the virtual
    // module's own value, so a comparison of whole memory also shows that a save rewrites nothing
    // else.
    c[0] = 102;                                 // module type
    c[2] = 2;                                   // hardware 1.2: 100 channels
    c[3] = 1;
    c[4] = 7;                                   // firmware 3.7
    // The page puts the higher-numbered byte first: bytes 3 and 2 read "001.002", bytes 5 and 4
    // read "003.007".
    c[5] = 3;
    c[16] = 9;                                  // 19200 bps
    // Bits 4–5 hold the parity: the save test picks parity item 1 and expects only these two bits
    // to change from 0b11 to 0b10, with bits 1–3 as here.
    c[17] = (2 << 1) | (1 << 3) | (0b11 << 4);  // 7 bits, two stop bits, odd parity
    c[18] = 12;                                 // frame interval
    c[49] = 17;                                 // address
    c[83] = 0x01;                               // sound alarm
    c[85] = 1;                                  // overdrive
    c[86] = 30;                                 // readout pause
    c[87] = 2;                                  // %FSR
    c[90] = 0x03;                               // automatic assignment, single reading
    c[91] = 25;                                 // assignment temperature
    // Byte 113 is the number of groups the page lists, and bytes 114–116 are their codes, shown as
    // two hex digits ("28", "10", "05").
    c[113] = 3;
    c[114] = 0x28;
    c[115] = 0x10;
    c[116] = 0x05;
}

// The text the link reports when the module does not answer; it comes before the page's own
// warning in the failed-read test.
const char* const kNoConnection = "QtmUtil Software - None module connection.\n"
                                  "Check connection of module with computer.";

}  // namespace

class V502KViewTest : public QObject {
    Q_OBJECT

private:
    // Created anew in init and deleted in cleanup, so every test starts from a fresh application
    // and a fresh virtual module.
    AppFixture* fixture_ = nullptr;
    // The Module page of the fixture's frame, taken in Start; the frame owns it, and it is gone
    // once the fixture is deleted.
    PageView* page_ = nullptr;

    template <class T>
    T* Control(int id) const
    {
        // Looks the control up among the page's children by the name its id maps to.
        return FindControl<T>(*page_, id);
    }
    QString TextOf(int id) const
    {
        // Values are shown either as a label or as a read-only edit; trying the label first lets
        // one helper read both.
        if (auto* label = page_->findChild<QLabel*>(ControlName(id)))
            return label->text();
        return Control<QLineEdit>(id)->text();
    }
    bool Start(const QStringList& arguments)
    {
        // Each step below depends on the one before: the page must be shown before its view is
        // taken, and the module is changed only after start-up.
        if (!fixture_->StartWithModule(arguments))
            return false;
        fixture_->Frame().Pages().ShowView(qtm::PageId::Module);
        page_ = fixture_->Frame().Pages().View(qtm::PageId::Module);
        // The test configuration goes into the module after start-up, so the page still shows the
        // document's defaults until a read, which readConfigurationFillsEveryControl checks first.
        fixture_->Module().Change(SetTestConfiguration);
        // Start counts as good only if no message box appeared while starting.
        return fixture_->MessageTexts().empty();
    }
    void Click(int id) { Control<QAbstractButton>(id)->click(); }
    bool ReadConfiguration()
    {
        Click(controls::kReadConfigButton);
        // The click runs the whole exchange before it returns, so the document's flag already
        // tells whether the read succeeded.
        return fixture_->Frame().Doc().configRead;
    }
    // The next file dialog chooses this file.
    static void ChooseFile(const QString& path)
    {
        // The click that opens the dialog does not return while it is open; a zero-delay timer
        // runs inside the dialog's own event loop and finds it as the active modal widget. If no
        // file dialog is open by then, the timer does nothing.
        QTimer::singleShot(0, [path] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->selectFile(path);
                // accept is reached through QDialog, where it is public; since it is virtual, the
                // file dialog's own accept still runs and takes the selected file.
                static_cast<QDialog*>(dialog)->accept();
            }
        });
    }

    // A row of the installation check's verdict: "verdict|title" ("|line" for evidence), the
    // verdict cell's colours and what a screen reader reads for that cell.
    struct HealthRow {
        // Evidence rows have an empty verdict, so their text starts with "|", as "|CRC errors in
        // the sensor's readings" shows.
        QString text;
        QColor background;
        QColor foreground;
        // Read through the accessible table interface rather than from the item, so the test sees
        // what assistive tools get.
        QString accessibleName;
    };
    struct HealthVerdict {
        QList<HealthRow> rows;
        QString summary;
    };
    // Runs the check; its verdict comes in a modal dialog, which is read and closed.
    HealthVerdict CheckInstallation()
    {
        // Zero pause before reads and a 50 ms check interval keep the check short; neither changes
        // what it reports.
        fixture_->Frame().Link().SetPreReadPause(std::chrono::milliseconds(0));
        qobject_cast<CV502KView*>(page_)->SetCheckInterval(std::chrono::milliseconds(50));
        HealthVerdict verdict;
        QTimer watch;
        // As with ChooseFile, the click blocks in the verdict dialog's loop; this 20 ms poll runs
        // there, ignores any modal widget other than the one named "healthDialog", and does
        // nothing before it opens.
        connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog->objectName() != QStringLiteral("healthDialog"))
                return;
            verdict.summary = dialog->findChild<QLabel*>(ControlName(controls::kHealthSummaryLabel))->text();
            auto* tree = dialog->findChild<QTreeWidget*>(ControlName(controls::kHealthItemsTree));
            QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(tree)->tableInterface();
            int row = 0;
            // The iterator visits every item, children included, and row counts each one visited,
            // so it is the cell index handed to the accessible table.
            for (QTreeWidgetItemIterator it(tree); *it; ++it, ++row) {
                const QAccessibleInterface* cell = cells->cellAt(row, 0);
                verdict.rows.append({(*it)->text(0) + "|" + (*it)->text(1), (*it)->background(0).color(),
                                     (*it)->foreground(0).color(), cell ? cell->text(QAccessible::Name) : QString()});
            }
            // Pressing OK ends the dialog's loop, which lets the Click below return; polls after
            // that find no dialog and return at once.
            dialog->findChild<QPushButton*>(ControlName(controls::kOkButton))->click();
        });
        watch.start(20);
        Click(controls::kCheckInstallationButton);
        // If the dialog never opened, the verdict comes back with no rows and an empty summary,
        // and the tests' lookups then fail.
        watch.stop();
        return verdict;
    }

private slots:
    void init()
    {
        fixture_ = new AppFixture;
        // Every test but captionsFitInBothLanguages runs in English, which its expected texts
        // assume.
        QVERIFY(Start({"--lang", "en"}));
    }
    void cleanup()
    {
        delete fixture_;
        fixture_ = nullptr;
    }

    void readConfigurationFillsEveryControl()
    {
        // Before any read the page shows the document's defaults, not the changed module memory.
        QCOMPARE(TextOf(controls::kModuleLineText), QStringLiteral("100 - Unknown device"));
        QCOMPARE(TextOf(controls::kHwVersionEdit), QStringLiteral("---"));
        QVERIFY(ReadConfiguration());
        // A good read shows no message box.
        QVERIFY(fixture_->MessageTexts().empty());

        QCOMPARE(TextOf(controls::kModuleLineText),
                 QStringLiteral("102 - QTM-502K - Measuring module 1-WIRE to MODBUS-RTU (RS485)."));
        QCOMPARE(TextOf(controls::kHwVersionEdit), QStringLiteral("001.002"));
        QCOMPARE(TextOf(controls::kFwVersionEdit), QStringLiteral("003.007"));
        QCOMPARE(TextOf(controls::kModuleAddressEdit), QStringLiteral("17"));
        QCOMPARE(TextOf(controls::kFrameIntervalEdit), QStringLiteral("12"));
        QCOMPARE(TextOf(controls::kReadoutPauseEdit), QStringLiteral("30"));
        QCOMPARE(TextOf(controls::kAutoAssignTemperatureEdit), QStringLiteral("25"));
        const std::pair<int, const char*> lists[] = {{controls::kProtocolCombo, "Modbus RTU - SLAVE"},
                                                     {controls::kRs485BaudRateCombo, "19200 bps"},
                                                     {controls::kDataBitsCombo, "7-bits"},
                                                     {controls::kParityCombo, "Odd"},
                                                     {controls::kStopBitsCombo, "2-Bits"},
                                                     {controls::kOneWireBaudRateCombo, "Overdrive"},
                                                     {controls::kDataFormatCombo, "%FSR"}};
        for (const auto& [id, text] : lists)
            QCOMPARE(Control<QComboBox>(id)->currentText(), QString::fromUtf8(text));
        // The RS485 list has 18 items, the last being 921600 bps.
        QCOMPARE(Control<QComboBox>(controls::kRs485BaudRateCombo)->count(), 18);
        QCOMPARE(Control<QComboBox>(controls::kRs485BaudRateCombo)->itemText(17), QStringLiteral("921600 bps"));
        const std::pair<int, bool> checks[] = {{controls::kSystemAlarmCheck, true},
                                               {controls::kAutoAssignCheck, true},
                                               {controls::kSingleReadingCheck, true},
                                               {controls::kWriteThTlCheck, false}};
        for (const auto& [id, ticked] : checks)
            QCOMPARE(Control<QCheckBox>(id)->isChecked(), ticked);
        // The three group codes of bytes 114–116 come out in memory order, each with the page's
        // supported or unsupported text.
        QCOMPARE(TextOf(controls::kGroupCountText), QStringLiteral("3"));
        auto* groups = Control<QListWidget>(controls::kGroupList);
        QCOMPARE(groups->count(), 3);
        QCOMPARE(groups->item(0)->text(), QStringLiteral("28 - Supported group : DS18B20"));
        QCOMPARE(groups->item(1)->text(), QStringLiteral("10 - Supported group : DS1820, DS18S20"));
        QCOMPARE(groups->item(2)->text(), QStringLiteral("05 - UnSupported group"));
        // Counters are not part of the configuration, so a read leaves every counter display at
        // "---".
        for (int display :
             {controls::kFrameErrorsDisplay, controls::kParityErrorsDisplay, controls::kSearchErrorsDisplay,
              controls::kReadingErrorsDisplay, controls::kWatchdogRestartsDisplay, controls::kPowerOnRestartsDisplay,
              controls::kButtonRestartsDisplay, controls::kBrownOutRestartsDisplay})
            QCOMPARE(TextOf(display), QStringLiteral("---"));
        // Hardware 1.2 makes the document a 100-channel one; a failed read leaves the default of
        // 64.
        QCOMPARE(fixture_->Frame().Doc().channelCount, 100);
    }

    void saveSendsWhatWasTyped()
    {
        QVERIFY(ReadConfiguration());
        // Snapshot after the read, so expected differs from it only in what the page sends back.
        const qtm::sim::ModuleMemory before = fixture_->Module().Memory();
        // A protocol the list does not hold shows as no item and goes back as the module gave it.
        fixture_->Frame().Doc().Config().protocol = 5;
        fixture_->Frame().UpdateAllViews();
        // UpdateAllViews pushed the value to the page; with no matching item the combo selects
        // nothing.
        QCOMPARE(Control<QComboBox>(controls::kProtocolCombo)->currentIndex(), -1);
        Control<QLineEdit>(controls::kModuleAddressEdit)->setText(QStringLiteral("42"));
        Control<QLineEdit>(controls::kReadoutPauseEdit)->setText(QStringLiteral("60"));
        Control<QComboBox>(controls::kRs485BaudRateCombo)->setCurrentIndex(11);
        Control<QComboBox>(controls::kParityCombo)->setCurrentIndex(1);
        Control<QCheckBox>(controls::kSystemAlarmCheck)->setChecked(false);
        // The confirmation is answered yes; MessageTexts then holds only that one question, so no
        // other box came up on the save.
        fixture_->Prompts().AnswerNext(true);
        Click(controls::kSaveConfigButton);
        const std::vector<std::string> asked = {"Do you wish to save configuration to the module?"};
        QCOMPARE(fixture_->MessageTexts(), asked);

        qtm::sim::ModuleMemory expected = before;
        expected.config[49] = 42;
        expected.config[86] = 60;
        // Baud item 11 is written back as the value 11.
        expected.config[16] = 11;
        expected.config[17] = (2 << 1) | (1 << 3) | (0b10 << 4);
        expected.config[83] = 0x00;
        // The protocol the list could not show goes into byte 27 as the document held it, not as a
        // value taken from the empty combo.
        expected.config[27] = 5;
        // Whole config memory is compared, so any byte the save wrote beyond these six would fail
        // here.
        QCOMPARE(fixture_->Module().Memory().config, expected.config);
        // After a save the page still shows what was typed.
        QCOMPARE(TextOf(controls::kModuleAddressEdit), QStringLiteral("42"));
    }

    void valueOutOfRangeIsRefusedWithTheRangeMessage_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("address 0") << controls::kModuleAddressEdit << "0"
                                   << "Please enter an integer between 1 and 247.";
        QTest::newRow("address 248") << controls::kModuleAddressEdit << "248"
                                     << "Please enter an integer between 1 and 247.";
        // An empty field is refused like an out-of-range number and gets the same message.
        QTest::newRow("address empty") << controls::kModuleAddressEdit << ""
                                       << "Please enter an integer between 1 and 247.";
        // Each field has its own bounds; the message quotes the bounds of the field that failed.
        QTest::newRow("frame interval 3") << controls::kFrameIntervalEdit << "3"
                                          << "Please enter an integer between 4 and 255.";
        QTest::newRow("readout pause 256") << controls::kReadoutPauseEdit << "256"
                                           << "Please enter an integer between 1 and 255.";
        QTest::newRow("temperature 51") << controls::kAutoAssignTemperatureEdit << "51"
                                        << "Please enter an integer between 0 and 50.";
    }
    void valueOutOfRangeIsRefusedWithTheRangeMessage()
    {
        QFETCH(int, edit);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QVERIFY(ReadConfiguration());
        const qtm::sim::ModuleMemory before = fixture_->Module().Memory();
        // The window must be active for the edit to receive focus, which the last check of the
        // test waits for.
        fixture_->Frame().activateWindow();
        Control<QLineEdit>(edit)->setText(typed);
        Click(controls::kSaveConfigButton);
        // The range message is the only box: the save's confirmation question is never reached.
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{message.toStdString()});
        QCOMPARE(fixture_->Prompts().Messages()[0].caption, std::string("QTMUtil"));
        // Nothing at all was written to the module.
        QVERIFY(fixture_->Module().Memory() == before);
        // Focus arrives through the event loop, so QTRY_VERIFY polls until the refused edit holds
        // it.
        QTRY_VERIFY(Control<QLineEdit>(edit)->hasFocus());
    }

    // A read replaces the fields, whatever they hold; the other commands take no value of the page.
    void anInvalidFieldHoldsBackOnlyTheSave_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("display");
        QTest::addColumn<QString>("shown");
        // The read puts the module's address 17 back over the typed 0.
        QTest::newRow("read configuration") << controls::kReadConfigButton << controls::kModuleAddressEdit << "17";
        // The first counter, 3, reaches the frame-errors display although the address field holds
        // an invalid value.
        QTest::newRow("read RS485 counters")
            << controls::kReadRs485CountersButton << controls::kFrameErrorsDisplay << "3";
    }
    void anInvalidFieldHoldsBackOnlyTheSave()
    {
        QFETCH(int, command);
        QFETCH(int, display);
        QFETCH(QString, shown);
        // Counter values are set here because the RS485 row checks that the first counter, 3,
        // reaches its display.
        fixture_->Module().Change([](qtm::sim::ModuleState& state) {
            state.memory.counters = {3, 4, 2, 7, 10, 11, 12, 13};
        });
        QVERIFY(ReadConfiguration());
        fixture_->Frame().activateWindow();
        Control<QLineEdit>(controls::kModuleAddressEdit)->setText(QStringLiteral("0"));
        Click(command);
        // The range message is still told once, yet the command goes on and its result is checked
        // below.
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{"Please enter an integer between 1 and 247."});
        QCOMPARE(TextOf(display), shown);
    }

    void saveWithoutAReadAsksAndNoSendsNothing()
    {
        // A configuration file enables the page without a read.
        QVERIFY(fixture_->Frame().OpenDocumentFile(QStringLiteral(QTM_EXAMPLE_UTL)));
        // Loading a file counts for the enable rule even though configRead stays false.
        QVERIFY(Control<QPushButton>(controls::kSaveConfigButton)->isEnabled());
        QVERIFY(!fixture_->Frame().Doc().configRead);
        const qtm::sim::ModuleMemory before = fixture_->Module().Memory();
        // The warning is answered no; the single message shows that declining asks nothing
        // further.
        fixture_->Prompts().AnswerNext(false);
        Click(controls::kSaveConfigButton);
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{"Attention!!!\r\n"
                                                                    "You did NOT readout module configuration.\r\n"
                                                                    "Progressing will overwrite the data in the memory "
                                                                    "module.\r\n"
                                                                    "Do you wish to overwrite configuration in memory "
                                                                    "module?"});
        // Declining leaves module memory untouched.
        QVERIFY(fixture_->Module().Memory() == before);
    }

    void failedReadSaysSoAndLeavesTheControls()
    {
        // A 300 ms reply time-out keeps the forced silence short.
        fixture_->Frame().Link().ApplyReplyTimeout(300);
        fixture_->Module().SetFault(qtm::sim::RequestKind::ConfigRead, {qtm::sim::FaultType::NoReply, 0, 1.0});
        QVERIFY(!ReadConfiguration());
        // The link's no-connection text comes first, then the page's warning with its hints.
        QCOMPARE(fixture_->MessageTexts(), (std::vector<std::string>{kNoConnection,
                                                                     "Configuration of module have NOT been read out.\n"
                                                                     "Check :\n"
                                                                     "-setting of SW1 switch,\n"
                                                                     "-setting of COM port,\n"
                                                                     "-module connection to PC."}));
        // The caption is compared exactly as the page gives it.
        QCOMPARE(fixture_->Prompts().Messages()[1].caption, std::string("WARRING !"));
        // A failed read leaves every control at the document's defaults, and Save stays disabled.
        QCOMPARE(TextOf(controls::kModuleLineText), QStringLiteral("100 - Unknown device"));
        QCOMPARE(TextOf(controls::kModuleAddressEdit), QStringLiteral("1"));
        QCOMPARE(TextOf(controls::kHwVersionEdit), QStringLiteral("---"));
        QCOMPARE(Control<QListWidget>(controls::kGroupList)->count(), 0);
        QVERIFY(!Control<QPushButton>(controls::kSaveConfigButton)->isEnabled());
        QCOMPARE(fixture_->Frame().Doc().channelCount, 64);
    }

    void windowKeepsRunningItsEventsWhileTheModuleIsSilent()
    {
        // The 600 ms time-out is the wait the timer must keep ticking through.
        fixture_->Frame().Link().ApplyReplyTimeout(600);
        fixture_->Module().SetFault(qtm::sim::RequestKind::ConfigRead, {qtm::sim::FaultType::NoReply, 0, 1.0});
        using Clock = std::chrono::steady_clock;
        std::vector<Clock::time_point> ticks;
        QTimer timer;
        // A 5 ms tick is far shorter than the 300 ms limit below, so any gap of that size means
        // the event loop was held up.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
        timer.start();
        const Clock::time_point start = Clock::now();
        QVERIFY(!ReadConfiguration());
        const Clock::time_point end = Clock::now();
        timer.stop();

        // Every stretch of the exchange, the reply's whole time-out included, saw the timer run.
        ticks.insert(ticks.begin(), start);
        ticks.push_back(end);
        Clock::duration longest{};
        for (std::size_t i = 1; i < ticks.size(); ++i)
            longest = std::max(longest, ticks[i] - ticks[i - 1]);
        // The read lasted at least the whole time-out, so the gaps below span the waiting.
        QVERIFY(end - start >= std::chrono::milliseconds(600));
        // If the read blocked the thread for the time-out, one gap would be at least 600 ms; the
        // limit of 300 ms shows events ran during the wait.
        QVERIFY2(longest < std::chrono::milliseconds(300),
                 qPrintable(QStringLiteral("no events for %1 ms")
                                .arg(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count())));
    }

    void enableStatesBeforeAndAfterARead()
    {
        namespace page = qtm::test::module_page;
        // The lists come from module_page_controls; each failure message names the id, so the
        // failing control can be found.
        const auto check = [&](bool read) {
            for (int id : page::kAlways)
                QVERIFY2(Control<QWidget>(id)->isEnabled(), qPrintable(QString::number(id)));
            for (int id : page::kNever)
                QVERIFY2(!Control<QWidget>(id)->isEnabled(), qPrintable(QString::number(id)));
            // A hidden control must also be disabled, so it can never be reached, for example by
            // keyboard.
            for (int id : page::kHidden)
                QVERIFY2(Control<QWidget>(id)->isHidden() && !Control<QWidget>(id)->isEnabled(),
                         qPrintable(QString::number(id)));
            // These are enabled exactly when a read has succeeded.
            for (int id : page::kWithRead)
                QVERIFY2(Control<QWidget>(id)->isEnabled() == read, qPrintable(QString::number(id)));
        };
        check(false);
        QVERIFY(ReadConfiguration());
        check(true);

        // The automatic-assignment box enables the temperature edit.
        Click(controls::kAutoAssignCheck);
        // The test configuration had automatic assignment ticked (byte 90 = 0x03), so the first
        // click unticks it.
        QVERIFY(!Control<QCheckBox>(controls::kAutoAssignCheck)->isChecked());
        QVERIFY(!Control<QLineEdit>(controls::kAutoAssignTemperatureEdit)->isEnabled());
        // The box writes to the document at once, not only on save: 0 when unticked, 1 when
        // ticked.
        QCOMPARE(fixture_->Frame().Doc().Config().apcmode, 0);
        Click(controls::kAutoAssignCheck);
        QVERIFY(Control<QLineEdit>(controls::kAutoAssignTemperatureEdit)->isEnabled());
        QCOMPARE(fixture_->Frame().Doc().Config().apcmode, 1);
    }

    void countersReadIntoTheirDisplays()
    {
        fixture_->Module().Change([](qtm::sim::ModuleState& state) {
            state.memory.counters = {3, 4, 2, 7, 10, 11, 12, 13};  // RS485, 1-Wire, restarts
        });
        // A read comes first, since the counter buttons belong to the controls enabled only after
        // one.
        QVERIFY(ReadConfiguration());
        // Each button fills only its own displays; the three reads together cover all eight.
        Click(controls::kReadRs485CountersButton);
        Click(controls::kReadRestartCountersButton);
        Click(controls::kReadOneWireCountersButton);
        // Three good reads raise no message box.
        QVERIFY(fixture_->MessageTexts().empty());
        const std::pair<int, const char*> displays[] = {
            {controls::kFrameErrorsDisplay, "3"},       {controls::kParityErrorsDisplay, "4"},
            {controls::kSearchErrorsDisplay, "2"},      {controls::kReadingErrorsDisplay, "7"},
            {controls::kWatchdogRestartsDisplay, "10"}, {controls::kPowerOnRestartsDisplay, "11"},
            {controls::kButtonRestartsDisplay, "12"},   {controls::kBrownOutRestartsDisplay, "13"}};
        for (const auto& [id, text] : displays)
            QCOMPARE(TextOf(id), QString::fromLatin1(text));

        // After the restart counters were read only the confirmation is asked.
        fixture_->Prompts().AnswerNext(true);
        Click(controls::kDeletePowerOnCounterButton);
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{"Do you wish to reset Power-On restarts counter?"});
        // Only Power-On's counter, index 5, is zeroed; the watchdog counter at index 4 keeps 10.
        QCOMPARE(fixture_->Module().Memory().counters[5], std::uint8_t{0});
        QCOMPARE(fixture_->Module().Memory().counters[4], std::uint8_t{10});
        // The reset counter's display goes back to "---" until the next read, while the others
        // keep their values.
        QCOMPARE(TextOf(controls::kPowerOnRestartsDisplay), QStringLiteral("---"));
        QCOMPARE(TextOf(controls::kWatchdogRestartsDisplay), QStringLiteral("10"));
    }

    void failedOneWireCounterReadPutsItsLinesOnTop()
    {
        QVERIFY(ReadConfiguration());
        // The configuration was read before the fault is set, so only the counter request meets
        // the silence.
        fixture_->Frame().Link().ApplyReplyTimeout(300);
        fixture_->Module().SetFault(qtm::sim::RequestKind::Counters, {qtm::sim::FaultType::NoReply, 0, 1.0});
        auto* list = Control<QListWidget>(controls::kBusDiagnosticsList);
        list->addItem(QStringLiteral("earlier line"));
        Click(controls::kReadOneWireCountersButton);
        // The two failure lines go in above the earlier line, in this order, and the earlier line
        // is kept.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Errors counter of searching have NOT been read out."));
        QCOMPARE(list->item(1)->text(),
                 QStringLiteral("Errors counter of temperature readings have NOT been read out."));
        QCOMPARE(list->item(2)->text(), QStringLiteral("earlier line"));
        // The failed read shows "---" rather than a stale value.
        QCOMPARE(TextOf(controls::kSearchErrorsDisplay), QStringLiteral("---"));
        // The page's own warning comes last, after the link's message.
        QCOMPARE(fixture_->MessageTexts().back(), std::string("Errors counter of temperature readings have NOT been "
                                                              "read out.\nCheck :\n-setting of SW1 switch,\n-setting "
                                                              "of COM port,\n-module connection to PC."));
    }

    // A failed read shows "---" (and, for the 1-Wire counters, its two lines on top of the list)
    // before the warning box explains it.
    void failedCounterReadShowsDashesBeforeTheBox_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<int>>("displays");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("RS485") << controls::kReadRs485CountersButton
                               << QList<int>{controls::kFrameErrorsDisplay, controls::kParityErrorsDisplay}
                               << QStringList{"earlier line"};
        // For RS485 and the restarts the list keeps only the earlier line.
        QTest::newRow("restarts") << controls::kReadRestartCountersButton
                                  << QList<int>{controls::kWatchdogRestartsDisplay, controls::kPowerOnRestartsDisplay,
                                                controls::kButtonRestartsDisplay, controls::kBrownOutRestartsDisplay}
                                  << QStringList{"earlier line"};
        QTest::newRow("1-Wire") << controls::kReadOneWireCountersButton
                                << QList<int>{controls::kSearchErrorsDisplay, controls::kReadingErrorsDisplay}
                                << QStringList{"Errors counter of searching have NOT been read out.",
                                               "Errors counter of temperature readings have NOT been read out.",
                                               "earlier line"};
    }
    void failedCounterReadShowsDashesBeforeTheBox()
    {
        QFETCH(int, button);
        QFETCH(QList<int>, displays);
        QFETCH(QStringList, lines);
        fixture_->Module().Change([](qtm::sim::ModuleState& state) {
            state.memory.counters = {3, 4, 2, 7, 10, 11, 12, 13};
        });
        // A good read first gives the displays real values, so "---" later proves the failed read
        // replaced them.
        QVERIFY(ReadConfiguration());
        Click(button);
        for (int id : displays)
            QVERIFY(TextOf(id) != QStringLiteral("---"));
        auto* list = Control<QListWidget>(controls::kBusDiagnosticsList);
        list->addItem(QStringLiteral("earlier line"));

        fixture_->Frame().Link().ApplyReplyTimeout(300);
        fixture_->Module().SetFault(qtm::sim::RequestKind::Counters, {qtm::sim::FaultType::NoReply, 0, 1.0});
        bool boxShown = false;
        QStringList displayed;
        QStringList listed;
        // The witness runs for every message box as it is shown; the filter keeps only the page's
        // warning, and the display and list state is snapshot at that moment.
        fixture_->Prompts().SetWitness([&](const qtm::Message& message) {
            if (message.text.find("NOT been read out.\nCheck") == std::string::npos)
                return;
            boxShown = true;
            for (int id : displays)
                displayed << TextOf(id);
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
        });
        Click(button);
        // The witness is removed before the locals it holds go out of scope.
        fixture_->Prompts().SetWitness({});
        QVERIFY(boxShown);
        // One "---" for each display of the button's group.
        QCOMPARE(displayed, QStringList(displays.size(), QStringLiteral("---")));
        QCOMPARE(listed, lines);
    }

    // The list is emptied before the first request: a module that does not answer the search leaves
    // nothing of an earlier diagnosis on the screen while its failure is told.
    void busDiagnosticsEmptyTheListBeforeTheFirstRequest()
    {
        QVERIFY(ReadConfiguration());
        auto* list = Control<QListWidget>(controls::kBusDiagnosticsList);
        list->addItem(QStringLiteral("earlier line"));
        fixture_->Frame().Link().ApplyReplyTimeout(300);
        fixture_->Module().SetFault(qtm::sim::RequestKind::Search, {qtm::sim::FaultType::NoReply, 0, 1.0});
        std::vector<int> linesWhenTold;
        // The list length is recorded as each message is shown; two zeros mean it was emptied
        // before the link's message and the page's warning.
        fixture_->Prompts().SetWitness([&](const qtm::Message&) { linesWhenTold.push_back(list->count()); });
        Click(controls::kReadBusDiagnosticsButton);
        fixture_->Prompts().SetWitness({});
        QCOMPARE(linesWhenTold, (std::vector<int>{0, 0}));  // the link's message, then the page's
        // After the failure the list stays empty; the earlier line does not come back.
        QCOMPARE(list->count(), 0);
    }

    void busDiagnosticsShowFiveColouredLines_data()
    {
        QTest::addColumn<bool>("sensors");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<bool>("line1Good");
        QTest::newRow("sensors on the bus") << true << "D1. Found DS sensors : 14." << true;
        QTest::newRow("empty bus") << false << "D1. Not found DS sensors." << false;
    }
    void busDiagnosticsShowFiveColouredLines()
    {
        QFETCH(bool, sensors);
        QFETCH(QString, line1);
        QFETCH(bool, line1Good);
        if (!sensors)
            fixture_->Module().Change([](qtm::sim::ModuleState& state) { state.sensors.clear(); });
        QVERIFY(ReadConfiguration());
        auto* list = Control<QListWidget>(controls::kBusDiagnosticsList);
        list->addItem(QStringLiteral("earlier line"));
        Click(controls::kReadBusDiagnosticsButton);
        // The read raises no message box, whatever the bus holds.
        QVERIFY(fixture_->MessageTexts().empty());
        const QStringList expected = {"D0. No short circuit on 1-WIRE bus.", line1, "D2/3. 3-conductor 1-WIRE bus.",
                                      "D4. Communication on 1-WIRE bus OK.", "D5. Found 1-WIRE bus controler."};
        // The earlier line is gone; the list holds only the five diagnosis lines.
        QCOMPARE(list->count(), 5);
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            QCOMPARE(item->text(), expected[i]);
            const bool good = i != 1 || line1Good;
            // Good lines are green with black text, bad ones red with white text.
            QCOMPARE(item->background().color(), good ? QColor(0, 255, 0) : QColor(255, 0, 0));
            QCOMPARE(item->foreground().color(), good ? QColor(0, 0, 0) : QColor(255, 255, 255));
        }
    }

    void checkInstallationNamesAnInjectedFault()
    {
        // The fault is set on the sensor for channel 3 alone, which the verdict must name.
        fixture_->Module().SetSensorFault(3, {qtm::sim::FaultType::BadCrc, 0, 1.0});
        const HealthVerdict verdict = CheckInstallation();
        QStringList rows;
        for (const HealthRow& row : verdict.rows)
            rows << row.text;
        const QString& summary = verdict.summary;

        // On failure the message lists every row, to show what the verdict did hold.
        QVERIFY2(rows.contains(QStringLiteral("fault|Channel 3")), qPrintable(rows.join('\n')));
        const auto channel3 = rows.indexOf(QStringLiteral("fault|Channel 3"));
        // The evidence row comes directly after the row it explains.
        QCOMPARE(rows.value(channel3 + 1), QStringLiteral("|CRC errors in the sensor's readings"));
        QVERIFY(rows.contains(QStringLiteral("good|Service link")));
        QVERIFY(summary.startsWith(QStringLiteral("The check found ")));
        // Failures are the verdict's, not message boxes; the document is as it was.
        QVERIFY(fixture_->MessageTexts().empty());
        // The check runs without a read and leaves configRead false.
        QVERIFY(!fixture_->Frame().Doc().configRead);
    }

    void checkInstallationShowsWhatItCouldNotReadAsUnknown()
    {
        // Every channel read fails its CRC, so the check cannot judge the channels.
        fixture_->Module().SetFault(qtm::sim::RequestKind::ChannelRead, {qtm::sim::FaultType::BadCrc, 0, 1.0});
        const HealthVerdict verdict = CheckInstallation();
        const auto channels = std::find_if(verdict.rows.begin(), verdict.rows.end(),
                                           [](const HealthRow& row) { return row.text == "unknown|Channels"; });
        QVERIFY(channels != verdict.rows.end());
        // An unknown item is grey with black text, set apart from good and bad.
        QCOMPARE(channels->background, QColor(192, 192, 192));
        QCOMPARE(channels->foreground, QColor(0, 0, 0));
        // The verdict is also spoken as a word, not given by colour alone.
        QCOMPARE(channels->accessibleName, QStringLiteral("unknown"));
        // Summary ends with the count of items that could not be checked.
        QVERIFY2(verdict.summary.endsWith(QStringLiteral("; 2 items could not be checked.")), qPrintable(verdict.summary));
    }

    void firmwareChosenInTheDialogIsUploaded()
    {
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/firmware.bin");
        // MakeFirmware with no options gives an image the upload accepts and the module takes.
        const std::vector<std::uint8_t> image = qtm::test::MakeFirmware({});
        qtm::test::WriteFile(path.toStdString(), image);
        QString dialogFolder;
        // The chooser records the folder the dialog opens in before selecting the file, for the
        // comparison at the end of the test.
        const auto choose = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            dialogFolder = dialog->directory().absolutePath();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        };
        QTimer::singleShot(0, choose);
        // One yes answers the send question; no other question is asked, as the two messages below
        // show.
        fixture_->Prompts().AnswerNext(true);  // "send?"; the image is newer than the module's
        Click(controls::kChangeFirmwareButton);
        const std::vector<std::string> said = {"Do you wish to begin sending Firmware to \r\nmodule?",
                                               "QtmUtil Software - Firmware reloading successful."};
        QCOMPARE(fixture_->MessageTexts(), said);
        const qtm::sim::FirmwareUpload upload = fixture_->Module().Firmware();
        QVERIFY(upload.complete);
        QVERIFY(upload.crcMatches);
        // This image goes over as 5 pages.
        QCOMPARE(upload.pagesReceived, 5);
        // Compares the module's received image against each byte written; upload.image must be at
        // least as long.
        QVERIFY(std::equal(image.begin(), image.end(), upload.image.begin()));
        // The version read before the upload is on the page.
        QCOMPARE(TextOf(controls::kFwVersionEdit), QStringLiteral("003.007"));

        // The next choice starts in the folder of the last one; a cancel sends nothing.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            dialogFolder = dialog->directory().absolutePath();
            // Cancelling the dialog must end the command with no message and no upload.
            dialog->reject();
        });
        // Clear drops the first upload's messages, so the empty check at the end covers only the
        // cancel.
        fixture_->Prompts().Clear();
        Click(controls::kChangeFirmwareButton);
        // The dialog opened in the folder of the file chosen last time.
        QCOMPARE(dialogFolder, QDir(fixture_->ConfigFolder()).absolutePath());
        QVERIFY(fixture_->MessageTexts().empty());
    }

    // The check reads the configuration as its button does, so the page is fresh when the CRC
    // error is told.
    void failedCrcCheckShowsTheConfigurationReadBeforeIt()
    {
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/damaged.bin");
        // spoilCrc makes the image fail the CRC check before any upload.
        qtm::test::WriteFile(path.toStdString(), qtm::test::MakeFirmware({.spoilCrc = true}));
        // Counts the frame's updates of all views, to prove at least one happened before the CRC
        // box.
        QSignalSpy viewsUpdated(&fixture_->Frame(), &CMainFrame::allViewsUpdated);
        QString firmwareShown;
        bool saveEnabled = false;
        // -1 means the witness never saw the CRC message, so the check of at least 1 fails if the
        // box never comes.
        qsizetype updatesBefore = -1;
        fixture_->Prompts().SetWitness([&](const qtm::Message& message) {
            // rfind from position 0 matches only a text that starts with "CRC error".
            if (message.text.rfind("CRC error", 0) != 0)
                return;
            firmwareShown = TextOf(controls::kFwVersionEdit);
            saveEnabled = Control<QPushButton>(controls::kSaveConfigButton)->isEnabled();
            updatesBefore = viewsUpdated.count();
        });
        ChooseFile(path);
        Click(controls::kChangeFirmwareButton);
        QCOMPARE(fixture_->MessageTexts(), std::vector<std::string>{"CRC error :\r\n"
                                                                    "Copying Firmware version is damaged.\r\n"
                                                                    "Firmware changing will be aborted"});
        // At the moment of the box the page already shows the version read by the check, and Save
        // is enabled as after a normal read.
        QCOMPARE(firmwareShown, QStringLiteral("003.007"));
        QVERIFY(saveEnabled);
        QVERIFY(updatesBefore >= 1);
        // The read also set the channel count from the hardware version, while the damaged image
        // started no upload.
        QCOMPARE(fixture_->Frame().Doc().channelCount, 100);
        QVERIFY(!fixture_->Module().Firmware().active);
    }

    void captionsFitInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Polish") << "pl";
    }
    void captionsFitInBothLanguages()
    {
        QFETCH(QString, language);
        // init started the fixture in English, so it is replaced by one started in the row's
        // language.
        cleanup();
        fixture_ = new AppFixture;
        QVERIFY(Start({"--lang", language}));
        QVERIFY(ReadConfiguration());
        CMainFrame& frame = fixture_->Frame();
        frame.showNormal();
        // Captions are judged at 1024×768; the short wait lets the layout settle before sizes are
        // read.
        frame.resize(1024, 768);
        QTest::qWait(50);
        // Screenshots are saved only when QTM_GRAB_DIR is set; without it the test only checks
        // sizes.
        const QString grabs = qEnvironmentVariable("QTM_GRAB_DIR");
        if (!grabs.isEmpty()) {
            const QDir folder(grabs);
            QVERIFY(frame.grab().save(folder.filePath(QStringLiteral("module_page_%1.png").arg(language))));
            // The second grab takes the scroll area's content, so the part of the page below the
            // visible area is saved too.
            QVERIFY(page_->findChild<QScrollArea*>()->widget()->grab().save(
                folder.filePath(QStringLiteral("module_page_%1_whole.png").arg(language))));
        }
        int checked = 0;
        for (QLabel* label : page_->findChildren<QLabel*>()) {
            // Unnamed labels and ones hidden on the page are skipped; only named, shown captions
            // are checked.
            if (!label->isVisibleTo(page_) || label->objectName().isEmpty())
                continue;
            // A label that wraps fits when its lines do.
            const QSize hint = label->wordWrap()
                                   ? QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()))
                                   : label->sizeHint();
            QVERIFY2(hint.width() <= label->width() && hint.height() <= label->height(),
                     qPrintable(label->objectName() + " " + label->text()));
            ++checked;
        }
        // The read-only fields show what was read whole.
        for (QLineEdit* display : page_->findChildren<QLineEdit*>()) {
            if (!display->isReadOnly() || !display->isVisibleTo(page_) || display->objectName().isEmpty())
                continue;
            // Strictly less than the contents width, so the last character is not clipped at the
            // edge.
            QVERIFY2(display->fontMetrics().horizontalAdvance(display->text()) < display->contentsRect().width(),
                     qPrintable(display->objectName() + " " + display->text()));
            ++checked;
        }
        // More than 30 checks guards against a pass in which hardly any caption was measured.
        QVERIFY(checked > 30);
        // The page reads at this size without scrolling sideways.
        auto* scroll = page_->findChild<QScrollArea*>();
        // The content's minimum width must fit the viewport, so the page needs no horizontal
        // scroll bar at 1024 pixels.
        QVERIFY2(scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(scroll->widget()->minimumSizeHint().width())
                                .arg(scroll->viewport()->width())));
        // Each shown button must be at least as wide as its caption needs.
        for (QAbstractButton* button : page_->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(page_))
                QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->objectName()));
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot with its data rows; the class
// lives in this file, so its moc output is included below.
QTEST_MAIN(V502KViewTest)
#include "v502k_view_test.moc"
