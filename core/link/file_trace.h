// The link trace as a text file, one line for each frame and each result:
//   +0.012345 s Tx 16 03 00 40 00 80 ...
//   +0.031002 s Rx 16 03 00 40 00 80 ...
//   +0.031010 s Result 0 success
//   +0.031200 s End
// The time counts from the opening of the file. The closing "End" line is written only when every
// line before it was written whole: a trace without it was cut short (a full disk, a file size
// limit, a program that did not end), so that one sent with a support request never looks
// complete when it is not. After a failed write nothing more is written, so that the trace has no
// hole either.
#pragma once

#include "base/string_table.h"
#include "link/link_trace.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace qtm {

class CServiceLink;

class FileTrace : public ILinkTrace {
public:
    // Told once, on the thread of the exchange, when the trace could not be written: `text` says
    // which trace and why, in one line.
    using FailureHandler = std::function<void(const std::string& text)>;

    // The trace writing to `path` (a new file, or a terminal), or null with the reason in *error
    // when it cannot be opened or is something else.
    static std::shared_ptr<FileTrace> Open(const std::string& path, const StringTable& strings, std::string* error,
                                            FailureHandler onFailure = {});
    // Ends the trace, unless End has.
    ~FileTrace() override;
    FileTrace(const FileTrace&) = delete;
    FileTrace& operator=(const FileTrace&) = delete;

    void Frame(Clock::time_point at, FrameDirection direction, std::span<const std::uint8_t> bytes) override;
    void Result(Clock::time_point at, TransactionResult result) override;

    // Writes the closing line when the trace is whole, and nothing after it. True when the trace
    // is complete, its closing line included; once only.
    bool End();

private:
    FileTrace(int fd, std::string path, const StringTable& strings, FailureHandler onFailure);
    // Writes the line at once, so that a trace holds the last exchange even if the program ends
    // without End. After a failure it writes nothing.
    void WriteLine(Clock::time_point at, const std::string& text);

    int fd_;
    std::string path_;
    const StringTable& strings_;
    FailureHandler onFailure_;
    Clock::time_point start_;
    std::atomic<bool> failed_{false};
    bool ended_ = false;
};

// The environment variable that names the desktop program's trace file.
inline constexpr const char* kTraceVariable = "QTMUTIL_TRACE";

// When QTMUTIL_TRACE names a file, traces `link` to it, telling `onFailure` when it cannot be
// written. Returns what went wrong, empty when the trace runs or the variable is not set.
std::string TraceFromEnvironment(CServiceLink& link, const StringTable& strings,
                                 FileTrace::FailureHandler onFailure = {});

}  // namespace qtm
