// Which language the texts are shown in.
#pragma once

#include "base/string_table.h"

#include <optional>
#include <string_view>

namespace qtm {

// Polish for a Polish locale of any region ("pl", "pl_PL.UTF-8"), English for every other one.
Language LanguageForLocale(std::string_view locale);

// The user's language from the environment (LC_ALL, then LC_MESSAGES, then LANG).
Language UserLanguage();

// "en" or "pl", as given on the command line.
std::optional<Language> ParseLanguage(std::string_view name);

}  // namespace qtm
