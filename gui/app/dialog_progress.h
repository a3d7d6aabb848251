// The core's progress as the modeless progress dialog, owned by the main window: it disables the
// main window while an exchange runs and keeps it painted.
#pragma once

#include "base/progress.h"

#include <dlgctrl/zr_progress_dlg.h>

class DialogProgress : public qtm::IProgress {
public:
    void Create() override;
    void SetMessage(const std::string& text) override;
    void SetRange(int lower, int upper) override;
    void SetPos(int position) override;
    void DestroyWindow() override;

private:
    CZrProgressDlg dialog_;
};
