/*
 * Adapts the prompt and progress interfaces to a terminal, using standard error and standard
 * input.
 */
#include "terminal_prompts.h"

#include <iostream>
#include <unistd.h>

namespace qtm::cli {

std::string TerminalText(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR directly before LF is dropped and any other CR becomes LF: "\r\nA\rB" becomes
        // "\nA\nB", then "A\nB" once leading breaks go.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += c == '\r' ? '\n' : c;
    }
    const std::size_t start = out.find_first_not_of('\n');
    return start == std::string::npos ? std::string{} : out.substr(start);
}

void TerminalPrompts::ShowMessage(const Message& message)
{
    std::cerr << message.caption << ": " << TerminalText(message.text) << '\n';
    if (message.offersDiagnosis && !diagnosisHint_.empty())
        std::cerr << diagnosisHint_ << '\n';
}

bool TerminalPrompts::AskYesNo(const Message& question)
{
    std::cerr << question.caption << ": " << TerminalText(question.text) << " [y/N] ";
    if (answerYes_) {
        std::cerr << "y\n";
        return true;
    }
    // Without a terminal on standard input the answer is No, so scripts never block waiting for
    // input.
    if (!isatty(STDIN_FILENO)) {
        std::cerr << "n (no terminal to ask)\n";
        return false;
    }
    std::string answer;
    std::getline(std::cin, answer);
    // Only these exact answers mean yes; an empty line, or end of input, means no.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "t" || answer == "tak";
}

void TerminalProgress::SetMessage(const std::string& text)
{
    const std::string line = TerminalText(text);
    // Empty lines and repeats of the previous one are not printed.
    if (line.empty() || line == last_)
        return;
    last_ = line;
    std::cerr << "... " << line << '\n';
}

}  // namespace qtm::cli
