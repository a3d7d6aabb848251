// --csv FILE, --csv-append FILE and --csv-format NAME of the commands that watch the module: the
// recording's start and its end.
#pragma once

#include "cli.h"

#include "model/reading_recorder.h"

namespace qtm::cli {

struct CsvOption {
    std::string path;  // empty: no recording
    OutputStart start = OutputStart::Replace;
    CsvFormat format = kCsvRfc4180;
};

// Takes "--csv FILE", "--csv-append FILE" or "--csv-format NAME" at args[i]; false when args[i]
// is none of them or its value is missing, and with the reason in *why for a format of no name.
bool TakeCsvOption(Arguments args, std::size_t i, CsvOption& csv, std::string* why);

// Starts recording as `csv` says, once the module answers; false after telling why it could not.
// Nothing (and true) without --csv.
bool StartRecording(Cli& cli, ReadingRecorder& recorder, const CsvOption& csv);

// After a cycle whose rows the file refused (a full disk): tells at once why the recording
// stopped, and false: a run whose recording cannot be written is not worth going on with. True
// while it records, and without --csv.
bool RecordingGoesOn(Cli& cli, const ReadingRecorder& recorder);

// Tells where the rows went; false when the recording stopped early (told then). Nothing for a
// command that did not record.
bool EndRecording(Cli& cli, ReadingRecorder& recorder);

}  // namespace qtm::cli
