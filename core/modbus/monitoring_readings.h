// The monitoring grid's readings for a recording.
#pragma once

#include "model/reading_recorder.h"
#include "modbus/modbus_poller.h"
#include "model/modbus_image.h"

#include <vector>

namespace qtm {

class CQtmUtilDoc;

// The channels with data that a poller's cycle asked for, `cycle` how its requests went: each
// channel whose value, unit and status were read as the monitoring grid shows it, each whose
// read failed as failed.
std::vector<Reading> MonitoringReadings(const ModbusImage& image, int channelCount, const StringTable& strings,
                                        const std::vector<PollOutcome>& cycle);

// Appends a poller's completed cycle from the document's Modbus image as it stands now.
bool RecordMonitoringCycle(ReadingRecorder& recorder, const CQtmUtilDoc& doc, const StringTable& strings,
                           const std::vector<PollOutcome>& cycle);

}  // namespace qtm
