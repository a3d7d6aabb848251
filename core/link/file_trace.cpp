/*
 * Writes the link trace to a file. Open creates or replaces the file, each frame and result
 * becomes one timestamped line through WriteLine, and End or the destructor adds the closing line.
 * The first failed write sets failed_ and is reported once through the handler. After that nothing
 * more is written, the End line included, so End returns false.
 */
#include "link/file_trace.h"

#include "base/output_file.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/frame_log.h"
#include "link/service_link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qtm {

std::shared_ptr<FileTrace> FileTrace::Open(const std::string& path, const StringTable& strings, std::string* error,
                                             FailureHandler onFailure)
{
    OutputFile file;
    if (!OpenOutputFile(path, OutputStart::Replace, {}, strings, file, error))
        return nullptr;
    // The constructor is private, so make_shared cannot reach it. The trace takes over the opened
    // descriptor and closes it in its destructor.
    return std::shared_ptr<FileTrace>(new FileTrace(file.fd, path, strings, std::move(onFailure)));
}

FileTrace::FileTrace(int fd, std::string path, const StringTable& strings, FailureHandler onFailure)
    : fd_(fd), path_(std::move(path)), strings_(strings), onFailure_(std::move(onFailure)), start_(Clock::now())
{
}

FileTrace::~FileTrace()
{
    End();
    ::close(fd_);
}

bool FileTrace::End()
{
    if (!ended_) {
        WriteLine(Clock::now(), "End");
        ended_ = true;
    }
    return !failed_;
}

void FileTrace::Frame(Clock::time_point at, FrameDirection direction, std::span<const std::uint8_t> bytes)
{
    std::string line = FormatFrameLog(bytes.data(), bytes.size(), FrameLogMode::Hex,
                                      direction == FrameDirection::Tx ? "Tx " : "Rx ");
    line.pop_back();  // the space after the last byte, or after the direction of an empty frame
    WriteLine(at, line);
}

void FileTrace::Result(Clock::time_point at, TransactionResult result)
{
    WriteLine(at, "Result " + std::to_string(ResultCode(result)) + " " + std::string(ResultName(result)));
}

void FileTrace::WriteLine(Clock::time_point at, const std::string& text)
{
    // Times are seconds since the file was opened, with six decimals: 1.5 ms after opening is
    // written as "+0.001500 s ".
    const double seconds = std::chrono::duration<double>(at - start_).count();
    char time[32];
    std::snprintf(time, sizeof time, "+%.6f s ", seconds);
    // End sets ended_ only after writing its own line, so that line passes this check and every
    // later line is dropped.
    if (ended_ || failed_ || WriteAllTo(fd_, time + text + "\n"))
        return;
    failed_ = true;
    if (onFailure_)
        onFailure_(FormatText(strings_.Text(ids::kTraceWriteFailed), {path_, std::strerror(errno)}));
}

std::string TraceFromEnvironment(CServiceLink& link, const StringTable& strings, FileTrace::FailureHandler onFailure)
{
    const char* path = std::getenv(kTraceVariable);
    // An unset or empty variable means no trace and no error.
    if (path == nullptr || *path == '\0')
        return {};
    std::string error;
    std::shared_ptr<FileTrace> trace = FileTrace::Open(path, strings, &error, std::move(onFailure));
    if (!trace)
        return FormatText(strings.Text(ids::kTraceCannotOpen), {kTraceVariable, path}) + "\n" + error;
    link.SetTrace(std::move(trace));
    return {};
}

}  // namespace qtm
