/*
 * Holds the library's two layouts. The progress dialog has a centred message, a percentage label,
 * a bar and a hidden default Cancel button. The message dialog has a text and a bar.
 */
#include "dialog_templates.h"

namespace dvdlgctrl {

namespace {

// In BuildDialog only centred labels wrap, so the message texts wrap and the percentage label does
// not.
constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;

// The Cancel button exists so that the cancel command has its usual source; nobody shows it.
const ControlTemplate kProgressControls[] = {
    {kIdProgressMessage, ControlKind::StaticText, "", QRect(7, 7, 286, 42), kCentred, true, false},
    {kIdProgressPercent, ControlKind::StaticText, kInitialPercent, QRect(140, 52, 18, 8), kLeft, true, false},
    {kIdProgressBar, ControlKind::ProgressBar, "", QRect(15, 63, 271, 13), {}, true, false},
    {kIdCancel, ControlKind::PushButton, "Cancel", QRect(121, 81, 50, 14), {}, false, true},
};

const ControlTemplate kMessageControls[] = {
    {kIdMessageText, ControlKind::StaticText, "Static", QRect(8, 8, 284, 38), kCentred, true, false},
    {kIdMessageBar, ControlKind::ProgressBar, "", QRect(8, 52, 284, 14), {}, true, false},
};

}  // namespace

// Sizes are in dialog units, and each span takes its array's length: four controls for progress
// and two for the message.
const DialogTemplate kProgressDialogTemplate{QSize(300, 102), kProgressControls};
const DialogTemplate kMessageDialogTemplate{QSize(302, 74), kMessageControls};

}  // namespace dvdlgctrl
