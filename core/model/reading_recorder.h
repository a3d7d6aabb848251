// Recording readings to a CSV file a spreadsheet opens: one row per channel per cycle, every
// cycle written whole, so that a program killed or a port unplugged mid-run leaves a file of
// complete rows. A row holds a reading taken in its cycle, or says that the channel's read failed.
#pragma once

#include "base/output_file.h"
#include "base/string_table.h"
#include "model/csv_format.h"

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qtm {

// Local time, ISO 8601 with milliseconds: 2026-12-13T19:20:01.123
std::string LocalTimestamp(std::chrono::system_clock::time_point when);
// UTC, RFC 3339 with milliseconds: 2026-12-13T18:20:01.123Z
std::string UtcTimestamp(std::chrono::system_clock::time_point when);

// Below Lo, above Hi, enabled, assigned, busy, detected, CRC: as the grids show them.
inline constexpr int kReadingStatusBits = 7;

// One channel's reading as its grid shows it. A channel whose read failed has only its sensor,
// location and why.
struct Reading {
    int channel = 0;
    std::string serialNumber;
    std::string location;
    std::string value;  // in the sensor's units
    std::string unit;
    std::array<std::string, kReadingStatusBits> status;
    std::string read;  // "OK", or why the channel was not read in its cycle
};

// The recording's columns: time, channel, serial number, location, value, unit, the status bits,
// read.
std::vector<std::string> ReadingHeadings(const StringTable& strings);

// A recording in progress. Started and stopped on one thread, fed on another (a poller's worker):
// the calls exclude each other.
class ReadingRecorder {
public:
    ReadingRecorder() = default;
    ~ReadingRecorder();
    ReadingRecorder(const ReadingRecorder&) = delete;
    ReadingRecorder& operator=(const ReadingRecorder&) = delete;

    // Starts a file with the heading line, replacing an existing one whole, or goes on after an
    // existing file's rows, in its columns: rows after a heading without the read column leave it
    // out. A file goes on only in the format its heading was written in, so that it stays one
    // table. False with the reason in *error, the file as it was; a recording in progress ends
    // first.
    bool Start(const std::string& path, const StringTable& strings, std::string* error,
               OutputStart start = OutputStart::Replace, const CsvFormat& format = kCsvRfc4180);
    // A cycle's readings, each row stamped `when`, in one write. Nothing while not recording.
    // False when the file refused them: what was written before stays whole (a partly written
    // cycle is cut off again) and the recording ends, its reason kept for Failure().
    bool Append(const std::vector<Reading>& readings, std::chrono::system_clock::time_point when);
    void Stop();

    bool Recording() const { return recording_; }
    std::string Path() const;
    // The rows written below the heading line.
    long long Rows() const { return rows_; }
    // Why the last recording ended by itself, or "".
    std::string Failure() const;

private:
    void Close();

    mutable std::mutex mutex_;
    int fd_ = -1;
    off_t size_ = 0;
    std::size_t columns_ = 0;
    CsvFormat format_;
    std::string path_;
    std::string failure_;
    std::atomic<bool> recording_{false};
    std::atomic<long long> rows_{0};
};

}  // namespace qtm
