// The options and commands of a program as one table: the parser, the help and the shell's
// completion are all made from it, so that they cannot disagree.
#pragma once

#include "base/number_text.h"

#include <algorithm>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qtm::cmdline {

// Keeps an option's value; false refuses it, with the reason in `why` when there is one to add.
using TakeValue = std::function<bool(std::string_view value, std::string& why)>;

struct Option {
    std::string name;     // "--cycles"
    std::string value;    // what follows the name in the help ("N", "en|pl"); empty for a flag
    std::string accepts;  // what a refusal says the option takes ("1 to 247"); empty: `value`
    std::string help;     // what it does; each '\n' starts a line of its own
    TakeValue take;       // a flag's is given "" each time the flag is
    bool hidden = false;  // left out of the help (for the shell's completion)
};

// A command and what may follow its name.
struct CommandTable {
    std::string name;
    std::string operands;  // the words it takes besides options, as the help shows them ("A B")
    std::string help;      // what it does
    std::vector<Option> options;
};

struct ProgramTable {
    std::string program;  // "qtmutil-cli"
    std::vector<Option> options;  // taken before or after a command
    std::vector<const CommandTable*> commands;  // none: the program takes options only
    std::size_t helpColumn = 23;  // where the options' help starts
};

struct ParsedLine {
    const CommandTable* command = nullptr;  // null: none was given
    std::vector<std::string> operands;
    // Empty when the line was taken; otherwise why not, and the command it concerns (may be
    // a word that is no command).
    std::string refusal;
    std::string refusedCommand;
};

// Parses the arguments (without the program's name), calling each option's `take` for every value
// it is given: the options in the table's order, the program's before the command's, and each
// one's values in the order given. An option given without a value is refused as one given a bad value is:
// "--NAME takes ACCEPTS (REASON)". A word that names no command where a command should be is
// refused as "no such command".
ParsedLine Parse(const ProgramTable& table, std::span<const std::string_view> args);

// The options' part of the help: each option with its value, its help beside it.
void PrintOptions(std::ostream& out, std::span<const Option> options, std::size_t column, std::string_view indent = "  ");

// "[--cycles N] [--json]", wrapped at the help's width with `indent` before the lines after the first.
std::string Synopsis(std::span<const Option> options, std::string_view indent);

// What the shell's completion offers, one line each: "global OPTION [VALUE]" for the program's
// options, "command NAME" for each command, "NAME OPTION [VALUE]" for a command's options.
void PrintCompletionWords(std::ostream& out, const ProgramTable& table);

// Ready-made `take`s.
TakeValue Flag(bool& target);
TakeValue Text(std::string& target);
TakeValue Texts(std::vector<std::string>& target);  // every value, in the order given

// A number from `lowest` to `highest`; a refusal says why.
template <typename T>
TakeValue Number(T& target, T lowest, T highest)
{
    return [&target, lowest, highest](std::string_view value, std::string& why) {
        T parsed{};
        if (!ParseNumber(value, parsed, &why))
            return false;
        if (parsed < lowest || parsed > highest) {
            why = "\"" + std::string(value) + "\": out of range";
            return false;
        }
        target = parsed;
        return true;
    };
}

// One of a few numbers (64 or 100).
template <typename T>
TakeValue NumberOf(T& target, std::vector<T> allowed)
{
    return [&target, allowed = std::move(allowed)](std::string_view value, std::string& why) {
        T parsed{};
        if (!ParseNumber(value, parsed, &why))
            return false;
        if (std::find(allowed.begin(), allowed.end(), parsed) == allowed.end()) {
            why = "\"" + std::string(value) + "\": not one of them";
            return false;
        }
        target = parsed;
        return true;
    };
}

// A name that `parse` knows (ParseLanguage, ParseCodePage ...).
template <typename T, typename Parse>
TakeValue Named(T& target, Parse parse)
{
    return [&target, parse](std::string_view value, std::string& why) {
        const std::optional<T> parsed = parse(value);
        if (!parsed) {
            why = "\"" + std::string(value) + "\": no such name";
            return false;
        }
        target = *parsed;
        return true;
    };
}

}  // namespace qtm::cmdline
