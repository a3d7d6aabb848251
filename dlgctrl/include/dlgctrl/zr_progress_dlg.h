// CZrProgressDlg: the modeless window of a long exchange with the module.
//
// While it is open it keeps its owner (the application's main window unless a parent is given)
// disabled, shows a message above a bar with a percentage label, and keeps the whole interface
// painted by processing the thread's pending events whenever the position changes. The exchange
// itself runs on the GUI thread between the calls: the dialog has no timer or thread of its own.
//
// The object lives as long as the page that owns it and is reused for every exchange:
// Create → SetMessage, SetRange → SetPos… → DestroyWindow. Limits, step and the cancel flag are
// kept from one opening to the next. Texts are narrow UTF-8 strings; a "\r\n" is a line break.
//
// The percentage is (position − lower) × 100 ÷ (upper − lower), truncated, and shown modulo 100
// except for exactly 100 %: 150 % shows "50%", 200 % "0%". With an empty range (upper equal to
// lower) there is no percentage: the label keeps what it shows and the bar shows empty.
#pragma once

#include "dlgctrl/dvdlgctrl_export.h"

#include <QDialog>
#include <QPointer>

class QCloseEvent;
class QLabel;
class QProgressBar;

class DVDLGCTRL_EXPORT CZrProgressDlg : public QDialog {
    Q_OBJECT

public:
    CZrProgressDlg();
    // Closes the window if it is still open, which re-enables the owner.
    ~CZrProgressDlg() override;

    // Disables the owner (only if it was enabled) and opens the window at the owner's top-left
    // corner, with the bar at the lower limit and the label at " 0 %". False when the window is
    // already open; nothing changes then.
    bool Create(QWidget* parent = nullptr);
    // Re-enables the owner if this dialog disabled it, then closes the window. False when no
    // window was open.
    virtual bool DestroyWindow();
    bool IsWindowOpen() const { return open_; }

    // Stored and shown on the bar; allowed before Create. The label is left alone.
    void SetRange(int lower, int upper);
    // Each of these first processes pending events, then moves the bar (which stays within the
    // range) and updates the label for the position asked for; they return the previous position.
    int SetPos(int position);
    int OffsetPos(int increment);
    int StepIt();
    // Returns the previous step.
    int SetStep(int step);
    void SetMessage(const char* text);
    // Processes pending events, then returns and clears the cancel flag that Esc, a close request
    // or the (hidden) Cancel button set.
    bool CheckCancelButton();

    // Enter does nothing; the cancel command only sets the cancel flag, the window stays open.
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

    // Handles every event already queued for this thread, without waiting for more.
    void PumpMessages();
    void ReEnableParent();
    void UpdatePercent(int position);

private:
    int Advance(int increment);
    int MoveBar(long long position);

    QLabel* message_;
    QLabel* percent_;
    QProgressBar* bar_;
    int lower_ = 0;
    int upper_ = 100;
    int step_ = 10;
    int position_ = 0;
    bool cancel_ = false;
    bool ownerDisabled_ = false;
    bool open_ = false;
    QPointer<QWidget> owner_;
};
