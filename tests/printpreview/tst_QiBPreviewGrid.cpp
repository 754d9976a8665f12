// The preview's page grid on the example plan: the pages laid out and
// drawn, the page under the pointer, the selection's frame, the best zoom,
// and the margin lines dragged within their neighbours and written back
// into the options.

#include "QiBPreviewGrid.h"

#include "PrintFixture.h"
#include "QiBGraphPreview.h"

#include <QImage>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = std::make_unique<PrintFixture>();
        f->usePlainPages(printer);
        ASSERT_TRUE(f->pp->BeginPrint());
    }
    void TearDown() override
    {
        f->pp->EndPrint();
        f.reset();
    }

    TQiBPrintOptions &options() { return f->pp->PrintOptions(); }

    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<PrintFixture> f;
};

TEST_F(Grid, HitTestAndSelection)
{
    options().SetZoom(100);
    TQiBPreviewImage image; // outlives the grid, which gives it its picture back
    TQiBPreviewGrid e(f->pp.get());
    e.setZoomFactor(0.2);
    image.setArea(800, 600);
    e.CreatePreview(image, true);
    const int count = e.pagesCount();
    ASSERT_GE(count, 3);
    const TQiBGridArrangement &a = e.arrangement();
    EXPECT_EQ(a.numberShown(), count);
    EXPECT_GE(a.pagesOnRow(), 2);
    EXPECT_FALSE(e.engine().inPagesPreview());
    const TRect second(a.centerOffs() * 2 + a.pageWidth(), 15, 0, 0);
    EXPECT_EQ(e.pagePointed(second.Left + 3, second.Top + 3), 2);
    EXPECT_EQ(e.pagePointed(a.centerOffs() + 3, 18), 1);
    // The gap left of the first page and a place below the last row: none.
    EXPECT_EQ(e.pagePointed(a.centerOffs() - 2, 18), -1);
    EXPECT_EQ(e.pagePointed(a.centerOffs() + 3, image.picture()->Height() + 500), -1);
    EXPECT_EQ(e.pageClick(a.centerOffs() + 3, image.picture()->Height() + 500), e.selectedPage());
    // The selected page has a red frame one pixel outside its cell.
    const QImage &pic = image.picture()->Image();
    EXPECT_EQ(pic.pixel(a.centerOffs() - 1, 15 + 5), qRgb(255, 0, 0));
    EXPECT_EQ(pic.pixel(second.Left - 1, 15 + 5), qRgb(128, 128, 128));
    // Best zoom: the pages across fit into the width.
    const double z = e.getBestZoomFactor(QiBScreenMetrics(), TRect(0, 0, 1000, 500));
    const int W = f->pp->GetPageDimensions(QiBScreenMetrics()).X;
    const int across = e.engine().layout().PagesH();
    EXPECT_NEAR(W * z / 100.0 * across + (across + 1) * 10, 1000, 1.0);
}

TEST_F(Grid, MarginLinesDragWithinTheirNeighboursAndWriteMillimetres)
{
    TQiBPreviewImage image;
    TQiBPreviewGrid e(f->pp.get());
    e.setZoomFactor(0.5);
    image.setArea(600, 800);
    e.CreatePreview(image, false);
    const TQiBMarginLines &lines = e.marginLines();
    const TRect top = lines.strip(1);
    ASSERT_FALSE(top.IsEmpty());
    EXPECT_EQ(lines.whichMargin(top.Left + 20, top.Top + 1), 1);
    EXPECT_EQ(e.getCursor(top.Left + 20, top.Top + 1), crSizeNS);
    EXPECT_EQ(e.getCursor(lines.strip(4).Left + 1, lines.strip(4).Top + 50), crSizeWE);
    const int before = options().PageMarginTop();
    TCanvas &canvas = image.picture()->Canvas();
    ASSERT_TRUE(e.startDragMargin(top.Left + 20, top.Top + 1));
    // Far up: stopped 3 pixels below the title line.
    e.doDragMargin(canvas, top.Left + 20, 0);
    EXPECT_EQ(lines.strip(1).Top + 1, lines.strip(7).Top + 1 + 3);
    // Then down by 19 screen pixels: 10 mm at half size.
    const int y0 = lines.strip(1).Top + 1;
    e.doDragMargin(canvas, top.Left + 20, y0 + 19);
    e.stopDragMargin(canvas);
    canvas.Release();
    EXPECT_EQ(lines.dragged(), -1);
    const int titleMM = options().PageMarginTitle();
    EXPECT_NEAR(options().PageMarginTop(), titleMM + 1 + 10, 1);
    EXPECT_NE(options().PageMarginTop(), before);
    EXPECT_FALSE(e.startDragMargin(5, 5));
}

} // namespace
