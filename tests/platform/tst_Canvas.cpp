// Pixel probes of the platform canvas on a white QImage, 1:1 unless a test
// sets a mapping; text antialiasing off so glyph pixels are exact.

#include "Canvas.h"
#include "Graphics.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCanvasTextAntialiasing(false);
        image = QImage(120, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
    }
    void TearDown() override { canvas.reset(); }

    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    int count(TColor color, QRect area = QRect()) const
    {
        if (area.isNull())
            area = image.rect();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += at(x, y) == color;
        return n;
    }
    // Bounding box of every pixel that is not white; null when none.
    QRect inked() const
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // Lengths of alternating runs (painted, unpainted, ...) along row y,
    // starting at x0 and stopping at the first run that reaches x1.
    std::vector<int> runs(int y, int x0, int x1) const
    {
        std::vector<int> out;
        bool painted = true;
        int len = 0;
        for (int x = x0; x < x1; ++x) {
            const bool p = at(x, y) == clBlack;
            if (p == painted) {
                ++len;
            } else {
                out.push_back(len);
                painted = p;
                len = 1;
            }
        }
        return out;
    }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
};

TEST(CanvasBasics, MulDivRoundsHalvesAwayFromZero)
{
    struct Case { int a, b, c, expected; } cases[] = {
        {8, 96, 72, 11}, {9, 96, 72, 12}, {10, 96, 72, 13}, {-11, 72, 96, -8},
        {1, 1, 2, 1},    {-1, 1, 2, -1},  {3, 1, -2, -2},    {7, 3, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(CanvasBasics, FontSizeAndHeightFollowTheSignRule)
{
    TFont f;
    f.Name = "Arial";
    f.SetSize(8);
    EXPECT_EQ(f.Height, -11);
    EXPECT_EQ(f.Size(), 8);
    f.Height = -13;
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.ToQFont().pixelSize(), 13);
    EXPECT_EQ(QFontInfo(f.ToQFont()).family(), QStringLiteral("Liberation Sans"));

    // A positive height is the cell height, so the measured text height is it.
    f.Height = 30;
    EXPECT_NEAR(MeasureText(f, "A").cy, 30, 1);
    f.Height = -30;
    EXPECT_GT(MeasureText(f, "A").cy, 30); // em height plus leading
}

TEST_F(CanvasTest, LineLeavesOutItsEndPoint)
{
    struct Case { TPoint from, to; int painted; } cases[] = {
        {{10, 10}, {20, 10}, 10}, {{20, 12}, {10, 12}, 10}, {{30, 5}, {30, 25}, 20}, {{35, 25}, {35, 5}, 20},
        {{40, 40}, {50, 50}, 10}, {{60, 5}, {60, 5}, 0},    {{70, 10}, {90, 15}, 20},
    };
    for (const Case &c : cases) {
        image.fill(Qt::white);
        canvas->MoveTo(c.from.X, c.from.Y);
        canvas->LineTo(c.to.X, c.to.Y);
        SCOPED_TRACE(testing::Message() << c.from.X << "," << c.from.Y << " -> " << c.to.X << "," << c.to.Y);
        EXPECT_EQ(count(clBlack), c.painted);
        EXPECT_EQ(at(c.to.X, c.to.Y), clWhite);
        if (c.painted) {
            EXPECT_EQ(at(c.from.X, c.from.Y), clBlack);
        }
        EXPECT_EQ(canvas->PenPos, c.to);
    }
}

TEST_F(CanvasTest, FillRectCoversLeftTopInclusiveRightBottomExclusive)
{
    canvas->Brush.Color = clRed;
    canvas->FillRect(TRect(10, 5, 20, 9));
    EXPECT_EQ(count(clRed), 40);
    EXPECT_EQ(inked(), QRect(10, 5, 10, 4));

    // bsClear paints nothing.
    canvas->Brush.Style = bsClear;
    canvas->FillRect(TRect(50, 50, 60, 60));
    EXPECT_EQ(count(clRed), 40);
}

TEST_F(CanvasTest, RectangleOutlineLiesInsideTheBox)
{
    canvas->Brush.Color = clRed;
    canvas->Pen.Color = clBlue;
    canvas->Rectangle(10, 10, 20, 16);
    EXPECT_EQ(inked(), QRect(10, 10, 10, 6));
    EXPECT_EQ(count(clBlue), 2 * 10 + 2 * 4);
    EXPECT_EQ(count(clRed), 8 * 4);

    // Without a pen the fill stops one pixel short on the right and bottom.
    image.fill(Qt::white);
    canvas->Pen.Style = psClear;
    canvas->Rectangle(10, 10, 20, 16);
    EXPECT_EQ(inked(), QRect(10, 10, 9, 5));

    // A 2-pixel pen straddles the box's outermost pixels.
    image.fill(Qt::white);
    canvas->Pen.Style = psSolid;
    canvas->Pen.Width = 2;
    canvas->Brush.Style = bsClear;
    canvas->Rectangle(10, 10, 20, 16);
    EXPECT_EQ(inked(), QRect(9, 9, 12, 8));
    EXPECT_EQ(at(10, 12), clBlue);
    EXPECT_EQ(at(11, 12), clWhite);
}

TEST_F(CanvasTest, StyledPensUseThePlatformDashLengths)
{
    struct Case { TPenStyle style; std::vector<int> pattern; } cases[] = {
        {psDash, {18, 6}},
        {psDot, {3, 3}},
        {psDashDot, {9, 6, 3, 6}},
        {psDashDotDot, {9, 3, 3, 3, 3, 3}},
        {psAlternate, {1, 1}},
    };
    for (const Case &c : cases) {
        image.fill(Qt::white);
        canvas->Pen.Style = c.style;
        canvas->SetBkMode(TRANSPARENT);
        canvas->Brush.Style = bsClear; // the line realizes the brush: transparent
        canvas->MoveTo(0, 10);
        canvas->LineTo(110, 10);
        std::vector<int> expected;
        while (expected.size() < 8)
            expected.insert(expected.end(), c.pattern.begin(), c.pattern.end());
        std::vector<int> got = runs(10, 0, 110);
        got.resize(8);
        expected.resize(8);
        EXPECT_EQ(got, expected) << "style " << c.style;
    }

    // Opaque: the gaps take the background colour.
    image.fill(Qt::white);
    canvas->Pen.Style = psDash;
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = clYellow;
    canvas->FillRect(TRect(0, 0, 0, 0)); // realizes the brush: opaque, yellow
    canvas->MoveTo(0, 20);
    canvas->LineTo(48, 20);
    EXPECT_EQ(count(clBlack, QRect(0, 20, 48, 1)), 36);
    EXPECT_EQ(count(clYellow, QRect(0, 20, 48, 1)), 12);
}

TEST_F(CanvasTest, LinesFromFarAwayDrawOnlyTheirVisiblePartWithTheDashPhaseKept)
{
    // A damaged plan can put a line end billions of pixels away: the line
    // must draw quickly and exactly like the same line started nearby (24
    // pixels is a whole number of periods of every pattern).
    struct Case { TPenStyle style; TPoint far; TPoint near; TPoint to; } cases[] = {
        {psDash, {-24 * 40000000, 10}, {0, 10}, {100, 10}},
        {psDot, {10, -24 * 40000000}, {10, 0}, {10, 60}},
        {psSolid, {-2000000000, 30}, {-100, 30}, {90, 30}},
        {psDash, {-24 * 80000000, -24 * 80000000}, {-48, -48}, {60, 60}},
    };
    for (const Case &c : cases) {
        canvas->Pen.Style = c.style;
        canvas->SetBkMode(TRANSPARENT);
        canvas->Brush.Style = bsClear;
        image.fill(Qt::white);
        canvas->MoveTo(c.near.X, c.near.Y);
        canvas->LineTo(c.to.X, c.to.Y);
        const QImage expected = image.copy();
        image.fill(Qt::white);
        canvas->MoveTo(c.far.X, c.far.Y);
        canvas->LineTo(c.to.X, c.to.Y);
        EXPECT_TRUE(image == expected) << "style " << c.style << " from " << c.far.X << "," << c.far.Y;
    }
}

TEST_F(CanvasTest, HatchBrushesAre8PixelPatternsWithPlatformOrientation)
{
    struct Case { TBrushStyle style; int dx; } diagonals[] = {{bsBDiagonal, -1}, {bsFDiagonal, 1}};
    for (const Case &c : diagonals) {
        image.fill(Qt::white);
        canvas->Brush.Style = c.style;
        canvas->Brush.Color = clBlack;
        canvas->FillRect(TRect(16, 16, 48, 48));
        // Each painted pixel continues on the next row dx to the side:
        // backward diagonal "/" goes left going down, forward "\" right.
        int checked = 0;
        for (int y = 16; y < 47; ++y)
            for (int x = 17; x < 47; ++x)
                if (at(x, y) == clBlack) {
                    EXPECT_EQ(at(x + c.dx, y + 1), clBlack) << c.style << " at " << x << "," << y;
                    EXPECT_EQ(at(x - c.dx, y + 1), clWhite) << c.style << " at " << x << "," << y;
                    ++checked;
                }
        EXPECT_GT(checked, 100);
        EXPECT_EQ(count(clBlack), 32 * 32 / 8);
    }

    image.fill(Qt::white);
    canvas->Brush.Style = bsHorizontal;
    canvas->FillRect(TRect(0, 0, 32, 32));
    EXPECT_EQ(count(clBlack), 4 * 32);
    EXPECT_EQ(count(clBlack, QRect(0, 0, 32, 1)), 32);

    image.fill(Qt::white);
    canvas->Brush.Style = bsCross;
    canvas->FillRect(TRect(0, 0, 32, 32));
    EXPECT_EQ(count(clBlack), 4 * 32 + 4 * 32 - 16);

    // Gaps are filled only in opaque mode (set after the brush was realized).
    image.fill(Qt::white);
    canvas->Brush.Style = bsVertical;
    canvas->FillRect(TRect(0, 0, 0, 0));
    canvas->SetBkMode(OPAQUE);
    canvas->SetBkColor(clRed);
    canvas->FillRect(TRect(0, 0, 16, 16));
    EXPECT_EQ(count(clBlack), 2 * 16);
    EXPECT_EQ(count(clRed), 16 * 16 - 2 * 16);
}

TEST_F(CanvasTest, TextIsPlacedByItsTopLeftCorner)
{
    canvas->Font.Name = "Arial";
    canvas->Font.Height = -20;
    canvas->Font.Color = clBlack;
    canvas->Brush.Style = bsClear;
    const TSize ext = canvas->TextExtent("H");
    canvas->TextOut(10, 20, "H");
    const QRect first = inked();
    ASSERT_FALSE(first.isNull());
    EXPECT_GE(first.left(), 10);
    EXPECT_LE(first.left(), 13);
    EXPECT_GE(first.top(), 20);
    EXPECT_LE(first.bottom(), 20 + ext.cy);
    EXPECT_EQ(canvas->PenPos, TPoint(10 + ext.cx, 20));

    image.fill(Qt::white);
    canvas->TextOut(30, 35, "H");
    EXPECT_EQ(inked(), first.translated(20, 15));

    // A solid brush gives the text a box of the cell's size in its colour,
    // even after SetBkMode: the changed brush is realized by the text.
    image.fill(Qt::white);
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = clYellow;
    canvas->SetBkMode(TRANSPARENT);
    canvas->TextOut(10, 20, "H");
    EXPECT_EQ(inked(), QRect(10, 20, ext.cx, ext.cy));
    EXPECT_EQ(count(clYellow) + count(clBlack), ext.cx * ext.cy);

    // With the brush unchanged, SetBkMode holds.
    image.fill(Qt::white);
    canvas->SetBkMode(TRANSPARENT);
    canvas->TextOut(10, 20, "H");
    EXPECT_EQ(count(clYellow), 0);
}

TEST_F(CanvasTest, RotatedTextTurnsCounterClockwiseAroundItsOrigin)
{
    canvas->Font.Name = "Arial";
    canvas->Font.Height = -16;
    canvas->Font.Color = clBlack;
    canvas->Font.Orientation = 900;
    canvas->Brush.Style = bsClear;
    const TSize ext = canvas->TextExtent("HHHH");
    canvas->TextOut(50, 70, "HHHH");
    const QRect box = inked();
    ASSERT_FALSE(box.isNull());
    // Reading upwards: the text runs from y = 70 up, its cell right of x = 50.
    EXPECT_GE(box.left(), 50);
    EXPECT_LE(box.right(), 50 + ext.cy);
    EXPECT_LE(box.bottom(), 70);
    EXPECT_GE(box.top(), 70 - ext.cx);
    EXPECT_GT(box.height(), box.width() * 2);
}

TEST_F(CanvasTest, ClipRegionIsSetInLogicalAndReportedInDeviceUnits)
{
    TRect box;
    EXPECT_FALSE(canvas->GetClipRgnBox(box));
    EXPECT_EQ(box, TRect());
    EXPECT_EQ(canvas->ClipRect(), TRect(0, 0, 120, 80));

    canvas->SetMapMode(MM_ANISOTROPIC);
    canvas->SetWindowExt(100, 100);
    canvas->SetViewportExt(200, 200);
    canvas->SetViewportOrg(10, 0);
    EXPECT_EQ(canvas->LPtoDP(TPoint(5, 5)), TPoint(20, 10));
    EXPECT_EQ(canvas->DPtoLP(TPoint(20, 10)), TPoint(5, 5));

    canvas->IntersectClipRect(TRect(0, 0, 20, 10));
    ASSERT_TRUE(canvas->GetClipRgnBox(box));
    EXPECT_EQ(box, TRect(10, 0, 50, 20));
    EXPECT_EQ(canvas->ClipRect(), TRect(0, 0, 20, 10));

    canvas->Brush.Color = clRed;
    canvas->FillRect(TRect(-10, -10, 100, 100));
    EXPECT_EQ(inked(), QRect(10, 0, 40, 20));

    // The region stays in device units when the mapping moves afterwards.
    canvas->SetViewportOrg(0, 0);
    ASSERT_TRUE(canvas->GetClipRgnBox(box));
    EXPECT_EQ(box, TRect(10, 0, 50, 20));
    canvas->Brush.Color = clBlue;
    canvas->FillRect(TRect(0, 0, 100, 100));
    EXPECT_EQ(count(clBlue), 40 * 20);

    // Pixel reads outside the region answer CLR_INVALID.
    EXPECT_EQ(canvas->Pixels(10, 5), clBlue);
    EXPECT_EQ(canvas->Pixels(30, 5), CLR_INVALID);

    // Text, drawn through the scaling transform, is clipped as well.
    image.fill(Qt::white);
    canvas->Font.Height = -20;
    canvas->Font.Color = clBlack;
    canvas->Brush.Style = bsClear;
    canvas->TextOut(0, 0, "WWWWWW");
    const QRect text = inked();
    ASSERT_FALSE(text.isNull());
    EXPECT_TRUE(QRect(10, 0, 40, 20).contains(text));

    canvas->SelectNoClip();
    EXPECT_FALSE(canvas->GetClipRgnBox(box));
}

TEST_F(CanvasTest, TextScalesWithTheMapping)
{
    canvas->Font.Name = "Arial";
    canvas->Font.Height = -10;
    canvas->Brush.Style = bsClear;
    canvas->TextOut(0, 0, "HH");
    const QRect plain = inked();
    image.fill(Qt::white);
    canvas->SetMapMode(MM_ANISOTROPIC);
    canvas->SetWindowExt(1, 1);
    canvas->SetViewportExt(3, 3);
    canvas->TextOut(0, 0, "HH");
    const QRect scaled = inked();
    EXPECT_NEAR(scaled.width(), 3 * plain.width(), 3);
    EXPECT_NEAR(scaled.height(), 3 * plain.height(), 3);
    // Measures stay logical.
    EXPECT_EQ(canvas->TextWidth("HH"), MeasureText(canvas->Font, "HH").cx);
}

// A copy from another image gives, pixel for pixel, what drawing a copy of
// the source's part gives: inside the source and unscaled (which reads the
// source straight), partly beyond it (the part beyond reads as 0), scaled.
TEST(CanvasCopyRect, GivesThePixelsOfACopyOfThePart)
{
    QImage src(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    struct Case {
        const char *what;
        QRect from, to;
    };
    const Case cases[] = {
        {"inside, unscaled", QRect(3, 5, 40, 30), QRect(10, 7, 40, 30)},
        {"the whole source", QRect(0, 0, 64, 48), QRect(0, 0, 64, 48)},
        {"partly beyond the source", QRect(40, 30, 40, 30), QRect(2, 2, 40, 30)},
        {"scaled", QRect(3, 5, 20, 10), QRect(0, 0, 60, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage expected(90, 70, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(c.to, src.copy(c.from));
        }
        QImage target(90, 70, QImage::Format_RGB32);
        target.fill(Qt::white);
        QImage source = src;
        {
            TCanvas from(&source);
            TCanvas to(&target);
            to.CopyRect(TRect(c.to.left(), c.to.top(), c.to.right() + 1, c.to.bottom() + 1), from,
                        TRect(c.from.left(), c.from.top(), c.from.right() + 1, c.from.bottom() + 1));
        }
        ASSERT_EQ(target, expected);
    }
}

TEST_F(CanvasTest, CopyRectAndTransparentPictures)
{
    canvas->Brush.Color = clRed;
    canvas->FillRect(TRect(0, 0, 10, 10));
    TBitmap copy(10, 10);
    copy.Canvas().CopyRect(TRect(0, 0, 10, 10), *canvas, TRect(5, 5, 15, 15));
    EXPECT_EQ(copy.Canvas().Pixels(0, 0), clRed);
    EXPECT_EQ(copy.Canvas().Pixels(4, 4), clRed);
    EXPECT_EQ(copy.Canvas().Pixels(5, 5), clWhite);

    // Copy within one canvas.
    canvas->CopyRect(TRect(50, 50, 60, 60), *canvas, TRect(0, 0, 10, 10));
    EXPECT_EQ(count(clRed, QRect(50, 50, 10, 10)), 100);

    // The bottom-left pixel names the transparent colour unless one is set.
    TBitmap pic(4, 4);
    pic.Canvas().Brush.Color = clGreen;
    pic.Canvas().FillRect(TRect(0, 0, 4, 4));
    pic.Canvas().SetPixels(1, 1, clBlue);
    EXPECT_EQ(pic.TransparentColor(), clGreen);
    image.fill(Qt::white);
    canvas->Draw(20, 20, pic);
    EXPECT_EQ(count(clGreen), 15);
    image.fill(Qt::white);
    pic.SetTransparent(true);
    canvas->Draw(20, 20, pic);
    EXPECT_EQ(inked(), QRect(21, 21, 1, 1));
    pic.SetTransparentColor(clBlue);
    image.fill(Qt::white);
    canvas->StretchDraw(TRect(0, 0, 8, 8), pic);
    EXPECT_EQ(count(clGreen), 64 - 4);
}

TEST_F(CanvasTest, EllipseAndPolylineStayInsideTheirBox)
{
    canvas->Brush.Color = clRed;
    canvas->Ellipse(10, 10, 30, 20);
    EXPECT_EQ(inked(), QRect(10, 10, 20, 10));
    EXPECT_EQ(at(20, 15), clRed);

    image.fill(Qt::white);
    canvas->Polyline({{10, 10}, {20, 10}, {20, 20}});
    EXPECT_EQ(count(clBlack), 20); // the last point is left out
    EXPECT_EQ(at(20, 20), clWhite);
}

TEST(CanvasPrinter, DrawsOnAPrinterThatCannotBeReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    {
        TCanvas c(&printer);
        EXPECT_TRUE(c.IsPrinter());
        EXPECT_FALSE(c.CanReadPixels());
        EXPECT_GT(c.DeviceSize().cx, 1000);
        c.SetMapMode(MM_ANISOTROPIC);
        c.SetWindowExt(96, 96);
        c.SetViewportExt(printer.resolution(), printer.resolution());
        c.Font.Name = "Arial";
        c.Font.SetSize(9);
        c.TextOut(10, 10, "Paper");
        c.Brush.Style = bsDiagCross;
        c.Rectangle(10, 30, 100, 60);
        c.MoveTo(0, 0);
        c.LineTo(100, 100);
        EXPECT_EQ(c.Pixels(10, 10), CLR_INVALID);
        // Text is measured at 96 dpi whatever the target.
        EXPECT_EQ(c.TextHeight("Paper"), MeasureText(c.Font, "Paper").cy);
    }
    EXPECT_GT(QFileInfo(dir.filePath("out.pdf")).size(), 0);
}

// A bitmap of a screen's size (the buffer a chart draws its frame into)
// takes its pixels in huge pages where the system grants them, and behaves
// as a small one: white when made, drawn on, copied apart, grown with its
// pixels kept.
TEST(CanvasPictures, ScreenSizedBitmapsBehaveAsSmallOnes)
{
    struct Case {
        int width, height;
        TPixelFormat format;
        bool large;  // 4 MiB of pixels and more
    };
    const Case cases[] = {{1600, 900, pf24bit, true}, {1600, 900, pf32bit, true}, {300, 200, pf24bit, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        TBitmap bmp(c.width, c.height, c.format);
        ASSERT_EQ(bmp.Width(), c.width);
        ASSERT_EQ(bmp.Height(), c.height);
        EXPECT_EQ(bmp.Image().format(), c.format == pf24bit ? QImage::Format_RGB888 : QImage::Format_RGB32);
        EXPECT_EQ(bmp.Canvas().Pixels(0, 0), clWhite);
        EXPECT_EQ(bmp.Canvas().Pixels(c.width - 1, c.height - 1), clWhite);
#ifdef __linux__
        if (c.large) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bmp.Image().constBits()) % (std::uintptr_t(2) << 20), 0u);
        }
#endif
        bmp.Canvas().Brush.Color = clRed;
        bmp.Canvas().FillRect(TRect(10, 20, c.width - 10, c.height - 20));
        EXPECT_EQ(bmp.Canvas().Pixels(10, 20), clRed);
        EXPECT_EQ(bmp.Canvas().Pixels(c.width - 11, c.height - 21), clRed);
        EXPECT_EQ(bmp.Canvas().Pixels(9, 20), clWhite);

        TBitmap copy(bmp);
        copy.Canvas().Brush.Color = clBlue;
        copy.Canvas().FillRect(TRect(0, 0, 20, 30));
        EXPECT_EQ(copy.Canvas().Pixels(15, 25), clBlue);
        EXPECT_EQ(bmp.Canvas().Pixels(15, 25), clRed);
        EXPECT_EQ(copy.Canvas().Pixels(c.width / 2, c.height / 2), clRed);

        bmp.SetSize(c.width + 8, c.height + 4);
        EXPECT_EQ(bmp.Canvas().Pixels(c.width / 2, c.height / 2), clRed);
        EXPECT_EQ(bmp.Canvas().Pixels(c.width + 7, c.height + 3), clWhite);
        EXPECT_EQ(bmp.Canvas().Pixels(5, 5), clWhite);
    }
}

TEST(CanvasPictures, FilesRoundTripInTheirFormats)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBitmap bmp(6, 4, pf24bit);
    bmp.Canvas().Brush.Color = clRed;
    bmp.Canvas().FillRect(TRect(0, 0, 3, 4));
    EXPECT_EQ(bmp.Image().format(), QImage::Format_RGB888);
    const QString bmpFile = dir.filePath("a.bmp");
    ASSERT_TRUE(bmp.SaveToFile(bmpFile));
    TBitmap back;
    ASSERT_TRUE(back.LoadFromFile(bmpFile));
    EXPECT_EQ(back.Width(), 6);
    EXPECT_EQ(back.Height(), 4);
    EXPECT_EQ(back.Canvas().Pixels(0, 0), clRed);
    EXPECT_EQ(back.Canvas().Pixels(5, 3), clWhite);

    TJPEGImage jpg;
    jpg.Assign(bmp);
    ASSERT_TRUE(jpg.SaveToFile(dir.filePath("a.jpg")));
    TJPEGImage jpgBack;
    ASSERT_TRUE(jpgBack.LoadFromFile(dir.filePath("a.jpg")));
    EXPECT_EQ(jpgBack.Width(), 6);

    TPngImage png;
    png.Assign(bmp);
    ASSERT_TRUE(png.SaveToFile(dir.filePath("a.png")));
    TPngImage pngBack;
    ASSERT_TRUE(pngBack.LoadFromFile(dir.filePath("a.png")));
    EXPECT_EQ(pngBack.Image().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);

    // A missing file, or a file of another format, leaves the picture as it was.
    EXPECT_FALSE(back.LoadFromFile(dir.filePath("missing.bmp")));
    EXPECT_FALSE(back.LoadFromFile(dir.filePath("a.png")));
    EXPECT_EQ(back.Width(), 6);
}

} // namespace
