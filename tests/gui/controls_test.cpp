// The shell's small parts: the port list filled from given devices, the lamp control, message
// boxes asked for by a worker thread, and the progress dialog driven through the core's interface.
#include "gui/app/dialog_progress.h"
#include "gui/app/gui_prompts.h"
#include "gui/pages/com_port_combo.h"
#include "gui/widgets/v_static.h"

#include <QApplication>
#include <QMainWindow>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

// Collects every item text in order, so a test row can compare the whole list at once.
QStringList Texts(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the devices the enumerator returns, the device path to select, the expected
    // items before the trailing "Other device..." entry, and the expected index. For example,
    // "COM10 before COM2" expects COM10 listed first and /dev/ttyS1 to select index 2, the COM2
    // entry; "no port" falls back to index 0, "<None>".
    void portListFill_data()
    {
        QTest::addColumn<std::vector<qtm::PortDevice>>("devices");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("selected");

        QTest::newRow("no port") << std::vector<qtm::PortDevice>{} << "/dev/ttyS250" << QStringList{"<None>"} << 0;
        QTest::newRow("name from the description")
            << std::vector<qtm::PortDevice>{{"", "Communications Port (COM1)", ""}} << "/dev/ttyS0"
            << QStringList{"<None>", "COM1    [ Communications Port (COM1) ] "} << 1;
        QTest::newRow("non-serial names left out")
            << std::vector<qtm::PortDevice>{{"LPT1", "Printer Port", "/dev/lp0"}, {"ttyUSB0", "FT232R", "/dev/ttyUSB0"}}
            << "/nonexistent/lp0" << QStringList{"<None>", "ttyUSB0    [ FT232R ] "} << 0;
        QTest::newRow("selects the device present")
            << std::vector<qtm::PortDevice>{{"ttyS4", "16550A", "/dev/ttyS4"}, {"ttyUSB0", "FT232R", "/dev/ttyUSB0"}}
            << "/dev/ttyUSB0" << QStringList{"<None>", "ttyS4    [ 16550A ] ", "ttyUSB0    [ FT232R ] "} << 2;
        QTest::newRow("stable name shown, old choice found")
            << std::vector<qtm::PortDevice>{{"ttyUSB0", "FT232R", "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_A10K-port0"}}
            << "/dev/ttyUSB0" << QStringList{"<None>", "ttyUSB0    [ FT232R ]  usb-FTDI_A10K-port0"} << 1;
        QTest::newRow("COM10 before COM2")
            << std::vector<qtm::PortDevice>{{"COM2", "b", ""}, {"COM10", "a", ""}} << "/dev/ttyS1"
            << QStringList{"<None>", "COM10    [ a ] ", "COM2    [ b ] "} << 2;
    }
    void portListFill()
    {
        QFETCH(std::vector<qtm::PortDevice>, devices);
        QFETCH(QString, select);
        // The lambda holds its own copy of the row's devices, so Fill sees exactly those.
        CComPortCombo box([devices] { return devices; });
        box.SetOtherDeviceText(QStringLiteral("Other device..."));
        box.Fill(select.toStdString());
        QFETCH(QStringList, texts);
        // The "Other device..." text is always expected as the last item.
        QCOMPARE(Texts(box), texts << QStringLiteral("Other device..."));
        QTEST(box.currentIndex(), "selected");
    }

    void lampIsGreyUntilColoured()
    {
        // An unpainted lamp is grey (128, 128, 128). Opposite corners are checked after colouring
        // to show the whole area is filled.
        CVStatic lamp;
        lamp.resize(20, 20);
        QCOMPARE(lamp.grab().toImage().pixelColor(10, 10), QColor(128, 128, 128));
        QCOMPARE(lamp.SetBkColor(QColor(255, 0, 0)), QColor(255, 0, 0));
        const QImage image = lamp.grab().toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(19, 19), QColor(255, 0, 0));
    }

    void workerMessageIsShownOnTheGuiThreadWhileTheWorkerWaits()
    {
        GuiPrompts prompts;
        std::atomic<bool> answered{false};
        QString shownText;
        // Every 10 ms on the GUI thread, the timer looks for a modal message box, records its text
        // and clicks Yes.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownText = box->text();
                box->button(QMessageBox::Yes)->click();
            }
        });
        closer.start(10);

        bool answer = false;
        // AskYesNo blocks the worker until the box is answered. QTRY_VERIFY_WITH_TIMEOUT keeps
        // processing events on this thread, which lets the box be shown and the timer fire; a
        // plain wait would block forever.
        std::thread worker([&] {
            answer = prompts.AskYesNo({"Reset the counters?", "Question", qtm::MessageIcon::Question, false});
            answered = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        // answer is a plain bool written by the worker, so it is read only after join.
        worker.join();
        QVERIFY(answer);
        QCOMPARE(shownText, QStringLiteral("Reset the counters?"));
    }

    void progressKeepsTheMainWindowDisabledWhileOpen()
    {
        QMainWindow window;
        window.show();
        DialogProgress progress;
        progress.Create();
        progress.SetMessage("\r\n\r\nPlease wait.");
        progress.SetRange(0, 3);
        progress.SetPos(1);
        // The window is disabled while the progress dialog is open, and enabled again after
        // DestroyWindow.
        QVERIFY(!window.isEnabled());
        progress.DestroyWindow();
        QVERIFY(window.isEnabled());
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
