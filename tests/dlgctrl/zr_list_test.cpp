// The coloured list as it is drawn: white on white over black until its colours are set.
#include "dlgctrl/zr_list.h"

#include <QImage>
#include <QTest>

namespace {

// How many pixels of the rectangle have the colour.
int CountPixels(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

}  // namespace

class ZrListTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        list_ = std::make_unique<CZrList>();
        list_->resize(200, 150);
        list_->addItems({QStringLiteral("Channel 1"), QStringLiteral("Channel 2")});
        list_->show();
        QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
    }
    void cleanup() { list_.reset(); }

    void newListDrawsWhiteOnWhiteOverBlack()
    {
        const QImage image = Viewport();
        const QRect item = ItemArea(1);
        QCOMPARE(CountPixels(image, item, Qt::white), item.width() * item.height());
        QVERIFY(CountPixels(image, BelowItems(), Qt::black) == BelowItems().width() * BelowItems().height());
    }

    void itemsTakeTheColoursSet()
    {
        QCOMPARE(list_->SetBkColorEx(Qt::yellow), QColor(Qt::yellow));
        QCOMPARE(list_->SetTextColorEx(Qt::blue), QColor(Qt::blue));

        const QImage image = Viewport();
        const QRect item = ItemArea(1);
        QVERIFY(CountPixels(image, item, Qt::yellow) > item.width() * item.height() / 2);
        QVERIFY(CountPixels(image, item, Qt::blue) > 0);
        QCOMPARE(CountPixels(image, item, Qt::white), 0);
        QCOMPARE(CountPixels(image, BelowItems(), Qt::black), BelowItems().width() * BelowItems().height());
    }

private:
    QImage Viewport() { return list_->viewport()->grab().toImage(); }

    // The item's rectangle without its outermost pixels, where a style may draw a frame. Row 0 is
    // the current item, which the style tints.
    QRect ItemArea(int row) { return list_->visualItemRect(list_->item(row)).adjusted(1, 1, -1, -1); }

    QRect BelowItems()
    {
        const int top = list_->visualItemRect(list_->item(1)).bottom() + 2;
        return QRect(0, top, list_->viewport()->width(), list_->viewport()->height() - top);
    }

    std::unique_ptr<CZrList> list_;
};

QTEST_MAIN(ZrListTest)
#include "zr_list_test.moc"
