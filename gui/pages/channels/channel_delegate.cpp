#include "gui/pages/channels/channel_delegate.h"

#include "channels/cell_rules.h"
#include "gui/pages/channels/channel_cell_editor.h"
#include "gui/pages/channels/channel_table_model.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kTextMargin = 3;
constexpr int kFrameWidth = 2;

// Where an editor writes to, whether it has been dealt with, and whether the rules refused its
// last entry.
constexpr const char* kIndex = "channelIndex";
constexpr const char* kDone = "channelDone";
constexpr const char* kRefused = "channelRefused";

// The cell's text in its colour and alignment, laid out at its first drawing.
void DrawText(QPainter& painter, const QRect& area, const ChannelTableModel::CellLook& look)
{
    if (!look.laidOut) {
        look.layout.prepare(QTransform(), painter.font());
        look.laidOut = true;
    }
    const QSizeF size = look.layout.size();
    qreal x = area.left();
    if (look.alignment & Qt::AlignRight)
        x = area.right() + 1 - size.width();
    else if (look.alignment & Qt::AlignHCenter)
        x = area.left() + (area.width() - size.width()) / 2;
    const qreal y = area.top() + (area.height() - size.height()) / 2;
    painter.setPen(look.foreground);
    // A text wider than its cell (a long location) stays inside it.
    const bool clip = size.width() > area.width();
    if (clip) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    painter.drawStaticText(QPointF(x, y), look.layout);
    if (clip)
        painter.restore();
}

}  // namespace

ChannelDelegate::ChannelDelegate(qtm::IPrompts& prompts, QObject* parent)
    : QStyledItemDelegate(parent), prompts_(prompts)
{
}

bool ChannelDelegate::HoldsRefusedEntry(const QWidget* editor)
{
    return editor->property(kRefused).toBool();
}

QPersistentModelIndex ChannelDelegate::CellOf(const QWidget* editor)
{
    return editor->property(kIndex).value<QPersistentModelIndex>();
}

void ChannelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const ChannelTableModel*>(index.model());
    const ChannelTableModel::CellLook& look = model->Look(index.row(), index.column());
    painter->fillRect(option.rect, look.background);
    QRect text = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    if (look.cell.check) {
        // The box where the style puts it, which is where the view takes its clicks.
        QStyleOptionViewItem box = option;
        box.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
        box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, option.widget);
        box.state = (option.state & QStyle::State_Enabled) | (*look.cell.check != 0 ? QStyle::State_On : QStyle::State_Off);
        DrawCheckBox(*painter, box, look.background);
        text.setLeft(box.rect.right() + 1 + kTextMargin);
    }
    DrawText(*painter, text, look);
    if (option.state & QStyle::State_Selected) {
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), kFrameWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

void ChannelDelegate::DrawCheckBox(QPainter& painter, const QStyleOptionViewItem& box, const QColor& background) const
{
    QStyle* style = box.widget != nullptr ? box.widget->style() : QApplication::style();
    // A copy is the style's own drawing only where it lands on whole device pixels.
    const QTransform& device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx()) ||
        device.dy() != std::floor(device.dy())) {
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, &painter, box.widget);
        return;
    }
    const auto key = std::make_tuple(box.palette.cacheKey(), static_cast<int>(box.state), background.rgb(),
                                     box.rect.width(), box.rect.height());
    auto drawn = checkBoxes_.find(key);
    if (drawn == checkBoxes_.end()) {
        QImage image(box.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        QStyleOptionViewItem atOrigin = box;
        atOrigin.rect.moveTopLeft({0, 0});
        QPainter onImage(&image);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &atOrigin, &onImage, box.widget);
        onImage.end();
        drawn = checkBoxes_.emplace(key, std::move(image)).first;
    }
    painter.drawImage(box.rect.topLeft(), drawn->second);
}

QWidget* ChannelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ChannelTableModel*>(index.model());
    QWidget* editor = nullptr;
    if (index.column() == qtm::grid::kUnit) {
        auto* list = new QComboBox(parent);
        const QString entries = QString::fromStdString(model->Cell(index.row(), index.column()).listEntries);
        list->addItems(entries.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        // The entry's leading number is the sensor type it stands for.
        connect(list, &QComboBox::activated, this, [this, list](int entry) {
            const QPersistentModelIndex target = CellOf(list);
            const int type = list->itemText(entry).section(QLatin1Char('-'), 0, 0).trimmed().toInt();
            list->setProperty(kDone, true);
            const_cast<QAbstractItemModel*>(target.model())->setData(target, type, Qt::EditRole);
            emit const_cast<ChannelDelegate*>(this)->closeEditor(list, NoHint);
        });
        editor = list;
    } else {
        auto* edit = new ChannelCellEditor(prompts_, index.column(), model->EditStartOf(index).upperCase, parent);
        // A changed entry is judged afresh.
        connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->setProperty(kRefused, false); });
        editor = edit;
    }
    editor->setProperty(kIndex, QVariant::fromValue(QPersistentModelIndex(index)));
    return editor;
}

void ChannelDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // The list opens on the entry of the unit shown, or on its first.
        const QString unit = index.data().toString().trimmed();
        int entry = 0;
        for (int i = 0; i < list->count() && !unit.isEmpty(); ++i)
            if (list->itemText(i).endsWith(QLatin1Char(' ') + unit))
                entry = i;
        list->setCurrentIndex(entry);
        return;
    }
    // A refused entry stays as the user typed it.
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit != nullptr && !edit->isModified())
        edit->setText(index.data(Qt::EditRole).toString());
}

bool ChannelDelegate::Finish(QWidget* editor) const
{
    const QPersistentModelIndex target = CellOf(editor);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit == nullptr || !target.isValid())
        return true;
    finishing_ = true;
    const bool taken = const_cast<QAbstractItemModel*>(target.model())->setData(target, edit->text(), Qt::EditRole);
    finishing_ = false;
    editor->setProperty(kDone, taken);
    editor->setProperty(kRefused, !taken);
    return taken;
}

void ChannelDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    if (!editor->property(kDone).toBool())
        Finish(editor);
}

void ChannelDelegate::FinishAfterFocusLeft(QWidget* editor)
{
    if (editor->property(kDone).toBool() || editor->hasFocus())
        return;
    // Gone to another control: that ends the entry as Enter does. A refused one, judged now or
    // before, takes the focus back.
    if (!HoldsRefusedEntry(editor) && Finish(editor))
        Close(editor, NoHint);
    else
        editor->setFocus();
}

void ChannelDelegate::Close(QWidget* editor, EndEditHint hint)
{
    editor->setProperty(kDone, true);
    editor->setProperty(kRefused, false);
    emit closeEditor(editor, hint);
}

bool ChannelDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor == nullptr)
        return false;
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(editor) != nullptr) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (Finish(editor)) {
                Close(editor, key->key() == Qt::Key_Tab       ? EditNextItem
                              : key->key() == Qt::Key_Backtab ? EditPreviousItem
                                                              : NoHint);
            } else {
                // Refused: the rules' message has been shown; the user corrects the entry.
                editor->setFocus();
            }
            return true;
        case Qt::Key_Escape:
            Close(editor, RevertModelCache);
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // A message box of the rules, or another window, takes the focus only for a while.
        if (finishing_ || static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
            return false;
        // Judged once the focus has settled: the grid's two parts pass the focus between them while
        // an editor opens, and a click on another cell moves the current cell first.
        if (qobject_cast<QLineEdit*>(editor) != nullptr) {
            QMetaObject::invokeMethod(
                editor, [this, editor] { FinishAfterFocusLeft(editor); }, Qt::QueuedConnection);
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
