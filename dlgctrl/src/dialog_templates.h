// The library's own dialog layouts: 103 for the progress dialog, 1000 for the message dialog.
#pragma once

#include "dialog_template.h"

namespace dvdlgctrl {

inline constexpr int kIdProgressMessage = 1007;
inline constexpr int kIdProgressPercent = 1006;
inline constexpr int kIdProgressBar = 1005;

inline constexpr int kIdMessageText = 1003;
inline constexpr int kIdMessageBar = 1001;

// What the percentage label shows until the first position change.
inline constexpr const char* kInitialPercent = " 0 %";

extern const DialogTemplate kProgressDialogTemplate;
extern const DialogTemplate kMessageDialogTemplate;

}  // namespace dvdlgctrl
