/*
 * Records each message, question and sound under one mutex, and answers questions from a queue of
 * replies in the order AnswerNext queued them. Each message or question goes first to the witness,
 * if one is set, and then into the record. A question with no queued answer is still recorded, is
 * reported through the chosen failure report or else a gtest failure, and is answered No. The
 * getters return copies, so a test may read them while a worker is still prompting.
 */
#include "recording_prompts.h"

#include <gtest/gtest.h>

namespace qtm::test {

void RecordingPrompts::ShowMessage(const Message& message)
{
    Witness(message);
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
}

bool RecordingPrompts::AskYesNo(const Message& question)
{
    Witness(question);
    // Copied under the lock and called after it, so a report that prompts again or runs long never
    // holds the mutex.
    FailureReport report;
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(question);
        // Only a question takes a queued answer; ShowMessage leaves the queue alone.
        if (!answers_.empty()) {
            const bool yes = answers_.front();
            answers_.pop_front();
            return yes;
        }
        report = report_;
    }
    const std::string what = "unexpected question: " + question.text;
    if (report)
        report(what);
    else
        ADD_FAILURE() << what;
    return false;
}

void RecordingPrompts::PlaySound(SoundKind sound)
{
    std::lock_guard lock(mutex_);
    sounds_.push_back(sound);
}

void RecordingPrompts::Witness(const Message& message)
{
    std::function<void(const Message&)> witness;
    {
        std::lock_guard lock(mutex_);
        witness = witness_;
    }
    // Outside the lock: the witness may look at the prompts too.
    if (witness)
        witness(message);
}

void RecordingPrompts::SetWitness(std::function<void(const Message&)> witness)
{
    std::lock_guard lock(mutex_);
    witness_ = std::move(witness);
}

void RecordingPrompts::ReportUnexpectedQuestionsTo(FailureReport report)
{
    std::lock_guard lock(mutex_);
    report_ = std::move(report);
}

void RecordingPrompts::AnswerNext(bool yes)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(yes);
}

std::vector<Message> RecordingPrompts::Messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<SoundKind> RecordingPrompts::Sounds() const
{
    std::lock_guard lock(mutex_);
    return sounds_;
}

// Queued answers, the witness and the failure report stay as they are; only the record of messages
// and sounds is emptied.
void RecordingPrompts::Clear()
{
    std::lock_guard lock(mutex_);
    messages_.clear();
    sounds_.clear();
}

std::vector<std::string> RecordingPrompts::Texts() const
{
    std::vector<std::string> texts;
    for (const Message& m : Messages())
        texts.push_back(m.text);
    return texts;
}

}  // namespace qtm::test
