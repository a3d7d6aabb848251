// What both parts of the channel grid share (the scrolling part and the locked columns above it):
// the two-row header, cell-by-cell highlight, spreadsheet keys (arrows, Enter or F2 or any key to
// edit, Tab to the next cell that takes input) and the row a click chooses.
#pragma once

#include "base/prompts.h"

#include <QTableView>

class ChannelTableModel;

class ChannelTableView : public QTableView {
    Q_OBJECT

public:
    ChannelTableView(ChannelTableModel& model, qtm::IPrompts& prompts, QWidget* parent = nullptr);

    using QTableView::edit;

    // Opens the cell's editor in this view, as the other part of the grid asks.
    bool EditHere(const QModelIndex& index, EditTrigger trigger, QEvent* event);
    // The part of the grid that edits the cells this one leaves to it.
    void SetPartner(ChannelTableView* partner, int firstColumn, int lastColumn);

signals:
    // A click on a cell (onCell) or on a row number.
    void rowChosen(int row, bool onCell);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A refused entry is not judged again, nor its editor closed, when the current cell moves away.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // While an entry waits for its correction the mouse chooses no other cell.
    bool viewportEvent(QEvent* event) override;

    bool Mine(int column) const { return column < partnerFirst_ || column > partnerLast_; }

private:
    // This part's editor on the current cell holds a refused entry.
    bool HoldsRefusedEntry() const;

    ChannelTableView* partner_ = nullptr;
    int partnerFirst_ = 0;
    int partnerLast_ = -1;  // the columns the partner shows and edits
};
