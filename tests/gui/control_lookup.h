// A page's control found by its id (objectName "id" + number); a missing one ends the test run.
#pragma once

#include "gui/widgets/control_id.h"

#include <QWidget>

template <class T>
T* FindControl(const QWidget& page, int id)
{
    T* control = page.findChild<T*>(ControlName(id));
    if (control == nullptr)
        qFatal("control %d missing", id);
    return control;
}
