/*
 * Reads and resets the module's diagnostic counters through two tables. kReads gives each
 * CounterGroup its block address, register quantity, progress texts and failure box. ResetOf gives
 * each CounterReset its questions, texts, write address and the document fields it clears.
 * ReadCounters records a successful read in the document's countersRead or restartCountersRead
 * flag, and ResetCounter checks that flag to decide whether to warn first. Both tables are indexed
 * by their enum's value, so their rows must keep the enums' declaration order.
 */
#include "config/counters.h"

#include "base/string_ids.h"
#include "link/block_addresses.h"

namespace qtm {

namespace {

// One group's read: the block address and register quantity, and the string ids of the waiting,
// success and failure progress texts and of the failure message box.
struct ReadRow {
    std::uint16_t address;
    std::uint16_t quantity;
    int wait, done, failed, failureBox;
};

// Indexed by CounterGroup, in the order Rs485, Restarts, OneWire. The restart read of 4 at 0x00C4
// covers the four single counters that the resets write at 0x00C4 to 0x00C7.
constexpr ReadRow kReads[] = {
    {0x00C0, 2, ids::kRs485CountersReading, ids::kRs485CountersRead, ids::kRs485CountersNotRead,
     ids::kRs485CountersNotReadCheck},
    {0x00C4, 4, ids::kRestartCountersReading, ids::kRestartCountersRead, ids::kRestartCountersNotRead,
     ids::kRestartCountersNotReadCheck},
    {0x00C2, 2, ids::kOneWireCountersReading, ids::kOneWireCountersRead, ids::kOneWireCountersNotRead,
     ids::kReadingErrorsNotReadCheck},
};

struct ResetRow {
    // The document flag saying the group was read; while it is false, the reset first asks the
    // warning below.
    bool ModuleDiagnostics::*guard;
    int warning, warningCaption;
    MessageIcon warningIcon;
    int confirm, wait, done, failed, failureBox;
    std::uint16_t address;
    std::uint16_t quantity;
    // The document fields set to kNotRead after a successful reset, so their displays show "---"
    // until the next read.
    std::vector<int ModuleDiagnostics::*> counters;
};

const ResetRow& ResetOf(CounterReset which)
{
    using D = ModuleDiagnostics;
    // Indexed by CounterReset, so the rows follow Rs485, Watchdog, PowerOn, Button, BrownOut,
    // OneWire. The four restart rows share restartCountersRead as their guard.
    static const ResetRow kResets[] = {
        {&D::countersRead, ids::kRs485CountersAskResetUnread, ids::kCaptionWarning, MessageIcon::Warning,
         ids::kRs485CountersAskReset, ids::kRs485CountersResetting, ids::kRs485CountersReset,
         ids::kRs485CountersNotReset, ids::kRs485CountersNotResetCheck, 0x00C0, 2,
         {&D::rs485FrameErrors, &D::rs485ParityErrors}},
        {&D::restartCountersRead, ids::kWatchdogCounterAskResetUnread, ids::kCaptionWarning, MessageIcon::Warning,
         ids::kWatchdogCounterAskReset, ids::kWatchdogCounterResetting, ids::kWatchdogCounterReset,
         ids::kWatchdogCounterNotReset, ids::kWatchdogCounterNotResetCheck, 0x00C4, 1, {&D::wdRestarts}},
        {&D::restartCountersRead, ids::kPowerOnCounterAskResetUnread, ids::kCaptionQuestion, MessageIcon::Question,
         ids::kPowerOnCounterAskReset, ids::kPowerOnCounterResetting, ids::kPowerOnCounterReset,
         ids::kPowerOnCounterNotReset, ids::kPowerOnCounterNotResetCheck, 0x00C5, 1, {&D::poRestarts}},
        {&D::restartCountersRead, ids::kButtonCounterAskResetUnread, ids::kCaptionQuestion, MessageIcon::Question,
         ids::kButtonCounterAskReset, ids::kButtonCounterResetting, ids::kButtonCounterReset,
         ids::kButtonCounterNotReset, ids::kButtonCounterNotResetCheck, 0x00C6, 1, {&D::buttonRestarts}},
        {&D::restartCountersRead, ids::kBrownOutCounterAskResetUnread, ids::kCaptionQuestion, MessageIcon::Question,
         ids::kBrownOutCounterAskReset, ids::kBrownOutCounterResetting, ids::kBrownOutCounterReset,
         ids::kBrownOutCounterNotReset, ids::kBrownOutCounterNotResetCheck, 0x00C7, 1, {&D::boRestarts}},
        {&D::countersRead, ids::kOneWireCountersAskResetUnread, ids::kCaptionWarning, MessageIcon::Error,
         ids::kOneWireCountersAskReset, ids::kOneWireCountersResetting, ids::kOneWireCountersReset,
         ids::kOneWireCountersNotReset, ids::kOneWireCountersNotResetCheck, 0x00C2, 2,
         {&D::oneWireSearchErrors, &D::oneWireReadErrors}},
    };
    return kResets[static_cast<std::size_t>(which)];
}

}  // namespace

CounterReadResult ReadCounters(OperationContext& ctx, CounterGroup group, const CounterReadShown& shown)
{
    const ReadRow& row = kReads[static_cast<std::size_t>(group)];
    ModuleDiagnostics& d = ctx.doc.Diagnostics();
    ctx.OpenProgress(row.wait, 3);
    const bool ok = ctx.Request({fn::kRead, row.address, row.quantity, {}}) == result::kSuccess;
    CounterReadResult out{ok, {}};
    // Only the 1-Wire group closes its progress at a set step (3 when read, 2 when not) and fills
    // diagnostic lines; the other groups finish the progress with the outcome's text.
    const bool oneWire = group == CounterGroup::OneWire;
    if (ok) {
        if (oneWire)
            ctx.CloseProgressAt(row.done, 3);
        else
            ctx.FinishProgress(row.done);
        if (group == CounterGroup::Restarts)
            d.restartCountersRead = true;
        else
            d.countersRead = true;
        if (shown)
            shown(out);
        return out;
    }
    if (oneWire) {
        ctx.CloseProgressAt(row.failed, 2);
        out.diagnosticLines = {ctx.Text(ids::kSearchErrorsNotRead), ctx.Text(ids::kReadingErrorsNotRead)};
    } else {
        ctx.FinishProgress(row.failed);
    }
    // A failed restart read leaves its flag as it was; a failed error-counter read clears the
    // flag the RS485 and the 1-Wire groups share.
    if (group != CounterGroup::Restarts)
        d.countersRead = false;
    if (shown)
        shown(out);
    ctx.ShowReadFailure(row.failureBox);
    return out;
}

bool ResetCounter(OperationContext& ctx, CounterReset which)
{
    const ResetRow& row = ResetOf(which);
    ModuleDiagnostics& d = ctx.doc.Diagnostics();
    // The warning is asked only when the guard flag is false. Answering No to either question
    // returns false before any progress opens or request goes out.
    if (!(d.*row.guard) && !ctx.Ask(row.warning, row.warningCaption, row.warningIcon))
        return false;
    if (!ctx.Ask(row.confirm, ids::kCaptionQuestion, MessageIcon::Question))
        return false;
    ctx.OpenProgress(row.wait, 3);
    // A pair is reset with the document's zero word, a single restart counter with its first byte.
    const auto word =
        which == CounterReset::OneWire ? ctx.doc.GetOneWireCounterWord() : ctx.doc.GetRs485CounterWord();
    // Only the first `quantity` bytes of the word are sent: 2 for a pair, 1 for a restart counter.
    // A watchdog reset therefore writes one byte at 0x00C4.
    const TransactionResult r =
        ctx.Request({fn::kWrite, row.address, row.quantity, std::span<const std::uint8_t>(word.data(), row.quantity)});
    if (r != result::kSuccess) {
        ctx.CloseProgressAt(row.failed, 2);
        ctx.Show(row.failureBox, ids::kCaptionWarning, MessageIcon::Warning);
        return false;
    }
    ctx.CloseProgressAt(row.done, 3);
    // The counters are cleared only after the module accepted the write; on failure the values
    // read earlier remain.
    for (int ModuleDiagnostics::*counter : row.counters)
        d.*counter = kNotRead;
    return true;
}

std::string CounterText(int value)
{
    return value == kNotRead ? "---" : std::to_string(value);
}

}  // namespace qtm
