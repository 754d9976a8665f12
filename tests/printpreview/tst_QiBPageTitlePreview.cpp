// The page title painter: wrapping at one band width or at the width of the
// whole first row of pages, and the painted band.

#include "QiBPageTitlePreview.h"

#include "Canvas.h"
#include "PrintFixture.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

class TitlePainter : public ::testing::Test {
protected:
    void SetUp() override
    {
        TQiBPrintOptions &o = f.pp->PrintOptions();
        o.SetPageWidth(100);
        o.SetPageMarginLeft(10);
        o.SetPageMarginRight(10);
        o.SetZoom(100);
        o.titleOptions().font.Name = QStringLiteral("Arial");
        o.titleOptions().font.SetSize(10);
        o.titleOptions().color = clYellow;
        // About 400 chart units wide at 10 pt: more than one band (256).
        o.titleOptions().contents = QStringLiteral("Office move plan for the whole team and every room of it");
    }
    PrintFixture f{QString()};
};

TEST_F(TitlePainter, WrapsAtOneBandOrAtTheFirstRowOfPages)
{
    TQiBPageTitlePreview title(f.pp.get());
    const int line = MeasureText(f.pp->PrintOptions().titleOptions().font, QStringLiteral("A")).cy;
    const int one = title.CalcHeight(1);
    EXPECT_EQ(title.Width, 256);
    EXPECT_GE(one, 2 * line);
    EXPECT_EQ(title.CalcHeight(3), line);
    EXPECT_EQ(title.Width, 768);
    // No pages: the last measurement stands.
    EXPECT_EQ(title.CalcHeight(0), line);
    // A larger zoom narrows the band (in chart units at 100 %).
    f.pp->PrintOptions().SetZoom(200);
    title.CalcHeight(1);
    EXPECT_EQ(title.Width, 128);
}

TEST_F(TitlePainter, PaintsTheBandInTheTitleColourAcrossThePages)
{
    TQiBPageTitlePreview title(f.pp.get());
    QImage img(900, 60, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    {
        TCanvas canvas(&img);
        title.Paint(canvas, TPoint(256, 40), 3);
    }
    EXPECT_EQ(img.pixel(767, 0), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(768, 0), qRgb(128, 128, 128));
    EXPECT_EQ(img.pixel(0, 40), qRgb(128, 128, 128));
    // Some text is drawn in the band.
    int dark = 0;
    for (int x = 0; x < 768; ++x)
        for (int y = 0; y < 40; ++y)
            if (qGray(img.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 50);
}

} // namespace
