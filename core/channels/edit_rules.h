// The channel grid's edit rules: which cells open an editor, which keys they take, and how a
// finished entry is checked and stored into the channel's record.
#pragma once

#include "base/prompts.h"
#include "base/string_table.h"
#include "model/qtm_util_doc.h"

#include <string>

namespace qtm {

struct EditContext {
    CQtmUtilDoc& doc;
    IPrompts& prompts;
    const StringTable& strings;
};

struct EditStart {
    bool open = false;
    bool upperCase = false;  // the editor forces upper-case input
};

EditStart StartEdit(const CQtmUtilDoc& doc, int row, int column);

// Whether the editor of `column` takes the key; a refused key in a number column sounds the error.
bool VerifyKey(IPrompts& prompts, int column, int key);

enum class EditOutcome {
    Refused,    // the editor stays open; the record is unchanged but for its check marks
    Unchanged,  // accepted, nothing to store
    Committed,  // stored: the record is marked modified and the document has unsaved changes
};

// The entered text of a finished edit. The row is redrawn in every case.
EditOutcome FinishEdit(EditContext& ctx, int row, int column, std::string text);

// The check boxes grid::kEnable and grid::kAssigned changed to `value`.
EditOutcome CheckBoxChanged(EditContext& ctx, int row, int column, int value);

// An entry of the DS2408 unit list was picked: `entry` is its number (1 DI, 2 DO), `listText`
// the list's entries. Asks, then sets the sensor type.
EditOutcome UnitPicked(EditContext& ctx, int row, int entry, const std::string& listText);

}  // namespace qtm
