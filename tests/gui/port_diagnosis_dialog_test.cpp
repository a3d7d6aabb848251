// "Why no connection?" from the window: the connection page's button opens the diagnosis, which
// states its plan before it starts and names the cause; a failed read's box offers it too.
#include "app_fixture.h"
#include "control_lookup.h"

#include "base/control_ids.h"
#include "gui/app/gui_prompts.h"
#include "gui/pages/port_diagnosis_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

namespace controls = qtm::controls;

constexpr int kDiagnosisWaitMs = 20000;

// Runs `inside` on the modal window that the next call opens, once it is up.
void OnNextModal(std::function<void(QWidget&)> inside)
{
    QTimer::singleShot(0, qApp, [inside = std::move(inside)] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        inside(*modal);
    });
}

}  // namespace

class PortDiagnosisDialogTest : public QObject {
    Q_OBJECT

private slots:
    void theConnectionPageDiagnosesThePortInUse()
    {
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({QStringLiteral("--lang"), QStringLiteral("en")}));
        QString plan;
        QString result;
        OnNextModal([&](QWidget& dialog) {
            auto closeAtEnd = qScopeGuard([&] { static_cast<QDialog&>(dialog).done(QDialog::Rejected); });
            QVERIFY(qobject_cast<PortDiagnosisDialog*>(&dialog) != nullptr);
            plan = FindControl<QLabel>(dialog, controls::kDiagnosisPlanLabel)->text();
            auto* label = FindControl<QLabel>(dialog, controls::kDiagnosisResultLabel);
            QVERIFY(label->text().isEmpty());
            FindControl<QPushButton>(dialog, controls::kDiagnosisStartButton)->click();
            QTRY_VERIFY_WITH_TIMEOUT(!label->text().isEmpty(), kDiagnosisWaitMs);
            result = label->text();
            QCOMPARE(label->accessibleName(), result);
        });
        FindControl<QPushButton>(fixture.Frame(), controls::kDiagnoseButton)->click();
        QVERIFY2(plan.contains(QStringLiteral("sends only reads")) && plan.contains(QStringLiteral(" s.")),
                 qPrintable(plan));
        QVERIFY2(result.endsWith(QStringLiteral("the module answers the service protocol; the connection works.")),
                 qPrintable(result));
        // The diagnosis gave the port back: the program still talks to the module.
        QVERIFY(fixture.Frame().Link().IsPortOpen());
        QVERIFY(fixture.MessageTexts().empty());
    }

    void aFailedReadsBoxOffersTheDiagnosisAfterItCloses()
    {
        GuiPrompts prompts;
        int diagnoses = 0;
        prompts.OfferDiagnosis(QStringLiteral("Diagnose…"), [&] { ++diagnoses; });

        bool offered = true;
        OnNextModal([&](QWidget& box) {
            offered = box.findChild<QPushButton*>(ControlName(controls::kDiagnoseMessageButton)) != nullptr;
            static_cast<QMessageBox&>(box).accept();
        });
        prompts.ShowMessage({"Saved.", "QTMUtil", qtm::MessageIcon::Information, false, false});
        QVERIFY(!offered);

        OnNextModal([&](QWidget& box) {
            auto* button = box.findChild<QPushButton*>(ControlName(controls::kDiagnoseMessageButton));
            QVERIFY(button != nullptr);
            QCOMPARE(button->text(), QStringLiteral("Diagnose…"));
            button->click();
        });
        prompts.ShowMessage({"Configuration of module have NOT been read out.", "WARRING !",
                             qtm::MessageIcon::Warning, false, true});
        // Not while the box's caller still runs: the operation ends first and frees the link.
        QCOMPARE(diagnoses, 0);
        QTRY_COMPARE(diagnoses, 1);
    }
};

QTEST_MAIN(PortDiagnosisDialogTest)
#include "port_diagnosis_dialog_test.moc"
