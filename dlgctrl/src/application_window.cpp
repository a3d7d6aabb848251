/*
 * Returns the first QMainWindow among the top-level widgets, in the order Qt lists them, and
 * otherwise the active window, which may be null.
 */
#include "application_window.h"

#include <QApplication>
#include <QMainWindow>

namespace dvdlgctrl {

QWidget* ApplicationMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return QApplication::activeWindow();
}

}  // namespace dvdlgctrl
