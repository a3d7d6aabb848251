// The help and the shell's completion, made from the same table as the parser.
#include "option_table.h"

#include <ostream>

namespace qtm::cmdline {

namespace {

// The width Synopsis wraps at, counting the indent.
constexpr std::size_t kHelpWidth = 100;

std::string NameAndValue(const Option& o)
{
    // A flag has no value, so only its name shows.
    return o.value.empty() ? o.name : o.name + " " + o.value;
}

}  // namespace

void PrintOptions(std::ostream& out, std::span<const Option> options, std::size_t column, std::string_view indent)
{
    for (const Option& o : options) {
        if (o.hidden)
            continue;
        const std::string head = std::string(indent) + NameAndValue(o);
        out << head;
        // A name too long for its column has its help on the lines below.
        std::size_t at = head.size();
        // The help needs at least one space after the head: with column 23, a head of 23
        // characters or more puts its help on the next line at column 23.
        if (at + 1 > column) {
            out << '\n';
            at = 0;
        }
        std::size_t start = 0;
        // The `<=` lets empty help still print one line of padding. When find returns npos, min
        // gives the size, so start becomes size + 1 and the loop ends.
        while (start <= o.help.size()) {
            const std::size_t end = std::min(o.help.find('\n', start), o.help.size());
            // Each line after the first is padded from column 0 out to the column.
            out << std::string(column - at, ' ') << std::string_view(o.help).substr(start, end - start) << '\n';
            at = 0;
            start = end + 1;
        }
    }
}

std::string Synopsis(std::span<const Option> options, std::string_view indent)
{
    std::string text, line;
    for (const Option& o : options) {
        if (o.hidden)
            continue;
        const std::string item = "[" + NameAndValue(o) + "]";
        // An item moves to a new line when adding it with its space would pass kHelpWidth; the
        // first item on a line is never moved, even when it is longer than the width.
        if (!line.empty() && indent.size() + line.size() + 1 + item.size() > kHelpWidth) {
            text += line + "\n" + std::string(indent);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    return text + line;
}

// Hidden options are left out here too; the order is global options, then every command's name,
// then each command's options.
void PrintCompletionWords(std::ostream& out, const ProgramTable& table)
{
    auto print = [&out](std::string_view scope, const std::vector<Option>& options) {
        for (const Option& o : options)
            if (!o.hidden)
                out << scope << ' ' << NameAndValue(o) << '\n';
    };
    print("global", table.options);
    for (const CommandTable* command : table.commands)
        out << "command " << command->name << '\n';
    for (const CommandTable* command : table.commands)
        print(command->name, command->options);
}

TakeValue Flag(bool& target)
{
    // The assignment's value is true, so a flag is never refused.
    return [&target](std::string_view, std::string&) { return target = true; };
}

TakeValue Text(std::string& target)
{
    return [&target](std::string_view value, std::string&) {
        // Any value is accepted; a later value overwrites an earlier one.
        target = value;
        return true;
    };
}

TakeValue Texts(std::vector<std::string>& target)
{
    return [&target](std::string_view value, std::string&) {
        target.emplace_back(value);
        return true;
    };
}

}  // namespace qtm::cmdline
