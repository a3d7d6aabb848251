// CZrMessageDlg: a small window, centred on the screen and kept above the others, that shows a
// message above a progress bar. It shows itself as soon as it is constructed, leaves its parent
// enabled, and deletes itself when it is closed, after making its parent (or the application's main
// window when it has none) the active window again. Create it with new; after a close request the
// owner must not use it any more. Texts are narrow UTF-8 strings.
#pragma once

#include "dlgctrl/dvdlgctrl_export.h"

#include <QDialog>
#include <QPointer>

class QCloseEvent;
class QLabel;
class QProgressBar;

class DVDLGCTRL_EXPORT CZrMessageDlg : public QDialog {
    Q_OBJECT

public:
    explicit CZrMessageDlg(QWidget* parent = nullptr);
    ~CZrMessageDlg() override;

    int SetMessage(const char* text);
    // The range is taken as 32-bit values.
    int SetProgressRange(int lower, int upper);
    // A position outside lower..upper becomes 0. Returns the position in force.
    int SetProgressPos(int position);
    int GetProgressLower() const { return lower_; }
    int GetProgressUpper() const { return upper_; }
    // Remembers a partner dialog for the caller.
    int SetPointer(CZrMessageDlg* partner);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* message_;
    QProgressBar* bar_;
    QPointer<QWidget> parent_;
    QPointer<CZrMessageDlg> partner_;
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
};
