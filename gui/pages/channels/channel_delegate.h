// The channel grid's editors: text cells through ChannelCellEditor, the unit list of a DS2408 as a
// drop list, the two check boxes as the view draws them. An entry the rules refuse keeps its
// editor open with the user's text, whatever finishes it: Enter, Tab, or the focus going elsewhere.
#pragma once

#include "base/prompts.h"

#include <QImage>
#include <QStyledItemDelegate>

#include <map>
#include <tuple>

class ChannelDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ChannelDelegate(qtm::IPrompts& prompts, QObject* parent = nullptr);

    // Whether the rules refused the editor's entry, unchanged since: it waits for the correction.
    static bool HoldsRefusedEntry(const QWidget* editor);
    // The cell the editor writes to.
    static QPersistentModelIndex CellOf(const QWidget* editor);

    // A cell in its own colours, its text laid out once; the current cell framed, so that the
    // colours of the rules stay visible under the highlight.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The view leaves the cell (another cell chosen): the entry is judged once more. A refused one
    // keeps its editor: the view does not close it.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Hands the editor's text to the rules; true when they took it.
    bool Finish(QWidget* editor) const;
    // The focus has left the editor and settled elsewhere.
    void FinishAfterFocusLeft(QWidget* editor);
    void Close(QWidget* editor, EndEditHint hint);
    // The style's check box on the cell's background.
    void DrawCheckBox(QPainter& painter, const QStyleOptionViewItem& box, const QColor& background) const;

    qtm::IPrompts& prompts_;
    // The check boxes as the style drew them, by palette, state, background and size: the style's
    // gradients cost more than all the rest of a cell.
    mutable std::map<std::tuple<qint64, int, QRgb, int, int>, QImage> checkBoxes_;
    mutable bool finishing_ = false;  // a message box of the rules takes the focus meanwhile
};
