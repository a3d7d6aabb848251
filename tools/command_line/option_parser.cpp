// The parse itself is CLI11's: it finds the command, lets the program's options follow it, and
// gathers every value; the table's `take`s then judge the values.
#include "option_table.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace qtm::cmdline {

namespace {

struct Given {
    const Option* option;
    const CLI::Option* parsed;
};

void AddOptions(CLI::App& app, const std::vector<Option>& options, std::vector<Given>& given)
{
    for (const Option& o : options) {
        CLI::Option* added = o.value.empty() ? app.add_flag(o.name)->disable_flag_override()
                                             // A value is optional to CLI11 so that a missing one
                                             // reaches the table's refusal, as a bad one does.
                                             : app.add_option(o.name)->expected(0, 1);
        added->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        given.push_back({&o, added});
    }
}

// The options' values to their `take`s, every one of them (a refusal leaves the flags set, --help
// among them); the refusal of the first that refuses one.
std::string TakeValues(const std::vector<Given>& given)
{
    std::string refusal;
    for (const auto& [option, parsed] : given) {
        for (const std::string& value : parsed->results()) {
            std::string why;
            if (option->value.empty()) {  // a flag
                option->take("", why);
                continue;
            }
            if (value.empty())
                why = "a value is missing";
            else if (option->take(value, why))
                continue;
            else if (why.empty())
                why = "\"" + value + "\"";
            if (refusal.empty())
                refusal = WithReason(
                    option->name + " takes " + (option->accepts.empty() ? option->value : option->accepts), why);
        }
    }
    return refusal;
}

}  // namespace

ParsedLine Parse(const ProgramTable& table, std::span<const std::string_view> args)
{
    CLI::App app;
    app.set_help_flag();  // the table's own, as every other option
    app.allow_extras();
    app.fallthrough();  // the program's options also after the command
    app.require_subcommand(0, 1);
    std::vector<Given> given;
    AddOptions(app, table.options, given);
    ParsedLine line;
    std::vector<std::pair<const CommandTable*, CLI::App*>> commands;
    for (const CommandTable* command : table.commands) {
        CLI::App* sub = app.add_subcommand(command->name);
        sub->set_help_flag();
        sub->allow_extras();
        AddOptions(*sub, command->options, given);
        sub->add_option("operands", line.operands);
        commands.emplace_back(command, sub);
    }

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        line.refusal = e.what();
        return line;
    }
    for (const auto& [command, sub] : commands)
        if (sub->parsed())
            line.command = command;
    const std::string context = line.command ? line.command->name : "";
    if (std::string why = TakeValues(given); !why.empty()) {
        line.refusal = why;
        line.refusedCommand = context;
        return line;
    }
    // What CLI11 kept aside: options the table does not have, and words where no command took any.
    std::vector<std::string> extras = app.remaining(true);
    extras.erase(std::remove(extras.begin(), extras.end(), "--"), extras.end());
    if (!extras.empty()) {
        const std::string& first = extras.front();
        const bool command = line.command == nullptr && !table.commands.empty() && !first.starts_with("-");
        line.refusal = command ? "no such command" : "unknown argument " + first;
        line.refusedCommand = command ? first : context;
        return line;
    }
    if (line.command != nullptr && line.command->operands.empty() && !line.operands.empty()) {
        line.refusal = "takes no arguments (\"" + line.operands.front() + "\")";
        line.refusedCommand = context;
    }
    return line;
}

}  // namespace qtm::cmdline
