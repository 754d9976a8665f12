/*
 * Pins down the rectangle rules: right and bottom lie just outside, a rectangle without positive
 * width or height is empty, and an empty result is written as zeros. Functions that fill dst
 * return whether the result covers anything. The last test carries these rules over to QRect and
 * back.
 */
#include "Geometry.h"

#include <gtest/gtest.h>

using namespace tarveno;

TEST(Geometry, RightAndBottomAreExclusive)
{
    const TRect r(10, 20, 30, 40);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_TRUE(PtInRect(r, Point(10, 20)));
    EXPECT_TRUE(PtInRect(r, Point(29, 39)));
    EXPECT_FALSE(PtInRect(r, Point(30, 25)));
    EXPECT_FALSE(PtInRect(r, Point(15, 40)));
    EXPECT_FALSE(PtInRect(TRect(5, 5, 5, 10), Point(5, 5)));
    EXPECT_EQ(Bounds(1, 2, 3, 4), TRect(1, 2, 4, 6));
}

TEST(Geometry, IntersectRect)
{
    struct Case {
        TRect a, b, result;
        bool nonEmpty;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, false}, // touching edges
        {{0, 0, 10, 10}, {30, 30, 40, 40}, {0, 0, 0, 0}, false},
        {{0, 0, 10, 10}, {2, 2, 2, 8}, {0, 0, 0, 0}, false}, // empty input
        {{0, 0, 10, 10}, {-5, 2, 5, 20}, {0, 2, 5, 10}, true},
    };
    for (const Case &c : cases) {
        // Starts with values that no row expects, so a dst left unwritten is noticed, also where
        // zeros are due.
        TRect dst(99, 99, 99, 99);
        EXPECT_EQ(IntersectRect(dst, c.a, c.b), c.nonEmpty);
        EXPECT_EQ(dst, c.result);
    }
}

TEST(Geometry, UnionRectIgnoresEmptyInputs)
{
    TRect dst;
    EXPECT_TRUE(UnionRect(dst, TRect(0, 0, 10, 10), TRect(20, 5, 30, 30)));
    EXPECT_EQ(dst, TRect(0, 0, 30, 30));
    EXPECT_TRUE(UnionRect(dst, TRect(50, 50, 50, 60), TRect(1, 2, 3, 4)));
    EXPECT_EQ(dst, TRect(1, 2, 3, 4));
    // A right of 6 below a left of 7 counts as empty, just like zero width.
    EXPECT_FALSE(UnionRect(dst, TRect(5, 5, 5, 5), TRect(7, 7, 6, 8)));
    EXPECT_EQ(dst, TRect());
}

TEST(Geometry, InflateAndOffset)
{
    TRect r(10, 10, 20, 20);
    // A negative amount shrinks: top becomes 10 + 3 = 13 and bottom 20 - 3 = 17.
    InflateRect(r, 2, -3);
    EXPECT_EQ(r, TRect(8, 13, 22, 17));
    OffsetRect(r, -8, 1);
    EXPECT_EQ(r, TRect(0, 14, 14, 18));
}

TEST(Geometry, QtConversionKeepsTheCoveredPixels)
{
    const TRect r(10, 20, 30, 25);
    const QRect q = TRectToQRect(r);
    EXPECT_EQ(q.left(), 10);
    EXPECT_EQ(q.right(), 29); // Qt's right is the last covered pixel
    EXPECT_EQ(q.bottom(), 24);
    EXPECT_EQ(q.width(), 20);
    EXPECT_EQ(QRectToTRect(q), r);
    EXPECT_EQ(QPointToTPoint(TPointToQPoint(Point(-3, 7))), Point(-3, 7));
}
