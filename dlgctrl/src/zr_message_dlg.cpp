/*
 * A frameless, always-on-top message box with a text and a progress bar. It is built from the
 * message template, shows and centres itself during construction, and deletes itself when closed.
 * Range and position are kept in fields and redrawn through ShowOnBar. When it closes, it
 * activates its parent or the main window.
 */
#include "dlgctrl/zr_message_dlg.h"

#include "application_window.h"
#include "bar_range.h"
#include "dialog_templates.h"
#include "narrow_text.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

using namespace dvdlgctrl;

// No title bar and no system menu; closing the window frees the object.
CZrMessageDlg::CZrMessageDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint), parent_(parent)
{
    // Because the object deletes itself on close, no pointer to it may be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildDialog(*this, kMessageDialogTemplate);
    message_ = FindControl<QLabel>(*this, kIdMessageText);
    bar_ = FindControl<QProgressBar>(*this, kIdMessageBar);

    show();
    // Centred once shown, when the frame around the window is known.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // Starts with an empty text, a range of 0..100 and a position of 0.
    SetMessage("");
    SetProgressRange(0, 100);
    SetProgressPos(0);
}

CZrMessageDlg::~CZrMessageDlg() = default;

int CZrMessageDlg::SetMessage(const char* text)
{
    message_->setText(FromNarrow(text));
    return 0;
}

int CZrMessageDlg::SetProgressRange(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
    // The stored position is kept even if it now lies outside the new range; ShowOnBar clamps only
    // what is drawn.
    ShowOnBar(*bar_, lower_, upper_, position_);
    return 0;
}

int CZrMessageDlg::SetProgressPos(int position)
{
    // An out-of-range position is not clamped but becomes 0: with a range of 0..100, a position of
    // 150 shows 0 and returns 0.
    position_ = (position < lower_ || position > upper_) ? 0 : position;
    ShowOnBar(*bar_, lower_, upper_, position_);
    return position_;
}

int CZrMessageDlg::SetPointer(CZrMessageDlg* partner)
{
    // The partner is only stored here.
    partner_ = partner;
    return 0;
}

void CZrMessageDlg::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // When parent_ reads null, for example when no parent was given, the application's main window
    // is activated instead.
    if (QWidget* target = parent_ ? parent_.data() : ApplicationMainWindow()) {
        target->activateWindow();
        target->repaint();
    }
}
