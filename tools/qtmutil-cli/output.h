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

// Channels first..last (all in use by default), or only those with something configured.
struct ChannelSelection {
    int first = 0;
    int last = -1;            // -1: the last channel in use
    bool configuredOnly = true;
    bool withState = false;   // the measurement as last read
};
void PrintChannels(std::ostream& out, const CQtmUtilDoc& doc, bool json, ChannelSelection which = {});

}  // namespace qtm::cli
