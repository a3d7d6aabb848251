// A location with Polish letters as a technician meets it: typed into the channel grid, saved to
// the virtual module in its 8-bit code page, read back, and shown on the Modbus monitoring page.
#include "app_fixture.h"
#include "control_lookup.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "channels/cell_rules.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/channels/channel_table_model.h"
#include "gui/pages/channels/v502k_cfg_ug.h"
#include "gui/pages/channels/v502k_in_view.h"
#include "gui/pages/modbus/monitoring_model.h"
#include "gui/pages/modbus/v502k_mb_view.h"
#include "modbus/monitoring_cells.h"
#include "sim/virtual_module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

namespace controls = qtm::controls;

constexpr int kCycleMs = 8000;  // a generous bound on one poll cycle and the refresh after it

const QString kLocation = QStringLiteral("Łazienka");
// The literal is split in two because a hex escape takes every hex digit that follows it, and
// "\xA3a" would read as one escape.
const std::string kInModule = "\xA3" "azienka";  // Windows-1250, the module's code page by default

// Takes bytes 15 through 23 of the channel's block, nine in all, and cuts them at the first NUL;
// if none of the nine is NUL, find returns npos and the whole nine-byte text is kept. For
// kInModule, eight bytes long, a NUL in the ninth byte gives back those eight.
std::string PlaceBytes(const qtm::sim::ModuleMemory& memory, int channel)
{
    const auto block = memory.Channel(channel);
    const std::string place(block.begin() + 15, block.begin() + 24);
    return place.substr(0, place.find('\0'));
}

