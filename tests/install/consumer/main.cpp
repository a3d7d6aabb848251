/*
 * Builds and runs one CZrList call under a QApplication, then exits.
 */
#include <dlgctrl/zr_list.h>

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CZrList list;
    list.SetTextColorEx(Qt::green);
    return 0;
}
