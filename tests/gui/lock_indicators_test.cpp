// The status bar's lock panes against a real X server (Xvfb): the locks set through the X keyboard
// extension, as a key press or another program would set them, show in their panes and go again.
#include "base/control_ids.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/lock_indicators.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

// Xlib's macros clash with Qt's names: its headers come last.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

namespace controls = qtm::controls;

}  // namespace

class LockIndicatorsTest : public QObject {
    Q_OBJECT

private slots:
    void panesFollowTheLocksOfTheXServer()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY2(x11 != nullptr && x11->display() != nullptr, "runs on an X server");
        Display* display = x11->display();
        QStatusBar bar;
        LockIndicators locks(bar, {QStringLiteral("CAP"), QStringLiteral("NUM"), QStringLiteral("SCRL")},
                             {controls::kCapsLockIndicator, controls::kNumLockIndicator,
                              controls::kScrollLockIndicator});
        bar.show();
        const auto pane = [&](int id) { return bar.findChild<QLabel*>(ControlName(id))->text(); };
        const unsigned caps = LockMask;
        const unsigned num = XkbKeysymToModifiers(display, XK_Num_Lock);
        QVERIFY(num != 0);
        const auto lock = [&](unsigned affect, unsigned values) {
            QVERIFY(XkbLockModifiers(display, XkbUseCoreKbd, affect, values));
            XSync(display, False);
        };
        lock(caps | num, 0);
        QTRY_COMPARE(pane(controls::kCapsLockIndicator), QString());
        QTRY_COMPARE(pane(controls::kNumLockIndicator), QString());

        lock(caps, caps);
        QTRY_COMPARE(pane(controls::kCapsLockIndicator), QStringLiteral("CAP"));
        QCOMPARE(pane(controls::kNumLockIndicator), QString());
        lock(num, num);
        QTRY_COMPARE(pane(controls::kNumLockIndicator), QStringLiteral("NUM"));
        QCOMPARE(pane(controls::kCapsLockIndicator), QStringLiteral("CAP"));
        QCOMPARE(pane(controls::kScrollLockIndicator), QString());
        lock(caps | num, 0);
        QTRY_COMPARE(pane(controls::kCapsLockIndicator), QString());
        QTRY_COMPARE(pane(controls::kNumLockIndicator), QString());
    }
};

QTEST_MAIN(LockIndicatorsTest)
#include "lock_indicators_test.moc"
