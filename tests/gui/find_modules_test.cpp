// The Modbus page's "Find modules" dialog against the virtual module: a scan on a worker finds the
// module, choosing it sets the page's address and line, Cancel stops a long scan, and a scan is
// refused while monitoring has the port.
#include "app_fixture.h"
#include "control_lookup.h"

#include "app/navigation.h"
#include "base/control_ids.h"
#include "base/string_ids.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/modbus/find_modules_dialog.h"
#include "gui/pages/modbus/v502k_mb_view.h"
#include "sim/virtual_module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

namespace {

namespace controls = qtm::controls;

// A generous bound on a short scan of the virtual module, and on a cancel.
constexpr int kScanMs = 30000;
// The Modbus address that init writes into the virtual module's configuration. The first results
// column must show it, and so must the page's address edit once the found module is used.
constexpr int kModuleAddress = 5;

}  // namespace

// Each slot gets a fresh application started on the virtual module in init, on the Modbus page,
// with the module switched to Modbus. cleanup destroys it all, so no scan, dialog or monitoring
// state carries from one slot to the next.
class FindModulesTest : public QObject {
    Q_OBJECT

private:
    AppFixture* fixture_ = nullptr;
    CV502KMBView* page_ = nullptr;
    // A QPointer becomes null if the dialog is deleted, so the check after Use can accept a dialog
    // that was either deleted or only hidden.
    QPointer<FindModulesDialog> dialog_;

    template <class T>
    T* Control(int id) const
    {
        // Dereferences dialog_, so it may only be used after OpenDialog returned true.
        return FindControl<T>(*dialog_, id);
    }
    CMainFrame& Frame() { return fixture_->Frame(); }

    // Opens the dialog from the page's button.
    bool OpenDialog()
    {
        FindControl<QAbstractButton>(*page_, controls::kFindModulesButton)->click();
        // Handles pending events after the click so the dialog has been made and shown before it
        // is looked up among the page's children.
        QApplication::processEvents();
        dialog_ = page_->findChild<FindModulesDialog*>();
        // False when the page has no such child or the child is hidden.
        return dialog_ != nullptr && dialog_->isVisible();
    }
    // Only `baud` of the baud list and no parity but none.
    void ChooseLine(std::uint32_t baud)
    {
        auto* bauds = Control<QListWidget>(controls::kScanBaudList);
        // Each row keeps its baud rate as an unsigned number under Qt::UserRole. Only the row
        // equal to `baud` stays checked. For 19200 that is one rate, and with both parities
        // cleared below, one line setting.
        for (int row = 0; row < bauds->count(); ++row)
            bauds->item(row)->setCheckState(bauds->item(row)->data(Qt::UserRole).toUInt() == baud ? Qt::Checked
                                                                                                   : Qt::Unchecked);
        Control<QCheckBox>(controls::kScanParityEvenCheck)->setChecked(false);
        Control<QCheckBox>(controls::kScanParityOddCheck)->setChecked(false);
    }
    QString Cell(int row, int column) const
    {
        // The display text of a result cell, read through the table's model rather than its view.
        return Control<QTableView>(controls::kScanResultsTable)->model()->index(row, column).data().toString();
    }

private slots:
    void init()
    {
        // Made on the heap so that cleanup can delete it even when a QVERIFY in init returns
        // early.
        fixture_ = new AppFixture;
        QVERIFY(fixture_->StartWithModule({"--lang", "en"}));
        // Writes the expected address into the module's configuration before the page scans for
        // it.
        fixture_->Module().Change([](qtm::sim::ModuleState& state) {
            state.memory.config[qtm::sim::cfg::kDeviceAddress] = kModuleAddress;
        });
        fixture_->Module().SetMode(qtm::sim::Sw1Mode::Modbus);
        // Selecting the Modbus tree item shows the page; the event turn lets it become visible
        // before the check.
        Frame().Tree().setCurrentItem(Frame().Tree().ItemOf(qtm::ids::kNavigationModbus));
        QApplication::processEvents();
        page_ = static_cast<CV502KMBView*>(Frame().Pages().View(qtm::PageId::Modbus));
        QVERIFY(page_->isVisible());
        // Empties the recorded prompts so that later checks on MessageTexts see only what each
        // slot causes.
        fixture_->Prompts().Clear();
    }
    void cleanup()
    {
        delete fixture_;
        fixture_ = nullptr;
    }

