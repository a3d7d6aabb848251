// The help of qtmutil-cli, made from the tables of its options and commands.
#include "help.h"

#include <ostream>

namespace qtm::cli {

namespace {

// Each command's help text starts at this column. Its continued lines are indented to the same
// column.
constexpr std::size_t kCommandHelpIndent = 17;

// A command's line of the help: its name, what it takes, what it does.
void PrintCommand(std::ostream& out, const cmdline::CommandTable& c)
{
    const std::string indent(kCommandHelpIndent, ' ');
    std::string head = "  " + c.name;
    if (!c.operands.empty())
        head += " " + c.operands;
    // The synopsis of the command's options is built with the same indent, so it wraps in line
    // with the help.
    if (const std::string synopsis = cmdline::Synopsis(c.options, indent); !synopsis.empty())
        head += " " + synopsis;
    // A short head has what the command does beside it.
    out << head << (head.size() < indent.size() ? std::string(indent.size() - head.size(), ' ') : '\n' + indent);
    // Each newline inside the help text is followed by the indent, so the help's later lines line
    // up under its first.
    for (const char ch : c.help)
        out << ch << (ch == '\n' ? indent : "");
    out << '\n';
}

}  // namespace

void PrintUsage(std::ostream& out, const cmdline::ProgramTable& table)
{
    out << "Usage: qtmutil-cli [OPTION]... COMMAND [ARGUMENT]... [OPTION]...\n"
           "Talks to a QTM-502K measuring module on a serial port.\n\n"
           "Options (before or after the command):\n";
    cmdline::PrintOptions(out, table.options, table.helpColumn);
    out << "\nCommands (qtmutil-cli COMMAND --help: what each option of COMMAND does):\n";
    for (const cmdline::CommandTable* c : table.commands)
        PrintCommand(out, *c);
    // The exit status text lists the codes that the commands return. Main's kUsage for a trace
    // that could not be written all the way falls under the file error here.
    out << "\nExit status: 0 done, 1 the operation failed (module, line, refusal), 2 usage or file error.\n"
           "monitor and modbus-poll: 1 when any request of any cycle failed or the run ended before its\n"
           "cycles; 2 also when the recording could not be written, which ends the run at once.\n"
           "scan-bus: 1 also when nothing answered, the scan was cancelled or the port failed.\n";
}

void PrintCommandUsage(std::ostream& out, const cmdline::CommandTable& c)
{
    out << "Usage: qtmutil-cli [OPTION]... " << c.name << (c.operands.empty() ? "" : " " + c.operands)
        << " [OPTION]...\n\n";
    PrintCommand(out, c);
    if (!c.options.empty()) {
        out << "\nOptions of " << c.name << ":\n";
        // A command's own options use the same help column as the program's options.
        cmdline::PrintOptions(out, c.options, kOptionColumn);
    }
    out << "\nThe options of every command: qtmutil-cli --help.\n";
}

}  // namespace qtm::cli
