// The progress dialog on real widgets: its percentage arithmetic, the owner it disables and
// re-enables, the cancel command, and the event processing at every position change.
#include "dlgctrl/zr_progress_dlg.h"
#include "shown_main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTest>


namespace {

QString PercentLabel(const CZrProgressDlg& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("id1006"))->text();
}

QString MessageLabel(const CZrProgressDlg& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("id1007"))->text();
}

QProgressBar& Bar(const CZrProgressDlg& dialog)
{
    return *dialog.findChild<QProgressBar*>(QStringLiteral("id1005"));
}

// Counts the events it is sent, to see whether a call processed the queue.
class EventCounter : public QObject {
public:
    // Raised by customEvent for each QEvent::User posted to it. It changes only when something
    // processes the posted event queue.
    int count = 0;

protected:
    void customEvent(QEvent*) override { ++count; }
};

// Posts the key instead of sending it, so the dialog sees the key only when something processes
// the queue; the tests rely on CheckCancelButton doing that.
void PostKey(QWidget& target, int key)
{
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

}  // namespace

class ZrProgressDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init() { mainWindow_ = ShowMainWindow(); }
    void cleanup() { mainWindow_.reset(); }

    // 1 of 0..3 is 33% and 2 is 66%, so the value is truncated, not rounded. 6 of 0..4 is 150% yet
    // shows 50%, and 2 of 0..1 is 200% yet shows 0%, while exactly 100% shows 100%. 5 in 10..20
    // shows -50%. The bar stays within the range: 4, 1 and 10 in those rows.
    void percentageFollowsPosition_data()
    {
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("bar");

        QTest::newRow("a third") << 0 << 3 << 1 << "33%" << 1;
        QTest::newRow("two thirds") << 0 << 3 << 2 << "66%" << 2;
        QTest::newRow("full") << 0 << 3 << 3 << "100%" << 3;
        QTest::newRow("start") << 0 << 3 << 0 << "0%" << 0;
        QTest::newRow("150 % shows 50 %") << 0 << 4 << 6 << "50%" << 4;
        QTest::newRow("200 % shows 0 %") << 0 << 1 << 2 << "0%" << 1;
        QTest::newRow("below the range") << 10 << 20 << 5 << "-50%" << 10;
        // A range of 5..5 leaves the label at its initial " 0 %" and the bar at 0.
        QTest::newRow("empty range keeps the label") << 5 << 5 << 5 << " 0 %" << 0;
    }
    void percentageFollowsPosition()
    {
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(int, position);

        CZrProgressDlg dialog;
        QVERIFY(dialog.Create());
        dialog.SetRange(lower, upper);
        dialog.SetPos(position);

        QTEST(PercentLabel(dialog), "label");
        QTEST(Bar(dialog).value(), "bar");
        dialog.DestroyWindow();
    }

    // Here SetRange comes before Create. Create alone keeps the template text " 0 %" with its
    // spaces; a SetPos(0) writes "0%" instead.
    void labelKeepsTheTemplateTextUntilTheFirstChange()
    {
        CZrProgressDlg dialog;
        dialog.SetRange(0, 3);
        QVERIFY(dialog.Create());
        QCOMPARE(PercentLabel(dialog), QStringLiteral(" 0 %"));
        QCOMPARE(Bar(dialog).value(), 0);
    }

    // The first SetStep returns 10, so the step before it was already 10. SetPos, StepIt and
    // OffsetPos each return the position before the change: 30 plus 10 makes 40, and 40 minus 10
    // makes 30. With a step of 25, 30 becomes 55%.
    void stepAndOffsetReturnThePreviousPosition()
    {
        CZrProgressDlg dialog;
        QVERIFY(dialog.Create());
        dialog.SetRange(0, 100);
        QCOMPARE(dialog.SetStep(10), 10);
        QCOMPARE(dialog.SetPos(30), 0);

        QCOMPARE(dialog.StepIt(), 30);
        QCOMPARE(PercentLabel(dialog), QStringLiteral("40%"));
        QCOMPARE(dialog.OffsetPos(-10), 40);
        QCOMPARE(PercentLabel(dialog), QStringLiteral("30%"));
        QCOMPARE(Bar(dialog).value(), 30);

        QCOMPARE(dialog.SetStep(25), 10);
        QCOMPARE(dialog.StepIt(), 30);
        QCOMPARE(PercentLabel(dialog), QStringLiteral("55%"));
    }

    // While created, the dialog disables the main window but stays enabled itself. DestroyWindow
    // hides it and restores the owner; a second call finds nothing open and returns false.
    void mainWindowIsDisabledWhileOpen()
    {
        CZrProgressDlg dialog;
        QVERIFY(dialog.Create());
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.isEnabled());
        QVERIFY(!mainWindow_->isEnabled());

        QVERIFY(dialog.DestroyWindow());
        QVERIFY(!dialog.isVisible());
        QVERIFY(mainWindow_->isEnabled());
        QVERIFY(!dialog.DestroyWindow());
    }

    // Given a child widget, the dialog disables that widget's top-level window, not the child and
    // not the main window.
    void ownerIsTheParentsWindow()
    {
        QWidget other;
        auto* child = new QWidget(&other);
        other.show();

        CZrProgressDlg dialog;
        QVERIFY(dialog.Create(child));
        QVERIFY(!other.isEnabled());
        QVERIFY(mainWindow_->isEnabled());
        dialog.DestroyWindow();
        QVERIFY(other.isEnabled());
    }

    // The owner's earlier state is restored, not forced to enabled.
    void ownerAlreadyDisabledStaysDisabled()
    {
        mainWindow_->setEnabled(false);
        CZrProgressDlg dialog;
        QVERIFY(dialog.Create());
        dialog.DestroyWindow();
        QVERIFY(!mainWindow_->isEnabled());
    }

    // Destroying the object while it is created must re-enable the owner like DestroyWindow. No
    // top-level window of the dialog's type may remain.
    void destroyingTheOpenDialogReEnablesTheOwner()
    {
        auto dialog = std::make_unique<CZrProgressDlg>();
        QVERIFY(dialog->Create());
        QVERIFY(!mainWindow_->isEnabled());

        dialog.reset();
        QVERIFY(mainWindow_->isEnabled());
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<CZrProgressDlg*>(window));
    }

    // The posted Escape is handled when CheckCancelButton processes events. That call reads and
    // clears the flag, so the second call returns false. The dialog stays open and the owner stays
    // disabled.
    void escapeOnlySetsTheCancelFlag()
    {
        CZrProgressDlg dialog;
        QVERIFY(dialog.Create());
        PostKey(dialog, Qt::Key_Escape);

        QVERIFY(dialog.CheckCancelButton());
        QVERIFY(!dialog.CheckCancelButton());
        QVERIFY(dialog.isVisible());
        QVERIFY(!mainWindow_->isEnabled());
    }

    // close() is refused and only raises the same flag as Escape.
    void closeRequestOnlySetsTheCancelFlag()
    {
        CZrProgressDlg dialog;
        QVERIFY(dialog.Create());
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.CheckCancelButton());
        QVERIFY(!dialog.CheckCancelButton());
    }

    // Return neither raises the cancel flag nor closes the dialog.
    void enterDoesNothing()
    {
        CZrProgressDlg dialog;
        QVERIFY(dialog.Create());
        PostKey(dialog, Qt::Key_Return);
        QVERIFY(!dialog.CheckCancelButton());
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.IsWindowOpen());
    }

    // The range outlives DestroyWindow and Create. The reopened dialog has the bar at the lower
    // limit 5, the template label and an empty message. SetPos(10) returns 5 and shows (10 - 5) *
    // 100 / (15 - 5) = 50%.
    void reopensAtTheStoredLowerLimit()
    {
        CZrProgressDlg dialog;
        dialog.SetRange(5, 15);
        QVERIFY(dialog.Create());
        dialog.SetMessage("first");
        dialog.SetPos(10);
        QVERIFY(dialog.DestroyWindow());

        QVERIFY(dialog.Create());
        QCOMPARE(Bar(dialog).value(), 5);
        QCOMPARE(PercentLabel(dialog), QStringLiteral(" 0 %"));
        QCOMPARE(MessageLabel(dialog), QString());
        QVERIFY(!mainWindow_->isEnabled());
        QCOMPARE(dialog.SetPos(10), 5);
        QCOMPARE(PercentLabel(dialog), QStringLiteral("50%"));
    }

    // A second Create while open returns false, and one DestroyWindow still re-enables the owner.
    void secondCreateWhileOpenChangesNothing()
    {
        CZrProgressDlg dialog;
        QVERIFY(dialog.Create());
        QVERIFY(!dialog.Create());
        dialog.DestroyWindow();
        QVERIFY(mainWindow_->isEnabled());
    }

    // SetMessage, SetRange and SetStep leave the posted event unprocessed. SetPos, StepIt,
    // OffsetPos and CheckCancelButton each process the queue, so one event posted before each
    // brings the count to 4.
    void positionChangesProcessPendingEvents()
    {
        CZrProgressDlg dialog;
        EventCounter counter;
        QVERIFY(dialog.Create());
        dialog.SetRange(0, 3);

        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        dialog.SetMessage("no events processed here");
        dialog.SetRange(0, 4);
        dialog.SetStep(1);
        QCOMPARE(counter.count, 0);

        dialog.SetPos(1);
        QCOMPARE(counter.count, 1);
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        dialog.StepIt();
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        dialog.OffsetPos(1);
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        dialog.CheckCancelButton();
        QCOMPARE(counter.count, 4);
    }

    void messageTakesNarrowTextWithWindowsLineBreaks()
    {
        CZrProgressDlg dialog;
        QVERIFY(dialog.Create());
        // Each \r\n pair is expected to become \n. The second message is a narrow UTF-8 literal
        // and must appear as the same characters.
        dialog.SetMessage("\r\n\r\nPlease wait. Readout configuration in progress.");
        QCOMPARE(MessageLabel(dialog), QStringLiteral("\n\nPlease wait. Readout configuration in progress."));
        dialog.SetMessage("Proszę czekać");
        QCOMPARE(MessageLabel(dialog), QStringLiteral(u"Prosz\u0119 czeka\u0107"));
    }

private:
    std::unique_ptr<QMainWindow> mainWindow_;
};

QTEST_MAIN(ZrProgressDlgTest)
#include "zr_progress_dlg_test.moc"
