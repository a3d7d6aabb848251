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

// A field found by name and the value to store through its member pointer once the module's
// configuration is read.
struct Change {
    const ModuleConfigField* field;
    int value;
};

// For a field x with range 1 to 247 and value 300, this gives "x=300 is outside 1 to 247".
std::string OutOfRange(const RangeViolation& range, int value)
{
    return std::string(range.field) + "=" + std::to_string(value) + " is outside " + std::to_string(range.minimum) +
           " to " + std::to_string(range.maximum);
}

// Changes keep the order --set was given in.
struct SaveConfigOptions {
    std::string from;
    std::vector<Change> changes;
};

// FIELD=VALUE of a field the page lets the user change, within its range; false with the reason.
bool TakeChange(std::string_view pair, std::vector<Change>& changes, std::string& why)
{
    // Without '=', the field is null and the number empty, so the pair is refused as no field. The
    // checks run in order: known and editable field, whole number, then range. A field with no
    // range accepts any parsed number. A change is appended only when all pass, and success relies
    // on why arriving empty.
    const std::size_t eq = pair.find('=');
    const ModuleConfigField* field = eq == std::string_view::npos ? nullptr : FindModuleConfigField(pair.substr(0, eq));
    int value = 0;
    const std::string_view number = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    std::string notNumber;
    const bool parsed = ParseNumber(number, value, &notNumber);
    if (field == nullptr || !field->editable)
        why = "no field the page lets you change: " + std::string(pair);
    else if (!parsed)
        why = WithReason("not a whole number: " + std::string(pair), notNumber);
    else if (const auto range = ConfigurationRangeOf(field->name);
             range && (value < range->minimum || value > range->maximum))
        why = OutOfRange(*range, value);
    else
        changes.push_back({field, value});
    return why.empty();
}

std::vector<cmdline::Option> SaveConfigTable(SaveConfigOptions& o)
{
    return {
        {"--from", "FILE.utl", "", "take the general values of a configuration file", cmdline::Text(o.from)},
        {"--set", "FIELD=VALUE", "",
         "change one field, as the configuration file names it (devaddress=7);\n"
         "may be given more than once, after --from's values",
         [&o](std::string_view value, std::string& why) { return TakeChange(value, o.changes, why); }},
    };
}

// The file is opened and range-checked before the module session opens, so a bad file is refused
// with kUsage without reaching the module. Then the module's configuration is read, the file's
// general values are copied over it, and the --set changes are applied on top.
int SaveConfig(Cli& cli, const SaveConfigOptions& options, Operands)
{
    const auto& [from, changes] = options;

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
        // The offending value is read back from the file's configuration through the violated
        // field's member pointer.
        if (const auto bad = CheckConfigurationRanges(fromFile))
            return UsageError("save-config", from + ": " + OutOfRange(*bad, fromFile.*FindModuleConfigField(bad->field)->member));
    }

    ModuleSession session(cli);
    if (!session.Open() || !ReadConfiguration(session.ctx))
        return kFailed;
    ModuleConfig& config = session.doc.Config();
    if (!from.empty())
        CopyFileGeneralValues(fromFile, config);
    // Applied in the order given, so a field set twice keeps its last value.
    for (const Change& c : changes)
        config.*c.field->member = c.value;
    // Any failure to save exits kFailed.
    return SaveConfiguration(session.ctx) ? kOk : kFailed;
}

}  // namespace

std::unique_ptr<Command> SaveConfigCommand()
{
    return MakeCommand({"save-config", "", "read the configuration, change it, check it, write it back", true},
                       SaveConfigTable, SaveConfig);
}

}  // namespace qtm::cli
