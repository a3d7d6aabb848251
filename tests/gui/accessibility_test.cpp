// Every page as assistive technology reads it, in both languages: each group box is named by its
// own title, each field by its label, no control is nameless, and no two fields of one group share
// a name. The names are those QAccessible gives, which is what a screen reader or a GUI test tool
// sees over AT-SPI.
#include "app_fixture.h"
#include "control_lookup.h"

#include "app/navigation.h"
#include "base/control_ids.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/modbus/v502k_mb_view.h"
#include "gui/pages/page_view.h"
#include "sim/virtual_module.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

namespace controls = qtm::controls;

// Long enough for a monitor to start or stop on the virtual module.
constexpr int kSettleMs = 20000;

// What a check box starts or stops, seen on the page; true while it is on.
using BoxEffect = std::function<bool(CMainFrame& frame, PageView& page)>;

QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
}

// What a screen reader reads as the content of a field: its value, else its text.
QString AccessibleValue(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face == nullptr)
        return QString();
    if (QAccessibleTextInterface* text = face->textInterface())
        return text->text(0, text->characterCount());
    return face->text(QAccessible::Value);
}

QString Title(const QGroupBox* group)
{
    return QString(group->title()).remove(QLatin1Char('&'));
}

template <class Enclosing>
Enclosing* EnclosingWidget(const QWidget* widget)
{
    for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget())
        if (auto* enclosing = qobject_cast<Enclosing*>(parent))
            return enclosing;
    return nullptr;
}

// The fields a user works with or reads one value from; a display is a label drawn sunken.
bool IsField(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->frameShadow() == QFrame::Sunken;
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

QString Describe(const QWidget* widget)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

// What a reader of `page` would hear wrong, one line each; empty when the page reads correctly.
QStringList AccessibilityFaults(QWidget& page)
{
    QStringList faults;
    QHash<QGroupBox*, QHash<QString, QWidget*>> namesInGroup;
    for (QWidget* widget : page.findChildren<QWidget*>()) {
        // A spin box's own line edit is read as part of it, a grid's headers and locked columns as
        // its cells.
        if (!widget->isVisibleTo(&page) || EnclosingWidget<QAbstractSpinBox>(widget) != nullptr ||
            EnclosingWidget<QAbstractItemView>(widget) != nullptr)
            continue;
        const QString name = AccessibleName(widget);
        QGroupBox* outer = EnclosingWidget<QGroupBox>(widget);
        if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            if (name != Title(group))
                faults << QStringLiteral("%1 titled \"%2\" reads \"%3\"").arg(Describe(group), Title(group), name);
            continue;
        }
        // A label that carries a name of its own still gives the text it shows.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            const QString shown = QString(label->text()).remove(QLatin1Char('&'));
            if (!shown.isEmpty() && !name.contains(shown) && AccessibleValue(widget) != shown)
                faults << QStringLiteral("%1 reads \"%2\" and hides its text \"%3\"")
                              .arg(Describe(widget), name, shown);
        }
        // A list or grid may fill its group and be read by the group's title.
        const bool view = qobject_cast<QAbstractItemView*>(widget) != nullptr;
        if (!view && !IsField(widget))
            continue;
        if (name.isEmpty()) {
            faults << QStringLiteral("%1 has no name").arg(Describe(widget));
            continue;
        }
        if (outer == nullptr)
            continue;
        if (name == Title(outer) && !view)
            faults << QStringLiteral("%1 reads its group's title \"%2\"").arg(Describe(widget), name);
        else if (QWidget* other = namesInGroup[outer].value(name); other != nullptr)
            faults << QStringLiteral("%1 and %2 both read \"%3\"").arg(Describe(other), Describe(widget), name);
        else
            namesInGroup[outer].insert(name, widget);
    }
    return faults;
}

}  // namespace