    void findsTheModuleAndChoosingItSetsThePage()
    {
        QVERIFY(OpenDialog());
        // Addresses 1 to 8 with the single line setting from ChooseLine give the estimate its "8
        // addresses at 1 line settings" opening.
        Control<QSpinBox>(controls::kScanFirstAddressSpin)->setValue(1);
        Control<QSpinBox>(controls::kScanLastAddressSpin)->setValue(8);
        ChooseLine(19200);
        QVERIFY(Control<QLabel>(controls::kScanEstimateLabel)->text().startsWith("8 addresses at 1 line settings: about"));

        // The spy is attached before Start so a scan that ends quickly is still recorded.
        QSignalSpy ended(dialog_.data(), &FindModulesDialog::scanEnded);
        Control<QAbstractButton>(controls::kScanStartButton)->click();
        // Right after the click the scan is running and Start is disabled, so the scan must
        // continue outside this call.
        QVERIFY(dialog_->Scanning());
        QVERIFY(!Control<QAbstractButton>(controls::kScanStartButton)->isEnabled());
        QVERIFY(ended.wait(kScanMs));
        QCOMPARE(Control<QLabel>(controls::kScanStatusLabel)->text(), QStringLiteral("Scan finished: 1 found."));
        // A screen reader hears each of the two lines by its caption and what it says now.
        const auto heard = [this](int id) {
            return QAccessible::queryAccessibleInterface(Control<QLabel>(id))->text(QAccessible::Name);
        };
        QCOMPARE(heard(controls::kScanStatusLabel), QStringLiteral("Scan status: Scan finished: 1 found."));
        QCOMPARE(heard(controls::kScanEstimateLabel),
                 QStringLiteral("Estimated scan time: ") + Control<QLabel>(controls::kScanEstimateLabel)->text());
        auto* progress = Control<QProgressBar>(controls::kScanProgressBar);
        // A finished scan leaves the progress bar full.
        QCOMPARE(progress->value(), progress->maximum());
        QCOMPARE(Control<QTableView>(controls::kScanResultsTable)->model()->rowCount(), 1);
        QCOMPARE(Cell(0, 0), QString::number(kModuleAddress));
        QCOMPARE(Cell(0, 1), QStringLiteral("19200 8N1"));
        QCOMPARE(Cell(0, 2), QStringLiteral("QTM-502K"));
        QCOMPARE(Cell(0, 3), QStringLiteral("100"));
        // The port is back on the service link's line.
        QCOMPARE(Frame().Link().LineInForce().baudRate, 9600u);

        Control<QAbstractButton>(controls::kScanUseButton)->click();
        QApplication::processEvents();
        // Either state counts as closed.
        QVERIFY(dialog_ == nullptr || !dialog_->isVisible());
        QCOMPARE(FindControl<QLineEdit>(*page_, controls::kModbusAddressEdit)->text(), QString::number(kModuleAddress));
        QCOMPARE(FindControl<QComboBox>(*page_, controls::kModbusBaudRateCombo)->currentText(),
                 QStringLiteral("19200 bps"));
        // Index 0 is the parity expected for the 8N1 line the scan reported.
        QCOMPARE(FindControl<QComboBox>(*page_, controls::kModbusParityCombo)->currentIndex(), 0);
    }

    void cancelStopsAScanWithinOneProbe()
    {
        QVERIFY(OpenDialog());
        QSignalSpy ended(dialog_.data(), &FindModulesDialog::scanEnded);
        Control<QAbstractButton>(controls::kScanStartButton)->click();
        auto* progress = Control<QProgressBar>(controls::kScanProgressBar);
        // Waits until at least one probe has moved the progress bar, so Cancel meets a scan that
        // is under way.
        QVERIFY(QTest::qWaitFor([&] { return progress->value() > 0; }, kScanMs));
        Control<QAbstractButton>(controls::kScanCancelButton)->click();
        QVERIFY(ended.wait(kScanMs));
        QVERIFY(!dialog_->Scanning());
        QVERIFY(Control<QLabel>(controls::kScanStatusLabel)->text().startsWith("Scan cancelled: "));
        // A cancelled scan stops short of the maximum, unlike the finished scan above.
        QVERIFY(progress->value() < progress->maximum());
        QVERIFY(Control<QAbstractButton>(controls::kScanStartButton)->isEnabled());
        // Cancelling also gives the port back at 9600 baud.
        QCOMPARE(Frame().Link().LineInForce().baudRate, 9600u);
    }

    void aScanIsRefusedWhileMonitoringRuns()
    {
        // A click on the page's monitoring check starts monitoring, which keeps the port the scan
        // would need.
        FindControl<QAbstractButton>(*page_, controls::kModbusMonitoringCheck)->click();
        QVERIFY(page_->Monitoring());
        QVERIFY(OpenDialog());
        Control<QAbstractButton>(controls::kScanStartButton)->click();
        QVERIFY(!dialog_->Scanning());
        // Exactly this one message, and the scan never started.
        QCOMPARE(fixture_->MessageTexts(),
                 std::vector<std::string>{
                     "Stop MODBUS monitoring before looking for modules: the scan needs the port."});
        // The dialog is closed, then a second click stops monitoring, and the check confirms it
        // stopped.
        dialog_->close();
        FindControl<QAbstractButton>(*page_, controls::kModbusMonitoringCheck)->click();
        QVERIFY(!page_->Monitoring());
    }
};

// Makes the application and runs each private slot in turn, with init before and cleanup after
// every test slot.
QTEST_MAIN(FindModulesTest)
#include "find_modules_test.moc"
