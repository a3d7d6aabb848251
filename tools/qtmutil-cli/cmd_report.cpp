// report FILE.utl: the printed report of a configuration file, as text.
#include "cli.h"
#include "configuration_file.h"

#include "model/qtm_util_doc.h"
#include "model/report.h"

#include <iostream>

namespace qtm::cli {

namespace {

int Report(Cli& cli, const FileOptions& options, Operands args)
{
    CQtmUtilDoc doc(&cli.prompts);
    if (const int status = LoadConfigurationFile(cli, options, args, "report", doc); status != kOk)
        return status;
    for (const std::string& line : BuildReportLines(doc, cli.strings)) {
        // The page break of the printed report is a form feed on a terminal.
        if (IsPageBreak(line))
            std::cout << '\f' << '\n';
        else
            std::cout << line << '\n';
    }
    return kOk;
}

}  // namespace

std::unique_ptr<Command> ReportCommand()
{
    return MakeCommand({"report", "FILE.utl", "print the configuration report of a file", false}, FileTable, Report);
}

}  // namespace qtm::cli
