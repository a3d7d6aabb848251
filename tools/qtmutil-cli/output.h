// What the commands print: the configuration and the channels, as text or as JSON.
#pragma once

#include "json_writer.h"

#include "model/qtm_util_doc.h"

#include <ostream>
#include <string>
#include <string_view>

namespace qtm::cli {

// The program's version, the first member of every JSON document the commands print.
void WriteVersion(JsonWriter& json);

// Every field of the general configuration by its model name, and the channel count; as JSON
// one object (with the version) and a line end.
void PrintConfig(std::ostream& out, const CQtmUtilDoc& doc, bool json);
// The same object as the next value of `json`.
void WriteConfig(JsonWriter& json, const CQtmUtilDoc& doc);

// Channels first..last (all in use by default), or only those with something configured.
struct ChannelSelection {
    int first = 0;
    int last = -1;            // -1: the last channel in use
    bool configuredOnly = true;
    bool withState = false;   // the measurement as last read
};
// As JSON one array and a line end.
void PrintChannels(std::ostream& out, const CQtmUtilDoc& doc, bool json, ChannelSelection which = {});
// The same array as the next value of `json`.
void WriteChannels(JsonWriter& json, const CQtmUtilDoc& doc, ChannelSelection which = {});

}  // namespace qtm::cli
