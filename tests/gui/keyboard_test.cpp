// Every page from the keyboard, in both languages: Tab walks the controls in the order the page
// shows them, and the grids move with the arrow keys and tell a reader each cell's row and column.
#include "app_fixture.h"
#include "control_lookup.h"

#include "app/navigation.h"
#include "base/control_ids.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/page_view.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

namespace controls = qtm::controls;

// The controls Tab reaches on `page`, in the order it reaches them.
QList<QWidget*> TabChain(QWidget& page)
{
    QList<QWidget*> chain;
    QWidget* widget = &page;
    while ((widget = widget->nextInFocusChain()) != &page) {
        // A spin box's line edit and a grid's locked columns take the focus for their owner.
        if (!page.isAncestorOf(widget) || !widget->isVisibleTo(&page) || !(widget->focusPolicy() & Qt::TabFocus) ||
            widget->focusProxy() != nullptr || qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr)
            continue;
        chain << widget;
    }
    return chain;
}

QGroupBox* InnermostGroup(const QWidget* widget)
{
    for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget())
        if (auto* group = qobject_cast<QGroupBox*>(parent))
            return group;
    return nullptr;
}

QString Describe(const QWidget* widget)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

// Where Tab goes against the picture, one line each. From one control the next is on the same
// line further right, on a line below, or in a column further right; and a group is walked
// through before the next one starts (controls outside every group stand alone).
QStringList TabOrderFaults(QWidget& page)
{
    QStringList faults;
    const QList<QWidget*> chain = TabChain(page);
    QList<QGroupBox*> groupsLeft;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        QGroupBox* group = InnermostGroup(chain[i]);
        if (i > 0 && group != InnermostGroup(chain[i - 1])) {
            if (group != nullptr && groupsLeft.contains(group))
                faults << QStringLiteral("Tab comes back to the group of %1").arg(Describe(chain[i]));
            groupsLeft << InnermostGroup(chain[i - 1]);
        }
        if (i == 0)
            continue;
        const QRect from(chain[i - 1]->mapTo(&page, QPoint(0, 0)), chain[i - 1]->size());
        const QRect to(chain[i]->mapTo(&page, QPoint(0, 0)), chain[i]->size());
        const bool sameLine = to.center().y() > from.top() && to.center().y() < from.bottom();
        const bool right = to.left() > from.left();
        const bool below = to.center().y() >= from.bottom();
        const bool newColumn = to.left() >= from.right();
        if (sameLine ? !right : !(below || newColumn))
            faults << QStringLiteral("Tab goes back from %1 to %2").arg(Describe(chain[i - 1]), Describe(chain[i]));
    }
    return faults;
}

void Choose(CMainFrame& frame, const qtm::NavigationItem& item)
{
    frame.Tree().setCurrentItem(frame.Tree().ItemOf(item.textId));
    QApplication::processEvents();
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void tabFollowsThePage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Polish") << QStringLiteral("pl");
    }
    void tabFollowsThePage()
    {
        QFETCH(QString, language);
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({QStringLiteral("--lang"), language}));
        CMainFrame& frame = fixture.Frame();
        frame.resize(1024, 768);
        QStringList faults;
        for (const qtm::NavigationItem& item : qtm::kNavigationItems) {
            Choose(frame, item);
            PageView* page = frame.Pages().View(item.page);
            for (const QString& fault : TabOrderFaults(*page))
                faults << page->metaObject()->className() + QStringLiteral(": ") + fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        fixture.Stop();
    }

    // The arrow keys move the current cell, and a reader hears the cell's row and column heading.
    void gridsMoveWithArrowsAndNameTheirHeadings_data()
    {
        QTest::addColumn<int>("gridId");
        QTest::newRow("channels") << controls::kChannelGrid;
        QTest::newRow("monitoring") << controls::kMonitoringGrid;
    }
    void gridsMoveWithArrowsAndNameTheirHeadings()
    {
        QFETCH(int, gridId);
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({}));
        CMainFrame& frame = fixture.Frame();
        for (const qtm::NavigationItem& item : qtm::kNavigationItems)
            if (item.page == (gridId == controls::kChannelGrid ? qtm::PageId::Channels : qtm::PageId::Modbus))
                Choose(frame, item);
        fixture.Prompts().Clear();
        auto* grid = FindControl<QTableView>(frame, gridId);
        grid->setFocus();
        QAbstractItemModel* model = grid->model();
        const int column = model->columnCount() - 1;
        grid->setCurrentIndex(model->index(0, column));
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex(), model->index(2, column));
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->currentIndex(), model->index(2, column - 1));

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(table != nullptr && table->tableInterface() != nullptr);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(2, column - 1);
        QVERIFY(cell != nullptr && cell->tableCellInterface() != nullptr);
        const QList<QAccessibleInterface*> rowHeadings = cell->tableCellInterface()->rowHeaderCells();
        const QList<QAccessibleInterface*> columnHeadings = cell->tableCellInterface()->columnHeaderCells();
        QCOMPARE(rowHeadings.size(), 1);
        QCOMPARE(rowHeadings.front()->text(QAccessible::Name), model->headerData(2, Qt::Vertical).toString());
        QCOMPARE(columnHeadings.size(), 1);
        QCOMPARE(columnHeadings.front()->text(QAccessible::Name),
                 model->headerData(column - 1, Qt::Horizontal).toString());
        // Qt makes heading cells afresh for each caller and keeps them nowhere: handed to its cache,
        // they are deleted there.
        for (QAccessibleInterface* heading : rowHeadings + columnHeadings)
            QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(heading));
        fixture.Stop();
    }

    // Enter on a page's default button runs it as a click does: the module's configuration is read.
    void enterRunsTheDefaultButton()
    {
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({}));
        CMainFrame& frame = fixture.Frame();
        frame.Link().SetPreReadPause(std::chrono::milliseconds(0));
        QVERIFY(frame.Pages().ShowView(qtm::PageId::Module));
        QApplication::processEvents();
        auto* read = FindControl<QPushButton>(*frame.Pages().View(qtm::PageId::Module), controls::kReadConfigButton);
        QVERIFY(read->isDefault());
        QVERIFY(!frame.Doc().configRead);
        read->setFocus();
        QTest::keyClick(read, Qt::Key_Return);
        QTRY_VERIFY(frame.Doc().configRead);
        fixture.Stop();
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
