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

bool TakeCsvOption(Arguments args, std::size_t i, CsvOption& csv)
{
    if (i + 1 >= args.size() || (args[i] != "--csv" && args[i] != "--csv-append"))
        return false;
    csv = {std::string(args[i + 1]), args[i] == "--csv" ? OutputStart::Replace : OutputStart::Append};
    return true;
}

bool StartRecording(Cli& cli, ReadingRecorder& recorder, const CsvOption& csv)
{
    std::string error;
    if (csv.path.empty() || recorder.Start(csv.path, cli.strings, &error, csv.start))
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
