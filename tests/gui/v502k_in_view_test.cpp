// The measuring channels page against the virtual module: the grid filled by the reads, edits
// through the real cell editors and the keyboard, the save, swap and move (by buttons and by the
// spin), the range check, the sensor monitor with its lamp and its stops, the grid's two heading
// rows and locked columns, and the page at 1024 x 768 in both languages.
#include "app_fixture.h"
#include "control_lookup.h"
#include "csv_reader.h"
#include "test_files.h"
#include "failed_reads.h"
#include "file_choice.h"

#include "app/navigation.h"
#include "base/control_ids.h"
#include "base/string_ids.h"
#include "channels/cell_rules.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/channels/channel_header_view.h"
#include "gui/pages/channels/channel_table_model.h"
#include "gui/pages/channels/v502k_cfg_ug.h"
#include "gui/pages/channels/v502k_in_view.h"
#include "gui/widgets/v_static.h"
#include "link/block_addresses.h"
#include "sim/virtual_module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace {

namespace controls = qtm::controls;

namespace grid = qtm::grid;

// These are the colours the grid model gives its cells. White marks an unmarked cell and pink an
// edited, unsaved one. Green, red and blue mark a measured value within, above and below its
// limits; green and red also mark a serial-number check passed or failed. Grey is the monitor lamp
// while no monitor runs.
const QColor kWhite(255, 255, 255);
const QColor kPink(255, 174, 174);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);

// The text form of a channel's serial number in the module's memory.
QString RomText(const qtm::sim::ModuleMemory& memory, int channel)
{
    // Each byte becomes two upper-case hexadecimal digits, keeping a leading zero. A byte of 11
    // gives "0B", so the text is twice as long as the ROM in bytes, the form the serial-number
    // column shows.
    QString text;
    for (std::uint8_t b : memory.ChannelRom(channel))
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

// What ends an edit in the grid.
enum class EditEnd { Enter, Tab, ScrollingCell, LockedCell, OutsideTheGrid };

QString PlaceOf(const qtm::sim::ModuleMemory& memory, int channel)
{
    // Nine bytes from offset 15 of the channel's block are read as Latin-1 and cut at the first
    // zero byte. A shorter text padded with zeros, such as Hall A, comes back without the padding;
    // a text with no zero byte keeps all nine.
    const auto block = memory.Channel(channel);
    return QString::fromLatin1(reinterpret_cast<const char*>(block.data() + 15), 9).section(QChar(0), 0, 0);
}

}  // namespace

// Every test function runs against a fresh fixture, with the virtual module attached and the
// channels page shown, which init and cleanup create and destroy around it. The helpers reach the
// page's controls by id and the grid's cells through its model.
class V502KInViewTest : public QObject {
    Q_OBJECT

private:
    // Owned by the test: created in init and deleted in cleanup. pageFitsAt1024x768 replaces it in
    // order to restart in another language.
    AppFixture* fixture_ = nullptr;
    // Points into the fixture's main window, so it is valid only until the fixture is deleted.
    // Start sets it.
    CV502KInView* page_ = nullptr;

    template <class T>
    T* Control(int id) const
    {
        // FindControl searches only the shown page, so a control that belongs to another page
        // cannot be reached through it.
        return FindControl<T>(*page_, id);
    }
    CV502KCfgUG& Grid() const { return page_->Grid(); }
    ChannelTableModel& Model() const { return Grid().Channels(); }
    QModelIndex Index(int row, int column) const { return Model().index(row, column); }
    // Reads the display role, which is the text the grid draws and not the document's stored
    // value.
    QString Shown(int row, int column) const { return Index(row, column).data().toString(); }
    // A cell with no background data yields an invalid colour, which matches none of the
    // constants. A comparison with white therefore checks that the model sets white itself.
    QColor Background(int row, int column) const { return Index(row, column).data(Qt::BackgroundRole).value<QColor>(); }
    qtm::CQtmUtilDoc& Doc() const { return fixture_->Frame().Doc(); }
    void Click(int id) { Control<QAbstractButton>(id)->click(); }
    void SetNumber(int id, int value) { Control<QLineEdit>(id)->setText(QString::number(value)); }

    bool Start(const QStringList& arguments)
    {
        // Any message after a start with the module counts as a failed start for these tests.
        if (!fixture_->StartWithModule(arguments))
            return false;
        // The module's own turn-around pause is left out: the tests exchange thousands of frames.
        fixture_->Frame().Link().SetPreReadPause(std::chrono::milliseconds(0));
        if (!fixture_->MessageTexts().empty())
            return false;
        // Chosen in the tree as a user would; without a configuration read the page warns first.
        CMainFrame& frame = fixture_->Frame();
        // processEvents lets the tree's change reach the page switch before the shown view is
        // taken. Clear then drops the warning the page raises, so each test's message checks count
        // only what the test itself causes.
        frame.Tree().setCurrentItem(frame.Tree().ItemOf(qtm::ids::kNavigationChannels));
        QApplication::processEvents();
        fixture_->Prompts().Clear();
        // qobject_cast gives null when the shown view is not the channels page, and Start then
        // fails.
        page_ = qobject_cast<CV502KInView*>(frame.Pages().ShownView());
        return page_ != nullptr && page_->isVisible();
    }
    bool ReadAll()
    {
        // A read passes only if it sets channelsRead and leaves the message list empty, so a read
        // that warns counts as failed.
        Click(controls::kReadChannelsButton);
        return Doc().channelsRead && fixture_->MessageTexts().empty();
    }
    // Opens the cell's editor as a double click would, in whichever part of the grid shows it.
    QLineEdit* OpenEditor(int row, int column)
    {
        const QModelIndex index = Index(row, column);
        Grid().setCurrentIndex(index);
        Grid().edit(index);
        // Columns below kLockedColumns are drawn by the locked view, so that view holds their
        // editors. indexWidget gives the open editor or null.
        QTableView& view = column < CV502KCfgUG::kLockedColumns ? Grid().LockedView() : Grid();
        return qobject_cast<QLineEdit*>(view.indexWidget(index));
    }
    QWidget* EditorOf(int row, int column) const
    {
        QTableView& view = column < CV502KCfgUG::kLockedColumns ? Grid().LockedView() : Grid();
        return view.indexWidget(Index(row, column));
    }

private slots:
    void init()
    {
        // init runs before every test function and every data row, so each begins with a new
        // program and module and a grid not yet read.
        fixture_ = new AppFixture;
        QVERIFY(Start({"--lang", "en"}));
    }
    void cleanup()
    {
        delete fixture_;
        fixture_ = nullptr;
    }

