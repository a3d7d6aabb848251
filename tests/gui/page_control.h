// A page's control by its id, as the tests of the pages find them; a missing one ends the test run.
#pragma once

#include <QWidget>

template <class T>
T* PageControl(const QWidget& page, int id)
{
    T* control = page.findChild<T*>(QStringLiteral("id%1").arg(id));
    if (control == nullptr)
        qFatal("control %d missing", id);
    return control;
}
