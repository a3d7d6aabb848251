// The channel grid's readings for a recording of the sensor monitor.
#pragma once

#include "model/reading_recorder.h"
#include "link/transaction_result.h"
#include "model/qtm_util_doc.h"

#include <vector>

namespace qtm {

// The channels of a monitor's cycle, `reads` its status reads by channel: each channel read as the
// channel grid shows it (none whose status is unknown), each whose read failed as failed.
std::vector<Reading> ChannelReadings(const CQtmUtilDoc& doc, const StringTable& strings,
                                     const std::vector<TransactionResult>& reads);

// Appends a monitor's completed cycle, the channels read as they stand now. On the thread that may
// edit the channels' records (the grid's), as their cells are.
bool RecordChannelCycle(ReadingRecorder& recorder, const CQtmUtilDoc& doc, const StringTable& strings,
                        const std::vector<TransactionResult>& reads);

}  // namespace qtm
