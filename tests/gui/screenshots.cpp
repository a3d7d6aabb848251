// qtmutil-screenshots FOLDER [--large]: pictures of every page for the README. QTMUtil runs on
// its virtual module in English and in Polish at 1024 x 768, reads the module's configuration and
// its 1-Wire diagnostics so that the pages show values, and each tree item in turn is chosen and
// the window saved as FOLDER/page-<page>-<language>.png; the Modbus page after a full pass of
// monitoring, and its trend chart as it opens, after half a minute more, as
// page-trend-<language>.png; the connection page's diagnosis after its run, as
// page-diagnosis-<language>.png. With --large the screen is scaled twice and the font made half as
// large again, as on a high-density screen read by someone who needs large print.
// Run offscreen by scripts/screenshots.
#include "app_fixture.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/modbus/v502k_mb_view.h"
#include "gui/pages/port_diagnosis_dialog.h"
#include "gui/widgets/control_id.h"
#include "modbus/monitoring_cells.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QDeadlineTimer>
#include <QDir>
#include <QFont>
#include <QScrollBar>
#include <QTableView>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

namespace controls = qtm::controls;

// A page, and the buttons clicked on it before the picture so that it shows what it reads.
struct Page {
    int textId;
    const char* name;
    std::initializer_list<int> reads;
};

// Serial numbers and locations of 100 channels come in five cycles.
constexpr int kMonitoringCycles = 5;
constexpr int kMonitoringTimeoutMs = 60000;
constexpr int kTrendMs = 30000;
constexpr int kDiagnosisTimeoutMs = 30000;
constexpr const char* kLargeScale = "2";
constexpr double kLargeFont = 1.5;

const Page kPages[] = {
    {qtm::ids::kNavigationConfiguration, "welcome", {}},
    {qtm::ids::kNavigationCommunication, "communication", {}},
    {qtm::ids::kNavigationModule, "module", {}},
    {qtm::ids::kNavigationChannels, "channels", {controls::kReadChannelsButton, controls::kReadMeasurementsButton}},
    {qtm::ids::kNavigationModbus, "modbus", {}},
};

void Click(CMainFrame& frame, int id)
{
    frame.findChild<QAbstractButton*>(ControlName(id))->click();
    QApplication::processEvents();
}

// Keeps the program running for a while.
void Wait(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Monitoring until every row of the grid is filled and refreshed; false when it takes too long.
bool Monitor(CMainFrame& frame)
{
    auto* page = static_cast<CV502KMBView*>(frame.Pages().View(qtm::PageId::Modbus));
    Click(frame, controls::kModbusMonitoringCheck);
    QDeadlineTimer deadline(kMonitoringTimeoutMs);
    while (page->CompletedCycles() < kMonitoringCycles && !deadline.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    Wait(CV502KMBView::kRefreshMs + 200);
    // The serial numbers and locations stay; the values and bars come into view beside them.
    auto* grid = page->findChild<QTableView*>(ControlName(controls::kMonitoringGrid));
    grid->horizontalScrollBar()->setValue(grid->columnViewportPosition(qtm::monitoring::kBar) -
                                          grid->columnViewportPosition(qtm::monitoring::kLow));
    return page->CompletedCycles() >= kMonitoringCycles;
}

// The trend chart as it opens, the first channel's limits shown, after monitoring a while.
QWidget& ShowTrend(CMainFrame& frame)
{
    Click(frame, controls::kShowTrendButton);
    auto* channels = frame.findChild<QListWidget*>(ControlName(controls::kTrendChannelList));
    channels->setCurrentRow(0);
    Wait(kTrendMs);
    return *frame.findChild<QWidget*>(ControlName(controls::kTrendDock));
}

// The diagnosis dialog once its run has named the cause; null when it did not within the time.
std::unique_ptr<PortDiagnosisDialog> Diagnose(CMainFrame& frame)
{
    auto dialog = std::make_unique<PortDiagnosisDialog>(frame, &frame);
    dialog->show();
    dialog->Start();
    auto* result = dialog->findChild<QLabel*>(ControlName(controls::kDiagnosisResultLabel));
    QDeadlineTimer deadline(kDiagnosisTimeoutMs);
    while (result->text().isEmpty() && !deadline.hasExpired())
        Wait(20);
    return result->text().isEmpty() ? nullptr : std::move(dialog);
}

void Choose(CMainFrame& frame, int textId)
{
    frame.Tree().setCurrentItem(frame.Tree().ItemOf(textId));
    QApplication::processEvents();
}

// Everything the program would have shown in a message box, which a picture must not hide.
bool Quiet(const AppFixture& fixture, const char* language)
{
    for (const std::string& text : fixture.MessageTexts())
        std::fprintf(stderr, "qtmutil-screenshots: %s: message: %s\n", language, text.c_str());
    return fixture.MessageTexts().empty();
}

bool Save(QWidget& window, const QDir& folder, const char* name, const char* language)
{
    const QString path =
        folder.filePath(QStringLiteral("page-%1-%2.png").arg(QLatin1String(name), QLatin1String(language)));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "qtmutil-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool large = argc == 3 && std::strcmp(argv[2], "--large") == 0;
    if (argc != 2 && !large) {
        std::fprintf(stderr, "usage: qtmutil-screenshots FOLDER [--large]\n");
        return 2;
    }
    if (large)
        qputenv("QT_SCALE_FACTOR", kLargeScale);
    QApplication application(argc, argv);
    if (large) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * kLargeFont);
        QApplication::setFont(font);
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const char* language : {"en", "pl"}) {
        AppFixture fixture;
        if (!fixture.StartWithModule({QStringLiteral("--lang"), QString::fromLatin1(language)}) ||
            !Quiet(fixture, language))
            return 1;
        CMainFrame& frame = fixture.Frame();
        frame.setWindowState(Qt::WindowNoState);
        frame.resize(1024, 768);

        // The serial port's pause before each read is no part of the pictures.
        frame.Link().SetPreReadPause(std::chrono::milliseconds(0));

        Choose(frame, qtm::ids::kNavigationModule);
        Click(frame, controls::kReadConfigButton);
        Click(frame, controls::kReadBusDiagnosticsButton);
        if (!frame.Doc().configRead || !Quiet(fixture, language))
            return 1;

        const auto diagnosis = Diagnose(frame);
        if (!diagnosis || !Save(*diagnosis, folder, "diagnosis", language))
            return 1;

        for (const Page& page : kPages) {
            Choose(frame, page.textId);
            for (int button : page.reads)
                Click(frame, button);
            if (page.textId == qtm::ids::kNavigationModbus) {
                // The page says how to set the module's switch, which the virtual module needs not.
                if (fixture.MessageTexts().size() != 1 || !Monitor(frame)) {
                    Quiet(fixture, language);
                    return 1;
                }
                fixture.Prompts().Clear();
            }
            if (!Save(frame, folder, page.name, language))
                return 1;
        }
        if (!Save(ShowTrend(frame), folder, "trend", language))
            return 1;
        if (!Quiet(fixture, language))
            return 1;
    }
    return 0;
}
