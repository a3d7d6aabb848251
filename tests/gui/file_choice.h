// A click on a button that opens a file dialog, the dialog answered with `path` as a user would.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

inline void ClickAndChooseFile(QAbstractButton& button, const QString& path)
{
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    button.click();
}
