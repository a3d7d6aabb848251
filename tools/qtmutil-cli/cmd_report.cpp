// report FILE.utl: the printed report of a configuration file, as text.
#include "cli.h"

#include "model/qtm_util_doc.h"
#include "model/report.h"

#include <iostream>

namespace qtm::cli {

int LoadConfigurationFile(Cli& cli, Arguments args, std::string_view command, CQtmUtilDoc& doc);

int ReportCommand(Cli& cli, Arguments args)
{
    CQtmUtilDoc doc(&cli.prompts);
    if (const int status = LoadConfigurationFile(cli, args, "report", doc); status != kOk)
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

}  // namespace qtm::cli
