// Prompts that record what the core would have shown, and answer questions from a script.
// A question nobody scripted an answer for fails the test.
#pragma once

#include "base/prompts.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace qtm::test {

class RecordingPrompts : public IPrompts {
public:
    void ShowMessage(const Message& message) override;
    bool AskYesNo(const Message& question) override;
    void PlaySound(SoundKind sound) override;

    void AnswerNext(bool yes);

    std::vector<Message> Messages() const;
    // The texts of every message and question, in order.
    std::vector<std::string> Texts() const;
    std::vector<SoundKind> Sounds() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    std::vector<SoundKind> sounds_;
    std::deque<bool> answers_;
};

}  // namespace qtm::test
