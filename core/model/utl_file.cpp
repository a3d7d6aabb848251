/*
 * Reads and writes the .utl configuration, an INI text with a "general" and a "channels" section.
 * The general keys come from one table that drives reading, writing and copying alike. Reading
 * parses the text first and clears the document only once that has worked. Each channel's keys are
 * then checked by ReadChannel against the limits of its sensor's catalogue row, and a rejected
 * value is reported and not stored. Writing loads the existing file so other keys survive, and it
 * aborts before saving if a location cannot be encoded. The modified flags are cleared only after
 * a successful save.
 */
#include "model/utl_file.h"

#include "base/code_page.h"
#include "base/profile_file.h"
#include "base/regular_file.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "model/qtm_util_doc.h"
#include "model/rom_code.h"
#include "model/sensor_catalogue.h"

#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qtm {

namespace {

constexpr const char* kGeneral = "general";
constexpr const char* kChannels = "channels";

// A key name paired with the ModuleConfig int it fills, so the same table serves reading, writing
// and copying.
struct GeneralKey {
    const char* key;
    int ModuleConfig::*field;
};

// In the order they are written.
constexpr GeneralKey kGeneralKeys[] = {
    {"sysalarmsnd", &ModuleConfig::sysalarmsnd},       {"protocol", &ModuleConfig::protocol},
    {"devaddress", &ModuleConfig::devaddress},         {"baudrate1", &ModuleConfig::baudrate1},
    {"bytesize1", &ModuleConfig::bytesize1},           {"parity1", &ModuleConfig::parity1},
    {"stopbits1", &ModuleConfig::stopbits1},           {"frameinterval1", &ModuleConfig::frameinterval1},
    {"baudrate2", &ModuleConfig::baudrate2},           {"dataformat", &ModuleConfig::dataformat},
    {"tempreadstep", &ModuleConfig::tempreadstep},     {"apcmode", &ModuleConfig::apcmode},
    {"apcmodetemp", &ModuleConfig::apcmodetemp},
};


// The channel is zero-padded to two digits: "sensorsn" with channel 3 gives "sensorsn03", and
// channel 100 gives "sensorsn100".
std::string ChannelKey(const char* name, int channel)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s%02d", name, channel);
    return key;
}

class Reader {
public:
    Reader(const CSimpleIniA& ini, IPrompts* prompts, const StringTable& strings)
        : ini_(ini), prompts_(prompts), strings_(strings)
    {
    }

    // `missing` is what callers use for an absent key: "0" for numbers, "" for texts.
    std::string Text(const char* section, const std::string& key, const char* missing) const
    {
        return ProfileText(ini_, section, key.c_str(), missing);
    }

    // Saturated to the model's int: a number too large for it must not wrap into a plausible one
    // (99999999999999999999 would become -1), so that the range checks see it for what it is.
    int Integer(const char* section, const std::string& key) const
    {
        // A text that is no number yields 0 from strtol, and leading digits count, so "12abc"
        // reads as 12.
        const long value = std::strtol(Text(section, key, "0").c_str(), nullptr, 10);
        return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

    // The messages of an invalid channel value exist in Polish only, in both languages.
    void Tell(int textId, std::initializer_list<FormatArg> args, bool errorSound = false) const
    {
        // Without prompts the read goes on silently, and the rejected value keeps its default.
        if (prompts_ == nullptr)
            return;
        if (errorSound)
            prompts_->PlaySound(SoundKind::Error);
        prompts_->ShowMessage({FormatText(strings_.Text(textId), args), strings_.Text(ids::kCaptionAttention),
                               MessageIcon::Warning, false});
    }

private:
    const CSimpleIniA& ini_;
    IPrompts* prompts_;
    const StringTable& strings_;
};

// Fills channel i from its keys. Each value that fails its check is reported, and the field keeps
// what DeleteContents left.
void ReadChannel(const Reader& r, int i, ChannelConfig& c, CodePage page)
{
    c.index = i;
    // A ROM code is 16 hex characters; the first byte of the decoded code is taken as the family.
    const std::string sn = UpperCaseSerial(r.Text(kChannels, ChannelKey("sensorsn", i), ""));
    if (sn.size() == 16) {
        RomCode rom;
        const bool valid = IsRomCodeValid(sn, rom);
        if (valid && IsKnownFamily(rom[0])) {
            c.sensorsn = sn;
            c.sensorfamily = rom[0];
        } else {
            c.sensorsn.clear();
            c.sensorfamily = 0;
            // A code whose check passes but whose family is unknown gets the unsupported-group
            // message; a failed check gets the CRC message.
            r.Tell(valid ? ids::kUtlUnsupportedSensorGroup : ids::kUtlSerialNumberCrcError, {i}, true);
        }
    } else if (!sn.empty()) {
        c.sensorsn.clear();
        r.Tell(ids::kUtlSerialNumberInvalid, {i}, true);
    }

    // The family the file names replaces what the serial check set above, so the range checks
    // below follow the file's family and type.
    c.sensorfamily = r.Integer(kChannels, ChannelKey("sensorfamily", i));
    c.sensortype = r.Integer(kChannels, ChannelKey("sensortype", i));
    c.place = DecodeNarrow(r.Text(kChannels, ChannelKey("place", i), ""), page);

    // SensorOf has a row even for an unknown family, so there are always limits to check against.
    const ChannelLimits& limits = SensorOf(c.sensorfamily, c.sensortype).file;
    const int hi = r.Integer(kChannels, ChannelKey("temphi", i));
    // Both ends are inclusive. For example, 130 against -127..127 is reported and temphi keeps its
    // default.
    if (hi >= limits.lo && hi <= limits.hi)
        c.temphi = std::to_string(hi);
    else
        r.Tell(ids::kUtlHiLimitOutOfRange, {i, limits.lo, limits.hi});
    const int lo = r.Integer(kChannels, ChannelKey("templo", i));
    if (lo >= limits.lo && lo <= limits.hi)
        c.templo = std::to_string(lo);
    else
        r.Tell(ids::kUtlLoLimitOutOfRange, {i, limits.lo, limits.hi});

    // Text that is no number reads as 0.0 and is accepted. "%5.2f" stores 0.5 as " 0.50".
    const double offset = std::strtod(r.Text(kChannels, ChannelKey("tempoffset", i), "0").c_str(), nullptr);
    if (offset >= -limits.correction && offset <= limits.correction)
        c.tempoffset = FormatText("%5.2f", {offset});
    else
        r.Tell(ids::kUtlOffsetOutOfRange, {i, -limits.correction, offset, limits.correction});

    // A missing key reads as 0, so the channel is disabled.
    const int enable = r.Integer(kChannels, ChannelKey("enable", i));
    if (enable == 0 || enable == 1)
        c.enable = static_cast<int>(enable);
    else
        r.Tell(ids::kUtlEnableNotZeroOrOne, {i});
    const int set = r.Integer(kChannels, ChannelKey("set", i));
    if (set == 0 || set == 1)
        c.set = static_cast<int>(set);
    else
        r.Tell(ids::kUtlAssignedNotZeroOrOne, {i});
    // Every channel read is marked modified, whether or not any value was refused.
    c.modified = 1;
}

// A value on one line: a line break inside a text would end the value and start a key.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

}  // namespace

