#include "gui/widgets/lock_indicators.h"

#include "gui/widgets/control_id.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

// Xlib's macros (None, Bool, Status) would clash with Qt's names: its header comes last.
#include <X11/XKBlib.h>

namespace {

// The window system keeps no event for a lock changed in another window: the panes look again
// this often.
constexpr int kPollMs = 250;
constexpr int kPanePadding = 8;

}  // namespace

std::optional<KeyboardLocks> ReadKeyboardLocks()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return std::nullopt;
    // The indicators by the names the keyboard map gives them, whatever LED carries them.
    const auto on = [display](const char* name) {
        const Atom indicator = XInternAtom(display, name, True);
        Bool state = False;
        return indicator != 0 && XkbGetNamedIndicator(display, indicator, nullptr, &state, nullptr, nullptr) &&
               state;
    };
    return KeyboardLocks{on("Caps Lock"), on("Num Lock"), on("Scroll Lock")};
}

LockIndicators::LockIndicators(QStatusBar& bar, const std::array<QString, 3>& texts, const std::array<int, 3>& ids)
    : QObject(&bar), texts_(texts)
{
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        auto* pane = WithId(new QLabel, ids[i]);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(texts[i]) + kPanePadding);
        pane->setAccessibleName(texts[i]);
        bar.addPermanentWidget(pane);
        panes_[i] = pane;
    }
    const std::optional<KeyboardLocks> locks = ReadKeyboardLocks();
    Show(locks.value_or(KeyboardLocks{}));
    if (!locks)
        return;
    connect(&poll_, &QTimer::timeout, this, [this] {
        if (const std::optional<KeyboardLocks> now = ReadKeyboardLocks())
            Show(*now);
    });
    poll_.start(kPollMs);
}

void LockIndicators::Show(const KeyboardLocks& locks)
{
    const bool on[] = {locks.caps, locks.num, locks.scroll};
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        panes_[i]->setText(on[i] ? texts_[i] : QString());
        panes_[i]->setEnabled(on[i]);
    }
}
