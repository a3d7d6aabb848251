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

struct Page {
    int textId;
    const char* name;
};

constexpr Page kPages[] = {
    {qtm::ids::kNavigationConfiguration, "welcome"}, {qtm::ids::kNavigationCommunication, "communication"},
    {qtm::ids::kNavigationModule, "module"},         {qtm::ids::kNavigationChannels, "channels"},
    {qtm::ids::kNavigationModbus, "modbus"},
};

constexpr int kReadConfigurationButton = 1033;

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
        frame.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(kReadConfigurationButton))->click();
        if (!frame.Doc().configRead || !Quiet(fixture, language))
            return 1;

        for (const Page& page : kPages) {
            Choose(frame, page.textId);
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
