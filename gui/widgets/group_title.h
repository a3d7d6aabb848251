// A group box's title, which is also the name assistive technology reads for it: a box without a
// name of its own is read by the title of the box around it.
#pragma once

#include <QGroupBox>
#include <QString>

inline void SetGroupTitle(QGroupBox& box, const QString& title)
{
    box.setTitle(title);
    box.setAccessibleName(QString(title).remove(QLatin1Char('&')));
}

inline QGroupBox* NewGroupBox(const QString& title)
{
    auto* box = new QGroupBox;
    SetGroupTitle(*box, title);
    return box;
}
