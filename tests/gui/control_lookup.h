// A page's control found by its id (objectName "id" + number); a missing one ends the test run.
#pragma once

#include <QString>
#include <QWidget>

template <class T>
T* FindControl(const QWidget& page, int id)
{
    T* control = page.findChild<T*>(QStringLiteral("id%1").arg(id));
    if (control == nullptr)
        qFatal("control %d missing", id);
    return control;
}
