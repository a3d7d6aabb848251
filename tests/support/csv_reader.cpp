/*
 * Parses strict CSV in one pass. A field is either quoted, with a doubled quote standing for one
 * quote, or bare, running up to the separator, CR, LF or a quote. After each field only the
 * separator or CRLF may follow. Any other byte, an unclosed quote, or text not ending in CRLF
 * fails the whole parse; empty text gives no rows.
 */
#include "csv_reader.h"

namespace qtm::test {

std::optional<CsvRows> ParseCsv(std::string_view text, char separator)
{
    CsvRows rows;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;  // an unclosed quote
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
        } else {
            // A quote inside a bare field stops the field here, so the line-end check below
            // rejects it.
            while (i < text.size() && text[i] != separator && text[i] != '\r' && text[i] != '\n' && text[i] != '"')
                field += text[i++];
        }
        row.push_back(std::move(field));
        field.clear();
        if (i < text.size() && text[i] == separator) {
            ++i;
            continue;
        }
        if (text.substr(i, 2) != "\r\n")
            return std::nullopt;  // a bare CR or LF, a stray quote, or no line end
        i += 2;
        rows.push_back(std::move(row));
        row.clear();
    }
    return rows;
}

}  // namespace qtm::test
