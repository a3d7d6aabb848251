// The status bar's Caps Lock, Num Lock and Scroll Lock panes. A pane shows its text ("CAP",
// "NUM", "SCRL") while its lock is on; while it is off the pane stays blank at its width and is
// disabled, which is how a screen reader hears it. Where the platform does not tell the locks'
// states (Wayland, the offscreen platform) the panes stay as they are off.
#pragma once

#include <QObject>
#include <QTimer>

#include <array>
#include <optional>

class QLabel;
class QStatusBar;

struct KeyboardLocks {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The locks' states as the window system holds them (X11), or nothing where it cannot be asked.
std::optional<KeyboardLocks> ReadKeyboardLocks();

class LockIndicators : public QObject {
    Q_OBJECT

public:
    // `texts` and `ids` in the order Caps Lock, Num Lock, Scroll Lock.
    LockIndicators(QStatusBar& bar, const std::array<QString, 3>& texts, const std::array<int, 3>& ids);

    void Show(const KeyboardLocks& locks);

private:
    std::array<QLabel*, 3> panes_{};
    std::array<QString, 3> texts_;
    QTimer poll_;
};