// Types the text as a keyboard with those letters does: QTest's own typing knows ASCII only.
void Type(QWidget* widget, const QString& text)
{
    // Each UTF-16 unit goes out as the text of a key event with no key code. The editor inserts
    // the event's text, so non-ASCII letters reach it as they stand.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

// Each test function gets its own fixture: init starts the program on a virtual module and reads
// its configuration, and cleanup deletes it again.
class ModuleTextsTest : public QObject {
    Q_OBJECT

private:
    // Owned here: made in init and deleted in cleanup, so no state carries over from one test
    // function to the next.
    AppFixture* fixture_ = nullptr;

    CMainFrame& Frame() { return fixture_->Frame(); }
    // Events are processed after the tree selection, so the chosen page is shown before the test
    // looks it up or clicks on it.
    void Choose(int textId)
    {
        Frame().Tree().setCurrentItem(Frame().Tree().ItemOf(textId));
        QApplication::processEvents();
    }
    void Click(QWidget& page, int id) { FindControl<QAbstractButton>(page, id)->click(); }

private slots:
    void init()
    {
        fixture_ = new AppFixture;
        QVERIFY(fixture_->StartWithModule({"--lang", "en"}));
        // With no pause before each read, the reads in the tests finish quickly.
        Frame().Link().SetPreReadPause(std::chrono::milliseconds(0));
        Choose(qtm::ids::kNavigationModule);
        Click(*Frame().Pages().View(qtm::PageId::Module), controls::kReadConfigButton);
        QVERIFY(Frame().Doc().configRead);
        // Start-up and the configuration read may leave messages behind. Clearing them here means
        // later checks see only what the test itself causes.
        fixture_->Prompts().Clear();
    }
    void cleanup()
    {
        delete fixture_;
        fixture_ = nullptr;
    }

    void aPolishLocationIsTypedSavedReadBackAndMonitored()
    {
        Choose(qtm::ids::kNavigationChannels);
        auto* channels = qobject_cast<CV502KInView*>(Frame().Pages().View(qtm::PageId::Channels));
        QVERIFY(channels != nullptr && channels->isVisible());
        Click(*channels, controls::kReadChannelsButton);
        QVERIFY(Frame().Doc().channelsRead);
        QVERIFY(fixture_->MessageTexts().empty());

        CV502KCfgUG& grid = channels->Grid();
        // Row 0 is channel 0. The same index is used later to read the value after each step, so
        // it must stay valid while the model refreshes.
        const QModelIndex place = grid.Channels().index(0, qtm::grid::kPlace);
        grid.setCurrentIndex(place);
        grid.edit(place);
        // The editor opens in the locked view, not in the grid itself, so it has to be looked up
        // there.
        auto* editor = qobject_cast<QLineEdit*>(grid.LockedView().indexWidget(place));
        QVERIFY(editor != nullptr);
        // With all text selected, the typing replaces the existing location instead of adding to
        // it.
        editor->selectAll();
        Type(editor, kLocation);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(fixture_->MessageTexts().empty());
        QCOMPARE(QString::fromStdString(Frame().Doc().Channel(0).place), kLocation);

        // Scripts a yes to the question the save asks, so the save goes ahead.
        fixture_->Prompts().AnswerNext(true);
        Click(*channels, controls::kSaveChannelsButton);
        // The module's memory holds the code-page bytes, not UTF-8, which shows the text was
        // converted on its way out.
        QCOMPARE(PlaceBytes(fixture_->Module().Memory(), 0), kInModule);

        // Clearing the document's copy means only a real read from the module can make the check
        // below pass.
        Frame().Doc().Channel(0).place.clear();
        fixture_->Prompts().Clear();
        Click(*channels, controls::kReadChannelsButton);
        QVERIFY(fixture_->MessageTexts().empty());
        QCOMPARE(place.data().toString(), kLocation);

        // The Modbus master reads the same nine bytes, and the page shows the same letters.
        fixture_->Module().SetMode(qtm::sim::Sw1Mode::Modbus);
        Choose(qtm::ids::kNavigationModbus);
        auto* modbus = static_cast<CV502KMBView*>(Frame().Pages().View(qtm::PageId::Modbus));
        QVERIFY(modbus->isVisible());
        // Choosing the Modbus page shows a message about the module's switch, which the virtual
        // module does not need, so it is cleared.
        fixture_->Prompts().Clear();
        Click(*modbus, controls::kModbusMonitoringCheck);
        QVERIFY(modbus->Monitoring());
        // One completed poll cycle proves the master has read the module. The view refreshes after
        // that, so the next check retries until the cell shows the text.
        QVERIFY(QTest::qWaitFor([&] { return modbus->CompletedCycles() >= 1; }, kCycleMs));
        QTRY_COMPARE_WITH_TIMEOUT(modbus->Model().index(0, qtm::monitoring::kPlace).data().toString(), kLocation, kCycleMs);
        Click(*modbus, controls::kModbusMonitoringCheck);
        // Monitoring is stopped and awaited, so cleanup does not delete the fixture while polling
        // still runs.
        QTRY_VERIFY(!modbus->Monitoring());
    }

    // Cyrillic letters are outside the module's 8-bit code page, so the editor must refuse them
    // instead of saving something the module cannot hold.
    void aLetterTheCodePageLacksIsRefusedInTheEditor()
    {
        Choose(qtm::ids::kNavigationChannels);
        auto* channels = qobject_cast<CV502KInView*>(Frame().Pages().View(qtm::PageId::Channels));
        QVERIFY(channels != nullptr);
        Click(*channels, controls::kReadChannelsButton);
        CV502KCfgUG& grid = channels->Grid();
        const QModelIndex place = grid.Channels().index(0, qtm::grid::kPlace);
        const QString before = place.data().toString();
        grid.setCurrentIndex(place);
        grid.edit(place);
        auto* editor = qobject_cast<QLineEdit*>(grid.LockedView().indexWidget(place));
        QVERIFY(editor != nullptr);
        editor->selectAll();
        Type(editor, QStringLiteral("Кухня"));
        QTest::keyClick(editor, Qt::Key_Return);
        const std::vector<std::string> said = fixture_->MessageTexts();
        // Exactly one message appears, and it names the first letter the code page lacks, in
        // quotes.
        QCOMPARE(said.size(), std::size_t(1));
        QVERIFY2(said[0].find("\"К\"") != std::string::npos, said[0].c_str());
        // The model keeps its old value, and the editor stays open so the technician can correct
        // the text.
        QCOMPARE(place.data().toString(), before);
        QCOMPARE(grid.LockedView().indexWidget(place), editor);  // still open with what was typed
        QCOMPARE(editor->text(), QStringLiteral("Кухня"));
    }
};

QTEST_MAIN(ModuleTextsTest)
#include "module_texts_test.moc"
