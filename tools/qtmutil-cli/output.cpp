/*
 * Renders the configuration and channels either as "name = value" lines or as JSON. FieldWriter
 * lets WriteConfigFields feed both forms, choosing by the pointer it was built with. Print
 * functions write a whole JSON document, version first, ending in a line break; Write functions
 * emit just a value into a caller's writer, so they can be nested.
 */
#include "output.h"

#include "terminal_prompts.h"

#include "base/cvstring.h"
#include "base/text_format.h"
#include "base/version.h"

#include "channels/cell_rules.h"
#include "modbus/bus_scan.h"
#include "model/module_config_fields.h"
#include "model/reading_recorder.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace qtm::cli {

namespace {

// The configuration's fields as "name = value" lines, or as the members of a JSON object.
class FieldWriter {
public:
    // Exactly one of the two pointers is set; json_ being non-null selects the JSON form in every
    // method.
    explicit FieldWriter(std::ostream& lines) : lines_(&lines) {}
    explicit FieldWriter(JsonWriter& json) : json_(&json) {}

    void Number(std::string_view name, int value)
    {
        if (json_)
            json_->Key(name).Number(value);
        else
            *lines_ << name << " = " << value << '\n';
    }
    void Text(std::string_view name, const std::string& value)
    {
        if (json_)
            json_->Key(name).String(value);
        else
            *lines_ << name << " = " << value << '\n';
    }
    // Null and why, or "---" in a line, when there is no value.
    void OptionalNumber(std::string_view name, std::optional<int> value, std::string_view why)
    {
        if (json_)
            WriteNumberOr(*json_, name, value, why);
        else
            *lines_ << name << " = " << (value ? std::to_string(*value) : "---") << '\n';
    }
    // A JSON array of numbers, or the bytes in hex in a line.
    void Bytes(std::string_view name, std::span<const int> values)
    {
        if (json_) {
            json_->Key(name).BeginArray();
            for (const int v : values)
                json_->Number(v);
            json_->EndArray();
            return;
        }
        *lines_ << name << " = ";
        // Each value is masked to its low byte, so 300 prints as 2C; values are separated by
        // single spaces.
        for (std::size_t i = 0; i < values.size(); ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", values[i] & 0xFF);
            *lines_ << (i == 0 ? "" : " ") << hex;
        }
        *lines_ << '\n';
    }

private:
    std::ostream* lines_ = nullptr;
    JsonWriter* json_ = nullptr;
};

// Walks the field table in order and inserts the two version texts right after fwVersionMajor and
// busStatusByte6 after protocol, so those extra members appear only if the table has those names.
void WriteConfigFields(FieldWriter& w, const CQtmUtilDoc& doc)
{
    const ModuleConfig& c = doc.Config();
    for (const ModuleConfigField& f : ModuleConfigFields()) {
        w.Number(f.name, c.*f.member);
        if (f.name == "fwVersionMajor") {
            w.Text("hwVersionText", c.hwVersionText);
            w.Text("fwVersionText", c.fwVersionText);
        }
        if (f.name == "protocol")
            w.OptionalNumber("busStatusByte6", c.busStatusByte6, reason::kNotRead);
    }
    // Clamping the count keeps the span within kMaxGroups entries: a count of -3 writes an empty
    // array, one above kMaxGroups writes kMaxGroups bytes.
    const auto groups = static_cast<std::size_t>(std::clamp(c.groupCount, 0, kMaxGroups));
    w.Bytes("groups", std::span<const int>(c.groups.data(), groups));
    w.Number("channelCount", doc.channelCount);
}

// A channel counts as configured when it has a serial number or place text, or a nonzero enable or
// set flag.
bool IsConfigured(const ChannelConfig& c)
{
    return !c.sensorsn.empty() || !c.place.empty() || c.enable != 0 || c.set != 0;
}

int LastChannel(const CQtmUtilDoc& doc, const ChannelSelection& which)
{
    // Any negative last means the final channel, and a larger one is cut down: with 8 channels,
    // last 20 gives 7. With no channels the result is -1 and loops over it run zero times.
    return which.last < 0 ? doc.channelCount - 1 : std::min(which.last, doc.channelCount - 1);
}

// A limit or correction as the record keeps it, a decimal text.
void WriteDecimal(JsonWriter& json, std::string_view name, const std::string& text)
{
    // The text is trimmed and accepted across the whole double range; when parsing fails the
    // member is null with kNotANumber.
    double value = 0;
    const bool number = CVString(Trimmed(text)).ToDoubleInRange(std::numeric_limits<double>::lowest(),
                                                                std::numeric_limits<double>::max(), value);
    WriteNumberOr(json, name, number ? std::optional<double>(value) : std::nullopt, reason::kNotANumber);
}

// The measurement as last read: the status word and its letters, the value in the sensor's units
// and raw, and the value as the grid shows it.
void WriteChannelState(JsonWriter& json, const ChannelConfig& c, const ChannelState& s)
{
    // kStatusNotRead marks a channel with no measurement yet; then status, value and valueRaw are
    // all null with kNotRead.
    const bool read = s.status != kStatusNotRead;
    WriteNumberOr(json, "status", read ? std::optional<double>(s.status) : std::nullopt, reason::kNotRead);
    json.Key("statusLetters").String(s.statusLetters);
    std::optional<double> value;
    std::string_view why = reason::kNotRead;
    // The reason is picked in order: not read, then a serial that fails RomCodeCheck, then a
    // reading ScaledValue cannot turn into a quantity; value stays empty in each of these cases.
    if (read && !RomCodeCheck(c.sensorsn))
        why = reason::kNoSensor;
    else if (read && !(value = ScaledValue(c.sensorfamily, c.sensortype, s.value)))
        why = reason::kBitPattern;
    WriteNumberOr(json, "value", value, why);
    WriteNumberOr(json, "valueRaw", read ? std::optional<double>(s.value) : std::nullopt, reason::kNotRead);
    json.Key("valueText").String(Trimmed(s.valueText));
}

void WriteChannel(JsonWriter& json, const ChannelConfig& c, const ChannelState& s, bool withState)
{
    json.BeginObject();
    json.Key("index").Number(c.index).Key("sensorsn").String(c.sensorsn).Key("place").String(c.place);
    WriteDecimal(json, "temphi", c.temphi);
    WriteDecimal(json, "templo", c.templo);
    WriteDecimal(json, "tempoffset", c.tempoffset);
    json.Key("enable").Bool(c.enable != 0).Key("set").Bool(c.set != 0);
    json.Key("sensorfamily").Number(c.sensorfamily).Key("sensortype").Number(c.sensortype);
    if (withState)
        WriteChannelState(json, c, s);
    json.Key("modified").Bool(c.modified != 0).EndObject();
}

}  // namespace

