/*
 * Writes JSON text to a stream piece by piece. Before each value, Separate decides whether ", "
 * goes first, using a stack of per-container "nothing written yet" flags and an after-name flag.
 * Open pushes a flag and Close pops one, so every Begin must be matched by its End. Key sets the
 * after-name flag, so the value that follows gets no comma. Every string goes through JsonString,
 * which decodes and escapes it.
 */
#include "json_writer.h"

#include "base/code_page.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qtm::cli {

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    // JSON is UTF-8: a byte that is not part of a character (a path, a module's text) must not
    // make the whole output unreadable, so it stands as U+FFFD.
    for (const char c : DecodeNarrow(text, CodePage::Utf8)) {
        // Quote, backslash, newline, carriage return and tab get their short escapes.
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

JsonWriter& JsonWriter::Key(std::string_view name)
{
    Separate();
    out_ << JsonString(name) << ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text)
{
    Separate();
    out_ << JsonString(text);
    return *this;
}

JsonWriter& JsonWriter::Decimal(double value)
{
    if (!std::isfinite(value))
        return Null();
    Separate();
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out_.write(text, ec == std::errc{} ? end - text : 0);
    return *this;
}

JsonWriter& JsonWriter::Null()
{
    Separate();
    out_ << "null";
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value)
{
    Separate();
    out_ << (value ? "true" : "false");
    return *this;
}

void JsonWriter::Separate()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A value outside any object or array is a top-level value, and nothing goes before it.
    if (empty_.empty())
        return;
    if (!empty_.back())
        out_ << ", ";
    // After its first member is written, the innermost container is marked as no longer empty, so
    // the next member gets its comma.
    empty_.back() = false;
}

JsonWriter& JsonWriter::Open(char bracket)
{
    Separate();
    out_ << bracket;
    empty_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::Close(char bracket)
{
    // Close does not call Separate, so no comma is written before a closing bracket.
    out_ << bracket;
    empty_.pop_back();
    return *this;
}

}  // namespace qtm::cli
