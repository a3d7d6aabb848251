// report FILE.utl: the printed report of a configuration file, as text (or its pages' lines as JSON).
#include "cli.h"
#include "configuration_file.h"
#include "output.h"

#include "model/qtm_util_doc.h"
#include "model/report.h"

#include <iostream>

namespace qtm::cli {

namespace {

// The report's pages, each an array of its lines.
void PrintJson(const std::vector<std::string>& lines)
{
    JsonWriter json(std::cout);
    json.BeginObject();
    WriteVersion(json);
    json.Key("pages").BeginArray().BeginArray();
    for (const std::string& line : lines) {
        if (IsPageBreak(line))
            json.EndArray().BeginArray();
        else
            json.String(line);
    }
    json.EndArray().EndArray().EndObject();
    std::cout << '\n';
}

int Report(Cli& cli, const FileOptions& options, Operands args)
{
    CQtmUtilDoc doc(&cli.prompts);
    if (const int status = LoadConfigurationFile(cli, options, args, "report", doc); status != kOk)
        return status;
    const std::vector<std::string> lines = BuildReportLines(doc, cli.strings);
    if (cli.options.json) {
        PrintJson(lines);
        return kOk;
    }
    for (const std::string& line : lines) {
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
