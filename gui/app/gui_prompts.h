// The core's prompts as message boxes. A call from a worker thread is shown on the GUI thread
// while the worker waits for the answer.
#pragma once

#include "base/prompts.h"

class GuiPrompts : public qtm::IPrompts {
public:
    void ShowMessage(const qtm::Message& message) override;
    bool AskYesNo(const qtm::Message& question) override;
    void PlaySound(qtm::SoundKind sound) override;
};
