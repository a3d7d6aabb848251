// Reading a CSV file back as a strict RFC 4180 reader would: every record ended by CRLF, quoted
// fields closed, nothing after a closing quote but the separator (a comma, unless told) or the
// line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qtm::test {

using CsvRows = std::vector<std::vector<std::string>>;

// The records, or nothing when the text breaks the rules anywhere (a cut-off last line too).
std::optional<CsvRows> ParseCsv(std::string_view text, char separator = ',');

}  // namespace qtm::test
