/*
 * Writes CSV fields, numbers and lines in one of the named formats, and checks the heading line of
 * an existing file against a format before rows are appended to it. Field quotes text only when it
 * holds a special character, Number swaps the point only in plain decimals, and Line joins fields.
 * HeadingLine and Unquoted find the separators outside quotes in the first line for WroteHeading
 * and CsvHeadingFields.
 */
#include "model/csv_format.h"

#include "base/string_ids.h"

#include <algorithm>
#include <cctype>

namespace qtm {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Digits, a sign before them allowed, and a fraction after a point.
bool IsDecimal(std::string_view text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    // Example: "-21.50" and "7" pass; ".5" and "21." fail, since each side of the point needs a
    // digit.
    return IsDigits(text.substr(0, point)) && (point == std::string_view::npos || IsDigits(text.substr(point + 1)));
}

// The heading line after the byte order mark, if any, without its line end.
std::string_view HeadingLine(std::string_view start)
{
    if (start.starts_with(kByteOrderMark))
        start.remove_prefix(kByteOrderMark.size());
    // With no line end, find gives npos and substr keeps the whole start as the heading.
    start = start.substr(0, start.find('\n'));
    if (start.ends_with('\r'))
        start.remove_suffix(1);
    return start;
}

// The positions of the line's characters outside quotes that are one of `marks`.
std::vector<std::size_t> Unquoted(std::string_view line, std::string_view marks)
{
    std::vector<std::size_t> found;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A doubled quote inside a field flips the state twice, so it leaves it unchanged.
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && marks.find(line[i]) != std::string_view::npos)
            found.push_back(i);
    }
    return found;
}

}  // namespace

const std::array<NamedCsvFormat, 2> kCsvFormats = {{
    {"rfc4180", ids::kCsvFormatRfc4180, ids::kRecordFileFilter, kCsvRfc4180},
    {"excel-pl", ids::kCsvFormatExcelPl, ids::kRecordFileFilterExcelPl, kCsvExcelPl},
}};

std::string CsvFormat::Field(std::string_view text) const
{
    const char special[] = {separator, '"', '\r', '\n'};
    if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    // Example: a"b becomes "a""b".
    return quoted + '"';
}

std::string CsvFormat::Number(std::string_view text) const
{
    std::string number(text);
    // Only a whole decimal is changed, so text like "1.2.3" keeps its points.
    if (IsDecimal(text))
        std::replace(number.begin(), number.end(), '.', decimalMark);
    return number;
}

std::string CsvFormat::Line(const std::vector<std::string>& fields) const
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0)
            line += separator;
        line += Field(fields[i]);
    }
    return line + "\r\n";
}

std::string_view CsvFormat::FileStart() const
{
    return byteOrderMark ? kByteOrderMark : std::string_view{};
}

bool CsvFormat::WroteHeading(std::string_view start) const
{
    const std::string_view line = HeadingLine(start);
    const std::vector<std::size_t> separators = Unquoted(line, ",;");
    // Both separators are looked for, so a heading written with the other format's separator is
    // found and rejected rather than read as one field.
    return start.starts_with(kByteOrderMark) == byteOrderMark &&
           (separators.empty() || line[separators.front()] == separator);
}

std::optional<CsvFormat> CsvFormatNamed(std::string_view name)
{
    for (const NamedCsvFormat& named : kCsvFormats)
        if (named.name == name)
            return named.format;
    return std::nullopt;
}

int CsvFormatTextId(const CsvFormat& format)
{
    const auto named = std::find_if(kCsvFormats.begin(), kCsvFormats.end(),
                                    [&](const NamedCsvFormat& n) { return n.format == format; });
    // A format matching no named one is described as RFC 4180.
    return named != kCsvFormats.end() ? named->textId : ids::kCsvFormatRfc4180;
}

std::size_t CsvHeadingFields(std::string_view start, const CsvFormat& format)
{
    const std::string_view line = HeadingLine(start);
    // Example: a;"b;c";d counted with ';' has two unquoted separators, so 3 fields.
    return line.empty() ? 0 : Unquoted(line, std::string_view(&format.separator, 1)).size() + 1;
}

}  // namespace qtm
