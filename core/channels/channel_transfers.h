// Moving channel configurations between the document and the module.
#pragma once

#include "operation/operation_context.h"

#include <functional>

namespace qtm {

// What the channels page hears while a transfer runs, and what it applies afterwards.
struct ChannelPageHooks {
    std::function<void(int row)> redrawRow;  // a record changed
};

struct TransferResult {
    bool ok = false;
    // The state the page's transfer controls take afterwards, when the transfer decides it.
    std::optional<bool> enableControls;
};

// The search and conversion commands, then every channel in use; sets channelsRead.
TransferResult ReadAllChannels(OperationContext& ctx, const ChannelPageHooks& hooks = {});

// Channels from..to; numbers outside the channels in use, or from > to, are refused before
// anything is sent.
TransferResult ReadChannelRange(OperationContext& ctx, int from, int to, const ChannelPageHooks& hooks = {});

// Writes the changed channels after the questions, then converts.
TransferResult SaveChangedChannels(OperationContext& ctx);

// The save after a swap or a move: no confirmation, no conversion. True when all were written.
bool SaveModifiedChannels(OperationContext& ctx);

// The requests of one channel: its configuration block, and its status and measurement.
ServiceRequest ChannelConfigRead(int channel);
ServiceRequest ChannelStatusRead(int channel);

// The fixed message of a channel number outside 0 ... N - 1 (caption "Info", warning icon).
void ShowChannelRangeMessage(OperationContext& ctx, int to, int from);

}  // namespace qtm
