// Pictures of a plan for --png: the whole plan holds every row and every
// bar, a part holds what a window of that size shows, and neither leaves a
// trace in the plan's view settings.

#include "PlanExport.h"

#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLegend.h"
#include "pmxTaskBar.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

class PlanExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.setStorage(QStringLiteral("file://" PMX_EXAMPLES_DIR "/plans/office-move.ini"));
        ASSERT_FALSE(ds.storage().isEmpty());
        doc = ds.root();
        table = ds.Table();
    }

    int rowsHeight() const
    {
        int h = 0;
        for (int r = 0; r < table->countRows(); ++r)
            h += table->getRow(r)->Height();
        return h;
    }

    TPMXDataSource ds;
    TPMXGanttDocument *doc = nullptr;
    TPMXGanttTable *table = nullptr;
};

bool isBackground(QRgb c)
{
    return c == qRgb(255, 255, 255);
}

} // namespace

TEST_F(PlanExportTest, TheWholePlanHoldsEveryRowAndEveryBar)
{
    // Scrolled down: the picture still starts at the first row.
    table->SetScrolledLines(10);
    const TDateTime start = doc->getStartDate();
    const TDateTime end = doc->getEndDate();

    QString error;
    const QImage image = renderWholePlan(ds, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    ASSERT_EQ(table->countRows(), 39);
    // The time scales, every row, the legend and its shadow.
    EXPECT_EQ(image.height(), doc->GetTableStartY() + rowsHeight() + ds.Legend()->GetHeight() + 1);

    int bars = 0;
    for (int r = 0; r < table->countRows(); ++r)
        for (TPMXGanttBar *bar : table->getRow(r)->BarList()) {
            SCOPED_TRACE(r);
            const TRect rect = bar->getDrawer(vtGanttGraph)->getRect();
            ASSERT_GT(rect.Right, rect.Left) << "not drawn";
            EXPECT_GE(rect.Left, doc->getTreeWidth());
            EXPECT_LE(rect.Right, image.width());
            EXPECT_GE(rect.Top, doc->GetTableStartY());
            EXPECT_LE(rect.Bottom, doc->GetTableStartY() + rowsHeight());
            if (dynamic_cast<TPMXTaskBar *>(bar)) {
                EXPECT_FALSE(isBackground(image.pixel((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2)));
                ++bars;
            }
        }
    EXPECT_EQ(bars, 34);

    // The plan's view is as it was.
    EXPECT_EQ(table->scrolledLines(), 10);
    EXPECT_DOUBLE_EQ(doc->getStartDate(), start);
    EXPECT_DOUBLE_EQ(doc->getEndDate(), end);
    EXPECT_FALSE(doc->PrintLegend());
}

TEST_F(PlanExportTest, APartIsWhatAWindowOfThatSizeShows)
{
    const QImage image = renderPlanArea(ds, QSize(800, 300));
    EXPECT_EQ(image.size(), QSize(800, 300));
    // The first task's bar is in it, from the plan's start date.
    TPMXGanttBar *first = table->getRow(1)->BarList().front();
    const TRect rect = first->getDrawer(vtGanttGraph)->getRect();
    ASSERT_GT(rect.Right, rect.Left);
    EXPECT_LT(rect.Right, 800);
    EXPECT_LT(rect.Bottom, 300);
}

TEST(PlanExport, APlanTooWideForOnePictureIsRefusedWithItsSize)
{
    TPMXDataSource ds;
    // Two bars three years apart at 30 pixels a day.
    ds.Table()->SetColumnWidth(30);
    ASSERT_TRUE(ds.RowAppend());
    const TDateTime monday = 46447.0;
    ASSERT_TRUE(ds.BarAdd(ds.objects().make<TPMXTaskBar>(monday, monday + 1, 0), 0));
    ASSERT_TRUE(ds.BarAdd(ds.objects().make<TPMXTaskBar>(monday + 3 * 365, monday + 3 * 365 + 1, 1), 1));
    QString error;
    EXPECT_TRUE(renderWholePlan(ds, &error).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("larger than 20000"))) << error.toStdString();

    // Without bars: the periods around the start date.
    TPMXDataSource empty;
    const QImage image = renderWholePlan(empty, &error);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), empty.root()->getTreeWidth());
}
