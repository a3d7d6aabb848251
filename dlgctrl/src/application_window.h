// The window the library falls back on when a caller names none.
#pragma once

class QWidget;

namespace dvdlgctrl {

// The application's main window: its first top-level QMainWindow, otherwise the active window;
// null when there is neither.
QWidget* ApplicationMainWindow();

}  // namespace dvdlgctrl
