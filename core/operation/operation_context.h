// What a page's operation works with: the link to the module, the document, the texts, and the
// user through prompts, a progress dialog and pauses that tests may shorten.
#pragma once

#include "base/progress.h"
#include "base/prompts.h"
#include "base/string_table.h"
#include "link/service_link.h"
#include "model/qtm_util_doc.h"

#include <chrono>
#include <functional>
#include <initializer_list>

namespace qtm {

using Pause = std::function<void(std::chrono::milliseconds)>;

// A pause that really waits.
void SleepPause(std::chrono::milliseconds duration);

struct OperationContext {
    CServiceLink& link;
    CQtmUtilDoc& doc;
    const StringTable& strings;
    IPrompts& prompts;
    IProgress& progress;
    Pause pause = SleepPause;

    std::string Text(int id) const { return strings.Text(id); }
    std::string Format(int id, std::initializer_list<FormatArg> args) const;

    // One service request and its reply, reported by the link when it fails.
    TransactionResult Request(const ServiceRequest& request) { return link.Transact(doc, request); }

    // A message box with a caption of the string table.
    void Show(int textId, int captionId, MessageIcon icon, std::initializer_list<FormatArg> args = {});
    // The warning box of a read that failed on the link, which offers the port's diagnosis.
    void ShowReadFailure(int textId, std::initializer_list<FormatArg> args = {});
    // A Yes/No question; true for Yes.
    bool Ask(int textId, int captionId, MessageIcon icon, bool systemModal = false);

    // The progress dialog's opening: create, message, range, position (message and position twice).
    void OpenProgress(int textId, int upper, std::initializer_list<FormatArg> args = {});
    // Closing with message M: M, position 2, M again, 200 ms, position 3, close.
    void FinishProgress(int textId, std::initializer_list<FormatArg> args = {});
    // Closing with message M at position P: M, P, M again, 200 ms, P again, close.
    void CloseProgressAt(int textId, int position, std::initializer_list<FormatArg> args = {});
};

}  // namespace qtm
