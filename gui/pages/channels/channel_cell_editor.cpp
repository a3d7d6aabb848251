/*
 * A line editor that passes each printable key through the column's mask class and then the edit
 * rules. Other keys, and keys pressed with Control or Alt, go to QLineEdit unchanged. The serial
 * number, low, high and offset columns get a mask whose length caps the text; the other columns
 * take text of any length.
 */
#include "gui/pages/channels/channel_cell_editor.h"

#include "channels/cell_rules.h"
#include "channels/edit_rules.h"

#include <QKeyEvent>

namespace {

// "A" a letter or a digit, "#" a digit, a space, "+" or "-", "C" any printable character.
QString MaskOf(int column)
{
    switch (column) {
    case qtm::grid::kSerialNumber: return QString(16, QLatin1Char('A'));
    case qtm::grid::kLow:
    case qtm::grid::kHigh: return QString(5, QLatin1Char('#'));
    case qtm::grid::kOffset: return QString(5, QLatin1Char('C'));
    default: return {};
    }
}

bool InClass(QChar mask, QChar c)
{
    switch (mask.toLatin1()) {
    case 'A': return c.isLetterOrNumber();
    case '#': return c.isDigit() || c == QLatin1Char(' ') || c == QLatin1Char('+') || c == QLatin1Char('-');
    default: return c.isPrint();
    }
}

}  // namespace

ChannelCellEditor::ChannelCellEditor(qtm::IPrompts& prompts, int column, bool upperCase, QWidget* parent)
    : QLineEdit(parent), prompts_(prompts), column_(column), upperCase_(upperCase), mask_(MaskOf(column))
{
    setFrame(false);
    if (!mask_.isEmpty())
        setMaxLength(static_cast<int>(mask_.size()));
}

bool ChannelCellEditor::Admits(QChar character) const
{
    // Each mask repeats a single class, so its first character stands for every position. The edit
    // rules are asked only after the mask admits the character.
    if (!mask_.isEmpty() && !InClass(mask_.at(0), character))
        return false;
    return qtm::VerifyKey(prompts_, column_, character.unicode());
}

void ChannelCellEditor::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool printable = typed.size() == 1 && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!printable) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Upper-casing comes before the check, so an 'a' typed in an upper-case column is judged and
    // inserted as 'A'.
    const QChar character = upperCase_ ? typed.at(0).toUpper() : typed.at(0);
    if (!Admits(character)) {
        // A refused key is accepted so that it goes no further and the text stays as it was.
        event->accept();
        return;
    }
    insert(character);
}
