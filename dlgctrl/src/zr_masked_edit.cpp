#include "dlgctrl/zr_masked_edit.h"

#include <QApplication>
#include <QKeyEvent>

#include <optional>

namespace {

struct Colours {
    QColor text;
    QColor background;
};

const Colours kNormal{Qt::black, Qt::white};
const Colours kError{Qt::white, QColor(255, 0, 0)};

constexpr char16_t kBackspace = u'\b';
constexpr char16_t kTab = u'\t';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kReturn = u'\r';
constexpr char16_t kEscape = u'\x1b';

bool IsDigit(char16_t character)
{
    return character >= u'0' && character <= u'9';
}

bool IsEditingKey(char16_t character)
{
    return character == kTab || character == kLineFeed || character == kReturn || character == kEscape;
}

// The character a key press types, if it types one: the editing keys and printable text. Keys that
// only move the cursor, Delete and shortcuts type nothing.
std::optional<char16_t> TypedCharacter(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Backspace:
        return kBackspace;
    case Qt::Key_Tab:
        return kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kReturn;
    case Qt::Key_Escape:
        return kEscape;
    default:
        break;
    }
    const QString text = event.text();
    if (text.size() != 1 || !text.at(0).isPrint() || (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return std::nullopt;
    return text.at(0).unicode();
}

}  // namespace

CZrMaskedEdit::CZrMaskedEdit(QWidget* parent) : QLineEdit(parent)
{
    ShowColours(kNormal.text, kNormal.background);
}

CZrMaskedEdit::~CZrMaskedEdit() = default;

int CZrMaskedEdit::SetAlfaNumericDataType() { return SetDataType(AlfaNumeric); }
int CZrMaskedEdit::SetFloatDataType() { return SetDataType(Float); }
int CZrMaskedEdit::SetIntegerDataType() { return SetDataType(Integer); }
int CZrMaskedEdit::SetCurrencyDataType() { return SetDataType(Currency); }
int CZrMaskedEdit::SetDateDataType() { return SetDataType(Date); }
int CZrMaskedEdit::SetTimeDataType() { return SetDataType(Time); }
int CZrMaskedEdit::SetDateTimeDataType() { return SetDataType(DateTime); }
int CZrMaskedEdit::SetAllDataType() { return SetDataType(All); }

int CZrMaskedEdit::SetDataType(DataType type)
{
    dataType_ = type;
    return dataType_;
}

void CZrMaskedEdit::keyPressEvent(QKeyEvent* event)
{
    const std::optional<char16_t> character = TypedCharacter(*event);
    if (!character) {
        OnKeyDown(event);
        return;
    }
    OnChar(*character, event);
    emit characterTyped(this);
}

void CZrMaskedEdit::OnChar(char16_t character, QKeyEvent* event)
{
    switch (dataType_) {
    case Float:
        IsFloat(character, event);
        break;
    case Integer:
        IsInteger(character, event);
        break;
    default:
        QLineEdit::keyPressEvent(event);
        break;
    }
}

void CZrMaskedEdit::OnKeyDown(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Delete && (dataType_ == Float || dataType_ == Integer))
        ResetWhenEmpty();
}

// A lone minus is let in but shown as an error until a digit follows.
bool CZrMaskedEdit::IsInteger(char16_t character, QKeyEvent* event)
{
    if (PassEditingKey(character, event))
        return true;
    if (IsDigit(character))
        return Accept(character);
    if (character == u'-') {
        insert(QStringLiteral("-"));
        return Reject();
    }
    return Reject();
}

// One decimal separator, always shown as '.'. The count of separators typed goes back to zero only
// when the text is emptied, so deleting the separator does not allow another one.
bool CZrMaskedEdit::IsFloat(char16_t character, QKeyEvent* event)
{
    if (PassEditingKey(character, event))
        return true;
    if (IsDigit(character))
        return Accept(character);
    if (character == u'.' || character == u',') {
        if (++separatorsTyped_ >= 2) {
            separatorsTyped_ = 1;
            return Reject();
        }
        return Accept(u'.');
    }
    return Reject();
}

// Backspace and the editing keys do what they always do; an emptied number then shows "0".
bool CZrMaskedEdit::PassEditingKey(char16_t character, QKeyEvent* event)
{
    if (character != kBackspace && !IsEditingKey(character))
        return false;
    QLineEdit::keyPressEvent(event);
    if (character == kBackspace)
        ResetWhenEmpty();
    return true;
}

bool CZrMaskedEdit::Accept(char16_t character)
{
    insert(QString(QChar(character)));
    ShowColours(kNormal.text, kNormal.background);
    return true;
}

bool CZrMaskedEdit::Reject()
{
    QApplication::beep();
    emit keyRejected(this);
    ShowColours(kError.text, kError.background);
    return false;
}

// An emptied number shows "0", selected so that the next digit replaces it.
void CZrMaskedEdit::ResetWhenEmpty()
{
    if (!text().isEmpty())
        return;
    setText(QStringLiteral("0"));
    selectAll();
    if (dataType_ == Float)
        separatorsTyped_ = 0;
}

// Only the enabled colour groups are set, so a disabled control takes its parent's colours.
void CZrMaskedEdit::ShowColours(const QColor& text, const QColor& background)
{
    QPalette palette = this->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Base, background);
    }
    setPalette(palette);
    update();
}
