/*
 * Converts between the module's raw register blocks and the model. DecodeConfigBlock copies the
 * 128-byte configuration read block into ModuleConfig through a table of byte offsets plus a few
 * bit-packed bytes. EncodeConfigWriteBlock puts the writable fields back into the 76-byte write
 * block, which mirrors read bytes 16 to 91, so read offset n lands at write offset n - 16. Channel
 * blocks of 24 bytes decode into a ChannelConfig, with limits and correction scaled by the
 * catalogue row for the channel's family and type, and encode back the same way. Config encoding
 * changes only the bytes and bits it covers, so the block it fills should start as read from the
 * module.
 */
#include "model/register_blocks.h"

#include "model/rom_code.h"
#include "model/sensor_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace qtm {

namespace {

// Line format byte: bits 1-2 data bits, bit 3 stop bits, bits 4-5 parity (10 even, 11 odd).
void DecodeLineFormat(std::uint8_t b, int& bytesize, int& stopbits, int& parity)
{
    // Example: 0x26 gives bytesize index 3, stopbits 0 and parity code 10, which is parity 1
    // (even). Code 01 also decodes as 0.
    bytesize = (b >> 1) & 0x03;
    stopbits = (b >> 3) & 0x01;
    const int code = (b >> 4) & 0x03;
    parity = code == 0b10 ? 1 : code == 0b11 ? 2 : 0;
}

std::uint8_t EncodeLineFormat(int bytesize, int stopbits, int parity)
{
    // This is the inverse of DecodeLineFormat, and bits 0, 6 and 7 come out clear. Encoding (3, 0,
    // 1) gives 0x26. Any parity other than 1 or 2 is written as 00.
    const int code = parity == 1 ? 0b10 : parity == 2 ? 0b11 : 0b00;
    return static_cast<std::uint8_t>(((bytesize & 0x03) << 1) | ((stopbits & 0x01) << 3) | (code << 4));
}

std::uint8_t WithBit(std::uint8_t byte, int bit, bool on)
{
    // Only the named bit changes. This lets flag bytes keep the bits that no model field covers.
    return static_cast<std::uint8_t>(on ? byte | (1u << bit) : byte & ~(1u << bit));
}

std::string VersionText(int major, int minor)
{
    char text[16];
    // Example: major 1, minor 5 gives "001.005".
    std::snprintf(text, sizeof text, "%03d.%03d", major, minor);
    return text;
}

// Read block offsets of the plain byte fields, as pointers into the configuration.
struct ByteField {
    std::size_t offset;
    int ModuleConfig::*field;
};

// Each entry copies one read-block byte into an int field unchanged. Offsets 0 to 5 lie below
// kConfigWriteOffset, so they are never written back.
constexpr ByteField kByteFields[] = {
    {0, &ModuleConfig::moduleType},     {2, &ModuleConfig::hwVersionMinor}, {3, &ModuleConfig::hwVersionMajor},
    {4, &ModuleConfig::fwVersionMinor}, {5, &ModuleConfig::fwVersionMajor}, {16, &ModuleConfig::baudrate1},
    {18, &ModuleConfig::frameinterval1}, {27, &ModuleConfig::protocol},     {34, &ModuleConfig::cfgByte34},
    {35, &ModuleConfig::cfgByte35},     {48, &ModuleConfig::cfgByte48},     {49, &ModuleConfig::devaddress},
    {84, &ModuleConfig::cfgByte84},     {85, &ModuleConfig::baudrate2},     {86, &ModuleConfig::tempreadstep},
    {87, &ModuleConfig::dataformat},    {88, &ModuleConfig::cfgByte88},     {89, &ModuleConfig::cfgByte89},
    {91, &ModuleConfig::apcmodetemp},
};

// The low 8 bits of a number truncated toward zero; a number too large to hold gives 0.
std::uint8_t LowByte(double value)
{
    const double t = std::trunc(value);
    if (!std::isfinite(t))
        return 0;
    // Example: -3.7 truncates to -3, fmod gives -3, and adding 256 gives 253 (0xFD), the
    // two's-complement byte. 300.9 gives 44.
    double m = std::fmod(t, 256.0);
    if (m < 0)
        m += 256.0;
    return static_cast<std::uint8_t>(m);
}

// The leading decimal integer of a text, 0 when there is none.
long LeadingInteger(const std::string& text)
{
    // strtol stops at the first non-digit, so "12.9" gives 12 and "abc" gives 0.
    return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

void DecodeConfigBlock(const ConfigReadBlock& b, ModuleConfig& c)
{
    for (const ByteField& f : kByteFields)
        c.*f.field = b[f.offset];
    DecodeLineFormat(b[17], c.bytesize1, c.stopbits1, c.parity1);
    DecodeLineFormat(b[33], c.bytesize2, c.stopbits2, c.parity2);
    c.sysalarmsnd = b[83] & 0x01;
    c.cfgFlag83b1 = (b[83] >> 1) & 0x01;
    c.apcmode = b[90] & 0x01;
    c.singleRead = (b[90] >> 1) & 0x01;
    c.writeThTl = (b[90] >> 2) & 0x01;
    // The version texts are built after the table loop, because they read the version fields it
    // has just set.
    c.hwVersionText = VersionText(c.hwVersionMajor, c.hwVersionMinor);
    c.fwVersionText = VersionText(c.fwVersionMajor, c.fwVersionMinor);
    // A stored count above kMaxGroups is clamped to kMaxGroups, so reads from 114 on stay within
    // groups.
    c.groupCount = std::min<int>(b[113], kMaxGroups);
    for (int i = 0; i < c.groupCount; ++i)
        c.groups[static_cast<std::size_t>(i)] = b[114 + static_cast<std::size_t>(i)];
}

void EncodeConfigWriteBlock(const ModuleConfig& c, ConfigWriteBlock& w)
{
    // Example: 300 becomes 44 and -1 becomes 255.
    auto low8 = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    w[0] = low8(c.baudrate1);
    w[1] = EncodeLineFormat(c.bytesize1, c.stopbits1, c.parity1);
    w[2] = low8(c.frameinterval1);
    w[11] = low8(c.protocol);
    // Until the bus status has been read, byte 16 keeps what the configuration read left there:
    // the module's own value.
    if (c.busStatusByte6)
        w[16] = low8(*c.busStatusByte6);
    w[17] = EncodeLineFormat(c.bytesize2, c.stopbits2, c.parity2);
    w[18] = low8(c.cfgByte34);
    w[19] = low8(c.cfgByte35);
    w[32] = low8(c.cfgByte48);
    w[33] = low8(c.devaddress);
    // Write byte 67 is read byte 83, and only its bits 0 and 1 change. A flag whose value is
    // anything but 1 clears its bit.
    w[67] = WithBit(WithBit(w[67], 0, c.sysalarmsnd == 1), 1, c.cfgFlag83b1 == 1);
    w[68] = low8(c.cfgByte84);
    w[69] = low8(c.baudrate2);
    w[70] = low8(c.tempreadstep);
    w[71] = low8(c.dataformat);
    w[72] = low8(c.cfgByte88);
    w[73] = low8(c.cfgByte89);
    // Write byte 74 is read byte 90, and only its bits 0 to 2 change.
    w[74] = WithBit(WithBit(WithBit(w[74], 0, c.apcmode == 1), 1, c.singleRead == 1), 2, c.writeThTl == 1);
    w[75] = low8(c.apcmodetemp);
}

void DecodeChannelBlock(const ChannelBlock& b, int channel, ChannelConfig& c, CodePage page)
{
    c.index = channel;
    c.sensorfamily = b[1];
    c.sensortype = b[13];
    c.set = b[0] & 0x01;
    c.enable = (b[0] >> 1) & 0x01;
    c.thTlWrite = (b[0] >> 2) & 0x01;

    // The sum reaches 2040 only when all eight ROM bytes are 0xFF. That is how EncodeChannelBlock
    // marks a channel with no sensor.
    const int romSum = std::accumulate(b.begin() + 1, b.begin() + 9, 0);
    if (romSum == 8 * 0xFF) {
        c.sensorsn.clear();
        c.temphi = "0";
        c.templo = "0";
        c.tempoffset = "0.00";
    } else {
        RomCode rom;
        std::copy(b.begin() + 1, b.begin() + 9, rom.begin());
        c.sensorsn = RomCodeText(rom);
        const ChannelScale& s = SensorOf(c.sensorfamily, c.sensortype).scale;
        auto limit = [&](std::uint8_t raw) {
            // Example: raw 0xF6 with signed limits is -10, which with limitFactor 10 gives "-100".
            // Unsigned, the same byte gives 246 times the factor.
            const int v = s.signedLimits ? static_cast<std::int8_t>(raw) : raw;
            return std::to_string(v * s.limitFactor);
        };
        c.temphi = limit(b[9]);
        c.templo = limit(b[10]);
        // Divided in single precision, as the module's own tools do, then printed and trimmed.
        const float correction = static_cast<float>(static_cast<std::int8_t>(b[12])) / static_cast<float>(s.correctionFactor);
        char text[32];
        std::snprintf(text, sizeof text, "%7.2f", static_cast<double>(correction));
        std::string t = text;
        t.erase(0, t.find_first_not_of(' '));
        c.tempoffset = t;
    }
    // Encoding always writes 0x7F here, so a block written by this code reads back as "127".
    c.configByteText = std::to_string(b[11]);
    const auto placeBegin = b.begin() + kPlaceOffset;
    // The place ends at the first zero byte, or after kPlaceLength bytes when there is none.
    const auto placeEnd = std::find(placeBegin, placeBegin + kPlaceLength, 0);
    c.place = DecodeNarrow(std::string(placeBegin, placeEnd), page);
    c.modified = 0;
}

bool EncodeChannelBlock(const ChannelConfig& c, ChannelBlock& b, CodePage page)
{
    // The place is encoded before anything else, so a failure returns with the block untouched.
    const std::optional<std::string> place = EncodeNarrowField(c.place, page, kPlaceLength, kPlaceLength);
    if (!place)
        return false;
    // Byte 14 is kept, and every other byte starts from zero, so no old limit, type or correction
    // survives.
    const std::uint8_t keep14 = b[14];
    b.fill(0);
    b[14] = keep14;
    // Only a serial number of 16 hex digits names a sensor; the ways in make sure of it.
    if (const std::optional<RomCode> rom = RomCodeOfText(c.sensorsn)) {
        // Flags: set is bit 0, enable bit 1, thTlWrite bit 2. For example, set 1, enable 1,
        // thTlWrite 0 gives 3.
        b[0] = static_cast<std::uint8_t>(c.set + 2 * c.enable + 4 * c.thTlWrite);
        std::copy(rom->begin(), rom->end(), b.begin() + 1);
        const ChannelScale& s = SensorOf(c.sensorfamily, c.sensortype).scale;
        // Integer division truncates toward zero; only the low 8 bits travel.
        b[9] = static_cast<std::uint8_t>(LeadingInteger(c.temphi) / s.limitFactor);
        b[10] = static_cast<std::uint8_t>(LeadingInteger(c.templo) / s.limitFactor);
        // Example: "2.5" with correctionFactor 10 gives 25, stored as 0x19.
        const double correction = std::strtod(c.tempoffset.c_str(), nullptr) * s.correctionFactor;
        b[12] = LowByte(correction);
        b[13] = static_cast<std::uint8_t>(c.sensortype);
    } else {
        // With no valid serial number, the ROM bytes become 0xFF, thTlWrite is dropped, and
        // limits, correction and type stay zero.
        b[0] = static_cast<std::uint8_t>(c.set + 2 * c.enable);
        std::fill(b.begin() + 1, b.begin() + 9, 0xFF);
    }
    // Byte 11 is always 0x7F, whatever configByteText holds.
    b[11] = 0x7F;
    std::copy(place->begin(), place->end(), b.begin() + kPlaceOffset);
    return true;
}

}  // namespace qtm
