// open FILE.utl: loads a configuration file as the program does, and prints it.
#include "configuration_file.h"
#include "output.h"

#include "base/string_ids.h"
#include "model/qtm_util_doc.h"

#include <iostream>

namespace qtm::cli {

// Shared by open and report. --channels accepts only 64 or 100, and an untouched 0 leaves the
// document's own count.
std::vector<cmdline::Option> FileTable(FileOptions& o)
{
    return {{"--channels", "64|100", "64 or 100", "the channels of the module the file is for (default: as a new document has)",
             cmdline::NumberOf(o.channels, {64, 100})}};
}

// The code page and any --channels are set on the document before the file is opened, so the file
// is read with them. Operand errors and a file that will not open both return kUsage, the latter
// after showing the error.
int LoadConfigurationFile(Cli& cli, const FileOptions& options, Operands args, std::string_view command,
                          CQtmUtilDoc& doc)
{
    doc.codePage = cli.options.codePage;
    // Zero means --channels was not given.
    if (options.channels != 0)
        doc.channelCount = options.channels;
    if (args.size() > 1)
        return UsageError(command, "takes one file");
    if (args.empty())
        return UsageError(command, "takes the configuration file");
    std::string error;
    if (!doc.OnOpenDocument(args[0], cli.strings, &error)) {
        cli.prompts.ShowMessage({error, cli.strings.Text(ids::kCaptionError), MessageIcon::Error, false});
        return kUsage;
    }
    return kOk;
}

namespace {

int Open(Cli& cli, const FileOptions& options, Operands args)
{
    CQtmUtilDoc doc(&cli.prompts);
    if (const int status = LoadConfigurationFile(cli, options, args, "open", doc); status != kOk)
        return status;
    // Each part is followed by a newline, so the JSON object spans several lines rather than one.
    if (cli.options.json) {
        // Each part ends its line, as it does when printed alone.
        JsonWriter json(std::cout);
        json.BeginObject();
        WriteVersion(json);
        json.Key("general");
        WriteConfig(json, doc);
        std::cout << '\n';
        json.Key("channels");
        WriteChannels(json, doc);
        std::cout << '\n';
        json.EndObject();
        std::cout << '\n';
    } else {
        PrintConfig(std::cout, doc, false);
        PrintChannels(std::cout, doc, false);
    }
    return kOk;
}

}  // namespace

std::unique_ptr<Command> OpenCommand()
{
    return MakeCommand({"open", "FILE.utl", "load a configuration file as QTMUtil does and print it", false}, FileTable,
                       Open);
}

}  // namespace qtm::cli
