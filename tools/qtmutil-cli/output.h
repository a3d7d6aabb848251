// What the commands print: the configuration and the channels, as text or as JSON.
//
// JSON is for programs: its member names are fixed English identifiers whatever the language,
// numbers are numbers, yes/no are true/false, and a value that could not be had is null with a
// sibling "<name>Reason" that says why in a fixed word. Texts for people are values, never names.
#pragma once

#include "json_writer.h"

#include "config/bus_diagnostics.h"
#include "link/line_settings.h"
#include "model/qtm_util_doc.h"

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace qtm::cli {

// Why a JSON value is null.
namespace reason {
inline constexpr std::string_view kNotRead = "not-read";        // not read from the module (yet)
inline constexpr std::string_view kNoData = "no-data";          // the module has no data for the channel
inline constexpr std::string_view kNoSensor = "no-sensor";      // no serial number that checks
inline constexpr std::string_view kBitPattern = "bit-pattern";  // a switch state, not a quantity: see the text
inline constexpr std::string_view kNotANumber = "not-a-number"; // the record holds a text that is no number
inline constexpr std::string_view kOtherDevice = "other-device"; // not a QTM-502K: it does not tell
}  // namespace reason

// The program's version, the first member of every JSON document the commands print.
void WriteVersion(JsonWriter& json);

// "name": the number, or "name": null and "nameReason": why.
void WriteNumberOr(JsonWriter& json, std::string_view name, std::optional<double> value, std::string_view why);

// A line's settings as an object: baud, dataBits, parity ("n", "e", "o"), stopBits.
void WriteLineSettings(JsonWriter& json, const LineSettings& line);

// "good", "bad" or "plain": how a diagnostic line is marked, in text and in JSON.
std::string_view LineMark(LineColours colours);
// Diagnostic lines as an array of {"text", "state"}.
void WriteDiagnosticLines(JsonWriter& json, std::span<const DiagnosticLine> lines);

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
// As JSON one object (the version and "channels") and a line end.
void PrintChannels(std::ostream& out, const CQtmUtilDoc& doc, bool json, ChannelSelection which = {});
// The channels' array as the next value of `json`.
void WriteChannels(JsonWriter& json, const CQtmUtilDoc& doc, ChannelSelection which = {});

// One line for a completed cycle of the sensor monitor, written out at once for the program
// reading it: the version, the time (UTC), the cycle's number and every channel with its state.
void PrintCycleLine(std::ostream& out, const CQtmUtilDoc& doc, int cycle);

}  // namespace qtm::cli
