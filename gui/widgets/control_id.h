// Every control of a page or dialog is named "id" + its number, so that tests find it.
#pragma once

#include <QString>

template <class Widget>
Widget* WithId(Widget* widget, int id)
{
    widget->setObjectName(QStringLiteral("id%1").arg(id));
    return widget;
}
