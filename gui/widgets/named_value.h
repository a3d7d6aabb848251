// A label that shows a changing value and is named by a caption of its own. A screen reader
// reads a label's name in place of its text, so the name carries both, "caption: value", and
// follows every change of the value.
#pragma once

#include <QLabel>

inline void ShowNamedValue(QLabel& label, const QString& caption, const QString& value)
{
    label.setText(value);
    label.setAccessibleName(value.isEmpty() ? caption : caption + QStringLiteral(": ") + value);
}
