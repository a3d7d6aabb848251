// The message dialog on real widgets: shown at once, the range rule of its position, 32-bit
// ranges, and deleting itself on close after handing activation back.
#include "dlgctrl/zr_message_dlg.h"
#include "shown_main_window.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTest>


namespace {

// Finds the dialog's bar by its object name, so the tests read the widget's own state and not only
// the dialog's getters.
QProgressBar& Bar(const CZrMessageDlg& dialog)
{
    return *dialog.findChild<QProgressBar*>(QStringLiteral("id1001"));
}

QString Text(const CZrMessageDlg& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("id1003"))->text();
}

// Closing the dialog is expected to defer its deletion. Sending the posted DeferredDelete events
// runs it now, so the QPointer can be checked at once.
void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class ZrMessageDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a newly shown main window. Dialogs made without a parent are expected to fall
    // back on it.
    void init() { mainWindow_ = ShowMainWindow(); }
    void cleanup() { mainWindow_.reset(); }

    // The constructor alone must show the dialog, with no further call. The main window stays
    // enabled, unlike with the progress dialog.
    void showsAnEmptyMessageAtOnceCentredAndOnTop()
    {
        QPointer<CZrMessageDlg> dialog = new CZrMessageDlg(mainWindow_.get());

        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowTitleHint));
        QCOMPARE(Text(*dialog), QString());
        QCOMPARE(Bar(*dialog).minimum(), 0);
        QCOMPARE(Bar(*dialog).maximum(), 100);
        QCOMPARE(Bar(*dialog).value(), 0);
        QCOMPARE(dialog->GetProgressLower(), 0);
        QCOMPARE(dialog->GetProgressUpper(), 100);
        QVERIFY(mainWindow_->isEnabled());

        // Within one pixel of the available screen centre, to allow for rounding of odd sizes.
        const QPoint screenCentre = mainWindow_->screen()->availableGeometry().center();
        const QPoint dialogCentre = dialog->frameGeometry().center();
        QVERIFY2((screenCentre - dialogCentre).manhattanLength() <= 1, "the dialog is not centred on the screen");
        delete dialog;
    }

    // A position outside lower..upper returns 0 and leaves the bar at its minimum, while the upper
    // limit itself counts as inside. The last two rows use values beyond 16 bits and negative
    // values, so the full int range must be kept.
    void positionOutsideTheRangeBecomesZero_data()
    {
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("bar");

        QTest::newRow("below") << 10 << 20 << 5 << 0 << 10;
        QTest::newRow("inside") << 10 << 20 << 15 << 15 << 15;
        QTest::newRow("above") << 10 << 20 << 25 << 0 << 10;
        QTest::newRow("upper limit") << 0 << 100 << 100 << 100 << 100;
        QTest::newRow("beyond 16 bits") << 0 << 200000 << 100000 << 100000 << 100000;
        QTest::newRow("negative range") << -70000 << -10 << -20000 << -20000 << -20000;
    }
    void positionOutsideTheRangeBecomesZero()
    {
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(int, position);

        auto* dialog = new CZrMessageDlg(mainWindow_.get());
        // SetProgressRange is expected to return 0.
        QCOMPARE(dialog->SetProgressRange(lower, upper), 0);
        QTEST(dialog->SetProgressPos(position), "result");
        QCOMPARE(Bar(*dialog).minimum(), lower);
        QCOMPARE(Bar(*dialog).maximum(), upper);
        QTEST(Bar(*dialog).value(), "bar");
        QCOMPARE(dialog->GetProgressLower(), lower);
        QCOMPARE(dialog->GetProgressUpper(), upper);
        delete dialog;
    }

    void messageTakesNarrowText()
    {
        auto* dialog = new CZrMessageDlg();
        // The narrow text is expected to lose the \r of its line break and to be read as UTF-8.
        QCOMPARE(dialog->SetMessage("\r\nZapis zako\xc5\x84\x63zony"), 0);
        QCOMPARE(Text(*dialog), QStringLiteral(u"\nZapis zako\u0144czony"));
        delete dialog;
    }

    // Activation is first moved to another window. The check after close therefore shows that the
    // dialog handed activation to its parent.
    void closeReactivatesTheParentAndDeletesTheDialog()
    {
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));

        QPointer<CZrMessageDlg> dialog = new CZrMessageDlg(mainWindow_.get());
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);

        QVERIFY(dialog->close());
        ProcessDeferredDeletes();
        QVERIFY(dialog.isNull());
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow_.get());
    }

    // With no parent, the window made by init is expected to become active after close.
    void closeWithoutParentReactivatesTheMainWindow()
    {
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);

        QPointer<CZrMessageDlg> dialog = new CZrMessageDlg();
        QVERIFY(dialog->close());
        ProcessDeferredDeletes();
        QVERIFY(dialog.isNull());
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow_.get());
    }

    // A dialog given a parent is its QObject child, so deleting the main window deletes the dialog
    // too.
    void deletedWithItsParent()
    {
        QPointer<CZrMessageDlg> dialog = new CZrMessageDlg(mainWindow_.get());
        mainWindow_.reset();
        QVERIFY(dialog.isNull());
    }

private:
    std::unique_ptr<QMainWindow> mainWindow_;
};

QTEST_MAIN(ZrMessageDlgTest)
#include "zr_message_dlg_test.moc"
