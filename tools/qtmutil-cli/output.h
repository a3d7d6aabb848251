// What the commands print: the configuration and the channels, as text or as JSON.
#pragma once

#include "model/qtm_util_doc.h"

#include <ostream>
#include <string>
#include <string_view>

namespace qtm::cli {

std::string JsonString(std::string_view text);

// Every field of the general configuration by its model name, and the channel count.
void PrintConfig(std::ostream& out, const CQtmUtilDoc& doc, bool json);

// The channels in use that have a sensor or were changed.
void PrintChannels(std::ostream& out, const CQtmUtilDoc& doc, bool json);

}  // namespace qtm::cli
