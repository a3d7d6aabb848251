// QTMUtil [file.utl] [--simulator | --port DEVICE] [--lang en|pl] | --help | --version
#include "base/version.h"
#include "gui/app/qtm_util_app.h"
#include "gui/simulator/virtual_session_module.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Exit statuses are 0 after help or version, 2 for a bad command line, 1 when the start fails,
    // and otherwise the event loop's.
    if (const auto status = CQtmUtilApp::AnswerAtOnce(arguments))
        return *status;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QTMUtil"));
    QApplication::setApplicationVersion(QString::fromLatin1(qtm::kVersion));

    const auto options = CQtmUtilApp::ParseCommandLine(QApplication::arguments());
    if (!options)
        return 2;
    // StartVirtualModule is what makes --simulator work; app lives until exec returns, so the
    // frame and the module stay up while the event loop runs.
    CQtmUtilApp app(StartVirtualModule);
    if (!app.InitInstance(*options))
        return 1;
    return QApplication::exec();
}
