// --csv FILE, --csv-append FILE and --csv-format NAME of the commands that watch the module: the
// recording's start and its end.
#pragma once

#include "cli.h"

#include "model/reading_recorder.h"

#include <vector>

namespace qtm::cli {

struct CsvOption {
    std::string path;  // empty: no recording
    OutputStart start = OutputStart::Replace;
    CsvFormat format = kCsvRfc4180;
};

// The options of a command that watches the module cycle by cycle: --json-lines, and --csv FILE,
// --csv-append FILE and --csv-format NAME kept in `csv`.
std::vector<cmdline::Option> WatchingTable(CsvOption& csv, bool& jsonLines);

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
