// The help of qtmutil-cli, made from the tables its command line is parsed with.
#pragma once

#include "option_table.h"

#include <iosfwd>

namespace qtm::cli {

// Where the help of an option starts.
inline constexpr std::size_t kOptionColumn = 23;

// The program's options, then each command with what it takes and what it does.
void PrintUsage(std::ostream& out, const cmdline::ProgramTable& table);
// One command with what each of its options does.
void PrintCommandUsage(std::ostream& out, const cmdline::CommandTable& command);

}  // namespace qtm::cli
