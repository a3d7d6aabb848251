/*
 * Holds the monitoring grid's cells as a fixed array of rows by columns and serves them to Qt
 * views through the standard table roles. Refresh takes one snapshot of the document's Modbus
 * image and runs the core's cell rules over every cell. It merges each result into a copy of the
 * stored cell, then stores and counts only the cells that differ from before. For each row it
 * emits a single dataChanged spanning the first to the last changed column, so unchanged cells
 * between them repaint too. The layout table supplies the headings, widths and alignments used by
 * headerData, ColumnWidth and data.
 */
#include "gui/pages/modbus/monitoring_model.h"

#include "base/string_ids.h"
#include "gui/widgets/rgb.h"
#include "model/qtm_util_doc.h"

namespace {

namespace mon = qtm::monitoring;

// The heading string id, the width ColumnWidth reports, and the alignment data returns for
// TextAlignmentRole.
struct ColumnLayout {
    int headingId;
    int width;
    Qt::Alignment alignment;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// Indexed by column number, so the entries must stay in the order of the column numbers the mon
// constants and ComputeMonitoringCell use.
constexpr ColumnLayout kColumns[qtm::kMonitoringColumns] = {
    {qtm::ids::kGridSensorSn, 120, kLeft},
    {qtm::ids::kGridLocation, 80, kLeft},
    {qtm::ids::kGridValueLo, 60, kRight},
    {qtm::ids::kGridValueHi, 60, kRight},
    {qtm::ids::kGridOffset, 60, kRight},
    {qtm::ids::kGridEnable, 80, kLeft},
    {qtm::ids::kGridAssigned, 80, kLeft},
    {qtm::ids::kMonitorGridProgress, 80, kCentre},
    {qtm::ids::kMonitorGridValue, 60, kRight},
    {qtm::ids::kMonitorGridUnit, 60, kCentre},
    {qtm::ids::kMonitorGridBelowLo, 60, kCentre},
    {qtm::ids::kMonitorGridAboveHi, 60, kCentre},
    {qtm::ids::kMonitorGridEnable, 60, kCentre},
    {qtm::ids::kMonitorGridAssigned, 60, kCentre},
    {qtm::ids::kMonitorGridBusy, 50, kCentre},
    {qtm::ids::kMonitorGridDetected, 50, kCentre},
    {qtm::ids::kMonitorGridCrc, 40, kCentre},
};

// Only these two columns answer CheckStateRole; every other column returns an empty variant, so
// the view draws no box there.
bool IsCheckColumn(int column)
{
    return column == mon::kEnable || column == mon::kAssigned;
}

}  // namespace

MonitoringModel::MonitoringModel(const qtm::StringTable& strings, QObject* parent)
    : QAbstractTableModel(parent), strings_(strings)
{
    // Refresh replaces these starting texts only when a changed result carries no check value.
    const QString enable = QString::fromStdString(strings.Text(qtm::ids::kGridEnable));
    const QString assigned = QString::fromStdString(strings.Text(qtm::ids::kDiagGridAssigned));
    for (auto& row : cells_) {
        row[mon::kEnable].text = enable;
        row[mon::kAssigned].text = assigned;
        // A bar without data reads "0".
        row[mon::kBar] = {QStringLiteral("0"), ColourOf(qtm::colour::kCyan), ColourOf(qtm::colour::kBlack), 0};
    }
}

// There is no bounds check: column must lie in 0 to kMonitoringColumns - 1.
int MonitoringModel::ColumnWidth(int column)
{
    return kColumns[column].width;
}

// Example: if only columns 5 and 9 of row 3 differ, the row emits one dataChanged from (3,5) to
// (3,9) and adds 2 to the returned count.
int MonitoringModel::Refresh()
{
    if (doc_ == nullptr)
        return 0;
    // A single copy for the whole pass, so every cell is computed from the same image.
    const qtm::ModbusImage image = doc_->GetModbusImage();
    int changed = 0;
    for (int r = 0; r < kRows; ++r) {
        int first = -1, last = -1;
        for (int c = 0; c < qtm::kMonitoringColumns; ++c) {
            // Starting from the stored cell keeps any field the result leaves out, such as the
            // background when none is given.
            Cell next = cells_[r][c];
            const qtm::MonitoringCell cell = qtm::ComputeMonitoringCell(image, r, c, strings_);
            if (cell.changed) {
                if (cell.check)
                    next.check = *cell.check;
                else
                    next.text = QString::fromStdString(cell.text);
                if (cell.background)
                    next.background = ColourOf(*cell.background);
            }
            // The value column's colours are applied on every pass, whether or not the cell rules
            // report a change, and they override a background set above.
            if (c == mon::kValue) {
                if (const auto colours = qtm::ValueCellColours(image, r)) {
                    next.background = ColourOf(colours->background);
                    next.foreground = ColourOf(colours->text);
                }
            }
            // The defaulted equality compares text, both colours and check, so an identical
            // recomputation is neither counted nor signalled.
            if (next == cells_[r][c])
                continue;
            cells_[r][c] = std::move(next);
            // Columns are scanned in ascending order, so first is set once and last ends at the
            // rightmost changed column.
            first = first < 0 ? c : first;
            last = c;
            ++changed;
        }
        if (first >= 0)
            emit dataChanged(index(r, first), index(r, last));
    }
    return changed;
}

int MonitoringModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRows;
}

int MonitoringModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : qtm::kMonitoringColumns;
}

QVariant MonitoringModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int c = index.column();
    const Cell& cell = cells_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(c)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:  // the whole text of a narrow cell
        return cell.text;
    case Qt::CheckStateRole:
        // Any nonzero check value counts as checked.
        return IsCheckColumn(c) ? QVariant(cell.check != 0 ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(kColumns[c].alignment);
    case Qt::BackgroundRole:
        // An invalid colour yields an empty variant, so the view falls back to its own palette.
        return cell.background.isValid() ? QVariant(cell.background) : QVariant();
    case Qt::ForegroundRole:
        return cell.foreground.isValid() ? QVariant(cell.foreground) : QVariant();
    // Example: the text " 42.9" trims to "42.9", converts to 42.9 and truncates to 42, giving
    // Percent(42); text that is not a number converts to 0.
    case kBarPercentRole:
        // The bar follows the number its text reads, truncated.
        return c == mon::kBar ? QVariant(range_.Percent(static_cast<int>(cell.text.trimmed().toDouble())))
                              : QVariant();
    default:
        return {};
    }
}

QVariant MonitoringModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headings are the bare row numbers, starting from 0.
    if (orientation == Qt::Vertical)
        return QString::number(section);
    return QString::fromStdString(strings_.Text(kColumns[section].headingId));
}

// Without ItemIsUserCheckable or ItemIsEditable, the check boxes are drawn but cannot be toggled,
// and no editor opens.
Qt::ItemFlags MonitoringModel::flags(const QModelIndex& index) const
{
    // Nothing is edited here, the check boxes included.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
