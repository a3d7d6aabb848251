/*
 * Keeps the devices a bus scan found in a vector, one row each in the order they were added, and
 * presents them as a four-column table. Clear resets the whole model, while Add appends one row
 * between beginInsertRows and endInsertRows so attached views update row by row. data formats each
 * field on request. For a device whose probe outcome is not Qtm502k, the tooltip shows the reply
 * bytes as hex and the channel count cell stays empty.
 */
#include "gui/pages/modbus/scan_results_model.h"

#include "base/string_ids.h"
#include "link/frame_log.h"
#include "modbus/scan_texts.h"

namespace {

// Indexed by Column, so this order must follow kAddress through kChannels.
constexpr int kHeadings[ScanResultsModel::kColumnCount] = {qtm::ids::kScanColumnAddress, qtm::ids::kScanColumnLine,
                                                           qtm::ids::kScanColumnModule, qtm::ids::kScanColumnChannels};

}  // namespace

ScanResultsModel::ScanResultsModel(const qtm::StringTable& strings, QObject* parent)
    : QAbstractTableModel(parent), strings_(strings)
{
}

void ScanResultsModel::Clear()
{
    beginResetModel();
    devices_.clear();
    endResetModel();
}

void ScanResultsModel::Add(const qtm::FoundDevice& device)
{
    // The new row's index equals the current size: with three devices, the fourth goes to row 3.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    devices_.push_back(device);
    endInsertRows();
}

int ScanResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(devices_.size());
}

int ScanResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ScanResultsModel::data(const QModelIndex& index, int role) const
{
    // The row check keeps Device from reaching at() with an out-of-range row, where it would
    // throw.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const qtm::FoundDevice& d = Device(index.row());
    const bool module = d.outcome == qtm::ProbeOutcome::Qtm502k;
    // This tooltip applies to every column of a non-module row.
    if (role == Qt::ToolTipRole && !module)
        return QString::fromStdString(qtm::FormatFrameLog(d.bytes.data(), d.bytes.size(), qtm::FrameLogMode::Hex, ""));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kAddress:
        return static_cast<int>(d.address);
    case kLine:
        return QString::fromStdString(qtm::LineSettingsText(d.line));
    case kModule:
        return QString::fromStdString(qtm::DeviceTypeText(d, strings_));
    case kChannels:
        return module ? QVariant(d.channels) : QVariant();
    default:
        return {};
    }
}

QVariant ScanResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Anything other than the four horizontal headings falls back to the base class, which
    // includes the vertical header's row numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(strings_.Text(kHeadings[section]));
}
