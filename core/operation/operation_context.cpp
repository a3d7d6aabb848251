/*
 * Puts into practice the helpers a page's operation uses for messages, questions and the progress
 * dialog, all worded from the string table. The progress methods must be called in order:
 * OpenProgress first, then FinishProgress or CloseProgressAt, which destroy the dialog. Their
 * closing wait goes through the replaceable `pause`.
 */
#include "operation/operation_context.h"

#include "base/string_ids.h"
#include "base/text_format.h"

#include <thread>

namespace qtm {

namespace {

// The wait before the final position and close, in both closings; it goes through `pause`, so
// tests can shorten it.
constexpr std::chrono::milliseconds kClosingPause{200};

}  // namespace

void SleepPause(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

// Looks up the text by id and fills in `args` with FormatText.
std::string OperationContext::Format(int id, std::initializer_list<FormatArg> args) const
{
    return FormatText(strings.Text(id), args);
}

void OperationContext::Show(int textId, int captionId, MessageIcon icon, std::initializer_list<FormatArg> args)
{
    prompts.ShowMessage({Format(textId, args), Text(captionId), icon, false});
}

void OperationContext::ShowReadFailure(int textId, std::initializer_list<FormatArg> args)
{
    // Always uses the warning caption and icon. The added true field is what sets this box apart
    // from Show's.
    prompts.ShowMessage({Format(textId, args), Text(ids::kCaptionWarning), MessageIcon::Warning, false, true});
}

// The question takes no format arguments; its text is used as the string table gives it.
bool OperationContext::Ask(int textId, int captionId, MessageIcon icon, bool systemModal)
{
    return prompts.AskYesNo({Text(textId), Text(captionId), icon, systemModal});
}

// Creates the dialog, then sets message, range and position 1. The message and the position are
// each set twice.
void OperationContext::OpenProgress(int textId, int upper, std::initializer_list<FormatArg> args)
{
    const std::string text = Format(textId, args);
    progress.Create();
    progress.SetMessage(text);
    progress.SetRange(0, upper);
    progress.SetPos(1);
    progress.SetMessage(text);
    progress.SetPos(1);
}

// With upper 3 from OpenProgress, positions 1, 2 and 3 are a third, two thirds and all of the
// range.
void OperationContext::FinishProgress(int textId, std::initializer_list<FormatArg> args)
{
    const std::string text = Format(textId, args);
    progress.SetMessage(text);
    progress.SetPos(2);
    progress.SetMessage(text);
    pause(kClosingPause);
    progress.SetPos(3);
    progress.DestroyWindow();
}

// The position is set before and again after the pause; the dialog is destroyed at the end.
void OperationContext::CloseProgressAt(int textId, int position, std::initializer_list<FormatArg> args)
{
    const std::string text = Format(textId, args);
    progress.SetMessage(text);
    progress.SetPos(position);
    progress.SetMessage(text);
    pause(kClosingPause);
    progress.SetPos(position);
    progress.DestroyWindow();
}

}  // namespace qtm
