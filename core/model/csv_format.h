// How a CSV file is written for the spreadsheet that opens it: RFC 4180 (commas, decimal points,
// no byte order mark), or as a spreadsheet set up for Polish opens it with a double click
// (semicolons, decimal commas, UTF-8 told by a byte order mark).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qtm {

struct CsvFormat {
    char separator = ',';
    char decimalMark = '.';
    bool byteOrderMark = false;

    // One field: in quotes, its quotes doubled, when it holds the separator, a quote, a CR or an LF.
    std::string Field(std::string_view text) const;
    // A number's text ("-21.50") with this format's decimal mark; any other text as it is.
    std::string Number(std::string_view text) const;
    // The fields, each as Field() writes it, joined by the separator and ended by CRLF.
    std::string Line(const std::vector<std::string>& fields) const;
    // What a new file starts with before its first line.
    std::string_view FileStart() const;
    // Whether the heading line at the start of an existing file (`start`, its first bytes) was
    // written in this format: its byte order mark and the separator after its first field. A
    // heading of one field shows no separator: its mark alone tells.
    bool WroteHeading(std::string_view start) const;

    bool operator==(const CsvFormat&) const = default;
};

inline constexpr CsvFormat kCsvRfc4180{};
inline constexpr CsvFormat kCsvExcelPl{';', ',', true};

// The formats a user chooses from: the name a command line gives, the text that describes it,
// the file dialog's filter that chooses it.
struct NamedCsvFormat {
    std::string_view name;
    int textId;
    int filterTextId;
    CsvFormat format;
};

extern const std::array<NamedCsvFormat, 2> kCsvFormats;

std::optional<CsvFormat> CsvFormatNamed(std::string_view name);
// The text id of the format's description.
int CsvFormatTextId(const CsvFormat& format);

// The fields of the heading line at `start`, counted as `format` separates them; 0 for no line.
std::size_t CsvHeadingFields(std::string_view start, const CsvFormat& format);

}  // namespace qtm
