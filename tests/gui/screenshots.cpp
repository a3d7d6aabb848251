// qtmutil-screenshots FOLDER: pictures of every page for the README. QTMUtil runs on its virtual
// module in English and in Polish at 1024 x 768, reads the module's configuration so that the pages
// show values, and each tree item in turn is chosen and the window saved as
// FOLDER/page-<page>-<language>.png. Run offscreen by scripts/screenshots.
#include "app_fixture.h"

#include "base/string_ids.h"
#include "gui/app/left_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

// A page, and the buttons clicked on it before the picture so that it shows what it reads.
struct Page {
    int textId;
    const char* name;
    std::initializer_list<int> reads;
};

constexpr int kReadConfigurationButton = 1033;
constexpr int kReadChannelsButton = 1015;
constexpr int kReadMeasurementsButton = 1027;

const Page kPages[] = {
    {qtm::ids::kNavigationConfiguration, "welcome", {}},
    {qtm::ids::kNavigationCommunication, "communication", {}},
    {qtm::ids::kNavigationModule, "module", {}},
    {qtm::ids::kNavigationChannels, "channels", {kReadChannelsButton, kReadMeasurementsButton}},
    {qtm::ids::kNavigationModbus, "modbus", {}},
};

void Click(CMainFrame& frame, int id)
{
    frame.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id))->click();
    QApplication::processEvents();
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

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qtmutil-screenshots FOLDER\n");
        return 2;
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

        Choose(frame, qtm::ids::kNavigationModule);
        Click(frame, kReadConfigurationButton);
        if (!frame.Doc().configRead || !Quiet(fixture, language))
            return 1;

        for (const Page& page : kPages) {
            Choose(frame, page.textId);
            for (int button : page.reads)
                Click(frame, button);
            const QString path = folder.filePath(
                QStringLiteral("page-%1-%2.png").arg(QLatin1String(page.name), QLatin1String(language)));
            if (!frame.grab().save(path)) {
                std::fprintf(stderr, "qtmutil-screenshots: cannot write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s\n", qPrintable(path));
        }
        if (!Quiet(fixture, language))
            return 1;
    }
    return 0;
}
