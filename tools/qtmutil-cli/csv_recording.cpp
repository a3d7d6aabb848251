#include "csv_recording.h"

#include "base/string_ids.h"
#include "base/text_format.h"

#include <iostream>

namespace qtm::cli {

namespace {

void Warn(Cli& cli, int textId, const std::string& why)
{
    cli.prompts.ShowMessage({FormatText(cli.strings.Text(textId), {why}), cli.strings.Text(ids::kCaptionProgram),
                             MessageIcon::Warning, false});
}

}  // namespace

bool TakeCsvOption(Arguments args, std::size_t i, CsvOption& csv, std::string* why)
{
    if (i + 1 >= args.size())
        return false;
    const std::string_view value = args[i + 1];
    if (args[i] == "--csv-format") {
        const std::optional<CsvFormat> format = CsvFormatNamed(value);
        if (format) {
            csv.format = *format;
            return true;
        }
        std::string names;
        for (const NamedCsvFormat& named : kCsvFormats)
            names += std::string(names.empty() ? "" : " or ") + std::string(named.name);
        *why = "\"" + std::string(value) + "\": the CSV formats are " + names;
        return false;
    }
    if (args[i] != "--csv" && args[i] != "--csv-append")
        return false;
    csv.path = value;
    csv.start = args[i] == "--csv" ? OutputStart::Replace : OutputStart::Append;
    return true;
}

bool StartRecording(Cli& cli, ReadingRecorder& recorder, const CsvOption& csv)
{
    std::string error;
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
    if (recorder.Path().empty())
        return true;
    if (!recorder.Failure().empty())
        return false;
    std::cerr << FormatText(cli.strings.Text(ids::kRecordProgress), {recorder.Path(), recorder.Rows()}) << '\n';
    return true;
}

}  // namespace qtm::cli