    void readAllAndMeasurementsFillTheGrid()
    {
        // The save button stays disabled until the channels have been read, and the serial cell is
        // empty before the read.
        QVERIFY(!Control<QPushButton>(controls::kSaveChannelsButton)->isEnabled());
        QVERIFY(Control<QPushButton>(controls::kReadChannelsButton)->isEnabled());
        QCOMPARE(Shown(0, grid::kSerialNumber), QString());
        QVERIFY(ReadAll());
        QVERIFY(Control<QPushButton>(controls::kSaveChannelsButton)->isEnabled());
        const qtm::sim::ModuleMemory memory = fixture_->Module().Memory();

        // The expected texts are those of the virtual module's initial memory. Row 0 is a
        // complete, enabled sensor. Row 4's serial number has the wrong length and is flagged LEN!
        // in red. Row 20 shows the enable box unticked.
        QCOMPARE(Shown(0, grid::kSerialNumber), RomText(memory, 0));
        QCOMPARE(Shown(0, grid::kSerialCheck), QStringLiteral("OK"));
        QCOMPARE(Background(0, grid::kSerialCheck), kGreen);
        QCOMPARE(Shown(0, grid::kPlace), QStringLiteral("Hall A"));
        QCOMPARE(Shown(0, grid::kHigh), QStringLiteral("30"));
        QCOMPARE(Shown(0, grid::kUnit), QStringLiteral("°C"));
        QCOMPARE(Index(0, grid::kEnable).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(Shown(0, grid::kEnable), QStringLiteral("Enable"));
        QCOMPARE(Background(0, grid::kPlace), kWhite);
        QCOMPARE(Shown(4, grid::kSerialCheck), QStringLiteral("LEN!"));
        QCOMPARE(Background(4, grid::kSerialCheck), kRed);
        QCOMPARE(Shown(14, grid::kUnit), QStringLiteral("S/N"));
        QCOMPARE(Shown(20, grid::kEnable), QStringLiteral("Enable"));
        QCOMPARE(Index(20, grid::kEnable).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Nothing measured yet: the diagnostic columns are empty and white.
        QCOMPARE(Shown(0, grid::kValue), QString());
        QCOMPARE(Background(0, grid::kValue), kWhite);
        // Row labels count from zero, so row 99 is labelled 99.
        QCOMPARE(Grid().verticalHeader()->model()->headerData(99, Qt::Vertical).toString(), QStringLiteral("99"));

        // Reading measurements fills the diagnostic columns. Row 1, the low case, also gets white
        // text and AL! in its below-low column, against --- for row 0. Row 9 shows a hexadecimal
        // value with the DI unit.
        Click(controls::kReadMeasurementsButton);
        QVERIFY(fixture_->MessageTexts().empty());
        QVERIFY(Shown(0, grid::kValue).trimmed().contains(QLatin1Char('.')));
        QCOMPARE(Background(0, grid::kValue), kGreen);
        QCOMPARE(Background(1, grid::kValue), kBlue);   // below its low limit
        QCOMPARE(Index(1, grid::kValue).data(Qt::ForegroundRole).value<QColor>(), kWhite);
        QCOMPARE(Background(2, grid::kValue), kRed);    // above its high limit
        QCOMPARE(Shown(1, grid::kBelowLo), QStringLiteral("AL!"));
        QCOMPARE(Shown(0, grid::kBelowLo), QStringLiteral("---"));
        QCOMPARE(Shown(9, grid::kValue), QStringLiteral("00A5"));
        QCOMPARE(Shown(9, grid::kValueUnit), QStringLiteral("DI"));
        QCOMPARE(Shown(0, grid::kValueUnit), QStringLiteral("°C"));
        QCOMPARE(Shown(0, grid::kDetected), QStringLiteral("Yes"));
        QCOMPARE(Shown(20, grid::kEnabled), QStringLiteral("No"));
        QCOMPARE(Shown(0, grid::kCrc), QStringLiteral("OK"));
    }

    void limitTypedIntoItsEditorIsSavedAndReadBack()
    {
        QVERIFY(ReadAll());
        QLineEdit* editor = OpenEditor(0, grid::kHigh);
        QVERIFY(editor != nullptr);
        // The limit editor takes at most five characters and refuses the letter, so typing 2x8
        // over the selection leaves 28.
        QCOMPARE(editor->maxLength(), 5);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("2x8"));  // the letter is not taken
        QCOMPARE(editor->text(), QStringLiteral("28"));
        // Return commits the text to the document, marks the channel modified and turns only that
        // cell pink. QTRY waits for the editor to close, which can happen after the key has been
        // handled.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(fixture_->MessageTexts().empty());
        QTRY_VERIFY(EditorOf(0, grid::kHigh) == nullptr);
        QCOMPARE(Doc().Channel(0).temphi, std::string("28"));
        QCOMPARE(Doc().Channel(0).modified, 1);
        QCOMPARE(Background(0, grid::kHigh), kPink);
        QCOMPARE(Background(1, grid::kHigh), kWhite);

        // One yes is queued for the save question, which is the only message the save produces.
        // Afterwards the module's copy holds 28 and the cell is no longer marked.
        fixture_->Prompts().AnswerNext(true);
        Click(controls::kSaveChannelsButton);
        QCOMPARE(fixture_->MessageTexts(),
                 std::vector<std::string>{"Do you wish to save measuring channel configuration to module?"});
        QCOMPARE(int(fixture_->Module().Memory().Channel(0)[9]), 28);
        QCOMPARE(Background(0, grid::kHigh), kWhite);

        // The document's value is cleared before reading again, so the 28 shown afterwards must
        // come from the module and not from what was left in the document.
        Doc().Channel(0).temphi.clear();
        fixture_->Prompts().Clear();
        QVERIFY(ReadAll());
        QCOMPARE(Shown(0, grid::kHigh), QStringLiteral("28"));
    }

    void refusedLimitKeepsItsEditorOpen()
    {
        QVERIFY(ReadAll());
        QLineEdit* editor = OpenEditor(0, grid::kHigh);
        QVERIFY(editor != nullptr);
        editor->selectAll();
        // 200 lies outside -55 to 125, so Return is refused with a warning. The editor stays open
        // with the rejected text, and the document keeps 30 with the channel unmodified. The short
        // wait lets a deferred close happen if there were one.
        QTest::keyClicks(editor, QStringLiteral("200"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(fixture_->MessageTexts(),
                 std::vector<std::string>{"Incorrect Hi Value.\nCorrect Value from -55 °C to 125 °C."});
        QCOMPARE(fixture_->Prompts().Messages()[0].caption, std::string("WARRING !"));
        QTest::qWait(20);
        QCOMPARE(EditorOf(0, grid::kHigh), editor);
        QCOMPARE(editor->text(), QStringLiteral("200"));
        QCOMPARE(Doc().Channel(0).temphi, std::string("30"));
        QCOMPARE(Doc().Channel(0).modified, 0);

        // Corrected, it is taken; Escape on another cell leaves that one as it was.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("40"));
        // Tab commits 40 as Return would, then moves to the offset cell. The wait allows for an
        // editor that might open there later.
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(Doc().Channel(0).temphi, std::string("40"));
        QTRY_VERIFY(EditorOf(0, grid::kHigh) == nullptr);
        // Tab went on to the next cell that takes input, the offset, and opened no editor there.
        QCOMPARE(Grid().currentIndex(), Index(0, grid::kOffset));
        QTest::qWait(20);
        QVERIFY(EditorOf(0, grid::kOffset) == nullptr);
    }

    void refusedEntryKeepsItsEditorWhateverEndsIt_data()
    {
        QTest::addColumn<EditEnd>("end");
        QTest::newRow("Enter") << EditEnd::Enter;
        QTest::newRow("Tab") << EditEnd::Tab;
        QTest::newRow("click on a cell") << EditEnd::ScrollingCell;
        QTest::newRow("click on a locked cell") << EditEnd::LockedCell;
        QTest::newRow("focus leaving the grid") << EditEnd::OutsideTheGrid;
    }
    void refusedEntryKeepsItsEditorWhateverEndsIt()
    {
        QFETCH(EditEnd, end);
        // The same way of ending the edit is applied first to the refused text and then to the
        // corrected one. The scrolling and locked cells are clicked at their centres, and leaving
        // the grid is a click in the swap-to field.
        const auto endEdit = [&](QLineEdit* editor) {
            const auto clickCell = [](QTableView& view, const QModelIndex& index) {
                QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
            };
            switch (end) {
            case EditEnd::Enter: QTest::keyClick(editor, Qt::Key_Return); break;
            case EditEnd::Tab: QTest::keyClick(editor, Qt::Key_Tab); break;
            case EditEnd::ScrollingCell: clickCell(Grid(), Index(3, grid::kLow)); break;
            case EditEnd::LockedCell: clickCell(Grid().LockedView(), Index(3, grid::kPlace)); break;
            case EditEnd::OutsideTheGrid:
                QTest::mouseClick(Control<QLineEdit>(controls::kSwapToEdit), Qt::LeftButton);
                break;
            }
        };
        QVERIFY(ReadAll());
        // The window is activated so the editor can take keyboard focus. The editor is held in a
        // QPointer, which becomes null if the editor is deleted, so the check below reports a
        // closed editor rather than using a freed one.
        fixture_->Frame().activateWindow();
        const QPointer<QLineEdit> editor = OpenEditor(0, grid::kHigh);
        QVERIFY(editor != nullptr);
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("200"));
        endEdit(editor);
        // The focus settles before the entry is judged.
        const std::vector<std::string> refusal = {"Incorrect Hi Value.\nCorrect Value from -55 °C to 125 °C."};
        // QTRY waits for the refusal. The wait and the second comparison then show that it came
        // exactly once, with no second warning as focus moves back to the editor.
        QTRY_COMPARE(fixture_->MessageTexts(), refusal);
        QTest::qWait(20);
        QCOMPARE(fixture_->MessageTexts(), refusal);
        QVERIFY2(editor != nullptr && EditorOf(0, grid::kHigh) == editor, "the editor has closed");
        QCOMPARE(editor->text(), QStringLiteral("200"));
        // The current cell stays on the refused one, and focus returns to its editor, wherever the
        // ending tried to move.
        QCOMPARE(Grid().currentIndex(), Index(0, grid::kHigh));
        QTRY_VERIFY(editor->hasFocus());
        QCOMPARE(Doc().Channel(0).temphi, std::string("30"));
        QCOMPARE(Doc().Channel(0).modified, 0);

        // Corrected, the same ending takes it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("40"));
        endEdit(editor);
        // A click or a change of focus commits through the event loop, so the new value and the
        // closed editor are waited for. The message list still holds only the first refusal.
        QTRY_COMPARE(Doc().Channel(0).temphi, std::string("40"));
        QTRY_VERIFY(EditorOf(0, grid::kHigh) == nullptr);
        QCOMPARE(fixture_->MessageTexts(), refusal);
    }

    void editingInTheLockedColumnsAndAcrossThem()
    {
        QVERIFY(ReadAll());
        // Row 4's serial number is in a locked column, so its editor's parent is the locked view's
        // viewport, whose parent is the locked view. The editor allows 16 characters, the length
        // of the serial text.
        QLineEdit* editor = OpenEditor(4, grid::kSerialNumber);
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->parentWidget()->parentWidget(), &Grid().LockedView());
        QCOMPARE(editor->maxLength(), 16);
        // Upper case whatever is typed; a duplicate of channel 0 is refused.
        QTest::keyClicks(editor, RomText(fixture_->Module().Memory(), 0).toLower());
        QCOMPARE(editor->text(), RomText(fixture_->Module().Memory(), 0));
        QTest::keyClick(editor, Qt::Key_Enter);
        QCOMPARE(EditorOf(4, grid::kSerialNumber), editor);
        QCOMPARE(Doc().Channel(4).sensorsn, std::string());
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(EditorOf(4, grid::kSerialNumber) == nullptr);
        QCOMPARE(Doc().Channel(4).modified, 0);

        // From the scrolling part the arrow keys lead into the locked columns and back, the
        // keyboard following; a character typed there opens the editor with it.
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        fixture_->Frame().activateWindow();
        Grid().setFocus();
        QTRY_VERIFY(Grid().hasFocus());
        // Left from the low limit crosses into the locked view at the location cell and gives that
        // view focus. Two more steps reach the serial-number column, where a letter opens its
        // editor holding that letter. After Escape, focus stays in the locked view, and three
        // steps right lead back to the low limit.
        Grid().setCurrentIndex(Index(4, grid::kLow));
        press(Qt::Key_Left);
        QCOMPARE(Grid().currentIndex(), Index(4, grid::kPlace));
        QVERIFY(Grid().LockedView().hasFocus());
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        press(Qt::Key_A);
        auto* typed = qobject_cast<QLineEdit*>(EditorOf(4, grid::kSerialNumber));
        QVERIFY(typed != nullptr);
        QCOMPARE(typed->text(), QStringLiteral("A"));
        QTest::keyClick(typed, Qt::Key_Escape);
        QTRY_VERIFY(EditorOf(4, grid::kSerialNumber) == nullptr);
        QTRY_VERIFY(Grid().LockedView().hasFocus());
        for (int step = 0; step < 3; ++step)
            press(Qt::Key_Right);
        QCOMPARE(Grid().currentIndex(), Index(4, grid::kLow));
        QVERIFY(Grid().hasFocus());

        // F2 edits the location; Tab takes its text and makes the low limit beside it the current
        // cell, which the keyboard follows, without opening its editor; Shift+Tab goes back alike.
        press(Qt::Key_Left);
        QTRY_VERIFY(Grid().LockedView().hasFocus());
        press(Qt::Key_F2);
        auto* place = qobject_cast<QLineEdit*>(EditorOf(4, grid::kPlace));
        QVERIFY(place != nullptr);
        place->selectAll();
        QTest::keyClicks(place, QStringLiteral("Attic"));
        // Tab from the location commits Attic and moves to the low limit, and after the wait no
        // editor has opened there. F2 opens that editor explicitly. Shift+Tab, delivered as
        // Backtab, returns to the location and leaves both cells closed.
        QTest::keyClick(place, Qt::Key_Tab);
        QCOMPARE(Doc().Channel(4).place, std::string("Attic"));
        QCOMPARE(Grid().currentIndex(), Index(4, grid::kLow));
        QTRY_VERIFY(Grid().hasFocus());
        QTest::qWait(20);
        QVERIFY(EditorOf(4, grid::kLow) == nullptr);
        press(Qt::Key_F2);
        auto* low = qobject_cast<QLineEdit*>(EditorOf(4, grid::kLow));
        QVERIFY(low != nullptr);
        QTest::keyClick(low, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Grid().currentIndex(), Index(4, grid::kPlace));
        QTest::qWait(20);
        QVERIFY(EditorOf(4, grid::kPlace) == nullptr);
        QVERIFY(EditorOf(4, grid::kLow) == nullptr);
    }

    void unitListAndCheckBoxesChangeTheRecord()
    {
        QVERIFY(ReadAll());
        // Channel 10 is a DS2408 without a type: its list offers DI and DO.
        const QModelIndex unit = Index(10, grid::kUnit);
        Grid().setCurrentIndex(unit);
        Grid().edit(unit);
        auto* list = qobject_cast<QComboBox*>(Grid().indexWidget(unit));
        QVERIFY(list != nullptr);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QStringLiteral("2- DO"));
        fixture_->Prompts().AnswerNext(true);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(Doc().Channel(10).sensortype, 2);
        QCOMPARE(Doc().Channel(10).modified, 1);
        QCOMPARE(Background(10, grid::kUnit), kPink);
        // A DS18B20 has no list to open.
        QVERIFY(!(Index(0, grid::kUnit).flags() & Qt::ItemIsEditable));

        // Space toggles the current check box. Row 0's enable box clears, then its assigned box,
        // and the channel counts as modified.
        Grid().setFocus();
        Grid().setCurrentIndex(Index(0, grid::kEnable));
        QTest::keyClick(&Grid(), Qt::Key_Space);
        QCOMPARE(Doc().Channel(0).enable, 0);
        QCOMPARE(Index(0, grid::kEnable).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        Grid().setCurrentIndex(Index(0, grid::kAssigned));
        QTest::keyClick(&Grid(), Qt::Key_Space);
        QCOMPARE(Doc().Channel(0).set, 0);
        QCOMPARE(Doc().Channel(0).modified, 1);

        // A click on the box drawn at the left of the cell ticks it again.
        const QRect enable = Grid().visualRect(Index(0, grid::kEnable));
        // The click lands ten pixels into the cell at its vertical centre, where the box is drawn,
        // and ticks enable again.
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, QPoint(enable.left() + 10, enable.center().y()));
        QCOMPARE(Doc().Channel(0).enable, 1);
        QCOMPARE(Index(0, grid::kEnable).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    void swapConfirmedWritesBothChannels()
    {
        QVERIFY(ReadAll());
        // With the question answered yes, swapping 0 and 3 exchanges their rows both on the screen
        // and in the module's memory, so the swapped cells are not left pink.
        SetNumber(controls::kSwapFromEdit, 0);
        SetNumber(controls::kSwapToEdit, 3);
        fixture_->Prompts().AnswerNext(true);
        Click(controls::kSwapSensorsButton);
        QCOMPARE(Shown(0, grid::kPlace), QStringLiteral("Office"));
        QCOMPARE(Shown(3, grid::kPlace), QStringLiteral("Hall A"));
        const qtm::sim::ModuleMemory memory = fixture_->Module().Memory();
        QCOMPARE(PlaceOf(memory, 0), QStringLiteral("Office"));
        QCOMPARE(PlaceOf(memory, 3), QStringLiteral("Hall A"));
        QCOMPARE(Background(0, grid::kPlace), kWhite);
    }

    void moveRearrangesAndWritesWhenConfirmed_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("not saved") << false;
    }
    void moveRearrangesAndWritesWhenConfirmed()
    {
        QFETCH(bool, save);
        QVERIFY(ReadAll());
        const qtm::sim::ModuleMemory before = fixture_->Module().Memory();
        // Moving channel 0 to 2 lifts rows 1 and 2 up by one and puts row 0's content into row 2.
        // Hall A, Cold room, Boiler become Cold room, Boiler, Hall A.
        SetNumber(controls::kMoveFromEdit, 0);
        SetNumber(controls::kMoveToEdit, 2);
        fixture_->Prompts().AnswerNext(save);
        Click(controls::kMoveSensorButton);
        const QStringList places = {Shown(0, grid::kPlace), Shown(1, grid::kPlace), Shown(2, grid::kPlace)};
        QCOMPARE(places, (QStringList{"Cold room", "Boiler", "Hall A"}));
        // Unsaved, the rearranged rows stay marked for a later save.
        for (int row = 0; row <= 2; ++row)
            QCOMPARE(Background(row, grid::kPlace), save ? kWhite : kPink);
        // Row 3 lies outside the move and stays white in both rows. When the save is refused, the
        // module memory still equals the copy taken before.
        QCOMPARE(Background(3, grid::kPlace), kWhite);
        const qtm::sim::ModuleMemory after = fixture_->Module().Memory();
        if (save) {
            QCOMPARE(PlaceOf(after, 0), QStringLiteral("Cold room"));
            QCOMPARE(PlaceOf(after, 2), QStringLiteral("Hall A"));
        } else {
            QVERIFY(after == before);
        }
    }

    void spinMovesTheChosenRowAfterAsking()
    {
        QVERIFY(ReadAll());
        Grid().LockedView().scrollTo(Index(5, grid::kPlace));
        // A click on row 5's location cell in the locked view makes it the chosen row, which puts
        // 5 into the spin and into both from fields.
        const QRect cell = Grid().LockedView().visualRect(Index(5, grid::kPlace));
        QTest::mouseClick(Grid().LockedView().viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(Control<QSpinBox>(controls::kChosenRowSpin)->value(), 5);
        QCOMPARE(Control<QLineEdit>(controls::kMoveFromEdit)->text(), QStringLiteral("5"));
        QCOMPARE(Control<QLineEdit>(controls::kSwapFromEdit)->text(), QStringLiteral("5"));

        // Two answers are queued in order: one for the move question, then one for the save
        // question.
        fixture_->Prompts().AnswerNext(true);   // move?
        fixture_->Prompts().AnswerNext(true);   // save?
        QTest::keyClick(Control<QSpinBox>(controls::kChosenRowSpin), Qt::Key_Up);  // up is the channel above
        // The spin step makes row 4 current at once, but the questions come later, so their count
        // is waited for. Barometer then sits in row 4 both in the grid and in the module, and row
        // 5 is empty.
        QCOMPARE(Grid().GetCurrentRow(), 4);
        QTRY_COMPARE(fixture_->MessageTexts().size(), std::size_t(2));
        QCOMPARE(fixture_->MessageTexts()[0], std::string("Do you wish to move data fro channel = 5, to channel = 4"));
        QCOMPARE(Shown(4, grid::kPlace), QStringLiteral("Barometer"));
        QCOMPARE(Shown(5, grid::kPlace), QString());
        QCOMPARE(PlaceOf(fixture_->Module().Memory(), 4), QStringLiteral("Barometer"));
    }

    // While the thumb is dragged a hint beside it names the row at the top of the grid.
    void draggingTheThumbShowsTheRowAsAHint()
    {
        QVERIFY(ReadAll());
        QScrollBar* bar = Grid().verticalScrollBar();
        QVERIFY(bar->maximum() > 40);
        // The maximum must exceed 40 for position 40 to scroll the grid. setSliderDown marks the
        // thumb as held, and the hint must then name the row now at the top, which lies past row
        // 0.
        bar->setSliderDown(true);
        bar->setSliderPosition(40);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(Grid().rowAt(0) > 0);
        QCOMPARE(QToolTip::text(), QString::number(Grid().rowAt(0)));
        bar->setSliderDown(false);
        QTRY_VERIFY(!QToolTip::isVisible());
        // Scrolled otherwise (the wheel, the keys), no hint.
        bar->setValue(10);
        QTest::qWait(20);
        QVERIFY(!QToolTip::isVisible());
    }

    // Stepping away and back within the settling time still ends in the question, for the row it
    // started from; answered No, nothing moves.
    void spinBackOnItsStartRowStillAsks()
    {
        QVERIFY(ReadAll());
        Grid().LockedView().scrollTo(Index(5, grid::kPlace));
        QTest::mouseClick(Grid().LockedView().viewport(), Qt::LeftButton, {},
                          Grid().LockedView().visualRect(Index(5, grid::kPlace)).center());
        const qtm::sim::ModuleMemory before = fixture_->Module().Memory();
        fixture_->Prompts().AnswerNext(false);  // move?
        auto* spin = Control<QSpinBox>(controls::kChosenRowSpin);
        // Up then Down returns to row 5 within the settling time, so a single question still
        // comes, for 5 to 5. The 400 ms wait shows that no second question follows. After No, the
        // row, the document and the module are unchanged.
        QTest::keyClick(spin, Qt::Key_Up);
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(Grid().GetCurrentRow(), 5);
        QTRY_COMPARE(fixture_->MessageTexts(),
                     std::vector<std::string>{"Do you wish to move data fro channel = 5, to channel = 5"});
        QCOMPARE(fixture_->Prompts().Messages()[0].caption, std::string("QUESTION ?"));
        QTest::qWait(400);
        QCOMPARE(fixture_->MessageTexts().size(), std::size_t(1));
        QCOMPARE(Shown(5, grid::kPlace), QStringLiteral("Barometer"));
        QCOMPARE(Doc().Channel(5).modified, 0);
        QVERIFY(fixture_->Module().Memory() == before);
    }

    // The moved sensor is on the screen before the question whether to save it.
    void spinMoveIsShownBeforeTheSaveQuestion()
    {
        QVERIFY(ReadAll());
        QCOMPARE(Shown(4, grid::kPlace), QString());
        QCOMPARE(Shown(5, grid::kPlace), QStringLiteral("Barometer"));
        std::map<std::string, QStringList> shownWhenAsked;
        // The witness runs as each question is asked and records rows 4 and 5's locations at that
        // moment. Each record is keyed by the question's first 20 characters, exactly "Do you wish
        // to move " or "Do you wish to save ".
        fixture_->Prompts().SetWitness([&](const qtm::Message& question) {
            shownWhenAsked[question.text.substr(0, 20)] = {Shown(4, grid::kPlace), Shown(5, grid::kPlace)};
        });
        Grid().LockedView().scrollTo(Index(5, grid::kPlace));
        QTest::mouseClick(Grid().LockedView().viewport(), Qt::LeftButton, {},
                          Grid().LockedView().visualRect(Index(5, grid::kPlace)).center());
        fixture_->Prompts().AnswerNext(true);   // move?
        fixture_->Prompts().AnswerNext(false);  // save?
        QTest::keyClick(Control<QSpinBox>(controls::kChosenRowSpin), Qt::Key_Up);
        QTRY_COMPARE(fixture_->MessageTexts().size(), std::size_t(2));
        // At the move question the rows are as before; at the save question Barometer is already
        // in row 4. The declined save leaves row 4 pink.
        QCOMPARE(shownWhenAsked["Do you wish to move "], (QStringList{QString(), "Barometer"}));
        QCOMPARE(shownWhenAsked["Do you wish to save "], (QStringList{"Barometer", QString()}));
        QCOMPARE(Background(4, grid::kPlace), kPink);
    }

    void readRangeRefusesFromAboveTo()
    {
        QVERIFY(ReadAll());
        // From 5 to 2 is refused with one error message.
        SetNumber(controls::kRangeFromEdit, 5);
        SetNumber(controls::kRangeToEdit, 2);
        Click(controls::kReadRangeButton);
        QCOMPARE(fixture_->MessageTexts(),
                 std::vector<std::string>{"Channel Number FROM is bigger than channel TO.\n"
                                          "Enter proper information and try again."});
        QCOMPARE(fixture_->Prompts().Messages()[0].caption, std::string("ERROR !"));
    }

    void monitorUpdatesRowsAndLampAndStopsWithThePage()
    {
        QVERIFY(ReadAll());
        QCOMPARE(Shown(0, grid::kValue), QString());
        // The lamp is grey while no monitor runs. Starting the monitor disables every transfer
        // control and the spin, leaving only its own check box enabled. The lamp then changes
        // colour, and values arrive, row 1 in blue.
        auto* lamp = Control<CVStatic>(controls::kSensorMonitorLamp);
        QCOMPARE(lamp->BkColor(), kGrey);
        Click(controls::kSensorMonitoringCheck);
        QVERIFY(page_->MonitorRunning());
        for (int id : {controls::kReadChannelsButton, controls::kSaveChannelsButton, controls::kReadMeasurementsButton,
                       controls::kResetBusButton, controls::kReadRangeButton, controls::kSwapSensorsButton,
                       controls::kMoveSensorButton, controls::kChosenRowSpin})
            QVERIFY2(!Control<QWidget>(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(Control<QCheckBox>(controls::kSensorMonitoringCheck)->isEnabled());
        QTRY_VERIFY(lamp->BkColor() != kGrey);
        QTRY_VERIFY(!Shown(0, grid::kValue).isEmpty());
        QTRY_COMPARE(Background(1, grid::kValue), kBlue);

        // A second click stops the monitor at once, greys the lamp and enables the controls again.
        Click(controls::kSensorMonitoringCheck);
        QVERIFY(!page_->MonitorRunning());
        QCOMPARE(lamp->BkColor(), kGrey);
        for (int id : {controls::kReadChannelsButton, controls::kSaveChannelsButton, controls::kReadMeasurementsButton,
                       controls::kResetBusButton, controls::kReadRangeButton, controls::kSwapSensorsButton,
                       controls::kMoveSensorButton, controls::kChosenRowSpin})
            QVERIFY2(Control<QWidget>(id)->isEnabled(), qPrintable(QString::number(id)));

        Click(controls::kSensorMonitoringCheck);
        QVERIFY(page_->MonitorRunning());
        // Choosing another tree page stops a running monitor and unticks its box, without any
        // message.
        fixture_->Frame().Tree().setCurrentItem(fixture_->Frame().Tree().ItemOf(qtm::ids::kNavigationModule));
        QVERIFY(!page_->MonitorRunning());
        QVERIFY(!Control<QCheckBox>(controls::kSensorMonitoringCheck)->isChecked());
        QVERIFY(fixture_->MessageTexts().empty());
    }

    void aRecordingHoldsTheMonitorsCyclesAsTheGridShowsThem()
    {
        QVERIFY(ReadAll());
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/channels.csv");
        // ClickAndChooseFile clicks the record button and answers its file dialog with the path.
        // The button's text then offers to stop.
        ClickAndChooseFile(*Control<QAbstractButton>(qtm::ids::kRecordStart), path);
        QCOMPARE(Control<QAbstractButton>(qtm::ids::kRecordStart)->text(), QStringLiteral("Stop recording"));
        Click(controls::kSensorMonitoringCheck);
        // Two cycles whole: the third has begun.
        const auto cycles = [&] {
            std::set<std::string> times;
            if (const auto rows = qtm::test::ParseCsv(qtm::test::ReadWholeFile(path.toStdString())))
                for (std::size_t i = 1; i < rows->size(); ++i)
                    times.insert((*rows)[i][0]);
            return times.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(cycles() >= 2, 20000);
        Click(controls::kSensorMonitoringCheck);
        QVERIFY(!page_->MonitorRunning());

        const auto rows = qtm::test::ParseCsv(qtm::test::ReadWholeFile(path.toStdString()));
        QVERIFY(rows);
        std::map<std::string, int> perCycle;
        // Each row has 14 fields and ends in OK, and times never go back (compared as text). Each
        // row's serial, location and unit equal the grid's for the channel named in its second
        // field.
        for (std::size_t i = 1; i < rows->size(); ++i) {
            const auto& row = (*rows)[i];
            QCOMPARE(row.size(), std::size_t(14));
            QCOMPARE(row.back(), std::string("OK"));
            QVERIFY(i == 1 || (*rows)[i - 1][0] <= row[0]);
            ++perCycle[row[0]];
            const int k = std::stoi(row[1]);
            QCOMPARE(QString::fromStdString(row[2]), Shown(k, grid::kSerialNumber));
            QCOMPARE(QString::fromStdString(row[3]), Shown(k, grid::kPlace));
            QCOMPARE(QString::fromStdString(row[5]), Shown(k, grid::kValueUnit).trimmed());
            // The sensors that do not drift show what was recorded.
            if (k == 9 || k == 10)
                QCOMPARE(QString::fromStdString(row[4]), Shown(k, grid::kValue).trimmed());
        }
        // Every cycle holds the same number of rows, one per channel of the document.
        for (const auto& [time, count] : perCycle)
            QCOMPARE(count, perCycle.begin()->second);
        QCOMPARE(perCycle.begin()->second, Doc().channelCount);
        // The progress tooltip counts rows without the heading. QTRY allows for it being updated
        // after the monitor stops.
        QTRY_COMPARE(Control<QLabel>(qtm::ids::kRecordProgress)->toolTip(),
                     path + QStringLiteral(": %1 rows").arg(rows->size() - 1));
        QVERIFY(fixture_->MessageTexts().empty());
    }

    // The dialog's second filter records for a spreadsheet set up for Polish, and is offered first
    // the next time; the first records as RFC 4180 again.
    void aRecordingForExcelPlIsChosenByTheDialogsFilter()
    {
        QVERIFY(ReadAll());
        const QString filter = QStringLiteral("CSV file for Excel (PL): semicolon, decimal comma (*.csv)");
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/excel-pl.csv");
        const QString rfc4180 = QStringLiteral("CSV file (*.csv)");
        auto* record = Control<QAbstractButton>(qtm::ids::kRecordStart);
        // The filter the dialog selects, then those it offers; the dialog cancelled.
        const auto offered = [&] {
            QStringList filters;
            QTimer::singleShot(0, [&] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    filters = QStringList{dialog->selectedNameFilter()} + dialog->nameFilters();
                    dialog->reject();
                }
            });
            record->click();
            return filters;
        };
        QCOMPARE(offered(), QStringList({rfc4180, rfc4180, filter}));

        ClickAndChooseFile(*record, path, filter);
        Click(controls::kSensorMonitoringCheck);
        // The Polish variant starts with a UTF-8 byte order mark and uses semicolons. Until the
        // mark is present the lambda returns no rows, so the wait goes on.
        const std::string bom = "\xEF\xBB\xBF";
        const auto rows = [&] {
            const std::string text = qtm::test::ReadWholeFile(path.toStdString());
            if (text.rfind(bom, 0) != 0)
                return qtm::test::CsvRows{};
            return qtm::test::ParseCsv(std::string_view(text).substr(bom.size()), ';').value_or(qtm::test::CsvRows{});
        };
        // More rows than channels means the heading plus at least one full cycle. The monitor is
        // then stopped, and a second click on the record button ends the recording.
        QTRY_VERIFY_WITH_TIMEOUT(rows().size() > std::size_t(Doc().channelCount), 20000);
        Click(controls::kSensorMonitoringCheck);
        record->click();
        const auto recorded = rows();
        QCOMPARE(recorded.front().front(), std::string("Time"));
        QCOMPARE(recorded[1].size(), std::size_t(14));
        QCOMPARE(recorded[1][3], std::string("Hall A"));
        // Channel 0's value, whose integer part is 21, is written with a decimal comma.
        QVERIFY2(recorded[1][4].rfind("21,", 0) == 0, recorded[1][4].c_str());

        // The dialog now selects the filter used last. Choosing plain CSV writes comma-separated
        // text again, starting with its heading.
        QCOMPARE(offered(), QStringList({filter, rfc4180, filter}));
        const QString rfcPath = fixture_->ConfigFolder() + QStringLiteral("/rfc4180.csv");
        ClickAndChooseFile(*record, rfcPath, rfc4180);
        record->click();
        QCOMPARE(qtm::test::ReadWholeFile(rfcPath.toStdString()).substr(0, 13), std::string("Time,Channel,"));
        QVERIFY(fixture_->MessageTexts().empty());
    }

    // A status read that fails is recorded as failed, not as the value the grid still shows.
    void aRecordingSaysWhichReadsFailed()
    {
        QVERIFY(ReadAll());
        const QString path = fixture_->ConfigFolder() + QStringLiteral("/failed.csv");
        ClickAndChooseFile(*Control<QAbstractButton>(qtm::ids::kRecordStart), path);
        const auto rows = [&] {
            return qtm::test::ParseCsv(qtm::test::ReadWholeFile(path.toStdString())).value_or(qtm::test::CsvRows{});
        };
        // A row counts as failed when its last field is not OK, so the heading counts as well.
        const auto failedRows = [&] {
            const auto all = rows();
            return std::count_if(all.begin(), all.end(), [](const auto& row) { return row.back() != "OK"; });
        };
        Click(controls::kSensorMonitoringCheck);
        QTRY_VERIFY_WITH_TIMEOUT(rows().size() > std::size_t(Doc().channelCount), 20000);
        // The status-read fault is set only after at least one full cycle has been recorded.
        fixture_->Module().SetFault(qtm::sim::RequestKind::ChannelStatus, {qtm::sim::FaultType::BadCrc, 0, 1.0});
        // The heading, and two cycles' rows: one of them failed whole.
        QTRY_VERIFY_WITH_TIMEOUT(failedRows() > 2 * Doc().channelCount, 20000);
        Click(controls::kSensorMonitoringCheck);
        QVERIFY(!page_->MonitorRunning());
        // The callback gives the grid's serial text when field 2 is asked for and the location
        // otherwise. An empty result passes; anything else becomes the failure message.
        const std::string problem = FailedFromSomeCycleOn(rows(), [&](int channel, int column) {
            return Shown(channel, column == 2 ? grid::kSerialNumber : grid::kPlace).trimmed().toStdString();
        });
        QVERIFY2(problem.empty(), problem.c_str());
    }

    void anUnplugEndsTheMonitorAndSaysSo()
    {
        QVERIFY(ReadAll());
        Click(controls::kSensorMonitoringCheck);
        QVERIFY(page_->MonitorRunning());
        QTRY_VERIFY(!Shown(0, grid::kValue).isEmpty());
        // After the virtual module is stopped, the monitor ends itself within five seconds,
        // unticks its box, reports ABORTED in the status bar, greys the lamp and leaves the box
        // enabled.
        fixture_->Module().Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!Control<QCheckBox>(controls::kSensorMonitoringCheck)->isChecked(), 5000);
        QVERIFY(!page_->MonitorRunning());
        QCOMPARE(fixture_->Frame().statusBar()->currentMessage(),
                 QStringLiteral("Closing Temperature Monitoring and sensors condition - ABORTED"));
        QCOMPARE(Control<CVStatic>(controls::kSensorMonitorLamp)->BkColor(), kGrey);
        QVERIFY(Control<QCheckBox>(controls::kSensorMonitoringCheck)->isEnabled());
    }

    void workerOutlivingItsStopKeepsTheTransfersOff()
    {
        QVERIFY(ReadAll());
        // The worker held by the message of a failed status read for longer than the page waits
        // for a stop: a stop ends a wait on the wire, not a message the worker waits for.
        std::atomic<bool> held{false};
        std::atomic<bool> released{false};
        // The witness blocks whichever thread raises a message until released is set, which keeps
        // the worker inside it. held tells the test that the worker has got there.
        fixture_->Prompts().SetWitness([&](const qtm::Message&) {
            held = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        fixture_->Module().SetFault(qtm::sim::RequestKind::ChannelStatus, {qtm::sim::FaultType::BadCrc, 0, 1.0});
        Click(controls::kSensorMonitoringCheck);
        QTRY_VERIFY(held);
        Click(controls::kSensorMonitoringCheck);
        // The stop cannot end the held worker, so the monitor still counts as running. The status
        // bar reports TIMEOUT, and the transfer controls and the check box stay disabled.
        QVERIFY(page_->MonitorRunning());
        QCOMPARE(fixture_->Frame().statusBar()->currentMessage(),
                 QStringLiteral("Closing Temperature Monitoring and sensors condition  - TIMEOUT"));
        for (int id : {controls::kReadChannelsButton, controls::kSaveChannelsButton, controls::kReadMeasurementsButton,
                       controls::kSensorMonitoringCheck})
            QVERIFY2(!Control<QWidget>(id)->isEnabled(), qPrintable(QString::number(id)));
        // The witness is removed before the release, so later failed reads do not block again. The
        // worker then ends, and the controls come back enabled and unticked.
        fixture_->Prompts().SetWitness({});
        released = true;
        QTRY_VERIFY_WITH_TIMEOUT(!page_->MonitorRunning(), 5000);
        QTRY_VERIFY(Control<QPushButton>(controls::kReadChannelsButton)->isEnabled());
        QVERIFY(Control<QCheckBox>(controls::kSensorMonitoringCheck)->isEnabled());
        QVERIFY(!Control<QCheckBox>(controls::kSensorMonitoringCheck)->isChecked());
    }

    // With automatic assignment on, the read after a stop enables the transfers as the read-all
    // button's read does: a failed channel read disables them, a failed conversion leaves them.
    void readAfterTheMonitorSetsTheControlsAsAReadDoes_data()
    {
        // Each row fails one kind of request while the monitor runs, and says whether the
        // transfers should be enabled after the stop.
        QTest::addColumn<qtm::sim::RequestKind>("failing");
        QTest::addColumn<bool>("transfersAfter");
        QTest::newRow("channel read fails") << qtm::sim::RequestKind::ChannelRead << false;
        QTest::newRow("conversion fails") << qtm::sim::RequestKind::Conversion << true;
    }
    void readAfterTheMonitorSetsTheControlsAsAReadDoes()
    {
        QFETCH(qtm::sim::RequestKind, failing);
        QFETCH(bool, transfersAfter);
        QVERIFY(ReadAll());
        // apcmode is set to 1 before the monitor starts. After the stop, the message about
        // automatic assignment must be among those shown.
        Doc().Config().apcmode = 1;
        Click(controls::kSensorMonitoringCheck);
        QVERIFY(page_->MonitorRunning());
        QTRY_VERIFY(!Shown(0, grid::kValue).isEmpty());
        fixture_->Module().SetFault(failing, {qtm::sim::FaultType::WrongAddress, 0, 1.0});
        Click(controls::kSensorMonitoringCheck);
        QVERIFY(!page_->MonitorRunning());
        const std::vector<std::string> said = fixture_->MessageTexts();
        QVERIFY(std::find(said.begin(), said.end(),
                          "Option of assignments automatic sensor to measuring channel has been ON.\n"
                          "Read channel configuration.") != said.end());
        // The outcome of the read after the stop decides channelsRead, and with it every transfer
        // control and the monitor box. The read-all button stays enabled in both rows.
        QCOMPARE(Doc().channelsRead, transfersAfter);
        for (int id : {controls::kSaveChannelsButton, controls::kReadMeasurementsButton, controls::kResetBusButton,
                       controls::kReadRangeButton, controls::kSwapSensorsButton, controls::kMoveSensorButton,
                       controls::kSensorMonitoringCheck})
            QVERIFY2(Control<QWidget>(id)->isEnabled() == transfersAfter, qPrintable(QString::number(id)));
        QVERIFY(Control<QPushButton>(controls::kReadChannelsButton)->isEnabled());
    }

    void openingAFileStopsTheMonitor()
    {
        QVERIFY(ReadAll());
        Click(controls::kSensorMonitoringCheck);
        QVERIFY(page_->MonitorRunning());
        // Opening a file stops the monitor and unticks its box. The grid then shows the file's
        // first location.
        QVERIFY(fixture_->Frame().OpenDocumentFile(QStringLiteral(QTM_EXAMPLE_UTL)));
        QVERIFY(!page_->MonitorRunning());
        QVERIFY(!Control<QCheckBox>(controls::kSensorMonitoringCheck)->isChecked());
        QVERIFY(!Doc().documentReplaced);
        QCOMPARE(Shown(0, grid::kPlace), QStringLiteral("Boiler in"));
        // A loaded file enables the transfers as a read does.
        QVERIFY(Control<QPushButton>(controls::kSaveChannelsButton)->isEnabled());
        QVERIFY(fixture_->MessageTexts().empty());
    }

    void closingTheProgramStopsTheMonitor()
    {
        QVERIFY(ReadAll());
        Click(controls::kSensorMonitoringCheck);
        QTRY_VERIFY(!Shown(0, grid::kValue).isEmpty());
        // The window goes, the worker ends after its exchange, and nothing is asked or reported.
        QElapsedTimer closing;
        closing.start();
        // Stop must return in less than the monitor's stop wait, so closing did not sit out that
        // timeout.
        fixture_->Stop();
        QVERIFY(closing.elapsed() < qtm::SensorMonitor::kStopWait.count());
        QVERIFY(fixture_->MessageTexts().empty());
    }

    void monitorReadoutRedrawsOnlyTheRowsThatChanged()
    {
        QVERIFY(ReadAll());
        Click(controls::kReadMeasurementsButton);
        // After measurements have been read once, StatesChanged is called before the spy starts.
        // The changes those measurements brought are then already reported, and the spy sees only
        // what follows.
        Model().StatesChanged();
        QSignalSpy changed(&Model(), &QAbstractItemModel::dataChanged);
        // The status block of channel 3 as the module sends it: status byte, value high and low.
        const std::uint8_t readout[qtm::kChannelStatusSize] = {0x26, 0x07, 0xD0};
        // The readout is stored at channel 3's place in the status area, the base plus three
        // blocks. Only row 3 differs, so a single dataChanged covers row 3 from the first column
        // to the last.
        Doc().StoreChannelStatus(readout, qtm::kBlockAddresses.channelStatusBase + qtm::kChannelStatusSize * 3);
        Model().StatesChanged();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex(), Index(3, 0));
        QCOMPARE(changed[0][1].toModelIndex(), Index(3, qtm::kGridColumns - 1));
        QCOMPARE(Shown(3, grid::kValue).trimmed(), QStringLiteral("20.00"));
    }

    // The grid keeps each check box the style drew and copies it: a copy, wherever it lands, is the
    // style's own drawing on the cell's colour, ticked or not.
    void checkBoxesLookAsTheStyleDrawsThem()
    {
        QVERIFY(ReadAll());
        // Marking channel 1 modified and reporting the row puts its check boxes on pink.
        Doc().Channel(1).modified = 1;
        Model().RowChanged(1);
        QStyle* style = Grid().style();
        QStyleOptionViewItem option;
        option.initFrom(&Grid());
        option.widget = &Grid();
        const struct {
            int row, column;
            QColor background;
            bool ticked;
        } cells[] = {
            {0, grid::kEnable, kWhite, true}, {1, grid::kAssigned, kPink, true}, {20, grid::kEnable, kWhite, false}};
        for (const auto& cell : cells) {
            const QModelIndex index = Index(cell.row, cell.column);
            QCOMPARE(Background(cell.row, cell.column), cell.background);
            // Each cell is painted by the delegate twice on a black image, at the origin and at
            // 57,23. The reference uses option.rect as the loop left it, the second position. It
            // fills the cell with its colour and lets the style draw the indicator in the
            // rectangle it assigns to check boxes. Only that rectangle is compared, and it must
            // not be empty.
            QImage drawn(200, 60, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::black);
            QPainter onDrawn(&drawn);
            for (const QPoint at : {QPoint(0, 0), QPoint(57, 23)}) {
                option.rect = QRect(at, QSize(Grid().columnWidth(cell.column), Grid().rowHeight(cell.row)));
                Grid().itemDelegate()->paint(&onDrawn, option, index);
            }
            onDrawn.end();

            QStyleOptionViewItem box = option;
            box.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, &Grid());
            // The reference keeps only the enabled flag from the option's state, and sets on or
            // off from the row's expected tick.
            box.state = (option.state & QStyle::State_Enabled) | (cell.ticked ? QStyle::State_On : QStyle::State_Off);
            QImage expected(drawn.size(), drawn.format());
            expected.fill(Qt::black);
            QPainter onExpected(&expected);
            onExpected.fillRect(option.rect, cell.background);
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, &onExpected, &Grid());
            onExpected.end();
            QVERIFY(!box.rect.isEmpty());
            QCOMPARE(drawn.copy(box.rect), expected.copy(box.rect));
        }
    }

    void headerHasTwoRowsAndTheSensorColumnsStayInView()
    {
        CMainFrame& frame = fixture_->Frame();
        frame.showNormal();
        // A normal 1024 x 768 window and a short wait let the layout settle before the header and
        // column geometry are measured.
        frame.resize(1024, 768);
        QTest::qWait(50);
        auto* header = qobject_cast<ChannelHeaderView*>(Grid().horizontalHeader());
        QVERIFY(header != nullptr);
        QCOMPARE(header->height(), 2 * ChannelHeaderView::kRowHeight);
        // The three groups span columns 0 to 2, 3 to 8 and 9 to 17. Each group rectangle starts at
        // its first section and ends at its last. Right plus one is compared because QRect's right
        // is one less than left plus width.
        const int spans[3][2] = {{0, 2}, {3, 8}, {9, 17}};
        for (int group = 0; group < 3; ++group) {
            const QRect rect = header->GroupRect(group);
            QCOMPARE(rect.left(), header->sectionViewportPosition(spans[group][0]));
            QCOMPARE(rect.right() + 1,
                     header->sectionViewportPosition(spans[group][1]) + header->sectionSize(spans[group][1]));
            QCOMPARE(rect.height(), ChannelHeaderView::kRowHeight);
        }
        QCOMPARE(Model().GroupText(1), QStringLiteral("Configuration of channel parameters"));
        QCOMPARE(Model().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Val.Hi"));
        // At least as wide as laid out for the module's dialog font, and wide enough for a serial number.
        const int partWidths[] = {120, 40, 80, 60, 60, 60, 60, 80, 80, 50, 60, 60, 60, 60, 60, 50, 50, 40};
        for (int column = 0; column < qtm::kGridColumns; ++column)
            QVERIFY(Grid().columnWidth(column) >= partWidths[column]);
        // The serial column must be wider than a 16-digit serial drawn in the grid's font.
        QVERIFY(Grid().columnWidth(0) > Grid().fontMetrics().horizontalAdvance(QStringLiteral("283C7E010B0000AB")));

        // Scrolled to the last column, the serial column is off the main view's left edge but
        // still at 0 in the locked view. The locked view is exactly as wide as the first three
        // columns and sits just after the vertical header and the frame.
        Grid().scrollTo(Index(0, grid::kCrc));
        QVERIFY(Grid().horizontalScrollBar()->value() > 0);
        QVERIFY(Grid().columnViewportPosition(grid::kSerialNumber) < 0);
        QTableView& locked = Grid().LockedView();
        QVERIFY(locked.isVisible());
        QCOMPARE(locked.columnViewportPosition(grid::kSerialNumber), 0);
        QCOMPARE(locked.width(), Grid().columnWidth(0) + Grid().columnWidth(1) + Grid().columnWidth(2));
        QCOMPARE(locked.mapTo(&Grid(), QPoint(0, 0)).x(), Grid().verticalHeader()->width() + Grid().frameWidth());
        // The last column is in view beside the locked ones.
        QVERIFY(Grid().columnViewportPosition(grid::kCrc) >= locked.width());
        QVERIFY(Grid().columnViewportPosition(grid::kCrc) + Grid().columnWidth(grid::kCrc) <= Grid().viewport()->width());
    }

    void pageFitsAt1024x768_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Polish") << "pl";
    }
    void pageFitsAt1024x768()
    {
        QFETCH(QString, language);
        // init has already started in English. cleanup and a new fixture restart in the row's
        // language, and the cleanup after the test deletes this fixture.
        cleanup();
        fixture_ = new AppFixture;
        QVERIFY(Start({"--lang", language}));
        CMainFrame& frame = fixture_->Frame();
        frame.showNormal();
        frame.resize(1024, 768);
        QTest::qWait(50);
        const QRect pageRect = page_->rect();
        // Hidden buttons and buttons without an object name are skipped. Every other button must
        // lie inside the page and be at least as wide as its size hint, in both languages.
        for (auto* button : page_->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(page_) || button->objectName().isEmpty())
                continue;
            const QRect inPage(button->mapTo(page_, QPoint(0, 0)), button->size());
            QVERIFY2(pageRect.contains(inPage), qPrintable(button->objectName()));
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
        }
        QVERIFY(Grid().height() > 300);
        // Nor does the page narrow the tree beside it.
        QVERIFY(frame.Tree().width() >= frame.Tree().FittingWidth());
        // The channels communication log group, its list and its delete button are hidden on this
        // page.
        for (int id :
             {controls::kChannelsCommLogGroup, controls::kChannelsCommLogList, controls::kDeleteChannelsCommLogButton})
            QVERIFY(Control<QWidget>(id)->isHidden());
    }
};

QTEST_MAIN(V502KInViewTest)
#include "v502k_in_view_test.moc"
