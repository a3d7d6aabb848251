// --csv FILE of the commands that watch the module: the recording's start and its end.
#pragma once

#include "cli.h"

#include "base/reading_recorder.h"

namespace qtm::cli {

// Starts recording to `path`; false after telling why it could not.
bool StartRecording(Cli& cli, ReadingRecorder& recorder, const std::string& path);

// Tells where the rows went, or why the recording stopped early; false for the latter. Nothing
// for a command that did not record.
bool EndRecording(Cli& cli, ReadingRecorder& recorder);

}  // namespace qtm::cli
