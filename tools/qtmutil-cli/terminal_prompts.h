// The user on a terminal: messages and progress on standard error, questions answered by --yes,
// by the user at a terminal, or No when there is none.
#pragma once

#include "base/progress.h"
#include "base/prompts.h"

#include <string>
#include <utility>

namespace qtm::cli {

class TerminalPrompts : public IPrompts {
public:
    // `diagnosisHint`, when not empty, follows a failed read's message: how to find out why.
    TerminalPrompts(bool answerYes, std::string diagnosisHint)
        : answerYes_(answerYes), diagnosisHint_(std::move(diagnosisHint))
    {
    }

    void ShowMessage(const Message& message) override;
    bool AskYesNo(const Message& question) override;
    void PlaySound(SoundKind) override {}

private:
    bool answerYes_;
    std::string diagnosisHint_;
};

class TerminalProgress : public IProgress {
public:
    void Create() override { last_.clear(); }
    void SetMessage(const std::string& text) override;
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    void DestroyWindow() override {}

private:
    std::string last_;
};

// A text of the tables made fit for one terminal: CR LF and LF CR to LF, leading breaks dropped.
std::string TerminalText(const std::string& text);

}  // namespace qtm::cli