Q_DECLARE_METATYPE(BoxEffect)

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void everyPageReadsCorrectly_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Polish") << QStringLiteral("pl");
    }
    void everyPageReadsCorrectly()
    {
        QFETCH(QString, language);
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({QStringLiteral("--lang"), language}));
        CMainFrame& frame = fixture.Frame();
        QStringList faults;
        for (const qtm::NavigationItem& item : qtm::kNavigationItems) {
            frame.Tree().setCurrentItem(frame.Tree().ItemOf(item.textId));
            QApplication::processEvents();
            PageView* page = frame.Pages().View(item.page);
            QVERIFY(page != nullptr && page->isVisible());
            for (const QString& fault : AccessibilityFaults(*page))
                faults << page->metaObject()->className() + QStringLiteral(": ") + fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        fixture.Stop();
    }

    // Every display of the module page gives its caption as its name and the number it shows as
    // its value, once the module has been read.
    void everyDisplayReadsItsCaptionAndItsValue_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Polish") << QStringLiteral("pl");
    }
    void everyDisplayReadsItsCaptionAndItsValue()
    {
        QFETCH(QString, language);
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({QStringLiteral("--lang"), language}));
        fixture.Module().Change([](qtm::sim::ModuleState& state) {
            state.memory.counters = {3, 4, 2, 7, 10, 11, 12, 13};  // RS485, 1-Wire, restarts
            state.memory.config[113] = 2;                          // groups in the searching process
        });
        CMainFrame& frame = fixture.Frame();
        frame.Link().SetPreReadPause(std::chrono::milliseconds(0));
        frame.Pages().ShowView(qtm::PageId::Module);
        QApplication::processEvents();
        PageView& page = *frame.Pages().View(qtm::PageId::Module);
        for (int button : {controls::kReadConfigButton, controls::kReadRs485CountersButton,
                           controls::kReadRestartCountersButton, controls::kReadOneWireCountersButton})
            FindControl<QAbstractButton>(page, button)->click();
        QVERIFY(fixture.MessageTexts().empty());
        const struct {
            int label, display;
            const char* value;
        } displays[] = {
            {controls::kFrameErrorsLabel, controls::kFrameErrorsDisplay, "3"},
            {controls::kParityErrorsLabel, controls::kParityErrorsDisplay, "4"},
            {controls::kSearchErrorsLabel, controls::kSearchErrorsDisplay, "2"},
            {controls::kReadingErrorsLabel, controls::kReadingErrorsDisplay, "7"},
            {controls::kWatchdogRestartsLabel, controls::kWatchdogRestartsDisplay, "10"},
            {controls::kPowerOnRestartsLabel, controls::kPowerOnRestartsDisplay, "11"},
            {controls::kButtonRestartsLabel, controls::kButtonRestartsDisplay, "12"},
            {controls::kBrownOutRestartsLabel, controls::kBrownOutRestartsDisplay, "13"},
            {controls::kGroupCountLabel, controls::kGroupCountText, "2"},
        };
        for (const auto& d : displays) {
            auto* display = FindControl<QWidget>(page, d.display);
            const QString caption = FindControl<QLabel>(page, d.label)->text().remove(QLatin1Char('&')).trimmed();
            QVERIFY(!caption.isEmpty());
            QCOMPARE(AccessibleName(display).trimmed(), caption);
            QCOMPARE(AccessibleValue(display), QString::fromLatin1(d.value));
        }
        fixture.Stop();
    }

    // The walk sees what a missing label does: the field is read by its group's title.
    void aFieldWithoutItsLabelIsFound()
    {
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({}));
        CMainFrame& frame = fixture.Frame();
        PageView* page = frame.Pages().View(qtm::PageId::Module);
        frame.Pages().ShowView(qtm::PageId::Module);
        QApplication::processEvents();
        QVERIFY(AccessibilityFaults(*page).isEmpty());
        FindControl<QLabel>(*page, controls::kModuleAddressLabel)->setBuddy(nullptr);
        const QStringList faults = AccessibilityFaults(*page);
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults.front().contains(ControlName(controls::kModuleAddressEdit)), qPrintable(faults.front()));
        fixture.Stop();
    }

    // A box ticked by assistive technology (QAbstractButton::toggle, no click) starts what a click
    // starts, and stops it again.
    void checkBoxesActOnTheirStateHoweverChanged_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("readButton");
        QTest::addColumn<int>("box");
        QTest::addColumn<BoxEffect>("effect");
        const auto row = [](const char* name, qtm::PageId page, int readButton, int box, BoxEffect effect) {
            QTest::newRow(name) << static_cast<int>(page) << readButton << box << effect;
        };
        const auto field = [](int qtm::ModuleConfig::*member) {
            return BoxEffect([member](CMainFrame& frame, PageView&) { return frame.Doc().Config().*member != 0; });
        };
        using qtm::PageId;
        row("sound alarm", PageId::Module, controls::kReadConfigButton, controls::kSystemAlarmCheck,
            field(&qtm::ModuleConfig::sysalarmsnd));
        row("single reading", PageId::Module, controls::kReadConfigButton, controls::kSingleReadingCheck,
            field(&qtm::ModuleConfig::singleRead));
        row("TL and TH", PageId::Module, controls::kReadConfigButton, controls::kWriteThTlCheck,
            field(&qtm::ModuleConfig::writeThTl));
        row("automatic assignment", PageId::Module, controls::kReadConfigButton, controls::kAutoAssignCheck,
            [](CMainFrame&, PageView& page) {
                return FindControl<QWidget>(page, controls::kAutoAssignTemperatureEdit)->isEnabled();
            });
        // The monitor holds the read button while it runs.
        row("sensor monitoring", PageId::Channels, controls::kReadChannelsButton, controls::kSensorMonitoringCheck,
            [](CMainFrame&, PageView& page) {
                return !FindControl<QWidget>(page, controls::kReadChannelsButton)->isEnabled();
            });
        row("Modbus monitoring", PageId::Modbus, 0, controls::kModbusMonitoringCheck,
            [](CMainFrame&, PageView& page) { return static_cast<CV502KMBView&>(page).Monitoring(); });
        row("trend chart", PageId::Modbus, 0, controls::kShowTrendButton, [](CMainFrame& frame, PageView&) {
            return FindControl<QWidget>(frame, controls::kTrendDock)->isVisible();
        });
        row("hidden message boxes", PageId::Connection, 0, controls::kHideErrorBoxesCheck,
            [](CMainFrame& frame, PageView&) { return frame.Settings().messageBoxSwitch; });
        row("fast transfers", PageId::Connection, 0, controls::kFastTransfersCheck,
            [](CMainFrame& frame, PageView&) { return frame.Settings().fastTransfers; });
    }
    void checkBoxesActOnTheirStateHoweverChanged()
    {
        QFETCH(int, pageNumber);
        const auto pageId = static_cast<qtm::PageId>(pageNumber);
        QFETCH(int, readButton);
        QFETCH(int, box);
        QFETCH(BoxEffect, effect);
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({}));
        CMainFrame& frame = fixture.Frame();
        frame.Link().SetPreReadPause(std::chrono::milliseconds(0));
        QVERIFY(frame.Pages().ShowView(pageId));
        QApplication::processEvents();
        PageView& page = *frame.Pages().View(pageId);
        if (readButton != 0)
            FindControl<QAbstractButton>(page, readButton)->click();
        fixture.Prompts().Clear();

        auto* check = FindControl<QAbstractButton>(page, box);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(check);
        QVERIFY(face != nullptr && face->actionInterface() != nullptr);
        QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        for (int turn = 0; turn < 2; ++turn) {
            const bool on = !check->isChecked();
            face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QCOMPARE(check->isChecked(), on);
            QTRY_COMPARE_WITH_TIMEOUT(effect(frame, page), on, kSettleMs);
        }
        const std::vector<std::string> messages = fixture.MessageTexts();
        QVERIFY2(messages.empty(), messages.empty() ? "" : messages.front().c_str());
        fixture.Stop();
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
