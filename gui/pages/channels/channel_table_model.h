// The channel grid's table model: one row per channel record of the document, every cell computed
// by the core's cell rules and every accepted edit stored by its edit rules. A row's cells are
// computed once per change of its record or readout, so that painting costs no rules.
#pragma once

#include "channels/cell_rules.h"
#include "channels/edit_rules.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStaticText>

#include <array>
#include <optional>
#include <vector>

class ChannelTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The heading groups above the column headings: first and last column, heading text.
    struct Group {
        int first, last;
        int textId;
    };
    static const std::array<Group, 3> kGroups;

    // A cell as the rules gave it, and as it is drawn: its text laid out once until it changes.
    struct CellLook {
        qtm::ChannelCell cell;
        QString text;
        QColor background;
        QColor foreground;
        Qt::Alignment alignment;
        mutable QStaticText layout;
        mutable bool laidOut = false;
    };

    ChannelTableModel(qtm::CQtmUtilDoc& doc, const qtm::StringTable& strings, qtm::IPrompts& prompts,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Text of an edited cell (EditRole), the picked entry number of the unit list (EditRole,
    // column grid::kUnit) or a check state. False when the rule refused the entry.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The cell as the rules give it.
    const qtm::ChannelCell& Cell(int row, int column) const { return Look(row, column).cell; }
    const CellLook& Look(int row, int column) const;
    // Whether the cell opens an editor, and with upper-case input.
    qtm::EditStart EditStartOf(const QModelIndex& index) const;
    QString GroupText(int group) const;
    // The widest text the column shows, for its width.
    QString WidestContent(int column) const;
    // The document's records may have changed: the cells of those that did are computed again
    // when next shown.
    void RowChanged(int row);
    void AllChanged();
    // The monitor stored readouts: only the rows whose status or value moved are shown again.
    void StatesChanged();

private:
    using RowCells = std::array<CellLook, qtm::kGridColumns>;
    // What a row's cells were computed from.
    struct RowSource {
        qtm::ChannelConfig record;
        int status;
        std::int16_t value;
    };

    QString Text(int id) const { return QString::fromStdString(strings_.Text(id)); }
    const RowCells& Row(int row) const;

    qtm::CQtmUtilDoc& doc_;
    const qtm::StringTable& strings_;
    qtm::IPrompts& prompts_;
    mutable std::vector<RowCells> cells_;
    mutable std::vector<bool> valid_;  // the row's source compared since it was last said to change
    mutable std::vector<std::optional<RowSource>> sources_;
    std::vector<std::pair<int, std::int16_t>> shownStates_;  // status and value, as last compared
};
