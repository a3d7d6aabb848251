// The communication log as the page's list shows it: newest line first, at most as many lines as
// the core's log keeps. Lines arrive from the poller through queued calls.
#pragma once

#include "modbus/communication_log.h"

#include <QAbstractListModel>

#include <cstddef>
#include <deque>

class LogModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit LogModel(std::size_t cap, QObject* parent = nullptr);

    // Shows every line inserted into `log` from now on. The inserting thread only posts the line
    // to this model's thread: it never waits for the GUI.
    void Follow(qtm::CommunicationLog& log);

    // Puts the line on top; the oldest goes past the cap.
    void Prepend(const qtm::LogLine& line);
    void Clear();
    // Every line with its time in front, or without.
    void ShowTimes(bool on);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::deque<qtm::LogLine> lines_;
    std::size_t cap_;
    bool showTimes_ = false;
};
