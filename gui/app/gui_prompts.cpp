/*
 * Turns the core's messages and yes/no questions into modal message boxes. OnGuiThread decides
 * where a box is built: directly when called on the GUI thread, or through a blocking queued call
 * that holds a worker until Show returns. Show builds the box and adds the diagnosis button only
 * when a callback is given. OfferDiagnosis stores the button text and callback that later messages
 * with offersDiagnosis pick up.
 */
#include "gui/app/gui_prompts.h"

#include "base/control_ids.h"
#include "gui/widgets/control_id.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

// Message kinds without a box icon, None included, fall through to NoIcon.
QMessageBox::Icon BoxIcon(qtm::MessageIcon icon)
{
    switch (icon) {
    case qtm::MessageIcon::Error:
        return QMessageBox::Critical;
    case qtm::MessageIcon::Warning:
        return QMessageBox::Warning;
    case qtm::MessageIcon::Information:
        return QMessageBox::Information;
    case qtm::MessageIcon::Question:
        return QMessageBox::Question;
    case qtm::MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A box's extra button: its text, and what pressing it starts.
struct ExtraButton {
    QString text;
    std::function<void()> pressed;
};

QMessageBox::StandardButton Show(const qtm::Message& message, QMessageBox::StandardButtons buttons,
                                 const ExtraButton& extra)
{
    QMessageBox box(BoxIcon(message.icon), QString::fromStdString(message.caption),
                    QString::fromStdString(message.text), buttons, QApplication::activeWindow());
    // A system-modal message blocks every window of the program and stays above other windows.
    if (message.systemModal) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    QPushButton* extraButton = nullptr;
    if (extra.pressed)
        extraButton = WithId(box.addButton(extra.text, QMessageBox::ActionRole), qtm::controls::kDiagnoseMessageButton);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    // Later, so that the operation that showed the box ends first and leaves the link free.
    if (extraButton && box.clickedButton() == extraButton)
        QTimer::singleShot(0, qApp, extra.pressed);
    return answer;
}

// Runs `show` on the GUI thread; a worker blocks until the box is answered.
QMessageBox::StandardButton OnGuiThread(const qtm::Message& message, QMessageBox::StandardButtons buttons,
                                        const ExtraButton& extra = {})
{
    if (QThread::currentThread() == qApp->thread())
        return Show(message, buttons, extra);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QMetaObject::invokeMethod(
        qApp, [&] { answer = Show(message, buttons, extra); }, Qt::BlockingQueuedConnection);
    return answer;
}

}  // namespace

void GuiPrompts::OfferDiagnosis(const QString& buttonText, std::function<void()> diagnose)
{
    diagnoseText_ = buttonText;
    diagnose_ = std::move(diagnose);
}

void GuiPrompts::ShowMessage(const qtm::Message& message)
{
    // Until OfferDiagnosis has supplied a callback, even a message that offers the diagnosis shows
    // only OK, because Show adds the button only when pressed is set.
    OnGuiThread(message, QMessageBox::Ok, message.offersDiagnosis ? ExtraButton{diagnoseText_, diagnose_} : ExtraButton{});
}

bool GuiPrompts::AskYesNo(const qtm::Message& question)
{
    // Any answer other than Yes counts as no.
    return OnGuiThread(question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void GuiPrompts::PlaySound(qtm::SoundKind)
{
    // Every sound kind gives the same beep.
    QApplication::beep();
}
