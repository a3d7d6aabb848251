#include "model/reading_recorder.h"

#include "base/string_ids.h"
#include "base/system_error.h"
#include "base/text_format.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qtm {

namespace {

// The status columns' headings, in the order of Reading::status.
constexpr int kStatusHeadings[kReadingStatusBits] = {
    ids::kMonitorGridBelowLo, ids::kMonitorGridAboveHi, ids::kMonitorGridEnable, ids::kMonitorGridAssigned,
    ids::kMonitorGridBusy,    ids::kMonitorGridDetected, ids::kMonitorGridCrc,
};

// The column of the reading's value: the only number with a fraction.
constexpr std::size_t kValueField = 4;

// The grids pad their numbers ("  21.50"): a spreadsheet reads a number only without the padding.
std::string Unpadded(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The first bytes of the file at `path`, enough for its heading line; nothing for a file that is
// missing or not a regular file (which the open refuses then).
std::string FileStart(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string start(4096, '\0');
    const ssize_t n = ::read(fd, start.data(), start.size());
    ::close(fd);
    start.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return start;
}

std::string Timestamp(std::chrono::system_clock::time_point when, bool utc)
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    std::tm t{};
    if (utc)
        gmtime_r(&seconds, &t);
    else
        localtime_r(&seconds, &t);
    return FormatText("%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                      {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                       static_cast<int>((ms % 1000 + 1000) % 1000)}) +
           (utc ? "Z" : "");
}

}  // namespace

std::string LocalTimestamp(std::chrono::system_clock::time_point when)
{
    return Timestamp(when, false);
}

std::string UtcTimestamp(std::chrono::system_clock::time_point when)
{
    return Timestamp(when, true);
}

std::vector<std::string> ReadingHeadings(const StringTable& strings)
{
    std::vector<std::string> headings = {
        strings.Text(ids::kRecordTime),       strings.Text(ids::kGridChannel),      strings.Text(ids::kGridSensorSn),
        strings.Text(ids::kGridLocation),     strings.Text(ids::kMonitorGridValue), strings.Text(ids::kMonitorGridUnit),
    };
    for (const int id : kStatusHeadings)
        headings.push_back(strings.Text(id));
    headings.push_back(strings.Text(ids::kRecordRead));
    return headings;
}

ReadingRecorder::~ReadingRecorder()
{
    Stop();
}

bool ReadingRecorder::Start(const std::string& path, const StringTable& strings, std::string* error,
                            OutputStart start, const CsvFormat& format)
{
    std::lock_guard lock(mutex_);
    Close();
    failure_.clear();
    rows_ = 0;
    const std::vector<std::string> headings = ReadingHeadings(strings);
    const std::string existing = start == OutputStart::Append ? FileStart(path) : std::string();
    if (!existing.empty() && !format.WroteHeading(existing)) {
        if (error != nullptr)
            *error = FormatText(strings.Text(ids::kRecordFormatMismatch),
                                {path, strings.Text(CsvFormatTextId(format))});
        return false;
    }
    // A recording made before rows said whether they were read goes on in its own columns.
    const bool withoutRead = CsvHeadingFields(existing, format) == headings.size() - 1;
    OutputFile file;
    if (!OpenOutputFile(path, start, std::string(format.FileStart()) + format.Line(headings), strings, file, error))
        return false;
    columns_ = headings.size() - (withoutRead ? 1 : 0);
    format_ = format;
    fd_ = file.fd;
    size_ = file.size;
    path_ = path;
    recording_ = true;
    return true;
}

bool ReadingRecorder::Append(const std::vector<Reading>& readings, std::chrono::system_clock::time_point when)
{
    std::lock_guard lock(mutex_);
    if (fd_ < 0)
        return false;
    const std::string time = LocalTimestamp(when);
    std::string cycle;
    for (const Reading& r : readings) {
        std::vector<std::string> fields = {time, std::to_string(r.channel), r.serialNumber, r.location, r.value, r.unit};
        fields.insert(fields.end(), r.status.begin(), r.status.end());
        fields.push_back(r.read);
        fields.resize(columns_);
        for (std::size_t i = 2; i < fields.size(); ++i)
            fields[i] = Unpadded(fields[i]);
        fields[kValueField] = format_.Number(fields[kValueField]);
        cycle += format_.Line(fields);
    }
    if (!WriteAllTo(fd_, cycle)) {
        FailWithErrno(&failure_, path_);
        // A cycle cut short (a full disk) is taken back, so that the file ends with a whole row;
        // the reason told is the write's.
        [[maybe_unused]] const int cut = ::ftruncate(fd_, size_);
        Close();
        return false;
    }
    size_ += static_cast<off_t>(cycle.size());
    rows_ += static_cast<long long>(readings.size());
    return true;
}

void ReadingRecorder::Stop()
{
    std::lock_guard lock(mutex_);
    Close();
}

void ReadingRecorder::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    recording_ = false;
}

std::string ReadingRecorder::Path() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

std::string ReadingRecorder::Failure() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace qtm
