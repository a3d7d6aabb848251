#include "base/string_table.h"

#include "base/builtin_strings.h"

#include <charconv>

namespace qtm {

namespace {

// Decodes the body of a C string literal starting after its opening quote. Returns the
// position after the closing quote, or npos when the literal is malformed.
std::size_t ReadLiteral(std::string_view line, std::size_t pos, std::string& out)
{
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"')
            return pos;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            break;
        switch (line[pos++]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// The position after at least one blank, or npos when no blank or nothing follows.
std::size_t SkipBlanks(std::string_view line, std::size_t pos)
{
    const std::size_t start = pos;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    return pos == start || pos == line.size() ? std::string_view::npos : pos;
}

}  // namespace

std::optional<StringTable> StringTable::Parse(std::string_view data, std::string* error)
{
    StringTable table;
    int lineNumber = 0;
    auto fail = [&](const char* what) -> std::optional<StringTable> {
        if (error != nullptr)
            *error = "line " + std::to_string(lineNumber) + ": " + what;
        return std::nullopt;
    };
    while (!data.empty()) {
        ++lineNumber;
        const std::size_t end = data.find('\n');
        std::string_view line = data.substr(0, end);
        data = end == std::string_view::npos ? std::string_view{} : data.substr(end + 1);

        std::size_t pos = 0;
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos == line.size() || line[pos] == '#')
            continue;

        int id = 0;
        const auto [idEnd, ec] = std::from_chars(line.data() + pos, line.data() + line.size(), id);
        if (ec != std::errc{} || id <= 0)
            return fail("expected a positive numeric id");
        pos = static_cast<std::size_t>(idEnd - line.data());
        // The English table names each text between the id and the text; the name is for the
        // program's source, so reading skips it.
        pos = SkipBlanks(line, pos);
        if (pos != std::string_view::npos && IsNameStart(line[pos])) {
            while (pos < line.size() && IsNameChar(line[pos]))
                ++pos;
            pos = SkipBlanks(line, pos);
        }
        if (pos == std::string_view::npos || line[pos] != '"')
            return fail("expected a blank and a quoted text after the id");

        std::string text;
        pos = ReadLiteral(line, pos + 1, text);
        if (pos == std::string_view::npos)
            return fail("unterminated text or unknown escape");
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos != line.size())
            return fail("unexpected characters after the text");
        if (!table.texts_.emplace(id, std::move(text)).second)
            return fail("id given twice");
    }
    return table;
}

const StringTable& StringTable::BuiltIn(Language language)
{
    // The data is part of the program and checked by its tests; a table that failed to parse
    // would show every text as its id rather than stop the program.
    static const StringTable english = Parse(kBuiltInEnglishStrings).value_or(StringTable{});
    static const StringTable polish = Parse(kBuiltInPolishStrings).value_or(StringTable{});
    return language == Language::Polish ? polish : english;
}

std::string StringTable::Text(int id) const
{
    const auto it = texts_.find(id);
    return it != texts_.end() ? it->second : "#" + std::to_string(id);
}

std::vector<int> StringTable::Ids() const
{
    std::vector<int> ids;
    ids.reserve(texts_.size());
    for (const auto& entry : texts_)
        ids.push_back(entry.first);
    return ids;
}

}  // namespace qtm
