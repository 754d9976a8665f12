// The drawing context on a canvas over a white 120 x 80 image, probed pixel
// by pixel; text antialiasing off.

#include "pmxCanvasVC.h"

#include "Graphics.h"

#include <QImage>
#include <cmath>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// The alpha byte is part of the value: a Format_RGB32 image reports every pixel as opaque, so raw
// pixels can be compared with it directly.
constexpr QRgb kWhite = 0xFFFFFFFF;
// Bottom item of the clip stack, meaning that no clip is set. SetClipRect and ResetClipRect return
// it, and a test may also push it itself.
const TRect kSentinel(-1, -1, -1, -1);

// Each test draws through vc, which works on canvas, which in turn paints into image; the probes
// then read image directly. Both links are raw pointers, so image must outlive canvas and canvas
// must outlive vc. Tests clear image between steps with image.fill, which leaves the state of the
// pen, brush and clip stack as it was.
class CanvasVCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCanvasTextAntialiasing(false);
        image = QImage(120, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<TPMXCanvasVC>(canvas.get());
        vc->setVisibleArea(TRect(0, 0, 120, 80));
    }
    void TearDown() override
    {
        // The context goes before the canvas it points to, and both go while image still exists.
        vc.reset();
        canvas.reset();
    }

    // Converts Qt's pixel value into a TColor, so that a probe can be compared with the cl
    // constants and with RGB() values.
    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // Counts exact matches only, so a blended pixel counts for neither colour. The area must lie
    // within the image.
    int count(TColor color, QRect area = QRect()) const
    {
        // A default QRect stands for the whole image.
        if (area.isNull())
            area = image.rect();
        int n = 0;
        // QRect's bottom() and right() are the last row and column inside it, hence <=, unlike the
        // exclusive Right and Bottom of TRect.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += at(x, y) == color;
        return n;
    }
    // Bounding box of everything that is not white, null if the image is blank. It does not show
    // whether the box is filled, and anything drawn in white goes unnoticed, so tests pair it with
    // count() or single probes.
    QRect inked() const
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // Goes through the context and not straight to the image, so the clip in force and an active
    // buffer decide which pixels it reaches.
    void fillEverything(TColor c) { vc->FillArea(TRect(0, 0, 120, 80), c, bsSolid); }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TPMXCanvasVC> vc;
};

