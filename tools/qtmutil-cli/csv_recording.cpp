/*
 * Defines the recording options of the watching commands and wraps a ReadingRecorder's start,
 * per-cycle check and end. Each failure is told as a warning through the prompts. WatchingTable
 * fills a CsvOption and the JSON-lines flag while the command line is parsed. StartRecording then
 * starts the recorder from that option, RecordingGoesOn is asked after each cycle, and
 * EndRecording stops the recorder and tells where the rows went. An empty path means nothing is
 * recorded, and every step then returns true.
 */
#include "csv_recording.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "model/csv_format.h"

#include <iostream>

namespace qtm::cli {

namespace {

void Warn(Cli& cli, int textId, const std::string& why)
{
    cli.prompts.ShowMessage({FormatText(cli.strings.Text(textId), {why}), cli.strings.Text(ids::kCaptionProgram),
                             MessageIcon::Warning, false});
}

}  // namespace

std::vector<cmdline::Option> WatchingTable(CsvOption& csv, bool& jsonLines)
{
    std::string formats, names;
    // The format names are joined with "|" for the option's synopsis and with " or " for its
    // refusal text. Two formats a and b give "a|b" and "a or b".
    for (const NamedCsvFormat& named : kCsvFormats) {
        formats += std::string(formats.empty() ? "" : "|") + std::string(named.name);
        names += std::string(names.empty() ? "" : " or ") + std::string(named.name);
    }
    // One recording: a file given twice, or new and appended to, is a slip.
    const auto file = [&csv](OutputStart start) {
        return [&csv, start](std::string_view value, std::string& why) {
            // Whichever of --csv and --csv-append came first, a second file option is refused
            // rather than replacing it.
            if (!csv.path.empty()) {
                why = "a recording goes to one file";
                return false;
            }
            csv.path = value;
            csv.start = start;
            return true;
        };
    };
    return {
        {"--json-lines", "", "",
         "print one JSON object per completed cycle (time, cycle, every channel);\n"
         "the summary goes to standard error",
         cmdline::Flag(jsonLines)},
        {"--csv", "FILE", "", "record every cycle's readings to FILE, a new file once the module answers;\n"
                              "a channel whose read failed gets a row that says so",
         file(OutputStart::Replace)},
        {"--csv-append", "FILE", "", "record as --csv does, after the rows FILE holds, in FILE's format only",
         file(OutputStart::Append)},
        {"--csv-format", formats, names,
         "excel-pl: semicolons, decimal commas and UTF-8 with BOM, for a spreadsheet\n"
         "set up for Polish (default rfc4180)",
         cmdline::Named(csv.format, CsvFormatNamed)},
    };
}

bool StartRecording(Cli& cli, ReadingRecorder& recorder, const CsvOption& csv)
{
    std::string error;
    // The call returns true either when no path was given, in which case the recorder is never
    // started, or when the recorder starts.
    if (csv.path.empty() || recorder.Start(csv.path, cli.strings, &error, csv.start, csv.format))
        return true;
    Warn(cli, ids::kRecordStartFailed, error);
    return false;
}

bool RecordingGoesOn(Cli& cli, const ReadingRecorder& recorder)
{
    const std::string failure = recorder.Failure();
    if (failure.empty())
        return true;
    Warn(cli, ids::kRecordWriteFailed, failure);
    return false;
}

bool EndRecording(Cli& cli, ReadingRecorder& recorder)
{
    recorder.Stop();
    // An empty path means nothing was recorded, so there is nothing to report.
    if (recorder.Path().empty())
        return true;
    // A recorder that reports a failure ends with false, and its row count is not printed.
    if (!recorder.Failure().empty())
        return false;
    // The file and its row count go to standard error, which keeps standard output for the
    // command's own result.
    std::cerr << FormatText(cli.strings.Text(ids::kRecordProgress), {recorder.Path(), recorder.Rows()}) << '\n';
    return true;
}

}  // namespace qtm::cli
