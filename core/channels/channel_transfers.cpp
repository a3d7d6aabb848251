/*
 * Moves channel configuration blocks between the document and the module through an
 * OperationContext's requests, showing each step in its progress window. A read first sends the
 * search and conversion commands and waits kAfterConversion. It then reads one configuration block
 * per channel. A save writes each modified record's block and, in SaveChangedChannels, converts
 * afterwards. Every path after the progress window is created ends in Close, and a transfer stops
 * at the first refused request, reporting through the context's prompts.
 */
#include "channels/channel_transfers.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/block_addresses.h"
#include "model/rom_code.h"

namespace qtm {

namespace {

// The pause after a conversion command, before any block is read.
constexpr std::chrono::milliseconds kAfterConversion{200};

TransactionResult Command(OperationContext& ctx, std::uint16_t command)
{
    return ctx.Request({fn::kCommand, command, 1, {}});
}

void Close(OperationContext& ctx, const std::string& text, int position)
{
    ctx.progress.SetMessage(text);
    ctx.progress.SetPos(position);
    ctx.progress.DestroyWindow();
}

void Redraw(const ChannelPageHooks& hooks, int row)
{
    if (hooks.redrawRow)
        hooks.redrawRow(row);
}

int CountModified(const CQtmUtilDoc& doc)
{
    int count = 0;
    // Only a modified value of exactly 1 counts.
    for (int i = 0; i < doc.channelCount; ++i)
        count += doc.Channel(i).modified == 1;
    return count;
}

// Writes every changed record; shows each step. True when all were written.
bool WriteModified(OperationContext& ctx)
{
    int sent = 0;
    bool all = true;
    for (int i = 0; i < ctx.doc.channelCount; ++i) {
        ChannelConfig& c = ctx.doc.Channel(i);
        if (c.modified != 1)
            continue;
        // A serial number that does not parse is reported by channel and unmarked, so it is not
        // retried; an empty one is written.
        if (!c.sensorsn.empty() && !RomCodeOfText(c.sensorsn)) {
            ctx.prompts.ShowMessage(
                {ctx.Format(ids::kChannelSensorSnInvalid, {i}), ctx.Text(ids::kCaptionError), MessageIcon::None, false});
            c.modified = 0;
            all = false;
            continue;
        }
        if (!ctx.doc.BuildChannelBlock(i)) {
            // Nothing stands in for a letter the module cannot hold: the record stays marked.
            std::string refused;
            // EncodeNarrow runs again only to collect the characters the code page refused, for
            // the message.
            EncodeNarrow(c.place, ctx.doc.codePage, &refused);
            ctx.prompts.ShowMessage({ctx.Format(ids::kChannelPlaceNotInCodePage, {i, refused, CodePageName(ctx.doc.codePage)}),
                                     ctx.Text(ids::kCaptionError), MessageIcon::None, false});
            all = false;
            continue;
        }
        // The block just built for record i, taken from the document before the next record is
        // built.
        const ChannelBlock& block = ctx.doc.GetChannelBlock();
        const ServiceRequest write{fn::kWrite, ChannelConfigRead(i).address, kChannelConfigSize, block};
        ++sent;
        // The first failed write ends the loop. Later modified records are not tried, and the
        // progress shows the channel that failed.
        if (ctx.Request(write) != result::kSuccess) {
            // The edit was not written: it stays marked, so that the next save tries again.
            c.modified = 1;
            ctx.progress.SetMessage(ctx.Format(ids::kChannelNotSaved, {i}));
            ctx.progress.SetPos(sent);
            return false;
        }
        ctx.progress.SetMessage(ctx.Format(ids::kChannelsSavingCounted, {i}));
        ctx.progress.SetPos(sent);
    }
    return all;
}

}  // namespace

ServiceRequest ChannelConfigRead(int channel)
{
    // Blocks lie back to back from channelConfigBase: channel 3 is read at base plus three block
    // sizes, cut to 16 bits.
    return {fn::kRead, static_cast<std::uint16_t>(kBlockAddresses.channelConfigBase + kChannelConfigSize * channel),
            kChannelConfigSize, {}};
}

ServiceRequest ChannelStatusRead(int channel)
{
    return {fn::kReadStatus, static_cast<std::uint16_t>(kBlockAddresses.channelStatusBase + kChannelStatusSize * channel),
            kChannelStatusSize, {}};
}

void ShowChannelRangeMessage(OperationContext& ctx, int to, int from)
{
    ctx.prompts.ShowMessage({ctx.Format(ids::kChannelNumberBeyondCount, {to, from, ctx.doc.channelCount - 1}),
                             ctx.Text(ids::kCaptionInfo), MessageIcon::Warning, false});
}

TransferResult ReadAllChannels(OperationContext& ctx, const ChannelPageHooks& hooks)
{
    const int n = ctx.doc.channelCount;
    ctx.progress.Create();
    ctx.progress.SetMessage(ctx.Text(ids::kChannelsReading));
    ctx.progress.SetRange(0, n);
    ctx.progress.SetPos(1);
    // A failed search marks the channels unread and returns with the page's controls disabled. A
    // failed conversion leaves the controls and channelsRead as they were.
    if (Command(ctx, command::kSearch) != result::kSuccess) {
        Close(ctx, ctx.Text(ids::kChannelsNotRead), 0);
        ctx.doc.channelsRead = false;
        ctx.ShowReadFailure(ids::kChannelsNotReadCheck);
        return {false, false};
    }
    if (Command(ctx, command::kConversion) != result::kSuccess) {
        Close(ctx, ctx.Format(ids::kMeasurementsNotRead, {1}), 1);
        return {false, std::nullopt};
    }
    ctx.progress.SetMessage(ctx.Format(ids::kMeasurementsReading, {1}));
    ctx.progress.SetPos(1);
    ctx.pause(kAfterConversion);

    int sent = 0;
    for (int i = 0; i < n; ++i) {
        ++sent;
        // A failed read stops the loop, marks the channels unread and disables the controls.
        if (ctx.Request(ChannelConfigRead(i)) != result::kSuccess) {
            Close(ctx, ctx.Text(ids::kChannelsNotRead), sent);
            ctx.doc.channelsRead = false;
            ctx.ShowReadFailure(ids::kChannelsNotReadCheck);
            return {false, false};
        }
        ctx.progress.SetMessage(ctx.Format(ids::kChannelsReadingCounted, {i}));
        ctx.progress.SetPos(sent);
        Redraw(hooks, i);
    }
    Close(ctx, ctx.Text(ids::kChannelsRead), sent);
    // Only a full pass sets channelsRead, which both saves consult before writing.
    ctx.doc.channelsRead = true;
    return {true, true};
}

TransferResult ReadChannelRange(OperationContext& ctx, int from, int to, const ChannelPageHooks& hooks)
{
    const int n = ctx.doc.channelCount;
    // Negative numbers are refused like numbers past the last channel.
    if (to < 0 || to > n - 1 || from < 0 || from > n - 1) {
        ShowChannelRangeMessage(ctx, to, from);
        return {};
    }
    if (from > to) {
        ctx.Show(ids::kChannelsRangeReversed, ids::kCaptionError, MessageIcon::Error);
        return {};
    }
    ctx.progress.Create();
    ctx.progress.SetMessage(ctx.Text(ids::kChannelsReading));
    // The progress counts the channels of the range: 2 to 5 gives four steps.
    ctx.progress.SetRange(0, to - from + 1);
    ctx.progress.SetPos(1);
    if (Command(ctx, command::kSearch) != result::kSuccess) {
        Close(ctx, ctx.Format(ids::kChannelsNotReadCounted, {0}), 0);
        ctx.ShowReadFailure(ids::kChannelsNotReadCheck);
        return {};
    }
    if (Command(ctx, command::kConversion) != result::kSuccess) {
        Close(ctx, ctx.Format(ids::kMeasurementsNotRead, {1}), 1);
        return {};
    }
    ctx.progress.SetMessage(ctx.Format(ids::kMeasurementsReading, {1}));
    ctx.progress.SetPos(1);
    ctx.pause(kAfterConversion);

    int sent = 0;
    for (int i = from; i <= to; ++i) {
        ++sent;
        if (ctx.Request(ChannelConfigRead(i)) != result::kSuccess) {
            Close(ctx, ctx.Format(ids::kChannelsNotReadCounted, {i}), sent);
            ctx.ShowReadFailure(ids::kChannelsNotReadCheck);
            // Failures here return an empty result: ok false and no decision about the controls. A
            // partial read never changes channelsRead.
            return {};
        }
        ctx.progress.SetMessage(ctx.Format(ids::kChannelsReadingCounted, {i}));
        ctx.progress.SetPos(sent);
        // A channel just read from the module drops its modified mark, so a later save skips it.
        ctx.doc.Channel(i).modified = 0;
        Redraw(hooks, i);
    }
    Close(ctx, ctx.Text(ids::kChannelsRead), sent);
    return {true, true};
}

TransferResult SaveChangedChannels(OperationContext& ctx)
{
    const int n = ctx.doc.channelCount;
    // Declining to overwrite unread channels ends the save before anything is counted or sent.
    if (!ctx.doc.channelsRead &&
        !ctx.Ask(ids::kChannelsAskOverwriteUnread, ids::kCaptionQuestion, MessageIcon::Question))
        return {};
    const int count = CountModified(ctx.doc);
    // With no channels, or no modified record, only the notice is shown.
    if (n <= 0 || count == 0) {
        ctx.Show(ids::kChannelsUnchanged, ids::kCaptionInformation, MessageIcon::Information);
        return {};
    }
    if (!ctx.Ask(ids::kChannelsAskSave, ids::kCaptionQuestion, MessageIcon::Question))
        return {};
    ctx.progress.Create();
    ctx.progress.SetMessage(ctx.Text(ids::kConfigSaving));
    ctx.progress.SetRange(0, count);
    ctx.progress.SetPos(1);
    const bool all = WriteModified(ctx);
    // The conversion command is sent whether or not every record was written.
    if (Command(ctx, command::kConversion) != result::kSuccess) {
        Close(ctx, ctx.Format(ids::kMeasurementsNotRead, {n}), n);
        return {};
    }
    ctx.progress.SetMessage(ctx.Format(ids::kMeasurementsReading, {n}));
    ctx.progress.SetPos(n);
    ctx.pause(kAfterConversion);
    if (all) {
        Close(ctx, ctx.Text(ids::kChannelsSaved), count);
        // Success leaves the controls as they were.
        return {true, std::nullopt};
    }
    Close(ctx, ctx.Text(ids::kChannelsNotSaved), count);
    ctx.Show(ids::kChannelsNotSavedCheck, ids::kCaptionError, MessageIcon::Warning);
    return {};
}

bool SaveModifiedChannels(OperationContext& ctx)
{
    if (!ctx.doc.channelsRead &&
        !ctx.Ask(ids::kChannelsAskOverwriteUnread, ids::kCaptionQuestion, MessageIcon::Question))
        return true;
    // There is no zero-count check: with nothing modified, WriteModified returns true and the
    // saved message is shown.
    const int count = CountModified(ctx.doc);
    ctx.progress.Create();
    ctx.progress.SetMessage(ctx.Text(ids::kConfigSaving));
    ctx.progress.SetRange(0, count);
    ctx.progress.SetPos(1);
    if (WriteModified(ctx)) {
        Close(ctx, ctx.Text(ids::kChannelsSaved), count);
        return true;
    }
    Close(ctx, ctx.Text(ids::kChannelsNotSaved), count);
    ctx.Show(ids::kChannelsNotSavedCheck, ids::kCaptionError, MessageIcon::Warning);
    return false;
}

}  // namespace qtm