TEST(CanvasVCTriangle, PointsForEachDirection)
{
    // The given point is the tip. The base lies 8 away from it and extends 4 to each side: below
    // the tip for direction 0, to its left for 1, above for 2 and to its right for 3.
    struct Case { int direction; TPointArray points; } cases[] = {
        {0, {{10, 10}, {6, 18}, {14, 18}}},
        {1, {{10, 10}, {2, 6}, {2, 14}}},
        {2, {{10, 10}, {6, 2}, {14, 2}}},
        {3, {{10, 10}, {18, 6}, {18, 14}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TPMXCanvasVC::TrianglePoints(10, 10, 8, c.direction), c.points) << c.direction;
    // Halves of odd sizes round to the even neighbour: 10 - 2.5 -> 8, 10 + 2.5 -> 12.
    EXPECT_EQ(TPMXCanvasVC::TrianglePoints(10, 10, 5, 0), (TPointArray{{10, 10}, {8, 15}, {12, 15}}));
}

TEST_F(CanvasVCTest, TriangleIsFilledInThePenColourAndLeavesThatBrush)
{
    vc->setDrawingColor(clBlue);
    vc->drawTriangle(10, 10, 8, 0);
    EXPECT_EQ(at(10, 10), clBlue);
    EXPECT_EQ(at(6, 18), clBlue);
    EXPECT_EQ(at(14, 18), clBlue);
    EXPECT_EQ(at(10, 15), clBlue); // inside
    EXPECT_EQ(at(10, 9), clWhite);
    // Both end points are inked, so size 8 covers 9 pixels: x from 6 to 14 and y from 10 to 18.
    EXPECT_EQ(inked(), QRect(6, 10, 9, 9));
    // Unlike drawPolygon, drawTriangle does not put the brush back; a caller that needs its old
    // brush must set it again.
    EXPECT_EQ(canvas->Brush.Style, bsSolid);
    EXPECT_EQ(canvas->Brush.Color, clBlue);

    // An arrow: its line, then a head of size 8 with the tip on the end.
    image.fill(Qt::white);
    // The arguments are y, start x and end x. The head is the triangle of direction 1 with its tip
    // at (60, 40), so its base corners are (52, 36) and (52, 44).
    vc->drawHorzArrow(40, 10, 60);
    EXPECT_EQ(at(10, 40), clBlue);
    EXPECT_EQ(at(60, 40), clBlue);
    EXPECT_EQ(at(52, 36), clBlue);
    EXPECT_EQ(at(52, 44), clBlue);
    EXPECT_EQ(inked(), QRect(10, 36, 51, 9));
}

TEST_F(CanvasVCTest, ClipOutsideTheOneInForceClipsEverythingUntilReset)
{
    // SetClipRect returns the item that was on top before the push.
    EXPECT_EQ(vc->SetClipRect(TRect(10, 10, 50, 50)), kSentinel);
    EXPECT_EQ(vc->GetClipRect(), TRect(10, 10, 50, 50));
    // This does not overlap the clip in force, so the intersection is empty. An empty intersection
    // has to block all drawing and must not be mistaken for having no clip, which is what the fill
    // checks.
    EXPECT_EQ(vc->SetClipRect(TRect(60, 60, 80, 80)), TRect(10, 10, 50, 50));
    fillEverything(clRed);
    EXPECT_TRUE(inked().isNull());

    // ResetClipRect pops, then returns the item now on top, and that item is applied again.
    EXPECT_EQ(vc->ResetClipRect(), TRect(10, 10, 50, 50));
    EXPECT_EQ(vc->GetClipRect(), TRect(10, 10, 50, 50));
    fillEverything(clRed);
    // Right and Bottom are exclusive: 10 to 50 gives 40 pixels, the last one at 49.
    EXPECT_EQ(inked(), QRect(10, 10, 40, 40));

    // A nested clip is intersected with the one in force.
    vc->SetClipRect(TRect(40, 0, 100, 20));
    EXPECT_EQ(vc->GetClipRect(), TRect(40, 10, 50, 20));
    vc->ResetClipRect();

    // Down to the sentinel: no clipping at all; an extra reset changes nothing.
    EXPECT_EQ(vc->ResetClipRect(), kSentinel);
    // An empty rectangle is the answer when no clip is in force.
    EXPECT_EQ(vc->GetClipRect(), TRect());
    EXPECT_EQ(vc->ResetClipRect(), kSentinel);
    // The sentinel at the bottom is never popped, so surplus resets leave a depth of 1.
    EXPECT_EQ(vc->ClipStackDepth(), 1);
    fillEverything(clBlue);
    EXPECT_EQ(count(clBlue), 120 * 80);
}

// Pushing the sentinel and returning to it differ. The push leaves the current region alone, but a
// clip pushed above it is not cut by the items below, and popping back to it removes clipping
// altogether. Only popping the sentinel itself brings the lower region back.
TEST_F(CanvasVCTest, SentinelOnTheStackLeavesTheRegionAndIsolatesClipsAbove)
{
    vc->SetClipRect(TRect(10, 10, 50, 50));
    EXPECT_EQ(vc->SetClipRect(kSentinel), TRect(10, 10, 50, 50));
    EXPECT_EQ(vc->GetClipRect(), TRect(10, 10, 50, 50)); // still in force

    EXPECT_EQ(vc->SetClipRect(TRect(0, 0, 90, 30)), kSentinel);
    EXPECT_EQ(vc->GetClipRect(), TRect(0, 0, 90, 30)); // not intersected

    EXPECT_EQ(vc->ResetClipRect(), kSentinel); // back on the sentinel: no clip
    EXPECT_EQ(vc->GetClipRect(), TRect());
    EXPECT_EQ(vc->ResetClipRect(), TRect(10, 10, 50, 50)); // the region below
    EXPECT_EQ(vc->GetClipRect(), TRect(10, 10, 50, 50));
}

// Stack items are kept in logical coordinates and converted when applied, while GetClipRect
// answers in device pixels. With a scale of 2, the item (5, 5, 30, 30) becomes (10, 10, 60, 60).
TEST_F(CanvasVCTest, ClipStackUnderAMappingKeepsLogicalItems)
{
    canvas->SetMapMode(MM_ANISOTROPIC);
    canvas->SetWindowExt(1, 1);
    canvas->SetViewportExt(2, 2);
    vc->SetClipRect(TRect(5, 5, 30, 30));
    EXPECT_EQ(vc->GetClipRect(), TRect(10, 10, 60, 60));
    vc->SetClipRect(TRect(0, 0, 10, 10));
    // The new item is (0, 0, 20, 20) on the device, cut by the (10, 10, 60, 60) below it.
    EXPECT_EQ(vc->GetClipRect(), TRect(10, 10, 20, 20));
    // The mapping moves; the pop re-converts the logical item below.
    canvas->SetViewportOrg(4, 0);
    // With the origin moved by 4, x becomes 5 * 2 + 4 = 14 and 30 * 2 + 4 = 64, while y stays at
    // 10 and 60. A stored device rectangle would have come back at its old place.
    EXPECT_EQ(vc->ResetClipRect(), TRect(14, 10, 64, 60));
    EXPECT_EQ(vc->GetClipRect(), TRect(14, 10, 64, 60));
    // clippingArea gives the same clip in logical units, so moving the origin does not change it.
    EXPECT_EQ(vc->clippingArea(), TRect(5, 5, 30, 30));
}

TEST_F(CanvasVCTest, GradientRunsOneLineAPixelFromStartToEndColour)
{
    // One pixel wide: the start colour; two: start then end.
    vc->gradientFill(TRect(10, 10, 11, 20), clRed, clBlue, true);
    // With true the colour changes along x and the lines are vertical: one column of 10 rows here.
    EXPECT_EQ(count(clRed), 10);
    EXPECT_EQ(inked(), QRect(10, 10, 1, 10));
    vc->gradientFill(TRect(20, 10, 22, 20), clRed, clBlue, true);
    EXPECT_EQ(count(clRed, QRect(20, 10, 1, 10)), 10);
    EXPECT_EQ(count(clBlue, QRect(21, 10, 1, 10)), 10);

    // Five lines from 0 to 10: steps of 2.5, halves to even: 0 2 5 8 10.
    vc->gradientFill(TRect(30, 30, 40, 35), RGB(0, 0, 0), RGB(10, 100, 0), false);
    // Green runs from 0 to 100 over four steps of 25, so each channel has its own step size.
    const int red[] = {0, 2, 5, 8, 10}, green[] = {0, 25, 50, 75, 100};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(at(30, 30 + k), RGB(red[k], green[k], 0)) << k;
        EXPECT_EQ(at(39, 30 + k), RGB(red[k], green[k], 0)) << k;
    }
    // The right edge is exclusive for the ends of the lines too.
    EXPECT_EQ(at(40, 30), clWhite);
    // The pen is not restored; it keeps the colour of the last line drawn.
    EXPECT_EQ(canvas->Pen.Color, RGB(10, 100, 0));

    // An empty range draws nothing.
    image.fill(Qt::white);
    vc->gradientFill(TRect(50, 50, 50, 60), clRed, clBlue, true);
    vc->gradientFill(TRect(50, 50, 60, 50), clRed, clBlue, false);
    EXPECT_TRUE(inked().isNull());
}

// Under a mapping that shrinks, several gradient lines land on one device
// line; the image must be the one that drawing every line in order gives.
TEST(CanvasVCGradient, UnderAnyMappingEqualsDrawingEveryLine)
{
    SetCanvasTextAntialiasing(false);
    struct Case {
        const char *name;
        int windowExt, viewportExt; // both axes
        TPenStyle style;
        bool horizontal;
        int penWidth = 1;
    };
    // A solid line one pixel wide hides an earlier one on the same device line, so only the last
    // matters there. A dashed pen leaves gaps and a wide one reaches into neighbouring lines, so
    // the cases cover these as well. A width of 20 shrunk ten times is 2 pixels.
    const Case cases[] = {
        {"shrunk ten times", 1000, 100, psSolid, true},
        {"shrunk ten times, down", 1000, 100, psSolid, false},
        {"shrunk by a third", 300, 200, psSolid, true},
        {"shrunk by a third, down", 300, 200, psSolid, false},
        {"one to one", 100, 100, psSolid, true},
        {"magnified", 100, 300, psSolid, false},
        {"shrunk, dashed pen", 1000, 100, psDash, true},
        {"shrunk, a pen two pixels wide", 1000, 100, psSolid, true, 20},
    };
    for (const Case &c : cases) {
        // About 4..110 x 3..75 on the device, off the grid of the scale.
        const auto logical = [&](int device) { return device * c.windowExt / c.viewportExt + 1; };
        const TRect bar(logical(4), logical(3), logical(110), logical(75));
        // Each call builds its own image and canvas with the same mapping and pen, so the two
        // results can differ only in how the lines were drawn.
        const auto draw = [&](bool everyLine) {
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            TCanvas canvas(&image);
            canvas.SetMapMode(MM_ANISOTROPIC);
            canvas.SetWindowExt(c.windowExt, c.windowExt);
            canvas.SetViewportExt(c.viewportExt, c.viewportExt);
            canvas.Pen.Style = c.style;
            canvas.Pen.Width = c.penWidth;
            TPMXCanvasVC vc(&canvas);
            vc.setVisibleArea(TRect(0, 0, 10000, 10000));
            if (!everyLine) {
                vc.gradientFill(bar, RGB(250, 20, 0), RGB(10, 90, 255), c.horizontal);
                return image;
            }
            // Each line in the gradient's own colour steps (halves to even).
            const int first = c.horizontal ? bar.Left : bar.Top, last = (c.horizontal ? bar.Right : bar.Bottom) - 1;
            const double steps = double(last - first);
            for (int k = first; k <= last; ++k) {
                const double i = double(k - first);
                // The step is divided out before it is multiplied by i. Another order of these
                // floating-point operations could round a channel to the neighbouring value and
                // break the exact comparison below. In the default rounding mode nearbyint takes
                // halves to the even number.
                const auto mix = [i, steps](int a, int b) { return int(std::nearbyint(a + i * ((b - a) / steps))); };
                canvas.Pen.Color = RGB(mix(250, 10), mix(20, 90), mix(0, 255));
                if (c.horizontal) {
                    canvas.MoveTo(k, bar.Top);
                    canvas.LineTo(k, bar.Bottom);
                } else {
                    canvas.MoveTo(bar.Left, k);
                    canvas.LineTo(bar.Right, k);
                }
            }
            return image;
        };
        const QImage fast = draw(false), reference = draw(true);
        int differing = 0;
        for (int y = 0; y < fast.height(); ++y)
            for (int x = 0; x < fast.width(); ++x)
                differing += fast.pixel(x, y) != reference.pixel(x, y);
        EXPECT_EQ(differing, 0) << c.name;
    }
}

TEST_F(CanvasVCTest, BrightenAddsToTheFirstPixelOfEachLineAndCaps)
{
    vc->FillArea(TRect(0, 0, 20, 20), RGB(0x10, 0x20, 0xF0), bsSolid);
    // Only the top pixel of column 5 is made black; the rest of the column keeps the fill colour,
    // which shows where brighten takes its sample.
    canvas->SetPixels(5, 0, RGB(0, 0, 0));
    vc->brighten(TRect(0, 0, 20, 20), 0x404040, true);
    // Each channel is added on its own: 0x10 + 0x40 = 0x50 and 0x20 + 0x40 = 0x60, while 0xF0 +
    // 0x40 = 0x130 stops at 0xFF and does not carry into another channel.
    EXPECT_EQ(at(0, 10), RGB(0x50, 0x60, 0xFF)); // blue capped at 255
    EXPECT_EQ(count(RGB(0x40, 0x40, 0x40), QRect(5, 0, 1, 20)), 20); // sampled from its top
    // White stays white.
    vc->brighten(TRect(40, 40, 60, 60), 0x404040, false);
    EXPECT_TRUE(inked().intersected(QRect(40, 40, 20, 20)).isNull());
}

TEST(CanvasVCPrinter, BrightenOnAnUnreadableTargetLaysTranslucentWhiteOverIt)
{
    // A QPicture records drawing commands and has no pixels to sample, so brighten must work
    // without reading its target.
    QPicture picture;
    {
        QPainter painter(&picture);
        TCanvas c(&painter);
        TPMXCanvasVC vc(&c);
        vc.FillArea(TRect(0, 0, 10, 10), clRed, bsSolid);
        vc.brighten(TRect(0, 0, 5, 10), 0x404040, true);
    }
    QImage out(10, 10, QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.drawPicture(0, 0, picture);
    }
    // Red lightened by a quarter towards white; outside the area untouched.
    const QColor lit(out.pixel(2, 5));
    EXPECT_EQ(lit.red(), 255);
    // A quarter of white over red raises green and blue from 0 to about 255 / 4 = 64; the
    // tolerance allows for rounding in the blend.
    EXPECT_NEAR(lit.green(), 64, 2);
    EXPECT_NEAR(lit.blue(), 64, 2);
    EXPECT_EQ(out.pixel(7, 5), qRgb(255, 0, 0));
}

TEST_F(CanvasVCTest, VisibilityAtTheEdges)
{
    vc->setVisibleArea(TRect(10, 10, 50, 40));
    // The two answers are independent. Touching an edge is enough for visible, while fullyVisible
    // needs all four edges inside. An empty rectangle inside the area is therefore fully visible
    // but not visible, so neither result may be derived from the other.
    struct Case { TRect r; bool visible, fully; } cases[] = {
        {TRect(10, 10, 50, 40), true, true},
        {TRect(50, 20, 60, 30), true, false},  // touches the right edge
        {TRect(0, 20, 10, 30), true, false},   // touches the left edge
        {TRect(51, 20, 60, 30), false, false}, // beyond it
        {TRect(20, 40, 30, 45), true, false},  // touches the bottom
        {TRect(20, 20, 20, 30), false, true},  // empty
        {TRect(9, 20, 30, 30), true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vc->visible(c.r), c.visible) << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom;
        EXPECT_EQ(vc->fullyVisible(c.r), c.fully) << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom;
    }
    vc->setVisibleArea(TRect(0, 0, -5, -7));
    // Width and height are raised to at least 1, so the visible area never becomes empty or
    // inverted.
    EXPECT_EQ(vc->getVisibleArea(), TRect(0, 0, 1, 1));
}

TEST_F(CanvasVCTest, FillAreaAndFillBoundsCoverExactlyTheirPixels)
{
    // The brush differs from the requested fill in both style and colour, so a missing restore
    // would show.
    canvas->Brush.Style = bsClear;
    canvas->Brush.Color = clYellow;
    vc->FillArea(TRect(10, 10, 30, 20), clRed, bsSolid);
    EXPECT_EQ(count(clRed), 200);
    EXPECT_EQ(inked(), QRect(10, 10, 20, 10));
    // The brush comes back but the pen does not: it is left in the fill colour.
    EXPECT_EQ(canvas->Pen.Color, clRed);
    EXPECT_EQ(canvas->Brush.Style, bsClear);
    EXPECT_EQ(canvas->Brush.Color, clYellow);

    image.fill(Qt::white);
    vc->fillBounds(TRect(10, 10, 50, 40), TRect(20, 15, 40, 35), clBlue, bsSolid);
    // The frame is the outer rectangle without the inner one: 1200 - 400 = 800 pixels. The inner
    // rectangle's first pixel, (20, 15), stays untouched and its left neighbour is filled.
    EXPECT_EQ(count(clBlue), 40 * 30 - 20 * 20);
    EXPECT_EQ(at(20, 15), clWhite);
    EXPECT_EQ(at(19, 15), clBlue);
}

TEST_F(CanvasVCTest, DrawRectAndResourceLabelRestoreThePen)
{
    canvas->Pen.Color = clGreen;
    canvas->Pen.Style = psSolid;
    vc->drawRect(TRect(10, 10, 60, 20), psDot, clRed);
    EXPECT_EQ(at(10, 10), clRed);
    EXPECT_EQ(at(13, 10), clWhite); // dotted
    EXPECT_EQ(at(30, 15), clWhite); // no fill
    EXPECT_EQ(canvas->Pen.Color, clGreen);
    EXPECT_EQ(canvas->Pen.Style, psSolid);
    // Only the pen is restored; the brush stays clear, as it was set to keep the inside unfilled.
    EXPECT_EQ(canvas->Brush.Style, bsClear);

    image.fill(Qt::white);
    vc->DrawRessourceLabelRect(TRect(10, 10, 30, 30), clBlue);
    // The pen reads 1 again although the frame is two pixels thick: columns 9 and 10 are inked and
    // 11 is not. The frame reaches one pixel beyond the rectangle on every side, so 20 becomes 22.
    EXPECT_EQ(canvas->Pen.Width, 1);
    EXPECT_EQ(at(9, 20), clBlue);
    EXPECT_EQ(at(10, 20), clBlue);
    EXPECT_EQ(at(11, 20), clWhite);
    EXPECT_EQ(inked(), QRect(9, 9, 22, 22));
}

TEST_F(CanvasVCTest, TextCentredVerticalAndFontState)
{
    canvas->Brush.Style = bsSolid;
    vc->setFont("Arial", 9, clBlack, true, false, false, 0);
    EXPECT_EQ(canvas->Brush.Style, bsClear);
    // With a last argument of 0 the height follows from the point size: 9 * 96 / 72 = 12 at 96
    // dpi, negative as for a character height. A nonzero last argument is used as the height
    // itself, as with -20 below.
    EXPECT_EQ(canvas->Font.Height, -12);
    EXPECT_TRUE(canvas->Font.Style.Contains(fsBold));
    vc->setFont("Arial", 9, clBlack, false, true, false, -20);
    EXPECT_EQ(canvas->Font.Height, -20);
    EXPECT_FALSE(canvas->Font.Style.Contains(fsBold));
    EXPECT_TRUE(canvas->Font.Style.Contains(fsItalic));
    vc->setFont("Arial", 9, clBlack, false, false, false, 0);

    const int w = vc->TextWidth("Wide text"), h = vc->TextHeight("Wide text");
    const TRect area(40, 20, 50, 40); // narrower than the text
    const TRect r = vc->centerText(area, "Wide text", true);
    // The centre is (Left + Right) / 2, so the left edge is (40 + 50 - w) / 2; vertically the sum
    // is 20 + 40 = 60. The text is not squeezed or cut to the area but overhangs it equally on
    // both sides.
    EXPECT_EQ(r, TRect((90 - w) / 2, (60 - h) / 2, (90 - w) / 2 + w, (60 - h) / 2 + h));
    EXPECT_LT(r.Left, area.Left);
    const QRect box = inked();
    // A null box would make the comparisons below meaningless, so the test stops here if nothing
    // was drawn.
    ASSERT_FALSE(box.isNull());
    EXPECT_GE(box.left(), r.Left);
    EXPECT_LE(box.right(), r.Right);

    image.fill(Qt::white);
    vc->centerTextVertical(TRect(0, 0, 40, 80), "Up");
    const QRect up = inked();
    ASSERT_FALSE(up.isNull());
    // Measured after the drawing, with the horizontal font back in place. In the turned text, the
    // height takes up room along x and the width along y.
    const int upW = vc->TextWidth("Up"), upH = vc->TextHeight("Up");
    EXPECT_GE(up.left(), (40 - upH) / 2);
    EXPECT_LE(up.bottom(), (80 + upW) / 2);
    EXPECT_GT(up.height(), up.width());
    EXPECT_EQ(canvas->Font.Orientation, 0); // the font is restored
    EXPECT_EQ(canvas->Brush.Style, bsClear);
}

TEST_F(CanvasVCTest, SavedAreaIsWidenedAndCanBeRestoredRepeatedly)
{
    vc->FillArea(TRect(10, 10, 40, 20), clRed, bsSolid);
    vc->restoreArea(); // nothing saved yet
    EXPECT_EQ(count(clRed), 300);

    vc->saveArea(TRect(5, 5, 30, 25)); // widened to Right = 40
    fillEverything(clBlue);
    vc->restoreArea();
    // The red reaches x = 40, beyond the requested 30. Without the widening only 20 of its 30
    // columns would return, giving 200 pixels.
    EXPECT_EQ(count(clRed), 300);
    // The restored block is 35 wide and 20 high, and its white margin returns together with the
    // red.
    EXPECT_EQ(count(clBlue), 120 * 80 - 35 * 20);
    fillEverything(clBlue);
    // The saved copy survives a restore, so one saveArea serves any number of them.
    vc->restoreArea();
    EXPECT_EQ(count(clRed), 300);
}

TEST_F(CanvasVCTest, BufferingDrawsOffScreenAndShowsWithOneCopy)
{
    vc->setVisibleArea(TRect(0, 0, 100, 50));
    vc->startBuffering();
    // The lines below use the buffer's canvas and its image, so the test must stop if no buffer is
    // active.
    ASSERT_TRUE(vc->IsBuffering());
    ASSERT_NE(vc->Canvas(), canvas.get());
    EXPECT_EQ(vc->Canvas()->Image()->format(), QImage::Format_RGB888);
    // The buffer is as large as the visible area, not as the target.
    EXPECT_EQ(vc->Canvas()->DeviceSize(), (TSize{100, 50}));
    vc->FillArea(TRect(10, 10, 20, 20), clRed, bsSolid);
    EXPECT_TRUE(inked().isNull());
    vc->displayBuffer();
    // Showing the buffer also ends the buffering: Canvas() is the target's canvas again and later
    // drawing goes straight to it.
    EXPECT_EQ(vc->Canvas(), canvas.get());
    EXPECT_FALSE(vc->IsBuffering());
    EXPECT_EQ(count(clRed), 100);
    EXPECT_EQ(count(clWhite), 120 * 80 - 100);
    vc->displayBuffer(); // nothing to show
}

// The buffer kept from one buffering starts the next one of the same size
// white, with a canvas in its default state (no pen, brush or clip carried
// over), and the target shows only what the second one drew; a
// buffering of another size gets a buffer of that size.
TEST_F(CanvasVCTest, ABufferingAfterAnotherStartsWhiteWithADefaultCanvas)
{
    vc->setVisibleArea(TRect(0, 0, 100, 50));
    vc->startBuffering();
    fillEverything(clRed);
    vc->Canvas()->Pen.Color = clBlue;
    vc->Canvas()->Brush.Color = clGreen;
    vc->SetClipRect(TRect(10, 10, 20, 20));
    vc->displayBuffer();
    // Balances the SetClipRect made while buffering, so the next buffering does not start with an
    // unpopped item on the stack.
    vc->ResetClipRect();
    EXPECT_EQ(count(clRed), 100 * 50);
    // With the target white again, any red found at the end can only have come out of the kept
    // buffer.
    image.fill(Qt::white);

    vc->startBuffering();
    TCanvas *second = vc->Canvas();
    EXPECT_EQ(second->Pen.Color, TCanvas().Pen.Color);
    EXPECT_EQ(second->Brush.Color, TCanvas().Brush.Color);
    EXPECT_EQ(second->ClipRect(), TRect(0, 0, 100, 50));
    second->Brush.Color = clYellow;
    // Draws on the buffer's canvas directly, so the result depends on that canvas's own state and
    // not on anything the context sets first.
    second->FillRect(TRect(30, 5, 40, 15));
    vc->displayBuffer();
    EXPECT_EQ(count(clYellow), 100);
    EXPECT_EQ(count(clRed), 0) << "the first drawing came back";
    EXPECT_EQ(count(clWhite), 120 * 80 - 100);

    vc->setVisibleArea(TRect(0, 0, 60, 30));
    vc->startBuffering();
    EXPECT_EQ(vc->Canvas()->DeviceSize(), (TSize{60, 30}));
    EXPECT_EQ(vc->Canvas()->Image()->format(), QImage::Format_RGB888);
    vc->displayBuffer();
}

TEST_F(CanvasVCTest, ThreeDFrameAndPatterns)
{
    const TColor base = RGB(0, 0, 160);
    const TColor light = ColorAdjustLuma(base, 100, true);
    const TColor middle = ColorAdjustLuma(base, 60, true);
    const TColor dark = ColorAdjustLuma(base, 0, true);
    // The probes on rows 11 and 12 can tell the two shades apart only if these differ.
    EXPECT_NE(light, middle);
    canvas->Brush.Color = clYellow;
    vc->Draw3dFrame(TRect(10, 10, 50, 30), base);
    EXPECT_EQ(at(20, 11), light);
    EXPECT_EQ(at(20, 12), middle);
    EXPECT_EQ(at(20, 25), dark);
    EXPECT_EQ(at(10, 20), dark); // outline
    EXPECT_EQ(inked(), QRect(10, 10, 40, 20));
    // The pen keeps the dark outline colour, while the brush returns to the caller's yellow.
    EXPECT_EQ(canvas->Pen.Color, dark);
    EXPECT_EQ(canvas->Brush.Color, clYellow);
    // The lines take the pen as it is; the frame leaves it 1 pixel wide.
    canvas->Pen.Width = 3;
    vc->Draw3dFrame(TRect(10, 40, 50, 60), base);
    EXPECT_EQ(canvas->Pen.Width, 1);

    // The background is one step off white, which looks the same but lets count() tell painted
    // background from pixels that were never drawn.
    struct Case { TBrushStyle style; int patternPixels; TColor fill; } cases[] = {
        {bsSolid, 0, clRed},        // the pattern colour fills all
        {bsClear, 0, clWhite - 1},  // only the background
        {bsHorizontal, 16 * 2, clWhite - 1},
    };
    for (const Case &c : cases) {
        image.fill(Qt::white);
        // The pen has the pattern's colour, so outline and hatch lines are counted together as
        // red.
        canvas->Pen.Color = clRed;
        vc->DrawPattern(TRect(0, 0, 16, 16), clWhite - 1, clRed, c.style);
        const int background = count(clWhite - 1, QRect(0, 0, 16, 16));
        if (c.style == bsSolid) {
            EXPECT_EQ(count(clRed, QRect(0, 0, 16, 16)), 256);
        } else if (c.style == bsClear) {
            EXPECT_EQ(background, 256);
        } else {
            // hatch lines (2 rows in 16) plus the outline drawn in the pen
            EXPECT_EQ(background + count(clRed, QRect(0, 0, 16, 16)), 256);
            EXPECT_GE(count(clRed, QRect(1, 1, 14, 14)), 14);
            EXPECT_EQ(count(clRed, QRect(1, 8, 14, 1)), 14);
            EXPECT_EQ(count(clRed, QRect(1, 9, 14, 1)), 0);
        }
        EXPECT_EQ(canvas->Brush.Color, clYellow) << c.style;
    }
}

TEST_F(CanvasVCTest, PolygonRestoresTheBrushAndPixelsAndGraphicsDraw)
{
    canvas->Brush.Style = bsClear;
    vc->setDrawingColor(clBlack);
    vc->drawPolygon({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, clRed);
    EXPECT_EQ(at(20, 20), clRed);
    // The outline is drawn in the current pen, over the red fill.
    EXPECT_EQ(at(10, 10), clBlack);
    EXPECT_EQ(canvas->Brush.Style, bsClear);

    vc->drawPixel(100, 70, clBlue);
    EXPECT_EQ(at(100, 70), clBlue);

    TBitmap pic(4, 2);
    pic.Canvas().Brush.Color = clGreen;
    pic.Canvas().FillRect(TRect(0, 0, 4, 2));
    image.fill(Qt::white);
    vc->drawGraphic(50, 50, &pic);
    EXPECT_EQ(inked(), QRect(50, 50, 4, 2));
    vc->stretchGraphic(TRect(0, 0, 8, 8), &pic);
    // The graphic appears once in its own size, 4 * 2 = 8 pixels, and once stretched to 8 * 8 =
    // 64.
    EXPECT_EQ(count(clGreen), 8 + 64);
    // A null graphic is a permitted argument; the call only has to return.
    vc->drawGraphic(0, 0, nullptr);
}

} // namespace
