/*
 * Keeps a capped deque of timestamped lines, newest at the front, guarded by a mutex. Insert tells
 * an optional listener about each line outside the lock, and Lines and Save render the lines with
 * or without their local times.
 */
#include "modbus/communication_log.h"

#include "base/atomic_file.h"
#include "model/reading_recorder.h"
#include "base/string_ids.h"

namespace qtm {

std::string LogLineText(const LogLine& line, bool withTime)
{
    return withTime ? LocalTimestamp(line.when) + ' ' + line.text : line.text;
}

void CommunicationLog::Insert(std::string text)
{
    // The listener is copied under the lock and called after the lock is released. A listener that
    // reads the log therefore cannot deadlock on the mutex, and a racing SetListener affects only
    // later inserts.
    std::function<void(const LogLine&)> listener;
    LogLine line{std::chrono::system_clock::now(), std::move(text)};
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
        // The line is copied when a listener still needs it after the block; otherwise it is
        // moved.
        if (listener)
            lines_.push_front(line);
        else
            lines_.push_front(std::move(line));
        // Popping from the back drops the oldest lines. A cap of 0 keeps the log empty.
        while (lines_.size() > cap_)
            lines_.pop_back();
    }
    if (listener)
        listener(line);
}

void CommunicationLog::SetListener(std::function<void(const LogLine&)> listener)
{
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void CommunicationLog::Clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void CommunicationLog::SetCap(std::size_t cap)
{
    std::lock_guard lock(mutex_);
    cap_ = cap;
    // Lowering the cap trims at once; raising it keeps the lines already there.
    while (lines_.size() > cap_)
        lines_.pop_back();
}

std::vector<std::string> CommunicationLog::Lines() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    lines.reserve(lines_.size());
    for (const LogLine& line : lines_)
        lines.push_back(LogLineText(line, showTimes_));
    return lines;
}

std::size_t CommunicationLog::Size() const
{
    std::lock_guard lock(mutex_);
    return lines_.size();
}

CommunicationLog::SaveResult CommunicationLog::Save(const std::string& path) const
{
    // Reads through Lines(), so the file has the list's order and time stamps.
    const std::vector<std::string> lines = Lines();
    if (lines.empty())
        return SaveResult::Empty;
    std::string content;
    for (const std::string& line : lines)
        content += line + "\r\n";
    return WriteFileAtomically(path, content, nullptr) ? SaveResult::Saved : SaveResult::CannotOpen;
}

std::string CommunicationLog::SaveMessage(SaveResult result, const StringTable& strings)
{
    switch (result) {
    case SaveResult::Empty: return strings.Text(ids::kLogNoData);
    case SaveResult::CannotOpen: return strings.Text(ids::kLogFileNotOpened);
    // Saved gives an empty string.
    default: return {};
    }
}

}  // namespace qtm
