// The cells of the monitoring grid: one row a channel, computed from the document's Modbus images
// by the core's cell rules. A refresh tells the views only of the cells whose content changed.
#pragma once

#include "base/string_table.h"
#include "model/modbus_image.h"
#include "modbus/monitoring_cells.h"

#include <QAbstractTableModel>
#include <QColor>

#include <array>

namespace qtm {
class CQtmUtilDoc;
}

class MonitoringModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kRows = qtm::ModbusImage::kChannels;
    // The share of a bar cell that is filled, 0-100.
    static constexpr int kBarPercentRole = Qt::UserRole + 1;

    explicit MonitoringModel(const qtm::StringTable& strings, QObject* parent = nullptr);

    // Until a document is set the cells stay as they started.
    void SetDocument(const qtm::CQtmUtilDoc* doc) { doc_ = doc; }
    // Recomputes every cell from the document; returns how many changed.
    int Refresh();
    // The bars' range; an empty or reversed one is refused and the old one kept.
    bool SetBarRange(int lower, int upper) { return range_.SetRange(lower, upper); }

    static int ColumnWidth(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Cell {
        QString text;
        QColor background;  // invalid: the grid's white
        QColor foreground;  // invalid: the grid's text colour
        int check = 0;

        friend bool operator==(const Cell&, const Cell&) = default;
    };

    const qtm::StringTable& strings_;
    const qtm::CQtmUtilDoc* doc_ = nullptr;
    qtm::ProgressRange range_;
    std::array<std::array<Cell, qtm::kMonitoringColumns>, kRows> cells_;
};
