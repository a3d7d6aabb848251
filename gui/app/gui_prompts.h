// The core's prompts as message boxes. A call from a worker thread is shown on the GUI thread
// while the worker waits for the answer.
#pragma once

#include "base/prompts.h"

#include <QString>

#include <functional>

class GuiPrompts : public qtm::IPrompts {
public:
    // A message that offers the diagnosis gets a button of this text; pressing it closes the box
    // and runs `diagnose` once the program is back in its event loop, not inside the box's caller.
    void OfferDiagnosis(const QString& buttonText, std::function<void()> diagnose);

    void ShowMessage(const qtm::Message& message) override;
    bool AskYesNo(const qtm::Message& question) override;
    void PlaySound(qtm::SoundKind sound) override;

private:
    QString diagnoseText_;
    std::function<void()> diagnose_;
};
