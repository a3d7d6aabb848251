#include "link/file_trace.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/frame_log.h"
#include "link/service_link.h"

#include <cstdlib>

namespace qtm {

std::shared_ptr<CFileTrace> CFileTrace::Open(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return nullptr;
    return std::shared_ptr<CFileTrace>(new CFileTrace(file, Clock::now()));
}

CFileTrace::~CFileTrace()
{
    std::fclose(file_);
}

void CFileTrace::Frame(Clock::time_point at, FrameDirection direction, std::span<const std::uint8_t> bytes)
{
    std::string line = FormatFrameLog(bytes.data(), bytes.size(), FrameLogMode::Hex,
                                      direction == FrameDirection::Tx ? "Tx " : "Rx ");
    line.pop_back();  // the space after the last byte, or after the direction of an empty frame
    WriteLine(at, line);
}

void CFileTrace::Result(Clock::time_point at, TransactionResult result)
{
    WriteLine(at, "Result " + std::to_string(ResultCode(result)) + " " + std::string(ResultName(result)));
}

void CFileTrace::WriteLine(Clock::time_point at, const std::string& text)
{
    const double seconds = std::chrono::duration<double>(at - start_).count();
    std::fprintf(file_, "+%.6f s %s\n", seconds, text.c_str());
    std::fflush(file_);
}

std::string TraceFromEnvironment(CServiceLink& link, const StringTable& strings)
{
    const char* path = std::getenv(kTraceVariable);
    if (path == nullptr || *path == '\0')
        return {};
    std::shared_ptr<CFileTrace> trace = CFileTrace::Open(path);
    if (!trace)
        return FormatText(strings.Text(ids::kTraceCannotOpen), {kTraceVariable, path});
    link.SetTrace(std::move(trace));
    return {};
}

}  // namespace qtm
