// The chart grid: each rounding between dates and pixels as a table of
// cases, the inverse conversions, far-off dates, the grid of a plan; then
// the round trip through a real Gantt view: every bar kind drawn onto an
// image in several time modes and column widths, its drawn left edge fed
// back through the view's hit test and position conversion, must give the
// bar itself and the bar's own column.

#include "pmxChartGrid.h"

#include "Canvas.h"
#include "PlanFixture.h"
#include "pmxCanvasVC.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxImageBar.h"
#include "pmxMilestoneBar.h"
#include "pmxProgressBar.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTextBar.h"
#include "pmxTimeMode.h"
#include "pmxUndoRedoStack.h"
#include "TestDates.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

using namespace tarveno;

namespace {

constexpr int kLeft = 200;

const char *modeName(TPMXTimeMode m)
{
    switch (m) {
    case tmHour: return "hour";
    case tmDay: return "day";
    case tmWeek: return "week";
    case tmMonth: return "month";
    case tmYear: return "year";
    default: return "other";
    }
}

// A calendar of one time mode (no categories: every instant works).
struct ModeCalendar {
    explicit ModeCalendar(TPMXTimeMode m) { cal.SetTimeMode(m); }
    TPMXTimeModeObject cal;
};

} // namespace

// ---------------------------------------------------------------------------
// Dates to pixels: every rounding a caller asks for, side by side.

TEST(ChartGrid, EachRoundingOfADate)
{
    struct Case {
        TPMXTimeMode mode;
        int colW;
        double days; // after the start date
        int edge;    // nearest, halves to even
        int cut;     // toward zero
        int period;  // whole periods (the calendar's Diff)
    } cases[] = {
        {tmDay, 25, 0.0, 200, 200, 200},
        {tmDay, 25, 0.25, 206, 206, 200},   // 6.25
        {tmDay, 25, 0.5, 212, 212, 225},    // 12.5: to 12 (even); Diff rounds the day up
        {tmDay, 25, 0.75, 219, 218, 225},   // 18.75
        {tmDay, 25, 1.5, 238, 237, 250},    // 37.5: to 38 (even)
        {tmDay, 25, -0.5, 188, 188, 200},   // -12.5: to -12; cut toward zero as well
        {tmDay, 25, -0.75, 181, 182, 175},  // -18.75: nearest -19, cut -18
        {tmDay, 25, -1.5, 162, 163, 175},   // -37.5: to -38
        {tmWeek, 10, 3.0, 204, 204, 200},   // 4.29
        {tmWeek, 10, 11.0, 216, 215, 210},  // 15.71
        {tmWeek, 10, -4.0, 194, 195, 200},  // -5.71; 4 days back are no whole week
        {tmMonth, 61, 15.0, 230, 230, 200}, // 30.06 (months of 30.4375 days)
        {tmMonth, 61, 31.0, 262, 262, 261}, // 62.13 on 3 April, one calendar month
        {tmMonth, 61, 45.0, 290, 290, 261}, // 90.19
        {tmHour, 10, 0.0625, 215, 215, 220}, // 1.5 hours: 15 px; Diff rounds 1.5 to 2
        {tmHour, 10, 0.03125, 208, 207, 210}, // 0.75 hours: 7.5 px to 8 (even)
    };
    for (const Case &c : cases) {
        ModeCalendar m(c.mode);
        const TPMXChartGrid g(kLeft, c.colW, kMonday, &m.cal);
        const TDateTime d = kMonday + c.days;
        SCOPED_TRACE(testing::Message() << modeName(c.mode) << " colW " << c.colW << " +" << c.days);
        EXPECT_EQ(g.edgeX(d), c.edge);
        EXPECT_EQ(g.cutX(d), c.cut);
        EXPECT_EQ(g.periodX(d), c.period);
    }
}

