// Dialog templates as data: every control's place in dialog units, and the one function that turns
// a template into widgets. A dialog unit is a quarter of the dialog font's average character width
// across and an eighth of its height down, so a dialog keeps its proportions in whatever font the
// desktop gives it.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <span>

class QDialog;

namespace dvdlgctrl {

enum class ControlKind { StaticText, ProgressBar, PushButton };

// The standard command identifier of a cancel button.
inline constexpr int kIdCancel = 2;

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    QRect place;  // dialog units
    Qt::Alignment alignment;
    bool visible;
    bool defaultButton;
};

struct DialogTemplate {
    QSize size;  // dialog units
    std::span<const ControlTemplate> controls;
};

// Sizes the dialog and creates its controls as children named "id<number>". A button with the
// cancel identifier sends the dialog's cancel command (reject).
void BuildDialog(QDialog& dialog, const DialogTemplate& layout);

// Dialog units to pixels in the widget's font.
QRect ToPixels(const QWidget& widget, const QRect& place);

QString ControlName(int id);

template <class Control>
Control* FindControl(const QWidget& dialog, int id)
{
    return dialog.findChild<Control*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

}  // namespace dvdlgctrl
