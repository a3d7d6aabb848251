/*
 * Sets up one part of the channel grid and passes input between the two parts. Each view knows a
 * partner and the column range that partner owns; an edit or focus landing on such a column is
 * handed over to the partner. Commit and close skip an editor the delegate says holds a refused
 * entry, and mouse input on either part is swallowed while one does, so the entry stays open for
 * correction. Tab walks all cells, wrapping round, and stops on editable or checkable ones. Enter
 * opens the editor, and clicks emit rowChosen.
 */
#include "gui/pages/channels/channel_table_view.h"

#include "gui/pages/channels/channel_delegate.h"
#include "gui/pages/channels/channel_header_view.h"
#include "gui/pages/channels/channel_table_model.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

ChannelTableView::ChannelTableView(ChannelTableModel& model, qtm::IPrompts& prompts, QWidget* parent)
    : QTableView(parent)
{
    setHorizontalHeader(new ChannelHeaderView(this));
    setModel(&model);
    setItemDelegate(new ChannelDelegate(prompts, this));
    setSelectionBehavior(SelectItems);
    setSelectionMode(SingleSelection);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setHorizontalScrollMode(ScrollPerPixel);
    // Rows are a fixed font height plus 6, the same per-row height the header uses.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
    // A press on a row number reports onCell false; clicks on cells are reported with true by
    // mousePressEvent.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int row) { emit rowChosen(row, false); });
}

void ChannelTableView::SetPartner(ChannelTableView* partner, int firstColumn, int lastColumn)
{
    partner_ = partner;
    partnerFirst_ = firstColumn;
    partnerLast_ = lastColumn;
}

bool ChannelTableView::EditHere(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The focus moves to this part first, so keys typed into the new editor reach the view that
    // holds it.
    setFocus();
    return QTableView::edit(index, trigger, event);
}

bool ChannelTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Columns the partner owns open their editor there; without a partner, or with an invalid
    // index, the base edits here.
    if (partner_ != nullptr && index.isValid() && !Mine(index.column()))
        return partner_->EditHere(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

void ChannelTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The keyboard follows the current cell into the part of the grid that shows it.
    if (partner_ != nullptr && current.isValid() && !Mine(current.column()) && hasFocus()) {
        partner_->setFocus();
        partner_->scrollTo(current);
    }
}

bool ChannelTableView::HoldsRefusedEntry() const
{
    // Only the editor on the current cell is asked.
    const QWidget* editor = indexWidget(currentIndex());
    return editor != nullptr && ChannelDelegate::HoldsRefusedEntry(editor);
}

void ChannelTableView::commitData(QWidget* editor)
{
    // Its message has been shown; the entry waits for the user.
    if (!ChannelDelegate::HoldsRefusedEntry(editor))
        QTableView::commitData(editor);
}

void ChannelTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!ChannelDelegate::HoldsRefusedEntry(editor)) {
        // An edit never goes on to another cell by itself: Tab moves the current cell only.
        const bool forward = hint == QAbstractItemDelegate::EditNextItem;
        const bool onward = forward || hint == QAbstractItemDelegate::EditPreviousItem;
        // Next and Previous are turned into NoHint so the base opens no editor on the next cell;
        // moveCursor then picks the cell that becomes current.
        QTableView::closeEditor(editor, onward ? QAbstractItemDelegate::NoHint : hint);
        if (onward) {
            const QModelIndex next = moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier);
            if (next.isValid())
                setCurrentIndex(next);
        }
        return;
    }
    // The current cell went elsewhere (the spin, a row number): the editor's cell is current again
    // once that change is over, and the editor has the focus.
    QMetaObject::invokeMethod(
        this,
        [this, editor = QPointer<QWidget>(editor)] {
            if (editor == nullptr)
                return;
            setCurrentIndex(ChannelDelegate::CellOf(editor));
            editor->setFocus();
        },
        Qt::QueuedConnection);
}

bool ChannelTableView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // A refused entry in either part blocks the mouse in this part; the event is accepted and
        // reported handled, so the base never sees it.
        if (HoldsRefusedEntry() || (partner_ != nullptr && partner_->HoldsRefusedEntry())) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

QModelIndex ChannelTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QTableView::moveCursor(action, modifiers);
    // Sideways the cursor crosses into the columns the other part of the grid shows.
    if (action == MoveLeft || action == MoveRight) {
        // Left and Right move across all model columns, whichever part shows them, and stop at the
        // row's ends; currentChanged then hands the focus to the partner.
        const QModelIndex next = current.siblingAtColumn(current.column() + (action == MoveRight ? 1 : -1));
        return next.isValid() ? next : current;
    }
    if (action != MoveNext && action != MovePrevious)
        return QTableView::moveCursor(action, modifiers);
    // Tab goes from cell to cell, row after row, and stops only where input is taken.
    const int columns = model()->columnCount();
    const int cells = model()->rowCount() * columns;
    // The cells are numbered row by row. With 3 columns, row 1 column 2 is 5, and MoveNext reaches
    // 6, that is row 2 column 0. MovePrevious adds cells - 1, which steps back one modulo cells,
    // so from 0 it wraps to the last cell.
    int at = current.row() * columns + current.column();
    // At most cells - 1 steps visit every other cell once; if none takes input, the cursor stays
    // put.
    for (int step = 1; step < cells; ++step) {
        at = (at + (action == MoveNext ? 1 : cells - 1)) % cells;
        const QModelIndex next = model()->index(at / columns, at % columns);
        if (next.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            return next;
    }
    return current;
}

void ChannelTableView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Outside editing, Enter opens the current cell through edit, which may pass it to the
    // partner; while editing, the base handles the key.
    if (enter && state() != EditingState && currentIndex().isValid()) {
        edit(currentIndex(), EditKeyPressed, event);
        return;
    }
    QTableView::keyPressEvent(event);
}

void ChannelTableView::mousePressEvent(QMouseEvent* event)
{
    // The base runs first, so the current cell has already moved when rowChosen is emitted.
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit rowChosen(index.row(), true);
}
