#include "app/language.h"

#include <cstdlib>

namespace qtm {

Language LanguageForLocale(std::string_view locale)
{
    const bool polish = locale.substr(0, 2) == "pl" && (locale.size() == 2 || locale[2] == '_' ||
                                                        locale[2] == '.' || locale[2] == '@' || locale[2] == '-');
    return polish ? Language::Polish : Language::English;
}

Language UserLanguage()
{
    // The first of these that is set and not empty decides, as for the C library's messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return LanguageForLocale(value);
    }
    return Language::English;
}

std::optional<Language> ParseLanguage(std::string_view name)
{
    if (name == "en")
        return Language::English;
    if (name == "pl")
        return Language::Polish;
    return std::nullopt;
}

}  // namespace qtm
