/*
 * Feeds the channel grid from the document: one row per channel slot and the fixed grid columns,
 * each cell computed by the core cell rules into a CellLook kept in a per-row cache. RowChanged,
 * AllChanged and StatesChanged only mark rows. The next read of a marked row runs the rules again
 * only if its record, status or value differ from what its cells were last computed from. setData
 * sends each edit to the edit rule that fits its role and column, then marks the row. The column
 * table gives headings, alignment and the widest sample text used to size each column.
 */
#include "gui/pages/channels/channel_table_model.h"

#include "base/string_ids.h"
#include "model/channel_records.h"


namespace {

using namespace qtm::ids;

// A column's heading, alignment, and the widest thing it shows: a shape of digits or a text.
struct ColumnLook {
    int headingId;
    Qt::Alignment alignment;
    // When non-null this literal is what is measured for the column width and widestTextId is
    // ignored; when null the string with widestTextId is measured.
    const char* widestShape;
    int widestTextId;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Indexed by column number, so the entries must stay in the grid's column order.
constexpr std::array<ColumnLook, qtm::kGridColumns> kColumns = {{
    {kGridSensorSn, kLeft, "0000000000000000", 0},
    {kGridCrc, kCentre, nullptr, kMarkError},
    {kGridLocation, kLeft, "MMMMMMMMM", 0},
    {kGridValueLo, kRight, "-0000", 0},
    {kGridValueHi, kRight, "-0000", 0},
    {kGridOffset, kRight, "-0.00", 0},
    {kGridUnit, kLeft, nullptr, kUnitPpmCo2},
    {kGridEnable, kLeft, nullptr, kGridEnable},
    {kGridAssigned, kLeft, nullptr, kDiagGridAssigned},
    {kDiagGridValue, kRight, "-000.00", 0},
    {kDiagGridUnit, kRight, nullptr, kUnitCelsiusPt1000},
    {kDiagGridBelowLo, kCentre, nullptr, kMarkAlarm},
    {kDiagGridAboveHi, kCentre, nullptr, kMarkAlarm},
    {kDiagGridEnable, kCentre, nullptr, kMarkYes},
    {kDiagGridAssigned, kCentre, nullptr, kMarkYes},
    {kDiagGridBusy, kCentre, nullptr, kMarkYes},
    {kDiagGridDetected, kCentre, nullptr, kMarkYes},
    {kDiagGridCrc, kCentre, nullptr, kMarkError},
}};

// The labels beside the two check boxes.
int CheckLabelId(int column)
{
    // Any column other than kEnable gets the assigned label; it is only called for the two check
    // columns.
    return column == qtm::grid::kEnable ? kGridEnable : kDiagGridAssigned;
}

bool IsCheckColumn(int column)
{
    return column == qtm::grid::kEnable || column == qtm::grid::kAssigned;
}

QColor ColourOf(qtm::Rgb c)
{
    return {c.r, c.g, c.b};
}

}  // namespace

// Each group covers its first through its last column, both included, which is the range the
// header view walks to place the group heading.
const std::array<ChannelTableModel::Group, 3> ChannelTableModel::kGroups = {{
    {qtm::grid::kSerialNumber, qtm::grid::kPlace, kChannelsSensorsInfoGroup},
    {qtm::grid::kLow, qtm::grid::kAssigned, kChannelsParametersGroup},
    {qtm::grid::kValue, qtm::grid::kCrc, kChannelsDiagnosticGroup},
}};

// Every row starts marked and with no source, so its first read runs the rules for all columns.
// The shown states start as not-read with value 0, so the first StatesChanged marks only rows
// whose readout differs from that.
ChannelTableModel::ChannelTableModel(qtm::CQtmUtilDoc& doc, const qtm::StringTable& strings, qtm::IPrompts& prompts,
                                     QObject* parent)
    : QAbstractTableModel(parent),
      doc_(doc),
      strings_(strings),
      prompts_(prompts),
      cells_(qtm::kMaxChannels),
      valid_(qtm::kMaxChannels, false),
      sources_(qtm::kMaxChannels),
      shownStates_(qtm::kMaxChannels, {qtm::kStatusNotRead, 0})
{
}

int ChannelTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : qtm::kMaxChannels;
}

int ChannelTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : qtm::kGridColumns;
}

// Const, but it fills the mutable caches; the reference it returns stays in cells_ and is
// refreshed in place on the next recompute.
const ChannelTableModel::RowCells& ChannelTableModel::Row(int row) const
{
    const auto r = static_cast<std::size_t>(row);
    // An unmarked row was already compared since its last change notice and is returned without
    // asking the document.
    if (valid_[r])
        return cells_[r];
    valid_[r] = true;
    const qtm::ChannelConfig& record = doc_.Channel(row);
    const qtm::ChannelState state = doc_.GetChannelState(row);
    std::optional<RowSource>& source = sources_[r];
    // A marked row whose record, status and value all equal the stored source keeps its cells, and
    // the rules are not run.
    if (source && source->record == record && source->status == state.status && source->value == state.value)
        return cells_[r];
    source = RowSource{record, state.status, state.value};
    for (int column = 0; column < qtm::kGridColumns; ++column) {
        CellLook& look = cells_[r][static_cast<std::size_t>(column)];
        look.cell = qtm::ComputeChannelCell(doc_, row, column, strings_);
        // A check box cell reads as its label, for the eye and for accessibility alike.
        QString text = IsCheckColumn(column) ? Text(CheckLabelId(column)) : QString::fromStdString(look.cell.text);
        look.background = ColourOf(look.cell.background);
        // A cell without a text colour of its own is drawn black.
        look.foreground = ColourOf(look.cell.textColour.value_or(qtm::colour::kBlack));
        look.alignment = kColumns[static_cast<std::size_t>(column)].alignment;
        // Laying a text out costs more than all the rules: only a changed one is laid out again.
        if (text != look.text) {
            look.text = std::move(text);
            look.layout.setTextFormat(Qt::PlainText);
            look.layout.setText(look.text);
            // Cleared so the prepared layout is known to be stale. A row whose text is unchanged
            // keeps its layout, even when its colours changed.
            look.laidOut = false;
        }
    }
    return cells_[r];
}

