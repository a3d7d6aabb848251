#include "gui/app/gui_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {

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

QMessageBox::StandardButton Show(const qtm::Message& message, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(BoxIcon(message.icon), QString::fromStdString(message.caption),
                    QString::fromStdString(message.text), buttons, QApplication::activeWindow());
    if (message.systemModal) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Runs `show` on the GUI thread; a worker blocks until the box is answered.
QMessageBox::StandardButton OnGuiThread(const qtm::Message& message, QMessageBox::StandardButtons buttons)
{
    if (QThread::currentThread() == qApp->thread())
        return Show(message, buttons);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QMetaObject::invokeMethod(
        qApp, [&] { answer = Show(message, buttons); }, Qt::BlockingQueuedConnection);
    return answer;
}

}  // namespace

void GuiPrompts::ShowMessage(const qtm::Message& message)
{
    OnGuiThread(message, QMessageBox::Ok);
}

bool GuiPrompts::AskYesNo(const qtm::Message& question)
{
    return OnGuiThread(question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void GuiPrompts::PlaySound(qtm::SoundKind)
{
    QApplication::beep();
}
