/*
 * Rearranges channel records in the document and drives a one-off measurement readout from the
 * module. Swap and move change the records and set the modified mark on each record in the
 * affected span, so that a later save through OfferToSave writes them. RearrangeChannels checks
 * the numbers before changing anything, and ConfirmSpinMove asks, moves, redraws and then offers
 * the save, in that order. ReadMeasurements sends search, conversion and each channel's status
 * read while updating a progress dialog, and stops at the first failed request.
 */
#include "channels/rearrangement.h"

#include "base/string_ids.h"

namespace qtm {

namespace {

constexpr std::chrono::milliseconds kAfterCommand{200};
constexpr std::chrono::milliseconds kAfterReadout{100};

// Shows a final text and position, then closes the progress window; every path of ReadMeasurements
// passes through it once.
void Close(OperationContext& ctx, int textId, int number, int position)
{
    ctx.progress.SetMessage(ctx.Format(textId, {number}));
    ctx.progress.SetPos(position);
    ctx.progress.DestroyWindow();
}

void Step(OperationContext& ctx, int number)
{
    ctx.progress.SetMessage(ctx.Format(ids::kMeasurementsReading, {number}));
    ctx.progress.SetPos(number);
}

}  // namespace

void OfferToSave(OperationContext& ctx)
{
    if (ctx.Ask(ids::kChannelsAskSaveAfterChange, ids::kCaptionQuestion, MessageIcon::Question))
        SaveModifiedChannels(ctx);
}

void SwapChannels(CQtmUtilDoc& doc, int from, int to)
{
    doc.SwapChannelRecords(from, to);
    doc.Channel(from).modified = 1;
    doc.Channel(to).modified = 1;
}

void MoveChannel(CQtmUtilDoc& doc, int from, int to)
{
    if (from == to)
        return;
    doc.MoveChannelRecord(from, to);
    // The whole span between the two positions is marked: moving 5 to 2 marks records 2, 3, 4 and
    // 5.
    for (int k = std::min(from, to); k <= std::max(from, to); ++k)
        doc.Channel(k).modified = 1;
}

bool RearrangeChannels(OperationContext& ctx, Rearrangement kind, int from, int to)
{
    const int n = ctx.doc.channelCount;
    // The same channel twice only beeps, with no message box.
    if (from == to) {
        ctx.prompts.PlaySound(SoundKind::Warning);
        return false;
    }
    // Both numbers must lie in 0 to n-1; with no channels every number is refused.
    if (to < 0 || to > n - 1 || from < 0 || from > n - 1) {
        ShowChannelRangeMessage(ctx, to, from);
        return false;
    }
    if (kind == Rearrangement::Swap)
        SwapChannels(ctx.doc, from, to);
    else
        MoveChannel(ctx.doc, from, to);
    return true;
}

bool ConfirmSpinMove(OperationContext& ctx, int startRow, int selectedRow, const ChannelPageHooks& hooks)
{
    if (!ctx.prompts.AskYesNo({ctx.Format(ids::kChannelsAskMove, {startRow, selectedRow}),
                               ctx.Text(ids::kCaptionQuestion), MessageIcon::Question, false}))
        return false;
    ctx.prompts.PlaySound(SoundKind::Default);
    MoveChannel(ctx.doc, startRow, selectedRow);
    // The user sees the moved sensor before being asked to save it.
    if (hooks.redrawRow) {
        for (int row = std::min(startRow, selectedRow); row <= std::max(startRow, selectedRow); ++row)
            hooks.redrawRow(row);
    }
    OfferToSave(ctx);
    return true;
}

int ReadMeasurements(OperationContext& ctx, const ChannelPageHooks& hooks)
{
    const int n = ctx.doc.channelCount;
    ctx.progress.Create();
    ctx.progress.SetMessage(ctx.Format(ids::kMeasurementsReading, {0}));
    // The range ends at n+3 so that the status steps, placed at i+2 for channel i, stay below the
    // closing position.
    ctx.progress.SetRange(0, n + 3);
    ctx.progress.SetPos(1);
    int result = 0;
    if (ctx.Request({fn::kCommand, command::kSearch, 1, {}}) != qtm::result::kSuccess) {
        Close(ctx, ids::kTemperaturesNotRead, 1, 1);
        result = 1;
    } else {
        Step(ctx, 1);
        ctx.pause(kAfterCommand);
        if (ctx.Request({fn::kCommand, command::kConversion, 1, {}}) != qtm::result::kSuccess) {
            Close(ctx, ids::kMeasurementsNotRead, 2, 2);
            result = 2;
        } else {
            Step(ctx, 2);
            ctx.pause(kAfterCommand);
            // Stops at the first channel whose status read fails; the rows read before it have
            // already been redrawn.
            for (int i = 0; i < n && result == 0; ++i) {
                if (ctx.Request(ChannelStatusRead(i)) != qtm::result::kSuccess) {
                    result = 3;
                    break;
                }
                Step(ctx, i + 2);
                if (hooks.redrawRow)
                    hooks.redrawRow(i);
            }
            // Reached after the loop whether it finished or broke off, so the text is chosen by
            // the result.
            Close(ctx, result == 0 ? ids::kMeasurementsReading : ids::kMeasurementsNotRead, n + 3, n + 3);
        }
    }
    if (result != 0)
        ctx.ShowReadFailure(ids::kMeasurementsNotReadCheck);
    // The pause runs after success as well as after failure.
    ctx.pause(kAfterReadout);
    return result;
}

bool ResetBusController(OperationContext& ctx)
{
    return ctx.Request({fn::kCommand, command::kResetBus, 1, {}}) == result::kSuccess;
}

}  // namespace qtm
