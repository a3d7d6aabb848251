// The masked edit driven by real key events: what each data type lets in, the error and normal
// colours, the "0" an emptied number shows, and the notification after every typed character.
// In the key strings "\b" is Backspace.
#include "dlgctrl/zr_masked_edit.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The error background colour; Colours compares the palette against it, and the drawing tests look
// for it in grabbed pixels.
const QColor kRed(255, 0, 0);

// The two palettes a test can expect; Colours reports which one the edit holds.
enum class Look { Normal, Error };

// Reads the Active group of the edit's palette. A red base with white text is Error, and a white
// base with black text is Normal. Any other pair stops the whole run through qFatal instead of
// failing one row, so an unexpected palette is seen at once.
Look Colours(const CZrMaskedEdit& edit)
{
    const QPalette& palette = edit.palette();
    const bool error = palette.color(QPalette::Active, QPalette::Base) == kRed &&
                       palette.color(QPalette::Active, QPalette::Text) == QColor(Qt::white);
    const bool normal = palette.color(QPalette::Active, QPalette::Base) == QColor(Qt::white) &&
                        palette.color(QPalette::Active, QPalette::Text) == QColor(Qt::black);
    if (error == normal)
        qFatal("neither the normal nor the error colours");
    return error ? Look::Error : Look::Normal;
}

// Samples one pixel of the widget as painted, near the right edge at half height and inside the
// frame. It checks the colour actually drawn, not only the one stored in the palette.
QColor ColourInside(QWidget& widget)
{
    return widget.grab().toImage().pixelColor(widget.width() - 6, widget.height() / 2);
}

}  // namespace

// Lets Look serve as a QTest data column and as a QTEST comparison value.
Q_DECLARE_METATYPE(Look)

class ZrMaskedEditTest : public QObject {
    Q_OBJECT

private slots:
    // Makes a fresh parent and edit for every test function and data row. The edit is owned by
    // parent_, so the reset in cleanup deletes both, and the next init replaces edit_.
    void init()
    {
        parent_ = std::make_unique<QWidget>();
        edit_ = new CZrMaskedEdit(parent_.get());
        edit_->resize(120, 24);
        parent_->show();
        edit_->setFocus();
    }
    void cleanup() { parent_.reset(); }

    // Each row holds the type number, the keys typed, the text expected afterwards, the look after
    // the last key, and the number of keyRejected signals. The look follows only the last key: in
    // "12a3" the a is refused (one rejection) and the 3 brings back the normal look.
    void filtersTypedKeys_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Look>("look");
        QTest::addColumn<int>("rejected");

