// The devices a bus scan found, one row each: address, line settings, module type, channels.
#pragma once

#include "base/string_table.h"
#include "modbus/bus_scan.h"

#include <QAbstractTableModel>

#include <vector>

class ScanResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // kColumnCount ends the enum, so it equals the number of columns, 4, and sizes the heading
    // table.
    enum Column { kAddress, kLine, kModule, kChannels, kColumnCount };

    explicit ScanResultsModel(const qtm::StringTable& strings, QObject* parent = nullptr);

    void Clear();
    void Add(const qtm::FoundDevice& device);
    // at() throws std::out_of_range for a row outside 0 to size - 1.
    const qtm::FoundDevice& Device(int row) const { return devices_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Held by reference, so the string table must outlive the model.
    const qtm::StringTable& strings_;
    std::vector<qtm::FoundDevice> devices_;
};
