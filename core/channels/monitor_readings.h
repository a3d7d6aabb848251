// The channel grid's readings for a recording of the sensor monitor.
#pragma once

#include "base/reading_recorder.h"
#include "model/qtm_util_doc.h"

#include <vector>

namespace qtm {

// The channels whose status has been read, each as the channel grid shows it.
std::vector<Reading> ChannelReadings(CQtmUtilDoc& doc, const StringTable& strings);

// Appends the channels as they stand now: a monitor's completed cycle. On the thread that may
// edit the channels' records (the grid's), as their cells are.
bool RecordChannelCycle(ReadingRecorder& recorder, CQtmUtilDoc& doc, const StringTable& strings);

}  // namespace qtm
