// The thumbnail cache on the example plan: each page as the engine draws
// it, at most the bytes it is given and never fewer than the pages of the
// latest draw, the page asked for least recently going first, and the plan
// left as it was.

#include "QiBThumbnailCache.h"

#include "Canvas.h"
#include "PrintFixture.h"
#include "QiBGraphPreview.h"
#include "QiBPreviewGrid.h"

#include <QImage>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

class ThumbnailCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        f = std::make_unique<PrintFixture>();
        f->pp->SetPrinter(&printer);
        TQiBPrintOptions &o = f->pp->PrintOptions();
        o.SetFitToPage(false);
        o.SetManualZoom(400);
        ASSERT_TRUE(f->pp->BeginPrint());
        grid = std::make_unique<TQiBPreviewGrid>(f->pp.get());
        grid->setZoomFactor(0.1);
        grid->layOutStrip(200);
        engine = &grid->engine();
        ASSERT_GE(engine->GetPagesCount(), 6);
    }
    void TearDown() override
    {
        grid.reset();
        f->pp->EndPrint();
        f.reset();
    }

    // The page as the engine draws it alone, at the cell size.
    QImage drawnAlone(int page)
    {
        TBitmap bitmap(grid->arrangement().pageWidth(), grid->arrangement().pageHeight(),
                       f->pp->PrintOptions().PixelFormat());
        engine->startPagesPreview(QiBScreenMetrics());
        engine->GetSinglePagePreview(page, bitmap.Canvas(), 0, 0);
        engine->endPagesPreview();
        bitmap.Canvas().Release();
        return bitmap.Image();
    }

    std::vector<int> held(const TQiBThumbnailCache &cache) const
    {
        std::vector<int> pages;
        for (int p = 1; p <= engine->GetPagesCount(); ++p)
            if (cache.image(p))
                pages.push_back(p);
        return pages;
    }

    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<PrintFixture> f;
    std::unique_ptr<TQiBPreviewGrid> grid;
    TQiBGraphPreview *engine = nullptr;
};

TEST_F(ThumbnailCache, HoldsThePagesAsTheEngineDrawsThemWithinItsBound)
{
    const PlanDisplayState before = capturePlanDisplayState(*f->ds);
    // Room for two pages.
    const qsizetype each = drawnAlone(1).sizeInBytes();
    TQiBThumbnailCache cache(2 * each);
    cache.setGrid(grid.get());
    cache.draw({1, 2});
    ASSERT_NE(cache.image(1), nullptr);
    EXPECT_EQ(cache.image(1)->Image(), drawnAlone(1));
    EXPECT_EQ(cache.image(2)->Image(), drawnAlone(2));
    EXPECT_NE(cache.image(1)->Image(), cache.image(2)->Image());
    EXPECT_FALSE(engine->inPagesPreview());
    EXPECT_EQ(capturePlanDisplayState(*f->ds), before);

    struct Step {
        std::vector<int> asked;
        std::vector<int> held;
    } steps[] = {
        {{3}, {2, 3}},       // page 1 was asked for least recently
        {{2}, {2, 3}},       // held already: nothing goes
        {{4}, {2, 4}},       // 3 goes, 2 was asked for after it
        {{1, 5, 6}, {1, 5, 6}}, // the pages in view stay, beyond the bound
        {{}, {5, 6}},        // and the bound holds again at the next draw
        {{0, 999}, {5, 6}},  // no such pages: nothing is drawn
    };
    for (const Step &s : steps) {
        cache.draw(s.asked);
        EXPECT_EQ(held(cache), s.held) << "after asking for " << s.asked.size() << " pages";
    }
    EXPECT_LE(cache.bytes(), 2 * each);
    // Another layout: nothing drawn before is kept.
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    cache.draw({1});
    cache.setGrid(nullptr);
    EXPECT_EQ(cache.count(), 0);
    cache.draw({1});
    EXPECT_EQ(cache.count(), 0);
}

TEST_F(ThumbnailCache, DrawsInTheSpanTheEngineHasOpen)
{
    TQiBThumbnailCache cache;
    cache.setGrid(grid.get());
    engine->startPagesPreview(QiBScreenMetrics());
    cache.draw({1});
    EXPECT_TRUE(engine->inPagesPreview());
    engine->endPagesPreview();
    EXPECT_EQ(cache.image(1)->Image(), drawnAlone(1));
}

} // namespace