void WriteVersion(JsonWriter& json)
{
    json.Key("version").String(kVersion);
}

void WriteNumberOr(JsonWriter& json, std::string_view name, std::optional<double> value, std::string_view why)
{
    if (value) {
        json.Key(name).Number(*value);
        return;
    }
    // Absent values give two members, e.g. "value": null followed by "valueReason": "no-sensor".
    json.Key(name).Null().Key(std::string(name) + "Reason").String(why);
}

void WriteLineSettings(JsonWriter& json, const LineSettings& line)
{
    json.BeginObject().Key("baud").Number(line.baudRate).Key("dataBits").Number(static_cast<int>(line.dataBits));
    json.Key("parity").String(std::string(1, ParityLetter(line.parity)));
    json.Key("stopBits").Number(line.stopBits == StopBits::Two ? 2 : 1).EndObject();
}

std::string_view LineMark(LineColours colours)
{
    return colours == LineColours::Good ? "good" : colours == LineColours::Bad ? "bad" : "plain";
}

void WriteDiagnosticLines(JsonWriter& json, std::span<const DiagnosticLine> lines)
{
    json.BeginArray();
    for (const DiagnosticLine& l : lines) {
        json.BeginObject().Key("text").String(TerminalText(l.text)).Key("state").String(LineMark(l.colours));
        json.EndObject();
    }
    json.EndArray();
}

void PrintConfig(std::ostream& out, const CQtmUtilDoc& doc, bool json)
{
    if (!json) {
        FieldWriter lines(out);
        WriteConfigFields(lines, doc);
        return;
    }
    JsonWriter writer(out);
    // The FieldWriter shares writer, so the fields land inside the object opened next, after the
    // version.
    FieldWriter fields(writer);
    writer.BeginObject();
    WriteVersion(writer);
    WriteConfigFields(fields, doc);
    writer.EndObject();
    out << '\n';
}

// Unlike PrintConfig it writes no version, for embedding the object in a larger document.
void WriteConfig(JsonWriter& json, const CQtmUtilDoc& doc)
{
    FieldWriter w(json);
    json.BeginObject();
    WriteConfigFields(w, doc);
    json.EndObject();
}

void PrintChannels(std::ostream& out, const CQtmUtilDoc& doc, bool json, ChannelSelection which)
{
    if (json) {
        JsonWriter writer(out);
        writer.BeginObject();
        WriteVersion(writer);
        writer.Key("channels");
        WriteChannels(writer, doc, which);
        writer.EndObject();
        out << '\n';
        return;
    }
    // The text form applies configuredOnly itself and shows the measurement only when withState is
    // set and the channel has been read.
    for (int i = which.first; i <= LastChannel(doc, which); ++i) {
        const ChannelConfig& c = doc.Channel(i);
        if (which.configuredOnly && !IsConfigured(c))
            continue;
        const ChannelState s = doc.GetChannelState(i);
        out << i << ": " << (c.sensorsn.empty() ? "-" : c.sensorsn) << "  \"" << c.place << "\"  Lo " << c.templo
            << "  Hi " << c.temphi << "  offset " << c.tempoffset << "  enable " << c.enable << "  assigned " << c.set;
        if (which.withState && s.status != kStatusNotRead)
            out << "  status " << s.statusLetters << "  value " << s.value;
        out << (c.modified ? "  (changed)" : "") << '\n';
    }
}

void WriteChannels(JsonWriter& json, const CQtmUtilDoc& doc, ChannelSelection which)
{
    json.BeginArray();
    for (int i = which.first; i <= LastChannel(doc, which); ++i) {
        const ChannelConfig& c = doc.Channel(i);
        // Skipped channels leave no entry, so array positions need not match channel numbers; each
        // object carries c.index.
        if (!which.configuredOnly || IsConfigured(c))
            WriteChannel(json, c, doc.GetChannelState(i), which.withState);
    }
    json.EndArray();
}

void PrintCycleLine(std::ostream& out, const CQtmUtilDoc& doc, int cycle)
{
    JsonWriter json(out);
    json.BeginObject();
    WriteVersion(json);
    json.Key("time").String(UtcTimestamp(std::chrono::system_clock::now())).Key("cycle").Number(cycle);
    json.Key("channels");
    // The selection {0, -1, false, true} covers every channel, configured or not, with its
    // last-read state.
    WriteChannels(json, doc, {0, -1, false, true});
    json.EndObject();
    // std::endl flushes the stream so a program reading the output sees each cycle as soon as it
    // completes.
    out << std::endl;
}

}  // namespace qtm::cli
