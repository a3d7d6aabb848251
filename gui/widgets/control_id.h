// Every control of a page or dialog is named "id" + its number, so that tests find it.
#pragma once

#include <QString>

// The objectName of the control with this id.
inline QString ControlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

template <class Widget>
Widget* WithId(Widget* widget, int id)
{
    widget->setObjectName(ControlName(id));
    return widget;
}
