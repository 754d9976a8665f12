// The platform canvas on an image of device pixel ratio 2, as a chart's
// buffer on a screen scaled by 2: drawn, measured, read and copied in its
// device-independent pixels, the image's own pixels twice as fine.

#include "Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// An image of w x h device-independent pixels at ratio 2, each of its own
// pixels a colour of its place.
QImage patterned(int w, int h)
{
    QImage img(2 * w, 2 * h, QImage::Format_RGB32);
    img.setDevicePixelRatio(2.0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return img;
}

} // namespace

// Its size is that of the picture it shows, not of its pixels.
TEST(CanvasPixelRatio, TheCanvasMeasuresTheImageInItsDeviceIndependentPixels)
{
    QImage img = patterned(60, 40);
    TCanvas canvas(&img);
    const TSize size = canvas.DeviceSize();
    EXPECT_EQ(size.cx, 60);
    EXPECT_EQ(size.cy, 40);
}

// A pixel read at (x, y) is the image's pixel at (2x, 2y); none beyond the
// picture.
TEST(CanvasPixelRatio, APixelIsReadWhereThePictureShowsIt)
{
    QImage img = patterned(60, 40);
    TCanvas canvas(&img);
    for (const auto &[x, y] : {std::pair(0, 0), std::pair(10, 7), std::pair(59, 39)}) {
        const QRgb c = img.pixel(2 * x, 2 * y);
        EXPECT_EQ(canvas.Pixels(x, y), RGB(qRed(c), qGreen(c), qBlue(c))) << x << "," << y;
    }
    EXPECT_EQ(canvas.Pixels(60, 10), CLR_INVALID);
    EXPECT_EQ(canvas.Pixels(10, 40), CLR_INVALID);
}

// A part copied into another image of the same ratio, and back, keeps every
// one of its pixels: what the chart keeps under a gesture's outline and
// puts back when the outline moves.
TEST(CanvasPixelRatio, ACopyBetweenImagesOfTheRatioKeepsEveryPixel)
{
    const QImage original = patterned(60, 40);
    QImage img = original;
    QImage kept(2 * 21, 2 * 11, QImage::Format_RGB32);
    kept.setDevicePixelRatio(2.0);
    kept.fill(Qt::white);
    {
        TCanvas from(&img);
        TCanvas to(&kept);
        to.CopyRect(TRect(0, 0, 20, 10), from, TRect(15, 12, 35, 22));
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(kept.pixel(x, y), original.pixel(30 + x, 24 + y)) << "kept " << x << "," << y;

    // Drawn over, then put back from the copy.
    img.fill(Qt::black);
    {
        TCanvas to(&img);
        TCanvas from(&kept);
        to.CopyRect(TRect(15, 12, 35, 22), from, TRect(0, 0, 20, 10));
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(img.pixel(30 + x, 24 + y), original.pixel(30 + x, 24 + y)) << "put back " << x << "," << y;
    EXPECT_EQ(img.pixel(29, 24), qRgb(0, 0, 0)) << "the copy reached beyond its place";
}
