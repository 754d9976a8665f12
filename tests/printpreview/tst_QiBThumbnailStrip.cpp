// The thumbnail strip on its own: the pages under the pointer, a press on
// one, scrolling a strip of more rows than a widget can be tall, to its end
// and back, with the real scroll bar and mouse, and the pages' numbers.

#include "QiBThumbnailStrip.h"

#include "PrintFixture.h"
#include "QiBGraphPreview.h"
#include "QiBPreviewGrid.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

using namespace tarveno;

namespace {

class ThumbnailStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = std::make_unique<PrintFixture>();
        grid = std::make_unique<TQiBPreviewGrid>(f->pp.get());
        strip.resize(200, 600);
    }

    // A strip laid out by hand: `pages` thumbnails of an A4 page at 10 %,
    // two to a row; only the layout counts here.
    void layOut(int pages)
    {
        grid->arrange(TQiBGridArrangement(TPoint(79, 112), 2, (pages + 1) / 2, 13, 1, pages, TPoint(198, INT_MAX)));
        grid->setSelectedPage(1);
        strip.setGrid(grid.get());
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    }

    std::unique_ptr<PrintFixture> f;
    std::unique_ptr<TQiBPreviewGrid> grid;
    TQiBThumbnailStrip strip;
};

TEST_F(ThumbnailStrip, APressTellsThePageUnderIt)
{
    layOut(7);
    std::vector<int> pressed;
    strip.OnPagePressed = [&](int page) { pressed.push_back(page); };
    const QRect second = strip.pageRect(2);
    EXPECT_EQ(second, QRect(13 + 79 + 13, 15, 79, 112));
    struct Case {
        QPoint at;
        int page;
    } cases[] = {
        {second.topLeft() + QPoint(3, 3), 2},
        {second.bottomRight(), 2},
        {second.bottomRight() + QPoint(1, 0), -1}, // beside it
        {strip.pageRect(3).topLeft() + QPoint(0, -1), -1}, // the gap above the next row
        {strip.pageRect(7).center(), 7},
        {strip.pageRect(7).center() + QPoint(79 + 13, 0), -1}, // where an eighth page would be
        {QPoint(1, 1), -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(strip.pageAt(c.at), c.page) << c.at.x() << "," << c.at.y();
        QTest::mouseClick(strip.viewport(), Qt::LeftButton, Qt::NoModifier, c.at);
    }
    QTest::mouseClick(strip.viewport(), Qt::RightButton, Qt::NoModifier, second.center());
    EXPECT_EQ(pressed, (std::vector<int>{2, 2, -1, -1, 7, -1, -1}));
}

TEST_F(ThumbnailStrip, AStripTallerThanAnyWidgetScrollsToItsEndAndBack)
{
    // A billion rows of 125 pixels.
    const int pages = 2000000000;
    layOut(pages);
    EXPECT_EQ(strip.stripHeight(), qint64(pages / 2) * 125 + 15);
    QScrollBar *bar = strip.verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.stripTop(), strip.stripHeight() - strip.viewport()->height());
    // The last row shows at the bottom, and its pages are found under the
    // pointer.
    const QRect last = strip.pageRect(pages);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_TRUE(strip.viewport()->rect().contains(last));
    EXPECT_EQ(strip.pageAt(last.center()), pages);
    EXPECT_EQ(strip.pageAt(strip.pageRect(pages - 1).center()), pages - 1);
    // A page in the middle is scrolled into view, the first, and the last
    // again.
    for (int page : {pages / 2 + 1, 1, pages}) {
        strip.ensurePageVisible(page);
        QCoreApplication::processEvents();
        EXPECT_TRUE(strip.viewport()->rect().contains(strip.pageRect(page))) << page;
        EXPECT_EQ(strip.pageAt(strip.pageRect(page).center()), page);
        if (page == 1) {
            EXPECT_EQ(bar->value(), 0);
        }
    }
    // Pages beyond the engine's own were not drawn.
    EXPECT_LE(strip.cache().count(), grid->pagesCount());
}

// A page number of five digits beside a page at the strip's left edge is
// drawn whole: its digits begin inside the strip and take their whole
// width, above the page.
TEST_F(ThumbnailStrip, AFiveDigitPageNumberIsDrawnWhole)
{
    layOut(80000);
    const int page = 74989;
    strip.ensurePageVisible(page);
    QCoreApplication::processEvents();
    const QRect cell = strip.pageRect(page);
    ASSERT_EQ(cell.left(), 13);
    TBitmap measure(1, 1);
    const QString number = QString::number(page);
    const int width = measure.Canvas().TextWidth(number), height = measure.Canvas().TextHeight(number);
    ASSERT_GT(width, cell.left());
    const QImage shot = strip.viewport()->grab().toImage();
    // The dark pixels of the number's line above the page.
    int left = shot.width(), right = -1;
    for (int y = std::max(0, cell.top() - 10 - height / 2); y < cell.top(); ++y)
        for (int x = 0; x < cell.left() + width; ++x)
            if (qGray(shot.pixel(x, y)) < 64) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0);
    EXPECT_GE(left, 1);
    EXPECT_GE(right - left + 1, width - 4) << "of " << width << " pixels";
}

} // namespace
