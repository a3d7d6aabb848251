// The Modbus page's communication log: its lines, newest first, with a cap so that days of
// monitoring cannot exhaust memory.
#pragma once

#include "base/string_table.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qtm {

struct LogLine {
    std::chrono::system_clock::time_point when;
    std::string text;
};

// The line as the list and the file show it: with its local time in front when asked.
std::string LogLineText(const LogLine& line, bool withTime);

class CommunicationLog {
public:
    static constexpr std::size_t kDefaultCap = 10000;

    explicit CommunicationLog(std::size_t cap = kDefaultCap) : cap_(cap) {}

    // Puts the line at the top, stamped with the time; the oldest line goes when the cap is reached.
    void Insert(std::string line);
    // Told every inserted line, on the inserting thread and outside the log's lock; it must not
    // wait for another thread (a page posts the line to its list and returns).
    void SetListener(std::function<void(const LogLine&)> listener);
    // Whether the lines and the saved file carry each line's time: off unless asked, so that a
    // saved log keeps its usual form.
    void ShowTimes(bool on) { showTimes_ = on; }
    bool ShowsTimes() const { return showTimes_; }
    void Clear();
    void SetCap(std::size_t cap);

    // Newest first, as ShowTimes() has them.
    std::vector<std::string> Lines() const;
    std::size_t Size() const;

    enum class SaveResult { Saved, Empty, CannotOpen };
    // Lines(), each ended by CR LF; an existing file is replaced.
    SaveResult Save(const std::string& path) const;

    // The messages of the two failures of a save, Polish in every language; empty for a save.
    static std::string SaveMessage(SaveResult result, const StringTable& strings);

private:
    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
    std::size_t cap_;
    std::function<void(const LogLine&)> listener_;
    std::atomic<bool> showTimes_{false};
};

}  // namespace qtm