const ChannelTableModel::CellLook& ChannelTableModel::Look(int row, int column) const
{
    return Row(row)[static_cast<std::size_t>(column)];
}

QVariant ChannelTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const CellLook& look = Look(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // For check columns DisplayRole gives the label, while EditRole below always gives the
        // rule's own text.
        return look.text;
    case Qt::EditRole:
        return QString::fromStdString(look.cell.text);
    case Qt::CheckStateRole:
        // Only cells whose rule gave a check value report a state: any nonzero value is checked,
        // zero is unchecked.
        if (look.cell.check)
            return *look.cell.check != 0 ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        return look.background;
    case Qt::ForegroundRole:
        return look.foreground;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(look.alignment);
    default:
        return {};
    }
}

QVariant ChannelTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Row numbers count from 0.
    if (orientation == Qt::Vertical)
        return QString::number(section);
    return Text(kColumns[static_cast<std::size_t>(section)].headingId);
}

QString ChannelTableModel::WidestContent(int column) const
{
    const ColumnLook& look = kColumns[static_cast<std::size_t>(column)];
    return look.widestShape != nullptr ? QString::fromLatin1(look.widestShape) : Text(look.widestTextId);
}

QString ChannelTableModel::GroupText(int group) const
{
    return Text(kGroups[static_cast<std::size_t>(group)].textId);
}

qtm::EditStart ChannelTableModel::EditStartOf(const QModelIndex& index) const
{
    // The unit list opens only when the cell has entries to choose from; the second field asks for
    // no upper-case input.
    if (index.column() == qtm::grid::kUnit)
        return {!Cell(index.row(), index.column()).listEntries.empty(), false};
    return qtm::StartEdit(doc_, index.row(), index.column());
}

Qt::ItemFlags ChannelTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Check columns never get ItemIsEditable: they change through their check state only. The
    // view's Tab search still stops on them through ItemIsUserCheckable.
    if (IsCheckColumn(index.column()))
        flags |= Qt::ItemIsUserCheckable;
    else if (EditStartOf(index).open)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ChannelTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int row = index.row();
    const int column = index.column();
    qtm::EditContext ctx{doc_, prompts_, strings_};
    qtm::EditOutcome outcome = qtm::EditOutcome::Unchanged;
    // The checked state goes to the rule as 1 and any other state as 0; for the unit column the
    // value is the picked entry number, handed over with the cell's list text.
    if (role == Qt::CheckStateRole && IsCheckColumn(column)) {
        outcome = qtm::CheckBoxChanged(ctx, row, column, value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0);
    } else if (role == Qt::EditRole && column == qtm::grid::kUnit) {
        const std::string& list = Cell(row, column).listEntries;
        outcome = qtm::UnitPicked(ctx, row, value.toInt(), list);
    } else if (role == Qt::EditRole) {
        outcome = qtm::FinishEdit(ctx, row, column, value.toString().toStdString());
    } else {
        // Any other role or column pairing changes nothing and leaves the row unmarked.
        return false;
    }
    // The rules redraw the row whatever the outcome: a refusal may have left a mark on it.
    RowChanged(row);
    // An unchanged entry counts as taken: only Refused returns false.
    return outcome != qtm::EditOutcome::Refused;
}

void ChannelTableModel::RowChanged(int row)
{
    // Only the mark is cleared: Row still compares against the stored source, so a notice for a
    // row that did not change costs a comparison, not the rules.
    valid_[static_cast<std::size_t>(row)] = false;
    emit dataChanged(index(row, 0), index(row, qtm::kGridColumns - 1));
}

void ChannelTableModel::AllChanged()
{
    std::fill(valid_.begin(), valid_.end(), false);
    emit dataChanged(index(0, 0), index(qtm::kMaxChannels - 1, qtm::kGridColumns - 1));
}

void ChannelTableModel::StatesChanged()
{
    for (int row = 0; row < qtm::kMaxChannels; ++row) {
        const qtm::ChannelState state = doc_.GetChannelState(row);
        auto& shown = shownStates_[static_cast<std::size_t>(row)];
        // The comparison is with the states last seen here, not with the row cache, so rows whose
        // readout did not move send no dataChanged at all.
        if (shown.first != state.status || shown.second != state.value) {
            shown = {state.status, state.value};
            RowChanged(row);
        }
    }
}
