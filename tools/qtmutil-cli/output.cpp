#include "output.h"

#include "model/module_config_fields.h"

#include <algorithm>
#include <cstdio>

namespace qtm::cli {

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

namespace {

// One "name": value pair of an object, or one "name = value" line.
class Writer {
public:
    Writer(std::ostream& out, bool json) : out_(out), json_(json) {}

    void Begin() { out_ << (json_ ? "{" : ""); }
    void End() { out_ << (json_ ? "}\n" : ""); }
    void Field(std::string_view name, const std::string& jsonValue, const std::string& textValue)
    {
        if (json_)
            out_ << (first_ ? "" : ", ") << JsonString(name) << ": " << jsonValue;
        else
            out_ << name << " = " << textValue << '\n';
        first_ = false;
    }
    void Number(std::string_view name, int value) { Field(name, std::to_string(value), std::to_string(value)); }
    void Text(std::string_view name, const std::string& value) { Field(name, JsonString(value), value); }

private:
    std::ostream& out_;
    bool json_;
    bool first_ = true;
};

}  // namespace

void PrintConfig(std::ostream& out, const CQtmUtilDoc& doc, bool json)
{
    const ModuleConfig& c = doc.Config();
    Writer w(out, json);
    w.Begin();
    for (const ModuleConfigField& f : ModuleConfigFields()) {
        w.Number(f.name, c.*f.member);
        if (f.name == "fwVersionMajor") {
            w.Text("hwVersionText", c.hwVersionText);
            w.Text("fwVersionText", c.fwVersionText);
        }
        if (f.name == "protocol") {
            const std::string byte6 = c.busStatusByte6 ? std::to_string(*c.busStatusByte6) : "";
            w.Field("busStatusByte6", c.busStatusByte6 ? byte6 : "null", c.busStatusByte6 ? byte6 : "---");
        }
    }
    std::string groupsJson = "[", groupsText;
    for (int i = 0; i < c.groupCount && i < kMaxGroups; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", c.groups[static_cast<std::size_t>(i)] & 0xFF);
        groupsJson += (i == 0 ? "" : ", ") + std::to_string(c.groups[static_cast<std::size_t>(i)]);
        groupsText += (i == 0 ? "" : " ") + std::string(hex);
    }
    w.Field("groups", groupsJson + "]", groupsText);
    w.Number("channelCount", doc.channelCount);
    w.End();
}

void PrintChannels(std::ostream& out, const CQtmUtilDoc& doc, bool json, ChannelSelection which)
{
    const int last = which.last < 0 ? doc.channelCount - 1 : std::min(which.last, doc.channelCount - 1);
    if (json)
        out << "[";
    bool first = true;
    for (int i = which.first; i <= last; ++i) {
        const ChannelConfig& c = doc.Channel(i);
        if (which.configuredOnly && c.sensorsn.empty() && c.place.empty() && c.enable == 0 && c.set == 0)
            continue;
        const ChannelState s = doc.GetChannelState(i);
        if (json) {
            out << (first ? "" : ", ") << "{\"index\": " << c.index << ", \"sensorsn\": " << JsonString(c.sensorsn)
                << ", \"place\": " << JsonString(c.place) << ", \"temphi\": " << JsonString(c.temphi)
                << ", \"templo\": " << JsonString(c.templo) << ", \"tempoffset\": " << JsonString(c.tempoffset)
                << ", \"enable\": " << c.enable << ", \"set\": " << c.set << ", \"sensorfamily\": " << c.sensorfamily
                << ", \"sensortype\": " << c.sensortype;
            if (which.withState)
                out << ", \"status\": " << (s.status == kStatusNotRead ? std::string("null") : std::to_string(s.status))
                    << ", \"value\": " << s.value << ", \"valueText\": " << JsonString(s.valueText)
                    << ", \"statusLetters\": " << JsonString(s.statusLetters);
            out << ", \"modified\": " << c.modified << "}";
        } else {
            out << i << ": " << (c.sensorsn.empty() ? "-" : c.sensorsn) << "  \"" << c.place << "\"  Lo " << c.templo
                << "  Hi " << c.temphi << "  offset " << c.tempoffset << "  enable " << c.enable << "  assigned "
                << c.set;
            if (which.withState && s.status != kStatusNotRead)
                out << "  status " << s.statusLetters << "  value " << s.value;
            out << (c.modified ? "  (changed)" : "") << '\n';
        }
        first = false;
    }
    if (json)
        out << "]\n";
}

}  // namespace qtm::cli
