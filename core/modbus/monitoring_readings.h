// The monitoring grid's readings for a recording.
#pragma once

#include "base/reading_recorder.h"
#include "model/modbus_image.h"

#include <vector>

namespace qtm {

class CQtmUtilDoc;

// The channels with data, each as the monitoring grid shows it.
std::vector<Reading> MonitoringReadings(const ModbusImage& image, int channelCount, const StringTable& strings);

// Appends the document's Modbus image as it stands now: a poller's completed cycle.
bool RecordMonitoringCycle(ReadingRecorder& recorder, const CQtmUtilDoc& doc, const StringTable& strings);

}  // namespace qtm
