// QTMUtil [file.utl] [--simulator] [--lang en|pl]
#include "gui/app/qtm_util_app.h"
#include "gui/virtual_session_module.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QTMUtil"));

    const auto options = CQtmUtilApp::ParseCommandLine(QApplication::arguments());
    if (!options)
        return 2;
    CQtmUtilApp app(StartVirtualModule);
    if (!app.InitInstance(*options))
        return 1;
    return QApplication::exec();
}
