/*
 * Keeps the log lines newest first in a deque, inserting at row 0 and trimming the tail past the
 * cap, and renders each line through the core's text, with or without its time.
 */
#include "gui/pages/modbus/log_model.h"

LogModel::LogModel(std::size_t cap, QObject* parent) : QAbstractListModel(parent), cap_(cap) {}

void LogModel::Follow(qtm::CommunicationLog& log)
{
    // The listener runs on the inserting thread and only queues a copy of the line to Prepend on
    // this model's thread.
    log.SetListener([this](const qtm::LogLine& line) {
        QMetaObject::invokeMethod(this, [this, line] { Prepend(line); }, Qt::QueuedConnection);
    });
}

void LogModel::Prepend(const qtm::LogLine& line)
{
    beginInsertRows({}, 0, 0);
    lines_.push_front(line);
    endInsertRows();
    if (lines_.size() <= cap_)
        return;
    // Past the cap, rows cap through last go. With a cap of 500, the 501st line removes row 500.
    const int last = static_cast<int>(lines_.size()) - 1;
    beginRemoveRows({}, static_cast<int>(cap_), last);
    lines_.resize(cap_);
    endRemoveRows();
}

void LogModel::Clear()
{
    beginResetModel();
    lines_.clear();
    endResetModel();
}

void LogModel::ShowTimes(bool on)
{
    showTimes_ = on;
    if (!lines_.empty())
        emit dataChanged(index(0), index(static_cast<int>(lines_.size()) - 1));
}

int LogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return QString::fromStdString(qtm::LogLineText(lines_[static_cast<std::size_t>(index.row())], showTimes_));
}
