/*
 * Turns a dialog template into widgets. The dialog font is measured to get base units, and each
 * control's dialog-unit rectangle is scaled to pixels. A label, progress bar or button is then
 * created as a direct child and named after its id. BuildDialog fixes the dialog's size first and
 * then creates the controls in template order; FindControl later finds them by that name.
 */
#include "dialog_template.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace dvdlgctrl {

namespace {

struct BaseUnits {
    int x;
    int y;
};

// The width of the alphabet halved and rounded, as the dialog manager measures a font.
BaseUnits MeasureBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Example: an alphabet 338 px wide gives 338 / 26 = 13, and (13 + 1) / 2 = 7 px across; the
    // vertical base is the full font height.
    return {(alphabet / 26 + 1) / 2, metrics.height()};
}

int Scale(int units, int base, int divisor)
{
    // Adding half the divisor before integer division rounds to nearest: with a base of 7, 286
    // units become (2002 + 2) / 4 = 501 px.
    return (units * base + divisor / 2) / divisor;
}

QWidget* MakeControl(QDialog& dialog, const ControlTemplate& control)
{
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case ControlKind::StaticText: {
        auto* label = new QLabel(text, &dialog);
        label->setAlignment(control.alignment);
        // Only labels centred across wrap their text; left-aligned labels stay on one line.
        label->setWordWrap(control.alignment.testFlag(Qt::AlignHCenter));
        return label;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(&dialog);
        bar->setTextVisible(false);
        return bar;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, &dialog);
        button->setDefault(control.defaultButton);
        // Only the button with the cancel id is wired, to reject; any other button gets no
        // connection here.
        if (control.id == kIdCancel)
            QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::reject);
        return button;
    }
    }
    return nullptr;
}

}  // namespace

QString ControlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

QRect ToPixels(const QWidget& widget, const QRect& place)
{
    const BaseUnits base = MeasureBaseUnits(widget.font());
    return {Scale(place.x(), base.x, 4), Scale(place.y(), base.y, 8), Scale(place.width(), base.x, 4),
            Scale(place.height(), base.y, 8)};
}

void BuildDialog(QDialog& dialog, const DialogTemplate& layout)
{
    // The template size is scaled as a rectangle at the origin, so the dialog gets the same
    // rounding as its controls.
    dialog.setFixedSize(ToPixels(dialog, QRect(QPoint(0, 0), layout.size)).size());
    for (const ControlTemplate& control : layout.controls) {
        QWidget* widget = MakeControl(dialog, control);
        // FindControl matches this name, so two controls given the same id would share one name.
        widget->setObjectName(ControlName(control.id));
        widget->setGeometry(ToPixels(dialog, control.place));
        widget->setVisible(control.visible);
    }
}

}  // namespace dvdlgctrl
