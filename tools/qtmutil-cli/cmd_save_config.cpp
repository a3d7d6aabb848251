// save-config: reads the configuration, changes it from a .utl file and/or FIELD=VALUE pairs,
// checks it and writes it back.
#include "cli.h"
#include "module_session.h"

#include "config/module_configuration.h"
#include "base/number_text.h"
#include "base/string_ids.h"
#include "model/module_config_fields.h"
#include "model/utl_file.h"

#include <string>

namespace qtm::cli {

namespace {

struct Change {
    const ModuleConfigField* field;
    int value;
};

std::string OutOfRange(const RangeViolation& range, int value)
{
    return std::string(range.field) + "=" + std::to_string(value) + " is outside " + std::to_string(range.minimum) +
           " to " + std::to_string(range.maximum);
}

}  // namespace

int SaveConfigCommand(Cli& cli, Arguments args)
{
    std::string from;
    std::vector<Change> changes;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--from" && i + 1 < args.size()) {
            from = args[++i];
        } else if (args[i] == "--set" && i + 1 < args.size()) {
            const std::string_view pair = args[++i];
            const std::size_t eq = pair.find('=');
            const ModuleConfigField* field = eq == std::string_view::npos ? nullptr : FindModuleConfigField(pair.substr(0, eq));
            int value = 0;
            const std::string_view number = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
            std::string why;
            const bool parsed = ParseNumber(number, value, &why);
            if (field == nullptr || !field->editable)
                return UsageError("save-config", "no field the page lets you change: " + std::string(pair));
            if (!parsed)
                return UsageError("save-config", WithReason("not a whole number: " + std::string(pair), why));
            if (const auto range = ConfigurationRangeOf(field->name);
                range && (value < range->minimum || value > range->maximum))
                return UsageError("save-config", OutOfRange(*range, value));
            changes.push_back({field, value});
        } else {
            return UsageError("save-config", "unknown argument " + std::string(args[i]));
        }
    }

    // The file's general values, read as the program opens a file (with its messages).
    ModuleConfig fromFile;
    if (!from.empty()) {
        CQtmUtilDoc file(&cli.prompts);
        std::string error;
        if (!file.OnOpenDocument(from, cli.strings, &error)) {
            cli.prompts.ShowMessage({error, cli.strings.Text(ids::kCaptionError), MessageIcon::Error, false});
            return kUsage;
        }
        fromFile = file.Config();
        if (const auto bad = CheckConfigurationRanges(fromFile))
            return UsageError("save-config", from + ": " + OutOfRange(*bad, fromFile.*FindModuleConfigField(bad->field)->member));
    }

    ModuleSession session(cli);
    if (!session.Open() || !ReadConfiguration(session.ctx))
        return kFailed;
    ModuleConfig& config = session.doc.Config();
    if (!from.empty())
        CopyFileGeneralValues(fromFile, config);
    for (const Change& c : changes)
        config.*c.field->member = c.value;
    return SaveConfiguration(session.ctx) ? kOk : kFailed;
}

}  // namespace qtm::cli
