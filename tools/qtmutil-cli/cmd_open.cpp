// open FILE.utl: loads a configuration file as the program does, and prints it.
#include "cli.h"
#include "output.h"

#include "base/string_ids.h"
#include "model/qtm_util_doc.h"

#include <iostream>

namespace qtm::cli {

// Loads the file into `doc` with the channel count of --channels (64 as a new document has);
// kOk or the exit status.
int LoadConfigurationFile(Cli& cli, Arguments args, std::string_view command, CQtmUtilDoc& doc)
{
    doc.codePage = cli.options.codePage;
    std::string path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--channels" && i + 1 < args.size()) {
            const std::string_view n = args[++i];
            if (n != "64" && n != "100")
                return UsageError(command, "--channels takes 64 or 100");
            doc.channelCount = n == "64" ? 64 : 100;
        } else if (path.empty()) {
            path = args[i];
        } else {
            return UsageError(command, "takes one file");
        }
    }
    if (path.empty())
        return UsageError(command, "takes the configuration file");
    std::string error;
    if (!doc.OnOpenDocument(path, cli.strings, &error)) {
        cli.prompts.ShowMessage({error, cli.strings.Text(ids::kCaptionError), MessageIcon::Error, false});
        return kUsage;
    }
    return kOk;
}

int OpenCommand(Cli& cli, Arguments args)
{
    CQtmUtilDoc doc(&cli.prompts);
    if (const int status = LoadConfigurationFile(cli, args, "open", doc); status != kOk)
        return status;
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

}  // namespace qtm::cli
