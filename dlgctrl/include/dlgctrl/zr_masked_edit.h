// CZrMaskedEdit: a line edit that can restrict typing to integer or decimal numbers. A rejected
// key beeps and turns the control white on red; the next accepted key turns it back to black on
// white. While the control is disabled its parent's colours apply.
//
// Only the float and integer types filter; every other type takes each key as it comes. Every typed
// character (printable ones, Backspace, Return, Escape) is announced by characterTyped, after the
// control has handled it.
#pragma once

#include "dlgctrl/dvdlgctrl_export.h"

#include <QLineEdit>

class QKeyEvent;

class DVDLGCTRL_EXPORT CZrMaskedEdit : public QLineEdit {
    Q_OBJECT

public:
    enum DataType {
        None = 0,
        AlfaNumeric = 1,
        Float = 2,
        Integer = 3,
        Currency = 4,
        Date = 5,
        Time = 6,
        DateTime = 7,
        All = 8,
    };

    explicit CZrMaskedEdit(QWidget* parent = nullptr);
    ~CZrMaskedEdit() override;

    // Each returns the new data type; it applies from the next key.
    int SetAlfaNumericDataType();
    int SetFloatDataType();
    int SetIntegerDataType();
    int SetCurrencyDataType();
    int SetDateDataType();
    int SetTimeDataType();
    int SetDateTimeDataType();
    int SetAllDataType();
    int GetDataType() const { return dataType_; }

signals:
    // The parent's notification (code 0x07E8) after every typed character.
    void characterTyped(CZrMaskedEdit* control);
    // A key was refused; the control has beeped and shows the error colours.
    void keyRejected(CZrMaskedEdit* control);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int SetDataType(DataType type);
    void OnChar(char16_t character, QKeyEvent* event);
    void OnKeyDown(QKeyEvent* event);
    bool IsInteger(char16_t character, QKeyEvent* event);
    bool IsFloat(char16_t character, QKeyEvent* event);
    bool PassEditingKey(char16_t character, QKeyEvent* event);
    bool Accept(char16_t character);
    bool Reject();
    void ResetWhenEmpty();
    void ShowColours(const QColor& text, const QColor& background);

    DataType dataType_ = None;
    int separatorsTyped_ = 0;
};