        // The named types are held as ints so that one column covers them and the bare numbers in
        // the loop below.
        const int integer = CZrMaskedEdit::Integer;
        const int real = CZrMaskedEdit::Float;
        QTest::newRow("integer refuses a letter") << integer << "12a" << "12" << Look::Error << 1;
        QTest::newRow("integer: a digit after a refusal is normal") << integer << "12a3" << "123" << Look::Normal << 1;
        QTest::newRow("integer: lone minus shows as an error") << integer << "-" << "-" << Look::Error << 1;
        QTest::newRow("integer: minus then digit") << integer << "-5" << "-5" << Look::Normal << 1;
        QTest::newRow("integer refuses separators") << integer << "1.," << "1" << Look::Error << 2;
        QTest::newRow("integer: backspace to empty shows 0") << integer << "7\b" << "0" << Look::Normal << 0;
        // Backspace leaves a 0 that is selected, so the next digit replaces it. "7", Backspace,
        // "4" gives "4", not "04".
        QTest::newRow("integer: digit replaces the selected 0") << integer << "7\b4" << "4" << Look::Normal << 0;
        QTest::newRow("float: comma becomes a full stop") << real << "3,1" << "3.1" << Look::Normal << 0;
        QTest::newRow("float: second separator refused") << real << "3,1." << "3.1" << Look::Error << 1;
        // 3, comma and 1 give "3.1", and the second full stop is refused. The three backspaces
        // then erase down to the selected 0, yet the error look stays, so erasing does not reset
        // it.
        QTest::newRow("float: backspacing everything leaves 0") << real << "3,1.\b\b\b" << "0" << Look::Error << 1;
        // "1.5", two backspaces and "." leave "1" with the full stop refused. The separator is
        // remembered after it is deleted; row 230 shows that emptying the text to 0 forgets it.
        QTest::newRow("float: deleted separator still counts") << real << "1.5\b\b." << "1" << Look::Error << 1;
        QTest::newRow("float: emptied text allows a separator") << real << "1.\b\b." << "." << Look::Normal << 0;
        // Both signs are refused, but the look after the accepted 2 is Normal despite the two
        // rejections.
        QTest::newRow("float refuses signs") << real << "+-2" << "2" << Look::Normal << 2;
        QTest::newRow("float refuses letters") << real << "2e" << "2" << Look::Error << 1;
        // Type 0 and the types set through setters 1 and 4 to 8 are expected to take every
        // character with no rejection.
        for (const int other : {0, 1, 4, 5, 6, 7, 8})
            QTest::addRow("type %d takes everything", other) << other << "a-,.+1" << "a-,.+1" << Look::Normal << 0;
    }
    // SetType checks the setter's return and GetDataType before any key is typed. The spy is made
    // afterwards, so it counts only the rejections of the typed keys.
    void filtersTypedKeys()
    {
        QFETCH(int, type);
        QFETCH(QString, keys);
        SetType(type);
        QSignalSpy rejected(edit_, &CZrMaskedEdit::keyRejected);

        QTest::keyClicks(edit_, keys);

        QTEST(edit_->text(), "text");
        QTEST(Colours(*edit_), "look");
        // count() returns a qsizetype in Qt 6, so it is cast to match the int column.
        QTEST(static_cast<int>(rejected.count()), "rejected");
    }

    void emptiedNumberIsSelected()
    {
        edit_->SetFloatDataType();
        QTest::keyClicks(edit_, "3,1\b\b\b");
        QCOMPARE(edit_->text(), QStringLiteral("0"));
        QCOMPARE(edit_->selectedText(), QStringLiteral("0"));
    }

    // The afterwards column is typed once Delete has emptied the text. For Integer the full stop
    // is refused and 0 stays; for Float it replaces the selected 0.
    void deleteToEmptyShowsZero_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("afterwards");
        QTest::addColumn<QString>("text");

        QTest::newRow("integer") << int(CZrMaskedEdit::Integer) << "." << "0";
        QTest::newRow("float resets the separator count") << int(CZrMaskedEdit::Float) << "." << ".";
    }
    // For Integer the full stop of "1." is refused, so the first Delete already empties the text
    // and the second Delete meets the selected 0. For Float the two Deletes remove "1" and ".".
    // Either way a selected 0 is expected.
    void deleteToEmptyShowsZero()
    {
        QFETCH(int, type);
        SetType(type);
        QTest::keyClicks(edit_, "1.");
        QTest::keyClick(edit_, Qt::Key_Home);
        QTest::keyClick(edit_, Qt::Key_Delete);
        QTest::keyClick(edit_, Qt::Key_Delete);
        QCOMPARE(edit_->selectedText(), QStringLiteral("0"));

        QFETCH(QString, afterwards);
        QTest::keyClicks(edit_, afterwards);
        QTEST(edit_->text(), "text");
    }

    // For the alphanumeric type the same two Deletes leave an empty text, and no 0 is put in.
    void deleteElsewhereIsPlainDelete()
    {
        edit_->SetAlfaNumericDataType();
        QTest::keyClicks(edit_, "ab");
        QTest::keyClick(edit_, Qt::Key_Home);
        QTest::keyClick(edit_, Qt::Key_Delete);
        QTest::keyClick(edit_, Qt::Key_Delete);
        QCOMPARE(edit_->text(), QString());
    }

    void everyTypedCharacterNotifiesTheParent_data()
    {
        QTest::addColumn<int>("type");
        for (const int type : {0, 1, 2, 3, 4, 5, 6, 7, 8})
            QTest::addRow("type %d", type) << type;
    }
    // Six keys are pressed. The expected count is four for every type, although the keys each type
    // refuses differ.
    void everyTypedCharacterNotifiesTheParent()
    {
        QFETCH(int, type);
        SetType(type);
        QSignalSpy typed(edit_, &CZrMaskedEdit::characterTyped);

        QTest::keyClicks(edit_, "1x.\b");
        QTest::keyClick(edit_, Qt::Key_Left);
        QTest::keyClick(edit_, Qt::Key_Delete);

        QCOMPARE(typed.count(), 4);
        QCOMPARE(typed.first().first().value<CZrMaskedEdit*>(), edit_);
    }

    // The palette check and the grabbed pixel together show that the error colours are painted,
    // not only stored.
    void drawsTheCurrentColours()
    {
        QCOMPARE(Colours(*edit_), Look::Normal);
        QCOMPARE(ColourInside(*edit_), QColor(Qt::white));

        edit_->SetIntegerDataType();
        QTest::keyClicks(edit_, "x");
        QCOMPARE(ColourInside(*edit_), kRed);
    }

    // The parent's Disabled base is made yellow and an x turns the edit red. While disabled the
    // edit must show the parent's colour; once enabled again, the red must come back, so the error
    // state outlives the disabled period.
    void disabledEditTakesItsParentsColours()
    {
        QPalette parentPalette = parent_->palette();
        parentPalette.setColor(QPalette::Disabled, QPalette::Base, Qt::yellow);
        parent_->setPalette(parentPalette);
        edit_->SetIntegerDataType();
        QTest::keyClicks(edit_, "x");

        edit_->setEnabled(false);
        QCOMPARE(edit_->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::yellow));
        QCOMPARE(ColourInside(*edit_), QColor(Qt::yellow));

        edit_->setEnabled(true);
        QCOMPARE(ColourInside(*edit_), kRed);
    }

private:
    // For type 0 the default branch returns GetDataType itself, so the comparison with 0 requires
    // a fresh edit to report type 0.
    void SetType(int type)
    {
        QCOMPARE(SetTypeNumber(type), type);
        QCOMPARE(edit_->GetDataType(), type);
    }

    // Maps the numbers 1 to 8 onto the setters and returns what each setter reports.
    int SetTypeNumber(int type)
    {
        switch (type) {
        case 1: return edit_->SetAlfaNumericDataType();
        case 2: return edit_->SetFloatDataType();
        case 3: return edit_->SetIntegerDataType();
        case 4: return edit_->SetCurrencyDataType();
        case 5: return edit_->SetDateDataType();
        case 6: return edit_->SetTimeDataType();
        case 7: return edit_->SetDateTimeDataType();
        case 8: return edit_->SetAllDataType();
        default: return edit_->GetDataType();
        }
    }

    // Owns the window; edit_ is its child and is not owned here.
    std::unique_ptr<QWidget> parent_;
    CZrMaskedEdit* edit_ = nullptr;
};

QTEST_MAIN(ZrMaskedEditTest)
#include "zr_masked_edit_test.moc"
