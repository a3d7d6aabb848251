/*
 * Converts text between the program's UTF-8 and the code page chosen for the module's texts: 1250,
 * 1252 or UTF-8 itself. Decoding never fails. A single-byte page maps each byte above 0x7F through
 * its 128-entry table, and the UTF-8 page copies valid sequences and turns each bad byte into
 * U+FFFD. Encoding goes the other way with a linear search of the same table. A text that holds a
 * character the page cannot represent, or invalid UTF-8, is refused whole. Encoding a field also
 * cuts the text to a character count and a byte capacity.
 */
#include "base/code_page.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace qtm {

namespace {

using HighHalf = std::array<char16_t, 128>;  // bytes 0x80-0xFF; the lower half is ASCII

// Undefined bytes (0x81, 0x83, 0x88, 0x90, 0x98) stand as the C1 control of their number.
constexpr HighHalf kWindows1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand as the C1 control of their number.
constexpr HighHalf kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// U+FFFD, the Unicode replacement character, is written in place of each byte that starts no valid
// UTF-8 sequence.
constexpr char32_t kReplacement = 0xFFFD;

// A null table tells callers to take the UTF-8 path. The final return is reached only for a value
// outside the enumeration.
const HighHalf* TableOf(CodePage page)
{
    switch (page) {
    case CodePage::Windows1250: return &kWindows1250;
    case CodePage::Windows1252: return &kWindows1252;
    case CodePage::Utf8: return nullptr;
    }
    return nullptr;
}

// Encodes one code point as one to four UTF-8 bytes. For example, U+00E9 is below 0x800, so it
// gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c)
{
    auto put = [&](unsigned v) { out += static_cast<char>(v); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// The UTF-8 sequence at `pos`: its code point and length; nothing for a byte that starts no
// valid, shortest sequence of a scalar value.
struct Sequence {
    char32_t code;
    std::size_t length;
};

// The caller must pass pos < s.size(), because the lead byte is read unchecked. Lead bytes 0xC0
// and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 would exceed U+10FFFF,
// so both are refused here.
std::optional<Sequence> NextSequence(std::string_view s, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[pos + i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return Sequence{lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused.
    if (pos + length > s.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // The minimum is indexed by length. For example, E0 80 80 decodes to 0, which is below 0x800,
    // so this overlong form is refused, as are the surrogates D800 to DFFF.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return Sequence{code, length};
}

// A byte's value is 0x80 plus the code point's index in the table. Because undefined bytes hold
// their own C1 value, U+0081 encodes back to 0x81.
std::optional<std::uint8_t> ByteOf(char32_t code, const HighHalf& table)
{
    if (code < 0x80)
        return static_cast<std::uint8_t>(code);
    const auto at = std::find(table.begin(), table.end(), code);
    if (at == table.end())
        return std::nullopt;
    return static_cast<std::uint8_t>(0x80 + (at - table.begin()));
}

// At most `characters` characters in at most `capacity` bytes. Every character is checked, kept
// or not: a text the page cannot hold is refused whole, naming its first such character.
std::optional<std::string> Encode(std::string_view utf8, CodePage page, std::size_t characters, std::size_t capacity,
                                  std::string* refused)
{
    const HighHalf* table = TableOf(page);
    std::string out;
    bool full = false;
    // n counts characters. The loop keeps running after the output is full, so that later
    // characters are still checked.
    for (std::size_t pos = 0, n = 0; pos < utf8.size(); ++n) {
        const auto seq = NextSequence(utf8, pos);
        std::optional<std::uint8_t> single;
        if (seq && table != nullptr)
            single = ByteOf(seq->code, *table);
        if (!seq || (table != nullptr && !single)) {
            // On refusal, the offending character's bytes are reported, or a single byte when
            // there is no valid sequence.
            if (refused != nullptr)
                *refused = utf8.substr(pos, seq ? seq->length : 1);
            return std::nullopt;
        }
        // The single byte is viewed in place in the optional, which stays alive until it is
        // appended.
        const std::string_view bytes = single ? std::string_view(reinterpret_cast<const char*>(&*single), 1)
                                              : utf8.substr(pos, seq->length);
        // Once set, full stays set, so a later shorter character never fills a gap. For example,
        // "ab€c" with 3 characters and 4 bytes gives "ab": the euro sign would make 5 bytes, and c
        // is then dropped.
        full = full || n >= characters || out.size() + bytes.size() > capacity;
        if (!full)
            out += bytes;
        pos += seq->length;
    }
    return out;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

// Names are compared in lower case. An unknown name gives nothing, and callers such as the
// settings reader then keep their default.
std::optional<CodePage> ParseCodePage(std::string_view name)
{
    const std::string n = Lower(name);
    if (n == "1250" || n == "cp1250" || n == "windows-1250")
        return CodePage::Windows1250;
    if (n == "1252" || n == "cp1252" || n == "windows-1252")
        return CodePage::Windows1252;
    if (n == "utf-8" || n == "utf8" || n == "65001")
        return CodePage::Utf8;
    return std::nullopt;
}

// Each name returned here parses back to the same page through ParseCodePage. The final return
// covers only values outside the enumeration.
const char* CodePageName(CodePage page)
{
    switch (page) {
    case CodePage::Windows1250: return "1250";
    case CodePage::Windows1252: return "1252";
    case CodePage::Utf8: return "utf-8";
    }
    return "1250";
}

std::string DecodeNarrow(std::string_view bytes, CodePage page)
{
    std::string out;
    // Each input byte gives at least one output byte, so the input size is a lower bound for the
    // output.
    out.reserve(bytes.size());
    const HighHalf* table = TableOf(page);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto b = static_cast<std::uint8_t>(bytes[pos]);
        if (table != nullptr) {
            AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{(*table)[b - 0x80u]});
            ++pos;
        } else if (const auto seq = NextSequence(bytes, pos)) {
            out.append(bytes.substr(pos, seq->length));
            pos += seq->length;
        } else {
            AppendUtf8(out, kReplacement);
            ++pos;
        }
    }
    return out;
}

// Both limits equal the input's size, and neither can be reached: encoding never yields more bytes
// or characters than the input has. So this only refuses and never cuts.
std::optional<std::string> EncodeNarrow(std::string_view utf8, CodePage page, std::string* refused)
{
    return Encode(utf8, page, utf8.size(), utf8.size(), refused);
}

// Cuts silently to the field's limits and reports no refused character.
std::optional<std::string> EncodeNarrowField(std::string_view utf8, CodePage page, std::size_t characters,
                                             std::size_t capacity)
{
    return Encode(utf8, page, characters, capacity, nullptr);
}

}  // namespace qtm
