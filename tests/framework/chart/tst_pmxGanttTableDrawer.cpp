// The table drawer on the fixture plan (tree 200 px, table from y 40, start
// Monday 3 March 2014, columns of 50 px, rows of 35 px), recorded by
// RecordingVC: the order of the drawing steps and what each step draws.

#include "pmxGanttTableDrawer.h"

#include "DocumentSeams.h"
#include "PlanFixture.h"
#include "RecordingVC.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

constexpr TColor kRow = 0x111111, kGroup = 0x222222, kSelected = 0x333333, kFocused = 0x444444;
constexpr TColor kWeekend = 0x0000FF;

class TableDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plan.doc->treeRowsAnswer = &tree;
        tree.colors = [this](int i, TPMXTreeRowColors &c) {
            if (i >= plan.table().countRows())
                return false;
            c.Color = kRow;
            c.groupColor = kGroup;
            c.selectedRowColor = kSelected;
            c.focusedRowColor = kFocused;
            return true;
        };
        tree.hidden = [this](int i) { return i == hiddenRow; };
        plan.calendar().getDateCategory(0)->setColor(kWeekend);
    }
    TPMXGanttTableDrawer &drawer()
    {
        auto *d = dynamic_cast<TPMXGanttTableDrawer *>(plan.table().getDrawer(vtGanttGraph));
        EXPECT_NE(d, nullptr);
        return *d;
    }
    QStringList draw()
    {
        vc.clear();
        EXPECT_TRUE(drawer().Draw(vc));
        EXPECT_EQ(vc.clipDepth(), 0);
        return vc.log;
    }

    PlanFixture plan{2};
    TTestTreeRows tree;
    int hiddenRow = -1;
    RecordingVC vc{TRect(0, 0, 800, 600)};
};

TEST_F(TableDrawerTest, DrawsItsStepsInOrder)
{
    TPMXGanttTable &t = plan.table();
    plan.row(1)->setSelected(true);
    plan.row(1)->setFocused(true);
    TPMXUserDefinedDateLine *line = t.DateLine();
    line->Visible = true;
    line->PenWidth = 3;
    line->Date = 41701.0 + 2.5;
    line->Color = 0x00AA00;
    line->Caption = QStringLiteral("Due");
    draw();

    const QString base = QStringLiteral("FillArea 200 40 800 600 ") + pmxColorText(t.GetBaseColor()) + " 0";
    ASSERT_EQ(vc.log.value(0), base);
    // Row colours, last row first.
    const int row1 = vc.indexOf("FillArea 200 75 800 110 " + pmxColorText(kRow));
    const int row0 = vc.indexOf("FillArea 200 40 800 75 " + pmxColorText(kRow));
    // Saturday 8 and Sunday 9 March are columns 5 and 6.
    const int sat = vc.indexOf("FillArea 450 40 500 600 " + pmxColorText(kWeekend));
    const int sun = vc.indexOf("FillArea 500 40 550 600 " + pmxColorText(kWeekend));
    const int sel = vc.indexOf("FillArea 200 75 800 110 " + pmxColorText(kSelected));
    const int foc = vc.indexOf("FillArea 200 75 800 110 " + pmxColorText(kFocused));
    const int hline = vc.indexOf("drawLine 200 75 800 75");
    const int vline = vc.indexOf("drawLine 250 40 250 600");
    const int name = vc.indexOf("setFont Arial 14 $00FFFFFF BI");
    const int date = vc.indexOf("drawLine 325 40 325 600");
    const int clip = vc.indexOf("SetClipRect 200 40 800 600");
    for (int i : {row1, row0, sat, sun, sel, foc, hline, vline, name, date, clip})
        ASSERT_GE(i, 0) << vc.log.join('\n').toStdString();
    EXPECT_LT(row1, row0);
    EXPECT_LT(row0, sat);
    EXPECT_LT(sun, sel);
    EXPECT_LT(sel, foc);
    EXPECT_LT(foc, hline);
    EXPECT_LT(hline, vline);
    EXPECT_LT(vline, name);
    EXPECT_LT(name, date);
    EXPECT_LT(date, clip);
    // Three one-pixel lines from 200 + Round(2.5 * 50), the caption strip
    // beside them, then the pen back to solid.
    EXPECT_EQ(vc.log.value(date + 1), "drawLine 326 40 326 600");
    EXPECT_EQ(vc.log.value(date + 2), "drawLine 327 40 327 600");
    EXPECT_EQ(vc.log.value(date + 3), "setPenStyle 0");
    EXPECT_EQ(vc.log.value(date + 4), "setFont Arial 7 $0000AA00  0");
    EXPECT_EQ(vc.log.value(date + 5), "centerTextVertical 328 40 349 600 Due");
    EXPECT_EQ(vc.log.last(), "ResetClipRect");
    // Columns every 50 px across the area.
    EXPECT_EQ(vc.calls("drawLine").filter(QRegularExpression("^drawLine (\\d+) 40 \\1 600$")).size(), 12 + 3);
}

