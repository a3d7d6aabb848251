// The link trace as a text file, one line for each frame and each result:
//   +0.012345 s Tx 16 03 00 40 00 80 ...
//   +0.031002 s Rx 16 03 00 40 00 80 ...
//   +0.031010 s Result 0 success
// The time counts from the opening of the file.
#pragma once

#include "base/string_table.h"
#include "link/link_trace.h"

#include <memory>
#include <string>

namespace qtm {

class CServiceLink;

class CFileTrace : public ILinkTrace {
public:
    // The trace writing to `path` (a new file, or a terminal), or null with the reason in *error
    // when it cannot be opened or is something else.
    static std::shared_ptr<CFileTrace> Open(const std::string& path, const StringTable& strings, std::string* error);
    ~CFileTrace() override;
    CFileTrace(const CFileTrace&) = delete;
    CFileTrace& operator=(const CFileTrace&) = delete;

    void Frame(Clock::time_point at, FrameDirection direction, std::span<const std::uint8_t> bytes) override;
    void Result(Clock::time_point at, TransactionResult result) override;

private:
    CFileTrace(int fd, Clock::time_point start) : fd_(fd), start_(start) {}
    // Writes the line and flushes it, so that a trace ends with the last exchange even if the
    // program does not.
    void WriteLine(Clock::time_point at, const std::string& text);

    int fd_;
    Clock::time_point start_;
};

// The environment variable that names the desktop program's trace file.
inline constexpr const char* kTraceVariable = "QTMUTIL_TRACE";

// When QTMUTIL_TRACE names a file, traces `link` to it. Returns what went wrong, empty when the
// trace runs or the variable is not set.
std::string TraceFromEnvironment(CServiceLink& link, const StringTable& strings);

}  // namespace qtm