// A period is drawn from its start's edge by its own rounded length, so
// equal periods are equally wide wherever they lie; its right end need not
// be the edge of its end date.
TEST(ChartGrid, SpansKeepTheirLength)
{
    ModeCalendar m(tmDay);
    const TPMXChartGrid g(kLeft, 25, kMonday, &m.cal);
    struct Case {
        double from, to;
        int left, right;
    } cases[] = {
        {0.0, 1.0, 200, 225},
        {0.5, 1.5, 212, 237}, // the edge of +1.5 is 238
        {1.5, 2.5, 238, 263}, // the edge of +2.5 is 262
        {2.0, 2.0, 250, 250},
    };
    for (const Case &c : cases) {
        const TPMXPixelSpan s = g.spanOf(kMonday + c.from, kMonday + c.to);
        EXPECT_EQ(s.Left, c.left) << c.from;
        EXPECT_EQ(s.Right, c.right) << c.from;
    }
    EXPECT_EQ(g.edgeX(kMonday + 1.5), 238);
    EXPECT_EQ(g.edgeX(kMonday + 2.5), 262);
}

// ---------------------------------------------------------------------------
// Pixels to columns and dates

TEST(ChartGrid, ColumnsUnderAPixel)
{
    ModeCalendar m(tmDay);
    const TPMXChartGrid g(kLeft, 50, kMonday, &m.cal);
    struct Case {
        int x;
        double col, snapped;
    } cases[] = {
        {200, 0.0, 0.0}, {275, 1.5, 2.0}, {325, 2.5, 2.0}, // halves to even
        {375, 3.5, 4.0}, {210, 0.2, 0.0}, {175, -0.5, 0.0}, {100, -2.0, -2.0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(g.columnAt(c.x), c.col) << c.x;
        EXPECT_DOUBLE_EQ(g.columnAt(c.x, true), c.snapped) << c.x;
    }
    EXPECT_EQ(g.columnX(3), 350);
    EXPECT_EQ(g.columnX(-1), 150);
    EXPECT_EQ(g.pixelsOf(-2), -100);
    // Whole columns in a width, toward zero.
    EXPECT_EQ(g.columnsIn(99), 1);
    EXPECT_EQ(g.columnsIn(100), 2);
    EXPECT_EQ(g.columnsIn(-99), -1);
}

TEST(ChartGrid, DatesUnderAPixelFollowTheCalendarsPeriods)
{
    struct Case {
        TPMXTimeMode mode;
        int x;
        TDateTime date;
    } cases[] = {
        {tmDay, 275, kMonday + 1.5},
        {tmWeek, 275, kMonday + 10.5},
        // 1.5 months from 3 March: 3 April, then half of its 30 days.
        {tmMonth, 275, kMonday + 31 + 15},
        {tmHour, 275, kMonday + 1.5 / 24},
        {tmDay, 150, kMonday - 1.0},
    };
    for (const Case &c : cases) {
        ModeCalendar m(c.mode);
        const TPMXChartGrid g(kLeft, 50, kMonday, &m.cal);
        EXPECT_NEAR(g.dateAt(c.x), c.date, 1e-9) << modeName(c.mode);
    }
}

// Whole columns go to dates and back unchanged in every mode; a column's
// first date lies on the column's pixel line exactly where the mode's
// periods have one length, and nearest to it in month and year mode, whose
// columns are counted in mean lengths.
TEST(ChartGrid, WholeColumnsRoundTrip)
{
    for (TPMXTimeMode mode : {tmHour, tmDay, tmWeek, tmMonth, tmYear}) {
        ModeCalendar m(mode);
        for (int colW : {1, 7, 25, 60}) {
            const TPMXChartGrid g(kLeft, colW, kMonday, &m.cal);
            for (int k = -3; k <= 24; ++k) {
                SCOPED_TRACE(testing::Message() << modeName(mode) << " colW " << colW << " column " << k);
                const TDateTime first = g.startOfColumn(k);
                EXPECT_DOUBLE_EQ(g.dateAt(g.columnX(k)), first);
                EXPECT_DOUBLE_EQ(g.columnAt(g.columnX(k)), k);
                EXPECT_DOUBLE_EQ(g.columnAt(g.edgeX(first), true), k);
                if (mode != tmMonth && mode != tmYear) {
                    EXPECT_EQ(g.edgeX(first), g.columnX(k));
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Far-off dates and the grid of a plan

TEST(ChartGrid, FarOffDatesStayOffTheCanvasInsteadOfWrapping)
{
    ModeCalendar m(tmHour);
    const TPMXChartGrid g(kLeft, 1000, kMonday, &m.cal);
    const int lim = INT_MAX / 4;
    // Eight thousand years of hours at 1000 px each: far beyond an int.
    const TDateTime late = kMonday + 2900000.0;
    const TDateTime early = kMonday - 2900000.0;
    EXPECT_EQ(g.edgeX(late), lim);
    EXPECT_EQ(g.cutX(late), lim);
    EXPECT_EQ(g.periodX(late), lim);
    EXPECT_EQ(g.edgeX(early), -lim);
    EXPECT_EQ(g.cutX(early), -lim);
    const TPMXPixelSpan s = g.spanOf(late, late + 1.0);
    EXPECT_EQ(s.Left, lim);
    EXPECT_EQ(s.Right, lim);
    // A bar from far before to far after the chart covers it.
    const TPMXPixelSpan all = g.spanOf(early, late);
    EXPECT_EQ(all.Left, -lim);
    EXPECT_GT(all.Right, 100000);
    EXPECT_EQ(g.pixelsOf(INT_MAX), lim);
}

TEST(ChartGrid, OfAPlanReadsItAsItStands)
{
    PlanFixture plan(1, false);
    plan.table().SetColumnWidth(40);
    plan.doc->startDate = kMonday + 7;
    const TPMXChartGrid g = pmxChartGridOf(plan.doc.get());
    EXPECT_TRUE(g.valid());
    EXPECT_EQ(g.chartLeft(), plan.doc->getColStartX(0));
    EXPECT_EQ(g.columnWidth(), 40);
    EXPECT_DOUBLE_EQ(g.startDate(), kMonday + 7);
    EXPECT_EQ(g.calendar(), &plan.calendar());
    EXPECT_EQ(g.edgeX(kMonday + 8), plan.doc->getColStartX(0) + 40);
    EXPECT_DOUBLE_EQ(g.startingAt(kMonday).columnOf(kMonday + 8), 8.0);

    // A value: a later change of the plan is not seen by a grid taken before.
    plan.doc->treeWidth = 300;
    EXPECT_EQ(g.chartLeft(), 200);
    EXPECT_EQ(pmxChartGridOf(plan.doc.get()).chartLeft(), 300);

    const TPMXChartGrid none = pmxChartGridOf(nullptr);
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.chartLeft(), 0);
    EXPECT_EQ(none.pixelsOf(3), 0);
    EXPECT_EQ(none.columnsIn(100), 0);
}

// ---------------------------------------------------------------------------
// Through the view: a bar's drawn left edge gives back the bar and its column

namespace {

enum class Kind { Task, Progress, Milestone, Image, Summary, Text };

const char *kindName(Kind k)
{
    switch (k) {
    case Kind::Task: return "task";
    case Kind::Progress: return "progress";
    case Kind::Milestone: return "milestone";
    case Kind::Image: return "image";
    case Kind::Summary: return "summary";
    case Kind::Text: return "text";
    }
    return "?";
}

// A plan of three rows (row 0 groups row 1, row 2 stands alone), every day
// working, drawn by a Gantt view onto an image wide enough for the columns
// asked for.
struct GridPlan {
    GridPlan(TPMXTimeMode mode, int colW)
    {
        ds = std::make_unique<TPMXDataSource>();
        ds->RowAppend();
        EXPECT_TRUE(ds->RowChildInsert(0));
        ds->clearUndoRedoStack();
        for (int i = 0; i < ds->Calendar()->CategoriesCount(); ++i)
            ds->Calendar()->getDateCategory(i)->setWorking(true);
        ds->Calendar()->SetTimeMode(mode);
        table().SetColumnWidth(colW);
        doc().setStartDate(kMonday);
        view.setDataSource(ds.get());
    }

    TPMXGanttDocument &doc() const { return *ds->root(); }
    TPMXGanttTable &table() const { return *ds->Table(); }

    template <class B>
    B *addBar(int row, TDateTime s, TDateTime e)
    {
        B *b = ds->objects().make<B>(s, e, row);
        table().getRow(row)->AddBar(b);
        return b;
    }

    // The view keeps vc as the context of its outline.
    void draw()
    {
        vc.setVisibleArea(TRect(0, 0, image.width(), image.height()));
        view.Draw(vc, false);
    }

    static QImage blank()
    {
        QImage i(2400, 400, QImage::Format_RGB32);
        i.fill(Qt::white);
        return i;
    }

    std::unique_ptr<TPMXDataSource> ds;
    TPMXGanttView view;
    QImage image = blank();
    TCanvas canvas{&image};
    TPMXCanvasVC vc{&canvas};
};

} // namespace

TEST(ChartGridThroughTheView, DrawnLeftEdgesHitTheBarAndItsColumn)
{
    const Kind kinds[] = {Kind::Task, Kind::Progress, Kind::Milestone, Kind::Image, Kind::Summary, Kind::Text};
    struct Step {
        TPMXTimeMode mode;
        int colW;
    } steps[] = {
        {tmHour, 25}, {tmDay, 7}, {tmDay, 25}, {tmDay, 50}, {tmWeek, 7},  {tmWeek, 30},
        {tmWeek, 61}, {tmMonth, 9}, {tmMonth, 50}, {tmMonth, 120}, {tmYear, 40},
    };
    // Columns counted from the chart's first one (whose first pixels belong
    // to the tree's resizer); starts on a column's first date (snapping on
    // and off) and halfway into it (snapping off).
    const int columns[] = {1, 3, 11};
    for (Kind kind : kinds) {
        for (const Step &st : steps) {
            for (int k : columns) {
                for (int variant = 0; variant < 3; ++variant) {
                    const bool halfway = variant == 2;
                    const bool snap = variant == 0;
                    // Without snapping only exact periods come back exactly:
                    // month and year columns are counted in mean lengths.
                    if (!snap && (st.mode == tmMonth || st.mode == tmYear))
                        continue;
                    SCOPED_TRACE(testing::Message() << kindName(kind) << ", " << modeName(st.mode) << ", colW "
                                                    << st.colW << ", column " << k << (halfway ? " + 1/2" : "")
                                                    << (snap ? ", snapping" : ""));
                    GridPlan p(st.mode, st.colW);
                    p.view.setSnapToCell(snap);
                    const TPMXChartGrid g = p.view.grid();
                    ASSERT_TRUE(g.valid());
                    const TDateTime first = g.startOfColumn(k);
                    const TDateTime next = g.startOfColumn(k + 1);
                    const TDateTime start = halfway ? g.dateOfColumn(k + 0.5) : first;
                    const TDateTime end = g.startOfColumn(k + 2);

                    TPMXGanttBar *bar = nullptr;
                    int row = 2;
                    switch (kind) {
                    case Kind::Task: bar = p.addBar<TPMXTaskBar>(row, start, end); break;
                    case Kind::Progress: bar = p.addBar<TPMXProgressBar>(row, start, end); break;
                    case Kind::Milestone: bar = p.addBar<TPMXMilestoneBar>(row, start, end); break;
                    case Kind::Image: bar = p.addBar<TPMXImageBar>(row, start, end); break;
                    case Kind::Text: bar = p.addBar<TPMXTextBar>(row, start, end); break;
                    case Kind::Summary:
                        // The group row's summary bar takes its child's period.
                        p.addBar<TPMXTaskBar>(1, start, end);
                        p.table().UpdateSummaryBars();
                        row = 0;
                        ASSERT_EQ(p.table().getRow(0)->countBarsOfKind<TPMXSummaryBar>(), 1);
                        for (TPMXGanttBar *b : p.table().getRow(0)->BarList())
                            if (dynamic_cast<TPMXSummaryBar *>(b))
                                bar = b;
                        ASSERT_NE(bar, nullptr);
                        ASSERT_DOUBLE_EQ(bar->getStartDate(), start);
                        break;
                    }
                    p.draw();

                    auto *drawer = dynamic_cast<TPMXGanttBarDrawer *>(bar->getDrawer(vtGanttGraph));
                    ASSERT_NE(drawer, nullptr);
                    const TRect drawn = drawer->lastRect;
                    ASSERT_GT(drawn.Right, drawn.Left) << "not painted";
                    // The bar stands where the view's grid puts its start (a
                    // progress strip is painted one pixel inside its frame).
                    const int inset = kind == Kind::Progress ? 1 : 0;
                    EXPECT_EQ(drawn.Left, g.edgeX(start) + inset);

                    // A point on the drawn left edge, within the bar's row.
                    const int rowTop = p.table().getRowStartY(row);
                    const int rowBottom = rowTop + p.table().getRowHeight(row);
                    const int y = (std::max(drawn.Top, rowTop) + std::min(drawn.Bottom, rowBottom) - 1) / 2;
                    const int x = drawn.Left;
                    EXPECT_EQ(p.view.locateDraggingObject(x, y), bar);
                    EXPECT_NE(p.view.locateDraggingObject(x - 1, y), bar);

                    const TPMXColRow c = p.view.getColRow(x, y);
                    EXPECT_EQ(c.y, row);
                    if (snap) {
                        EXPECT_DOUBLE_EQ(c.x, k);
                    } else {
                        EXPECT_EQ(int(std::floor(c.x)), k) << c.x;
                    }
                    const TDateTime at = p.view.getTime(x);
                    EXPECT_GE(at, first);
                    EXPECT_LT(at, next);
                }
            }
        }
    }
}

// Picking a bar up and dropping it where it lies changes nothing: the drop
// reads the column back off the outline with the same grid (snapping on;
// picture bars land unsnapped and are left out).
TEST(ChartGridThroughTheView, DropWithoutMovingKeepsTheStart)
{
    const Kind kinds[] = {Kind::Task, Kind::Progress, Kind::Milestone, Kind::Text};
    for (Kind kind : kinds) {
        for (TPMXTimeMode mode : {tmDay, tmWeek, tmMonth}) {
            for (int colW : {7, 25, 50}) {
                SCOPED_TRACE(testing::Message() << kindName(kind) << ", " << modeName(mode) << ", colW " << colW);
                GridPlan p(mode, colW);
                p.view.setSnapToCell(true);
                // Rows that hold the placeholder picture of a milestone, so
                // that its top-left corner lies on its own row.
                for (int r = 0; r < p.table().countRows(); ++r)
                    p.table().getRow(r)->setHeight(120);
                const TPMXChartGrid g = p.view.grid();
                const TDateTime start = g.startOfColumn(3);
                TPMXGanttBar *bar = nullptr;
                switch (kind) {
                case Kind::Task: bar = p.addBar<TPMXTaskBar>(2, start, g.startOfColumn(5)); break;
                case Kind::Progress: bar = p.addBar<TPMXProgressBar>(2, start, g.startOfColumn(5)); break;
                case Kind::Milestone: bar = p.addBar<TPMXMilestoneBar>(2, start, g.startOfColumn(4)); break;
                default: bar = p.addBar<TPMXTextBar>(2, start, g.startOfColumn(5)); break;
                }
                p.draw();
                p.view.showOutline(bar);
                ASSERT_TRUE(p.view.moveOutline(0, 0, true));
                // A task bar answers no move for its own place.
                if (std::unique_ptr<TPMXOperation> op = p.view.hideOutlineAndMove()) {
                    ASSERT_TRUE(p.ds->UndoRedoStack().doOperation(std::move(op)));
                }
                EXPECT_DOUBLE_EQ(bar->getStartDate(), start);
                EXPECT_EQ(bar->getRow(), 2);
            }
        }
    }
}
