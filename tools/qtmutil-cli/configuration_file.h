// A configuration file named on the command line, for the commands that print one.
#pragma once

#include "cli.h"

#include "model/qtm_util_doc.h"

#include <string_view>
#include <vector>

namespace qtm::cli {

struct FileOptions {
    int channels = 0;  // 0: as a new document has
};

// --channels 64|100.
std::vector<cmdline::Option> FileTable(FileOptions& options);

// Loads the one file of `args` into `doc` with the channel count of --channels; kOk or the exit
// status, the error told.
int LoadConfigurationFile(Cli& cli, const FileOptions& options, Operands args, std::string_view command,
                          CQtmUtilDoc& doc);

}  // namespace qtm::cli
