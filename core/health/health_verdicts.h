// The verdicts an installation check draws from what it read.
#pragma once

#include "health/health_readings.h"
#include "health/health_report.h"
#include "model/qtm_util_doc.h"

namespace qtm {

// `doc` holds what the check read: the configuration and every channel's configuration.
HealthReport JudgeInstallation(const HealthReadings& readings, const CQtmUtilDoc& doc, const StringTable& strings);

}  // namespace qtm
