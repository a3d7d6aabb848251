// Swapping and moving sensors between channels, reading the measurements, resetting the bus.
#pragma once

#include "channels/channel_transfers.h"

namespace qtm {

// The records themselves, with their modified marks.
void SwapChannels(CQtmUtilDoc& doc, int from, int to);
void MoveChannel(CQtmUtilDoc& doc, int from, int to);

enum class Rearrangement { Swap, Move };

// The swap and move buttons: checks the numbers and rearranges. False when nothing was
// rearranged (the same channel twice only beeps; a number outside the channels is refused).
bool RearrangeChannels(OperationContext& ctx, Rearrangement kind, int from, int to);

// After a rearrangement: asks whether to save the channels and on Yes writes the changed ones.
void OfferToSave(OperationContext& ctx);

// The spin beside the grid let go on another row: asks whether to move, then moves, redraws the
// moved rows and offers to save.
bool ConfirmSpinMove(OperationContext& ctx, int startRow, int selectedRow, const ChannelPageHooks& hooks = {});

// Search, conversion and every channel's status. 0 done, or 1, 2, 3 by the step that failed
// (search, conversion, status reads); a failure is followed by a warning box.
int ReadMeasurements(OperationContext& ctx, const ChannelPageHooks& hooks = {});

// The bus controller reset command. True when the module took it.
bool ResetBusController(OperationContext& ctx);

}  // namespace qtm
