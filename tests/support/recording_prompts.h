// Prompts that record what the core would have shown, and answer questions from a script.
// A question nobody scripted an answer for is answered No and fails the test it is asked in.
#pragma once

#include "base/prompts.h"

#include <deque>
#include <functional>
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
    // How a question nobody scripted an answer for fails the test: by default a gtest failure.
    // A QtTest program, which counts no gtest failure, gives its own. Runs on the thread that
    // asked (a worker's too), outside the prompts' lock.
    using FailureReport = std::function<void(const std::string& what)>;
    void ReportUnexpectedQuestionsTo(FailureReport report);
    // Runs for every message and question as it is shown (a question before its answer): what the
    // screen holds at that moment.
    void SetWitness(std::function<void(const Message&)> witness);

    std::vector<Message> Messages() const;
    // The texts of every message and question, in order.
    std::vector<std::string> Texts() const;
    std::vector<SoundKind> Sounds() const;
    void Clear();

private:
    void Witness(const Message& message);

    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    std::vector<SoundKind> sounds_;
    std::deque<bool> answers_;
    std::function<void(const Message&)> witness_;
    FailureReport report_;
};

}  // namespace qtm::test