TEST_F(TableDrawerTest, SwitchesAndHiddenRows)
{
    TPMXGanttTable &t = plan.table();
    t.setShowDateExceptions(false);
    t.setShowDateLines(false);
    hiddenRow = 0;
    t.rowsChanged();
    draw();
    EXPECT_EQ(vc.indexOf("FillArea 450 40 500 600"), -1);
    EXPECT_EQ(vc.indexOf("setFont Arial 14"), -1);
    EXPECT_EQ(vc.indexOf("drawLine 250 40 250 600"), -1);
    // Row 0 is hidden: row 1 moves up to the table start and only its line is drawn.
    EXPECT_GE(vc.indexOf("FillArea 200 40 800 75 " + pmxColorText(kRow)), 0);
    EXPECT_EQ(vc.calls("FillArea").filter(pmxColorText(kRow)).size(), 1);
    EXPECT_EQ(vc.calls("drawLine"), QStringList{"drawLine 200 75 800 75"});
}

TEST_F(TableDrawerTest, WeekModeColoursNoWeekend)
{
    plan.calendar().SetTimeMode(tmWeek);
    plan.doc->startDate = 41701.0;
    draw();
    EXPECT_EQ(vc.calls("FillArea").filter(pmxColorText(kWeekend)).size(), 0);
}

TEST_F(TableDrawerTest, NoRowsStillPaintsTheBackgroundAndColumns)
{
    PlanFixture empty(0);
    empty.calendar().getDateCategory(0)->setColor(kWeekend);
    auto *d = dynamic_cast<TPMXGanttTableDrawer *>(empty.table().getDrawer(vtGanttGraph));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Draw(vc));
    EXPECT_GE(vc.indexOf("FillArea 200 40 800 600"), 0);
    EXPECT_GE(vc.indexOf("FillArea 450 40 500 600 " + pmxColorText(kWeekend)), 0);
    EXPECT_GE(vc.indexOf("drawLine 200 40 200 600"), 0);
    EXPECT_EQ(d->locateObject(300, 50), nullptr);
}

TEST_F(TableDrawerTest, LocatesTheBarUnderThePoint)
{
    EXPECT_EQ(drawer().locateObject(300, 57), nullptr);  // nothing drawn yet
    auto *bar = plan.put(0, plan.make<TPMXTaskBar>(41701.0 + 1, 41701.0 + 3, 0));
    draw();
    const TRect r = bar->getRect(bar->getStartDate());
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(drawer().locateObject((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), bar);
    EXPECT_EQ(drawer().locateObject(700, 100), nullptr);
}

TEST_F(TableDrawerTest, WalksOnlyWhatMeetsTheVisibleArea)
{
    PlanFixture big(5000);
    big.calendar().getDateCategory(0)->setColor(kWeekend);
    big.doc->endDate = 41701.0 + 100000;
    big.table().SetScrolledLines(2500);
    auto *d = dynamic_cast<TPMXGanttTableDrawer *>(big.table().getDrawer(vtGanttGraph));
    ASSERT_NE(d, nullptr);
    int asked = 0;
    TTestTreeRows bigTree;
    big.doc->treeRowsAnswer = &bigTree;
    bigTree.colors = [&](int, TPMXTreeRowColors &c) {
        ++asked;
        c.Color = kRow;
        return true;
    };
    ASSERT_TRUE(d->Draw(vc));
    // (600 - 40) / 35 = 16 rows fill the area; the row starting at the bottom is walked too.
    EXPECT_EQ(vc.calls("FillArea").filter(pmxColorText(kRow)).size(), 17);
    EXPECT_LE(asked, 17);
    EXPECT_GE(vc.indexOf("FillArea 200 40 800 75 " + pmxColorText(kRow)), 0);
    // Twelve columns (3 to 14 March) are visible: one weekend is painted.
    EXPECT_EQ(vc.calls("FillArea").filter(pmxColorText(kWeekend)).size(), 2);
}

TEST_F(TableDrawerTest, APageFarAlongALongChartWalksOnlyItsOwnColumns)
{
    // A hundred thousand days; the visible area is a page 600 px wide far
    // to the right, as a print draws it.
    plan.doc->endDate = 41701.0 + 100000;
    const int left = 200 + 50 * 89999; // column 89,999, a Monday
    vc.setVisibleArea(TRect(left, 0, left + 600, 600));
    draw();
    // The column lines of the page (and the one before it), not of every
    // column from the start.
    const QStringList columns = vc.calls("drawLine").filter(QRegularExpression("^drawLine (\\d+) 40 \\1 600$"));
    EXPECT_LE(columns.size(), 14);
    EXPECT_TRUE(columns.contains(QStringLiteral("drawLine %1 40 %1 600").arg(left))) << columns.join('\n').toStdString();
    // Its weekend (its sixth and seventh columns), and at most the Sunday
    // of the column before the page.
    const QStringList weekend = vc.calls("FillArea").filter(pmxColorText(kWeekend));
    EXPECT_LE(weekend.size(), 3);
    for (int column : {5, 6})
        EXPECT_TRUE(weekend.contains(QStringLiteral("FillArea %1 40 %2 600 ")
                                         .arg(left + 50 * column)
                                         .arg(left + 50 * column + 50)
                                     + pmxColorText(kWeekend) + " 0"))
            << weekend.join('\n').toStdString();
}

} // namespace
