// The user-visible texts by numeric id, in one language.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qtm {

enum class Language { English, Polish };

class StringTable {
public:
    // Reads lines of the form: id "text as a C string literal", or id Name "text" where the
    // name is skipped (it names the text in the source). Blank lines and lines starting with
    // '#' are skipped. On a malformed line or a repeated id, returns nothing and puts
    // "line N: what is wrong" into *error.
    static std::optional<StringTable> Parse(std::string_view data, std::string* error = nullptr);

    // The table compiled into the program for that language.
    static const StringTable& BuiltIn(Language language);

    bool Contains(int id) const { return texts_.count(id) != 0; }
    // The text, or "#id" for an id the table lacks, so that a gap shows instead of hiding.
    std::string Text(int id) const;
    std::vector<int> Ids() const;

private:
    std::map<int, std::string> texts_;
};

}  // namespace qtm