// The read is bounded by kLargestTextFile. On a read failure ReadRegularFile supplies the error
// text.
bool ReadConfigurationFile(CQtmUtilDoc& doc, const std::string& path, IPrompts* prompts, const StringTable& strings,
                           std::string* error)
{
    std::string content;
    if (!ReadRegularFile(path, kLargestTextFile, content, error))
        return false;
    if (!ReadConfigurationText(doc, content, prompts, strings)) {
        if (error != nullptr)
            *error = path + " is not a configuration file";
        return false;
    }
    return true;
}

bool ReadConfigurationText(CQtmUtilDoc& doc, const std::string& content, IPrompts* prompts, const StringTable& strings)
{
    // The SimpleIni flags: not UTF-8, one value per key, and no multi-line values. That last one
    // is why written values go through OneLine.
    CSimpleIniA ini(false, false, false);
    // LoadData reports failure with a negative code; the document has not been touched yet.
    if (ini.LoadData(content) < 0)
        return false;

    doc.DeleteContents();
    const Reader r(ini, prompts, strings);
    ModuleConfig& config = doc.Config();
    // A missing general key reads as 0.
    for (const GeneralKey& k : kGeneralKeys)
        config.*k.field = r.Integer(kGeneral, k.key);
    // The file does not change how many channels the document has.
    for (int i = 0; i < doc.channelCount; ++i)
        ReadChannel(r, i, doc.Channel(i), doc.codePage);
    // loadedFromFile is set here; WriteConfigurationFile sets it false again.
    doc.loadedFromFile = true;
    return true;
}

void CopyFileGeneralValues(const ModuleConfig& from, ModuleConfig& to)
{
    for (const GeneralKey& k : kGeneralKeys)
        to.*k.field = from.*k.field;
}

bool WriteConfigurationFile(CQtmUtilDoc& doc, const std::string& path, std::string* error)
{
    CSimpleIniA ini(false, false, false);
    // Values are written as "key=value", with no spaces around the "=".
    ini.SetSpaces(false);
    // Keep what the file already holds besides our keys.
    if (!LoadProfileForUpdate(ini, path, error))
        return false;

    const ModuleConfig& config = doc.Config();
    // The general keys are written in the order of kGeneralKeys.
    for (const GeneralKey& k : kGeneralKeys)
        ini.SetValue(kGeneral, k.key, std::to_string(config.*k.field).c_str());
    for (int i = 0; i < doc.channelCount; ++i) {
        const ChannelConfig& c = doc.Channel(i);
        std::string refused;
        // A character the code page cannot hold aborts the whole write before saving, so the file
        // stays as it was and the error names that character.
        const std::optional<std::string> place = EncodeNarrow(OneLine(c.place), doc.codePage, &refused);
        if (!place) {
            if (error != nullptr)
                *error = "the location of channel " + std::to_string(i) + " holds the character \"" + refused +
                         "\", which code page " + CodePageName(doc.codePage) + " cannot hold";
            return false;
        }
        // The keys of each channel are written in this order, with the channel suffix added by
        // ChannelKey.
        const std::pair<const char*, std::string> values[] = {
            {"sensorsn", OneLine(c.sensorsn)},
            {"sensorfamily", std::to_string(c.sensorfamily)},
            {"sensortype", std::to_string(c.sensortype)},
            {"place", *place},
            {"temphi", OneLine(c.temphi)},
            {"templo", OneLine(c.templo)},
            {"tempoffset", OneLine(c.tempoffset)},
            {"enable", std::to_string(c.enable)},
            {"set", std::to_string(c.set)},
        };
        for (const auto& [name, value] : values)
            ini.SetValue(kChannels, ChannelKey(name, i).c_str(), value.c_str());
    }

    // When saving fails, the document keeps its modified flags.
    if (!SaveProfile(ini, path, error))
        return false;

    for (int i = 0; i < doc.channelCount; ++i)
        doc.Channel(i).modified = 0;
    doc.loadedFromFile = false;
    doc.modified = false;
    return true;
}

}  // namespace qtm
