/*
 * A modeless progress pop-up that a long operation drives by hand. Create disables the owner
 * window and shows the dialog. SetPos, OffsetPos, StepIt and CheckCancelButton each pump the event
 * loop before acting. DestroyWindow hides the dialog and re-enables the owner. The bar is clamped
 * into the range, while the percentage label follows the position that was asked for. Esc, the
 * hidden Cancel button and closing the window only set a cancel flag, which CheckCancelButton
 * reads and clears.
 */
#include "dlgctrl/zr_progress_dlg.h"

#include "application_window.h"
#include "bar_range.h"
#include "dialog_templates.h"
#include "narrow_text.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>

#include <optional>

using namespace dvdlgctrl;

namespace {

// 150 % shows as 50 % and 200 % as 0 %, while 100 % stays 100 %. None for an empty range.
std::optional<QString> PercentText(int position, int lower, int upper)
{
    // With an empty range no text is returned, so the label keeps what it last showed.
    if (upper == lower)
        return std::nullopt;
    // The subtraction is done in long long to avoid int overflow: with a range of 0..200 and
    // position 300, the result is 150, and % 100 turns it into 50.
    auto percent = static_cast<int>((static_cast<long long>(position) - lower) * 100 /
                                    (static_cast<long long>(upper) - lower));
    if (percent != 100)
        percent %= 100;
    return QString::number(percent) + QLatin1Char('%');
}

}  // namespace

// A pop-up with a thin border and no title bar. It has no Qt parent: a child window of the owner
// would be disabled together with it, and Esc must still reach this one.
CZrProgressDlg::CZrProgressDlg() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint)
{
    BuildDialog(*this, kProgressDialogTemplate);
    message_ = FindControl<QLabel>(*this, kIdProgressMessage);
    percent_ = FindControl<QLabel>(*this, kIdProgressPercent);
    bar_ = FindControl<QProgressBar>(*this, kIdProgressBar);
    ShowOnBar(*bar_, lower_, upper_, position_);
}

CZrProgressDlg::~CZrProgressDlg()
{
    // A dialog destroyed while still open re-enables its owner.
    if (open_)
        DestroyWindow();
}

bool CZrProgressDlg::Create(QWidget* parent)
{
    // Calling Create on an open dialog returns false and changes nothing.
    if (open_)
        return false;

    owner_ = parent ? parent->window() : ApplicationMainWindow();
    // Only an owner that this call disabled is re-enabled later, so an owner that was already
    // disabled stays disabled.
    if (owner_ && owner_->isEnabled()) {
        owner_->setEnabled(false);
        ownerDisabled_ = true;
    }

    message_->clear();
    percent_->setText(QString::fromUtf8(kInitialPercent));
    // Each Create restarts the bar at the lower limit.
    position_ = lower_;
    ShowOnBar(*bar_, lower_, upper_, position_);

    // The dialog is placed at the owner's top-left corner on screen, or at the screen origin when
    // there is no owner.
    move(owner_ ? owner_->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0));
    // winId() creates the native window, so windowHandle() is non-null for setTransientParent.
    winId();
    if (owner_ && owner_->windowHandle())
        windowHandle()->setTransientParent(owner_->windowHandle());
    show();
    open_ = true;
    return true;
}

bool CZrProgressDlg::DestroyWindow()
{
    // The owner is re-enabled before the open check, so even a repeated call leaves it enabled.
    ReEnableParent();
    if (!open_)
        return false;
    hide();
    open_ = false;
    return true;
}

void CZrProgressDlg::SetRange(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
    // The current position is clamped into the new range.
    position_ = BarPosition(lower_, upper_, position_);
    ShowOnBar(*bar_, lower_, upper_, position_);
}

int CZrProgressDlg::SetPos(int position)
{
    // Events are pumped first so that Esc and repaints get through while the caller's work keeps
    // the event loop busy.
    PumpMessages();
    const int previous = MoveBar(position);
    UpdatePercent(position);
    return previous;
}

int CZrProgressDlg::OffsetPos(int increment)
{
    PumpMessages();
    return Advance(increment);
}

int CZrProgressDlg::StepIt()
{
    PumpMessages();
    return Advance(step_);
}

int CZrProgressDlg::SetStep(int step)
{
    const int previous = step_;
    step_ = step;
    return previous;
}

void CZrProgressDlg::SetMessage(const char* text)
{
    message_->setText(FromNarrow(text));
}

bool CZrProgressDlg::CheckCancelButton()
{
    PumpMessages();
    // Reading clears the flag, so each cancel is reported once.
    const bool cancelled = cancel_;
    cancel_ = false;
    return cancelled;
}

// Accept does nothing, so no accept path hides the dialog.
void CZrProgressDlg::accept() {}

// Reached from Esc and from the Cancel button; the dialog stays open.
void CZrProgressDlg::reject()
{
    cancel_ = true;
}

void CZrProgressDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open and turns the close request into a cancel.
    event->ignore();
    reject();
}

void CZrProgressDlg::PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CZrProgressDlg::ReEnableParent()
{
    if (ownerDisabled_ && owner_)
        owner_->setEnabled(true);
    ownerDisabled_ = false;
}

void CZrProgressDlg::UpdatePercent(int position)
{
    const std::optional<QString> text = PercentText(position, lower_, upper_);
    // setText is skipped when the text is unchanged.
    if (text && percent_->text() != *text)
        percent_->setText(*text);
}

// The label shows the position asked for, even where the bar stops at a limit.
int CZrProgressDlg::Advance(int increment)
{
    // The sum is done in long long so that a large increment cannot overflow before clamping.
    const long long target = static_cast<long long>(position_) + increment;
    const int previous = MoveBar(target);
    // The label gets the unclamped target: with a range of 0..100 at 90, a step of 20 puts the bar
    // at 100 and the label at 10%.
    UpdatePercent(static_cast<int>(target));
    return previous;
}

int CZrProgressDlg::MoveBar(long long position)
{
    const int previous = position_;
    position_ = BarPosition(lower_, upper_, position);
    ShowOnBar(*bar_, lower_, upper_, position_);
    return previous;
}
