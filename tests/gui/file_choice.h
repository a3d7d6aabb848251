// A click on a button that opens a file dialog, the dialog answered with `path` as a user would,
// and with the name filter `filter` when one is given.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

inline void ClickAndChooseFile(QAbstractButton& button, const QString& path, const QString& filter = QString())
{
    QTimer::singleShot(0, [path, filter] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    button.click();
}
