#include "output.h"

#include "base/version.h"

#include "model/module_config_fields.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace qtm::cli {

namespace {

// The configuration's fields as "name = value" lines, or as the members of a JSON object.
class FieldWriter {
public:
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
    // Null, or "---" in a line, when there is no value.
    void OptionalNumber(std::string_view name, std::optional<int> value)
    {
        if (json_ && value)
            json_->Key(name).Number(*value);
        else if (json_)
            json_->Key(name).Null();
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
            w.OptionalNumber("busStatusByte6", c.busStatusByte6);
    }
    const auto groups = static_cast<std::size_t>(std::clamp(c.groupCount, 0, kMaxGroups));
    w.Bytes("groups", std::span<const int>(c.groups.data(), groups));
    w.Number("channelCount", doc.channelCount);
}

bool IsConfigured(const ChannelConfig& c)
{
    return !c.sensorsn.empty() || !c.place.empty() || c.enable != 0 || c.set != 0;
}

int LastChannel(const CQtmUtilDoc& doc, const ChannelSelection& which)
{
    return which.last < 0 ? doc.channelCount - 1 : std::min(which.last, doc.channelCount - 1);
}

void WriteChannel(JsonWriter& json, const ChannelConfig& c, const ChannelState& s, bool withState)
{
    json.BeginObject();
    json.Key("index").Number(c.index).Key("sensorsn").String(c.sensorsn).Key("place").String(c.place);
    json.Key("temphi").String(c.temphi).Key("templo").String(c.templo).Key("tempoffset").String(c.tempoffset);
    json.Key("enable").Number(c.enable).Key("set").Number(c.set);
    json.Key("sensorfamily").Number(c.sensorfamily).Key("sensortype").Number(c.sensortype);
    if (withState) {
        json.Key("status");
        if (s.status == kStatusNotRead)
            json.Null();
        else
            json.Number(s.status);
        json.Key("value").Number(s.value).Key("valueText").String(s.valueText);
        json.Key("statusLetters").String(s.statusLetters);
    }
    json.Key("modified").Number(c.modified).EndObject();
}

}  // namespace

void WriteVersion(JsonWriter& json)
{
    json.Key("version").String(kVersion);
}

void PrintConfig(std::ostream& out, const CQtmUtilDoc& doc, bool json)
{
    if (!json) {
        FieldWriter lines(out);
        WriteConfigFields(lines, doc);
        return;
    }
    JsonWriter writer(out);
    FieldWriter fields(writer);
    writer.BeginObject();
    WriteVersion(writer);
    WriteConfigFields(fields, doc);
    writer.EndObject();
    out << '\n';
}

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
        WriteChannels(writer, doc, which);
        out << '\n';
        return;
    }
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
        if (!which.configuredOnly || IsConfigured(c))
            WriteChannel(json, c, doc.GetChannelState(i), which.withState);
    }
    json.EndArray();
}

}  // namespace qtm::cli
