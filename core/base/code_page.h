// The 8-bit code page of the module's texts and of the configuration file. Inside the program
// every text is UTF-8; it meets the code page only where bytes meet the module's blocks and the
// .utl file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qtm {

// Windows-1250 is what the module's own tools wrote on Polish Windows.
enum class CodePage { Windows1250, Windows1252, Utf8 };

inline constexpr CodePage kDefaultCodePage = CodePage::Windows1250;

// "1250", "1252" or "utf-8" (also "cp1250", "windows-1250", "utf8", "65001"; case does not matter).
std::optional<CodePage> ParseCodePage(std::string_view name);
// The name the settings file and the command line use: "1250", "1252", "utf-8".
const char* CodePageName(CodePage page);

// The page's bytes as UTF-8. A byte a Windows page leaves undefined passes as the C1 control of
// the same number, as Windows maps it, so that it goes back unchanged; in UTF-8, a byte that
// starts no valid sequence becomes U+FFFD.
std::string DecodeNarrow(std::string_view bytes, CodePage page);

// UTF-8 text as the page's bytes. Nothing when the text holds a character the page has no byte
// for (or is not UTF-8); then *refused, when given, is the first such character.
std::optional<std::string> EncodeNarrow(std::string_view utf8, CodePage page, std::string* refused = nullptr);

// At most `characters` characters of UTF-8 text in at most `capacity` of the page's bytes, cut
// before a character that would not fit whole. Nothing when a character is not in the page.
std::optional<std::string> EncodeNarrowField(std::string_view utf8, CodePage page, std::size_t characters,
                                             std::size_t capacity);

}  // namespace qtm
