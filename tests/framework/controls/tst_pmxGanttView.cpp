// The Gantt view: pixel to chart positions, drawing and scrolling, the drag
// outline and its drop, the row alignment and the print ranges, on plans
// built through the data source.

#include "pmxGanttView.h"

#include "Canvas.h"
#include "RecordingVC.h"
#include "pmxCanvasVC.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxHaloEntity.h"
#include "pmxImageBar.h"
#include "pmxLegend.h"
#include "pmxLegendCell.h"
#include "pmxLegendRow.h"
#include "pmxMilestoneBar.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTextBar.h"
#include "pmxTreeGrid.h"
#include "pmxUndoRedoStack.h"
#include "TestDates.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace tarveno;

namespace {

// A data source with `rows` rows (made with RowAppend), every day a working
// day, the chart starting on kMonday, drawn once on a recording context of
// 1000 x 400 so that the view has a context.
struct ViewPlan {
    // Builds the plan in a fixed order: rows, empty undo stack, working days, start date, then the
    // first Draw. A new data source already has one row, so the loop from 1 appends rows - 1 more;
    // ViewPlan(3) appends two.
    explicit ViewPlan(int rows = 3)
    {
        ds = std::make_unique<TPMXDataSource>();
        for (int i = 1; i < rows; ++i)
            ds->RowAppend();
        // RowAppend leaves its mark on the undo stack; clearing it lets tests that expect
        // UndoOperationCount() to be 0 see only what the view did.
        ds->clearUndoRedoStack();
        // With every day category working, bar lengths are plain day arithmetic even over a
        // weekend: a bar from kMonday + 5 to kMonday + 7 keeps its two days wherever it is moved.
        for (int i = 0; i < ds->Calendar()->CategoriesCount(); ++i)
            ds->Calendar()->getDateCategory(i)->setWorking(true);
        // The start date has to be set before the Draw below, because drawing on screen derives
        // the chart's end date from it.
        doc().setStartDate(kMonday);
        // This Draw hands the view both the data source and the context; without a context
        // showOutline does nothing. The clear after it empties the log, so entry 0 is the first
        // call a test causes.
        view.Draw(ds.get(), vc, false);
        vc.clear();
    }

    TPMXGanttDocument &doc() const { return *ds->root(); }
    TPMXGanttTable &table() const { return *ds->Table(); }
    int x0() const { return doc().getColStartX(0); }
    int colW() const { return table().GetColumnWidth(); }
    int top(int row) const { return table().getRowStartY(row); }
    // The pixel column of a date (whole days in day mode).
    int xOf(TDateTime d) const { return x0() + int((d - doc().getStartDate()) * colW()); }

    // Makes the bar through the data source's objects and puts it straight into the row, past the
    // undo stack, so the undo count stays 0. The view is not redrawn here; a test that needs the
    // bar painted calls Draw itself.
    template <class B = TPMXTaskBar>
    B *addBar(int row, TDateTime s, TDateTime e)
    {
        B *b = ds->objects().make<B>(s, e, row);
        table().getRow(row)->AddBar(b);
        return b;
    }

    // Declared before the view, so it is destroyed after it: the view keeps using this data source
    // in later Draw and scroll calls that do not name it.
    std::unique_ptr<TPMXDataSource> ds;
    TPMXGanttView view;
    RecordingVC vc{TRect(0, 0, 1000, 400)};
};

// Widens a box on all four sides, the way the view frames a bar: grown by 2, a box 10 20 30 60
// becomes 8 18 32 62, four pixels wider and higher.
TRect grown(const TRect &r, int by) { return TRect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by); }

// A draggable handle whose outline is a fixed box moved by the shift.
class TestHandle : public TPMXHaloEntity {
public:
    // This answer is what lets showOutline accept the handle; a plain TPMXHaloEntity is refused in
    // a test below.
    bool processDragging() override { return true; }
    TRect getOutline() override { return TRect(10, 20, 30, 60); }
    // Ignores the vertical shift, so the handle slides sideways only: shifted by 15, the box 10 20
    // 30 60 becomes 25 20 45 60.
    TRect nextOutline(const TRect &old, int shiftX, int) override
    {
        return TRect(old.Left + shiftX, old.Top, old.Right + shiftX, old.Bottom);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Positions

TEST(GanttViewPositions, RowsAreHalfOpenAndSkipRowsThatTakeNoSpace)
{
    ViewPlan p(3);
    // Hiding the middle row makes row 0 and row 2 neighbours on screen, so the cases show that the
    // pixel after row 0 belongs to row 2 and not to row 1.
    p.table().getRow(1)->setVisible(false);
    const int h0 = p.table().getRowHeight(0);
    const int h2 = p.table().getRowHeight(2);
    const int t0 = p.top(0);
    ASSERT_GT(h0, 0);
    ASSERT_EQ(p.top(2), t0 + h0); // the hidden row takes no space
    struct Case {
        int y;
        int row;
        int yoffset;
    } cases[] = {
        {t0 - 1, -1, 0},           // above the rows
        {t0, 0, 0},                // first pixel of row 0
        {t0 + h0 - 1, 0, h0 - 1},  // last pixel of row 0
        {t0 + h0, 2, 0},           // bottom edge of row 0: the next counted row
        {t0 + h0 + h2, 2, h2},     // bottom edge of the last row: still the last row
        {t0 + h0 + h2 + 1, -1, 0}, // below the last row
    };
    for (const Case &c : cases) {
        // 75 pixels answer column 1.5, which means a column is 50 pixels wide here and the column
        // is not rounded.
        const TPMXColRow r = p.view.getColRow(p.x0() + 75, c.y, false);
        EXPECT_EQ(r.y, c.row) << "y=" << c.y;
        // A miss is told by both fields, row -1 and column -1. A hit also gives the offset inside
        // the row, which reaches h2, one past the last pixel, only at the bottom edge of the last
        // row.
        if (c.row >= 0) {
            EXPECT_EQ(r.yoffset, c.yoffset) << "y=" << c.y;
            EXPECT_DOUBLE_EQ(r.x, 1.5) << "y=" << c.y;
        } else {
            EXPECT_DOUBLE_EQ(r.x, -1.0) << "y=" << c.y;
        }
    }
}

TEST(GanttViewPositions, CountsFromTheFirstRowShown)
{
    ViewPlan p(4);
    // With two lines scrolled away, the first pixels under TableStartY belong to row 2. The row
    // answered is the index in the table, not the position on screen.
    p.table().SetScrolledLines(2);
    ASSERT_EQ(p.table().scrolledLines(), 2);
    const TPMXColRow r = p.view.getColRow(p.x0(), p.doc().TableStartY() + 1, true);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.yoffset, 1);
}

TEST(GanttViewPositions, SnapToCellRoundsHalvesToEven)
{
    ViewPlan p;
    const int y = p.top(0) + 3;
    const int w = p.colW();
    // An even width makes 5 * w / 2 and 7 * w / 2 exact in integers, so the points lie on true
    // halves. An odd width would cut off half a pixel and miss the tie.
    ASSERT_EQ(w % 2, 0);
    EXPECT_FALSE(p.view.snapToCell());
    EXPECT_DOUBLE_EQ(p.view.getColRow(p.x0() + 5 * w / 2, y).x, 2.5);
    p.view.setSnapToCell(true);
    EXPECT_TRUE(p.view.snapToCell());
    // Ties go to the even column: 2.5 becomes 2 and 3.5 becomes 4. Plain rounding up would also
    // give 4 for the second, so both points are needed to tell the two rules apart.
    EXPECT_DOUBLE_EQ(p.view.getColRow(p.x0() + 5 * w / 2, y).x, 2.0);
    EXPECT_DOUBLE_EQ(p.view.getColRow(p.x0() + 7 * w / 2, y).x, 4.0);
    // Left of the chart area the column is negative.
    EXPECT_DOUBLE_EQ(p.view.getColRow(p.x0() - 2 * w, y).x, -2.0);
}

// getColRowExtended gives row numbers to the space below the table, where getColRow answers -1, as
// if rows went on there.
TEST(GanttViewPositions, ExtendedGoesOnBelowTheTableWithTheLastRowsHeight)
{
    ViewPlan p(2);
    const int h = p.table().getRowHeight(1);
    const int bottom = p.table().getTableHeight();
    EXPECT_EQ(p.view.getColRow(p.x0(), bottom + 1).y, -1);
    // Below the table each band of h pixels counts as one more row, starting with row 2 at the
    // bottom edge. The point bottom + 5 * h + 2 lies in the sixth band, so its row is 2 + 5 = 7.
    struct Case {
        int y;
        int row;
    } cases[] = {{p.top(0) + 1, 0}, {p.top(1) + 1, 1}, {bottom, 2}, {bottom + h - 1, 2}, {bottom + h, 3}, {bottom + 5 * h + 2, 7}};
    for (const Case &c : cases) {
        const TPMXColRow r = p.view.getColRowExtended(p.x0() + p.colW(), c.y);
        EXPECT_EQ(r.y, c.row) << "y=" << c.y;
        EXPECT_DOUBLE_EQ(r.x, 1.0) << "y=" << c.y;
        // From the last real row on the offset is 0, even for p.top(1) + 1, which lies one pixel
        // inside the row. Row 0 reports its true offset, as the check with 4 below shows.
        if (c.row >= 1) {
            EXPECT_EQ(r.yoffset, 0) << "y=" << c.y;
        }
    }
    EXPECT_EQ(p.view.getColRowExtended(p.x0(), p.top(0) + 4).yoffset, 4);
    // The extension works downwards only; a point above row 0 is still a miss.
    EXPECT_EQ(p.view.getColRowExtended(p.x0(), p.top(0) - 1).y, -1);
}

TEST(GanttViewPositions, GetTimeAndEmptyAnswersWithoutAPlan)
{
    ViewPlan p;
    EXPECT_DOUBLE_EQ(p.view.getTime(p.x0()), kMonday);
    // Half a column is half a day in day mode: 3 * 50 + 25 = 175 pixels from the chart's left edge
    // are 3.5 days after the start.
    EXPECT_DOUBLE_EQ(p.view.getTime(p.x0() + 3 * p.colW() + p.colW() / 2), kMonday + 3.5);

    // A view that was never given a data source must answer each question with a neutral value:
    // row -1, no bar, time 0, an empty range.
    TPMXGanttView bare;
    EXPECT_TRUE(bare.IsGantt());
    EXPECT_EQ(bare.getColRow(100, 100).y, -1);
    EXPECT_EQ(bare.locateDraggingObject(100, 100), nullptr);
    EXPECT_DOUBLE_EQ(bare.getTime(100), 0.0);
    EXPECT_EQ(bare.GetPrintRange(), TRect(0, 0, 0, 0));
}

TEST(GanttViewPositions, LocatesTheBarUnderThePoint)
{
    ViewPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 2, kMonday + 4);
    p.view.Draw(p.vc, false);
    // getRect works out the bar's pixel box relative to the date passed in, so that date has to be
    // the chart's start date, here kMonday, for the box to match the drawing.
    const TRect r = bar->getRect(kMonday);
    EXPECT_EQ(p.view.locateDraggingObject((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), bar);
}

// ---------------------------------------------------------------------------
// Drawing and scrolling

TEST(GanttViewDrawing, ScreenDrawingEndsTheChartAtTheRightEdge)
{
    ViewPlan p;
    RecordingVC vc(TRect(0, 0, 1000, 300));
    p.view.Draw(p.ds.get(), vc, false);
    EXPECT_EQ(p.view.LastVC(), &vc);
    // The end date is the start plus the whole columns that fit right of the tree plus one for the
    // column cut by the edge. The division is between integers: with x0 at 220 and columns of 50,
    // 780 / 50 = 15, so the chart would end at day 16.
    EXPECT_DOUBLE_EQ(p.doc().getEndDate(), kMonday + (1000 - p.x0()) / p.colW() + 1);
    EXPECT_FALSE(vc.log.isEmpty());

    // Printing leaves the dates as the caller set them.
    p.doc().setEndDate(kMonday + 3);
    // The same width as on screen, so an end date worked out from the context would differ from
    // kMonday + 3 and show up below.
    RecordingVC print(TRect(0, 0, 1000, 300));
    p.view.Draw(print, true);
    EXPECT_DOUBLE_EQ(p.doc().getEndDate(), kMonday + 3);
    EXPECT_EQ(p.view.LastVC(), &print);

    // Without a data source nothing is drawn and the context stays.
    TPMXGanttView bare;
    RecordingVC other;
    bare.Draw(other, false);
    EXPECT_TRUE(other.log.isEmpty());
    EXPECT_EQ(bare.LastVC(), nullptr);
    // No expectation follows: the call only has to return without a data source to scroll.
    bare.scroll(3);
}

TEST(GanttViewDrawing, ScrollMovesByPeriodsWithinTheLimits)
{
    ViewPlan p;
    p.view.scroll(3);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday + 3);
    p.view.scroll(-3);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday);
    // More days back than the start date holds; the result stops at date 0 and does not turn
    // negative.
    p.view.scroll(-50000);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), 0.0);

    p.doc().setStartDate(kMonday);
    // The limit works only together with its use flag. Five days back from kMonday would be
    // kMonday - 5, so the start stops at the limit, kMonday - 2.
    p.ds->setLeftScrollLimit(kMonday - 2);
    p.ds->setUseLeftScrollLimit(true);
    p.view.scroll(-5);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday - 2);

    // A chart area ten columns wide: the start stops at the limit - 9.
    p.table().setWidth(10 * p.colW());
    p.ds->setRightScrollLimit(kMonday + 30);
    p.ds->setUseRightScrollLimit(true);
    // From kMonday - 2 this would reach kMonday + 98. Ten columns with the last one on day 30 put
    // the first one on day 30 - 9 = 21.
    p.view.scroll(100);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday + 21);
    // Already at the limit, a further step changes nothing.
    p.view.scroll(1);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday + 21);

    // No outline: the caller repaints and tells the application.
    int told = 0;
    p.ds->OnViewChanged = [&](QObject *) { ++told; };
    p.view.scroll(-1);
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(p.vc.calls("startBuffering").isEmpty());
}

TEST(GanttViewDrawing, RightLimitCountsColumnsAsDaysInEveryMode)
{
    ViewPlan p;
    p.ds->Calendar()->SetTimeMode(tmWeek);
    p.doc().setStartDate(kMonday);
    // Set after the switch to weeks, so that colW() is the width of a column in the mode under
    // test and exactly ten of them fit.
    p.table().setWidth(10 * p.colW());
    // The numbers keep the two readings apart. Nine columns taken as weeks would stop the start at
    // 70 - 63 = 7; taken as days they give 70 - 9 = 61, and the week holding day 61 begins at day
    // 56.
    p.ds->setRightScrollLimit(kMonday + 70);
    p.ds->setUseRightScrollLimit(true);
    p.view.scroll(100);
    // limit - 9 days = kMonday + 61, a Tuesday, snapped back to its Monday.
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday + 56);
}

// With an outline showing, scroll repaints by itself and raises OnViewChanged with the view as
// sender; without one it leaves both to the caller.
TEST(GanttViewDrawing, ScrollWithAnOutlineRedrawsAndMovesIt)
{
    ViewPlan p;
    TPMXTaskBar *bar = p.addBar(0, kMonday + 4, kMonday + 6);
    p.view.showOutline(bar);
    const TRect before = p.view.OutlinedRect();
    QObject *sender = nullptr;
    p.ds->OnViewChanged = [&](QObject *s) { sender = s; };
    // Empties the log of what showOutline drew, so that index 0 below is the first thing scroll
    // does.
    p.vc.clear();
    p.view.scroll(2);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday + 2);
    const int shift = 2 * p.colW();
    // The start moves two days forward, so the bar and its outline move two columns to the left;
    // top and bottom stay.
    EXPECT_EQ(p.view.OutlinedRect(), TRect(before.Left - shift, before.Top, before.Right - shift, before.Bottom));
    // The first outline moves along, because restoreOutline and setOutline work from it; left
    // behind, they would put the outline back where the bar was before the scroll.
    EXPECT_EQ(p.view.FirstOutline(), p.view.OutlinedRect());
    EXPECT_EQ(sender, &p.view);
    // The old outline goes, the chart is drawn buffered, the outline is
    // drawn again over a newly saved area (nothing restored after the
    // buffer was shown).
    const int restore = p.vc.indexOf("restoreArea");
    const int buffer = p.vc.indexOf("startBuffering");
    const int shown = p.vc.indexOf("displayBuffer");
    // Searched from displayBuffer on, so that the save belongs to the new chart. Pixels saved
    // earlier show the old chart, and restoring them later would paint it over the new one.
    const int save = p.vc.indexOf("saveArea " + pmxRectText(p.view.OutlinedRect()), shown);
    EXPECT_EQ(restore, 0);
    EXPECT_LT(restore, buffer);
    EXPECT_LT(buffer, shown);
    EXPECT_GT(save, shown);
    EXPECT_EQ(p.vc.indexOf("restoreArea", shown), -1);
    EXPECT_GT(p.vc.indexOf("drawRect " + pmxRectText(p.view.OutlinedRect()) + " 2 $00000000", save), save);
}

// ---------------------------------------------------------------------------
// The drag outline

TEST(GanttViewOutline, ShowMoveAndResizeABarsOutline)
{
    ViewPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 2, kMonday + 4);
    const TRect barRect = bar->getRect(kMonday);
    p.view.showOutline(bar);
    EXPECT_EQ(p.view.OutlinedObject(), bar);
    // The outline drawn lies shiftOutline pixels outside the bar, 2 as the literals below show.
    // getOutline takes that margin off again and answers the bar's own box.
    EXPECT_EQ(p.view.OutlinedRect(), grown(barRect, shiftOutline));
    EXPECT_EQ(p.view.getOutline(), barRect);
    EXPECT_EQ(p.vc.log.value(0), "saveArea " + pmxRectText(grown(barRect, 2)));
    EXPECT_EQ(p.vc.log.value(1), "drawRect " + pmxRectText(grown(barRect, 2)) + " 2 $00000000");

    // Relative and absolute moves keep the size.
    EXPECT_TRUE(p.view.moveOutline(p.colW(), 0, true));
    EXPECT_EQ(p.view.getOutline(), TRect(barRect.Left + p.colW(), barRect.Top, barRect.Right + p.colW(), barRect.Bottom));
    // An absolute move places the corner of the drawn outline, margin included, at 400, 100. The +
    // 4 in the size is the margin of 2 on both sides.
    EXPECT_TRUE(p.view.moveOutline(400, 100, false));
    EXPECT_EQ(p.view.OutlinedRect(), TRect(400, 100, 400 + barRect.Width() + 4, 100 + barRect.Height() + 4));
    // Sets the rectangle back to the first outline without painting: it adds neither a save nor a
    // restore to the counts checked further down.
    p.view.restoreOutline();
    EXPECT_EQ(p.view.OutlinedRect(), grown(barRect, 2));

    // An end dragged past the other end stops there; the bottom follows.
    bool right = true;
    // The right end would land far left of the left end, so it stops there and the width becomes
    // 0. The bottom takes its own shift of 3.
    EXPECT_TRUE(p.view.resizeOutline(-1000, 3, right));
    EXPECT_EQ(p.view.OutlinedRect().Right, p.view.OutlinedRect().Left);
    EXPECT_EQ(p.view.OutlinedRect().Bottom, barRect.Bottom + 2 + 3);
    p.view.restoreOutline();
    right = false;
    EXPECT_TRUE(p.view.resizeOutline(1000, 0, right));
    EXPECT_EQ(p.view.OutlinedRect().Left, p.view.OutlinedRect().Right);

    // setOutline works from the first outline and keeps 10 pixels of height.
    right = true;
    const TRect first = p.view.FirstOutline();
    // The right end is first.Right + 30, whatever the last resize did. The height would turn
    // negative by the shift of -1000 and is held at 10.
    EXPECT_TRUE(p.view.setOutline(30, -1000, right));
    EXPECT_EQ(p.view.OutlinedRect(), TRect(first.Left, first.Top, first.Right + 30, first.Top + 10));
    right = false;
    EXPECT_TRUE(p.view.setOutline(5000, 7, right));
    // The bottom is the first outline's bottom plus 7 and not the 10 pixel height of the call
    // before, so the calls do not add up.
    EXPECT_EQ(p.view.OutlinedRect(), TRect(first.Right, first.Top, first.Right, first.Bottom + 7));

    // Every change restores the area saved last and saves the new one.
    const QStringList saves = p.vc.calls("saveArea");
    const QStringList restores = p.vc.calls("restoreArea");
    // One save by showOutline and one by each of the two moves, two resizes and two setOutline
    // calls make 7. The restores are one fewer, since showOutline had nothing to put back.
    EXPECT_EQ(saves.size(), 7);
    EXPECT_EQ(restores.size(), 6);

    p.vc.clear();
    p.view.setScreenCursor(crNoDrop);
    // Hiding does two things: it puts back the saved pixels, the one call in the log, and it
    // resets the cursor, so a no-drop cursor does not outlast the drag.
    p.view.hideOutline();
    EXPECT_EQ(p.view.OutlinedObject(), nullptr);
    EXPECT_EQ(p.vc.log, QStringList{"restoreArea"});
    EXPECT_EQ(p.view.screenCursor(), crDefault);
    // Without an outline nothing happens.
    p.vc.clear();
    p.view.hideOutline();
    EXPECT_FALSE(p.view.moveOutline(1, 1, true));
    EXPECT_FALSE(p.view.resizeOutline(1, 1, right));
    EXPECT_FALSE(p.view.setOutline(1, 1, right));
    // Null means there is nothing to put on the undo stack; callers must expect it, here because
    // no drag is under way.
    EXPECT_EQ(p.view.hideOutlineAndMove(), nullptr);
    EXPECT_TRUE(p.vc.log.isEmpty());
}

TEST(GanttViewOutline, NothingWithoutAContextOrForAnElementThatIsNotDragged)
{
    ViewPlan p;
    TPMXTaskBar *bar = p.addBar(0, kMonday, kMonday + 1);
    // Has the data source but was never drawn, so there is no context to save pixels on or to
    // paint the outline.
    TPMXGanttView fresh;
    fresh.setDataSource(p.ds.get());
    fresh.showOutline(bar);
    EXPECT_EQ(fresh.OutlinedObject(), nullptr);

    // A handle that cannot be dragged, the table itself: no outline.
    TPMXHaloEntity still;
    p.view.showOutline(&still);
    EXPECT_EQ(p.view.OutlinedObject(), nullptr);
    p.view.showOutline(&p.table());
    EXPECT_EQ(p.view.OutlinedObject(), nullptr);
    EXPECT_TRUE(p.vc.log.isEmpty());

    // A context that goes away is forgotten with the outline on it.
    p.view.showOutline(bar);
    // Has to be called while a context is going away: the view keeps a bare pointer to it, and the
    // pixels saved for the outline are put back through it.
    p.view.forgetVC(&p.vc);
    EXPECT_EQ(p.view.LastVC(), nullptr);
    EXPECT_EQ(p.view.OutlinedObject(), nullptr);
}

TEST(GanttViewOutline, OverlapIsRefusedInRedWithTheNoDropCursor)
{
    ViewPlan p;
    p.addBar(1, kMonday + 5, kMonday + 8);
    TPMXTaskBar *moving = p.addBar(0, kMonday + 1, kMonday + 3);
    p.view.showOutline(moving);
    const int down = p.top(1) - p.top(0);

    // Onto the other bar's dates in row 1: refused.
    p.vc.clear();
    // Four columns on, the dates become kMonday + 5 to + 7, inside the other bar's + 5 to + 8.
    ASSERT_TRUE(p.view.moveOutline(4 * p.colW(), down, true));
    EXPECT_FALSE(p.view.acceptOutline());
    EXPECT_EQ(p.view.screenCursor(), crNoDrop);
    EXPECT_GE(p.vc.indexOf("drawRect "), 0);
    // The log was cleared before the move, so this is the first outline painted at the new place.
    // $000000FF is red, with the blue byte first.
    EXPECT_TRUE(p.vc.log.filter("drawRect ").first().endsWith(" 2 $000000FF"));

    // Next to it: accepted, black.
    p.vc.clear();
    // Three columns back the dates are kMonday + 2 to + 4, which end before the other bar starts
    // at + 5.
    ASSERT_TRUE(p.view.moveOutline(-3 * p.colW(), 0, true));
    EXPECT_TRUE(p.view.acceptOutline());
    EXPECT_EQ(p.view.screenCursor(), crDefault);
    EXPECT_TRUE(p.vc.log.filter("drawRect ").first().endsWith(" 2 $00000000"));

    // Outside every row: refused.
    ASSERT_TRUE(p.view.moveOutline(0, 1000, true));
    EXPECT_FALSE(p.view.acceptOutline());
    // Takes the outline back to row 1, so that the next move only has to shift the dates onto the
    // other bar again.
    ASSERT_TRUE(p.view.moveOutline(0, -1000, true));

    // Dropped on the other bar: nothing changes, no operation.
    ASSERT_TRUE(p.view.moveOutline(3 * p.colW(), 0, true));
    EXPECT_EQ(p.view.hideOutlineAndMove(), nullptr);
    EXPECT_EQ(p.view.OutlinedObject(), nullptr);
    EXPECT_EQ(p.view.screenCursor(), crDefault);
    EXPECT_EQ(moving->getRow(), 0);
    EXPECT_DOUBLE_EQ(moving->getStartDate(), kMonday + 1);
}

TEST(GanttViewOutline, SummaryRowsRefuseDropsAlsoAfterRowsMovedAbove)
{
    ViewPlan p(2);
    ASSERT_TRUE(p.ds->RowChildInsert(0)); // row 0 groups row 1; row 2 follows
    ASSERT_EQ(p.table().countRows(), 3);
    ASSERT_EQ(p.table().getRow(0)->countBarsOfKind<TPMXSummaryBar>(), 1);
    TPMXTaskBar *moving = p.addBar(2, kMonday + 1, kMonday + 3);
    // Runs one whole trial drag onto a row and hides the outline without dropping, so the bar
    // stays where it is and the next trial starts from its own box.
    auto dropOnto = [&](int row) {
        p.view.showOutline(moving);
        const TRect r = moving->getRect(kMonday);
        // The - 2 makes up for the outline's margin and keeps the bar's dates; only the row
        // changes.
        EXPECT_TRUE(p.view.moveOutline(r.Left - 2, p.top(row) + 3, false));
        const bool ok = p.view.acceptOutline();
        p.view.hideOutline();
        return ok;
    };
    EXPECT_FALSE(dropOnto(0));
    EXPECT_TRUE(dropOnto(1));

    // A new first row: the group row is row 1 now.
    ASSERT_TRUE(p.ds->RowInsert(0, -1));
    ASSERT_EQ(p.table().getRow(1)->countBarsOfKind<TPMXSummaryBar>(), 1);
    EXPECT_TRUE(dropOnto(0));
    EXPECT_FALSE(dropOnto(1));
}

TEST(GanttViewOutline, BarHangingBelowTheLastRowStillTestsTheDatesItCovers)
{
    ViewPlan p(2);
    p.addBar(1, kMonday + 5, kMonday + 8);
    TPMXTaskBar *moving = p.addBar(0, kMonday + 1, kMonday + 3);
    p.view.showOutline(moving);
    // Its top in the last row, its bottom below the table, over the bar.
    const int down = p.top(1) - p.top(0) + p.table().getRowHeight(1) - 4;
    ASSERT_TRUE(p.view.moveOutline(4 * p.colW(), down, true));
    // These two asserts hold the situation in place: the top left corner finds row 1, while the
    // bottom right corner finds no row. A miss answers column -1, and dates taken from it would
    // run from day 5 to day -1 and overlap nothing.
    ASSERT_EQ(p.view.getColRow(p.view.getOutline().Left, p.view.getOutline().Top).y, 1);
    ASSERT_EQ(p.view.getColRow(p.view.getOutline().Right, p.view.getOutline().Bottom).y, -1);
    EXPECT_FALSE(p.view.acceptOutline());
}

TEST(GanttViewOutline, AcceptedDropAnswersTheMoveWithoutPerformingIt)
{
    ViewPlan p;
    TPMXTaskBar *bar = p.addBar(0, kMonday + 1, kMonday + 3);
    p.view.showOutline(bar);
    ASSERT_TRUE(p.view.moveOutline(3 * p.colW(), p.top(2) - p.top(0), true));
    // The caller owns the answered move and decides whether to perform it. Until then the outline
    // is gone but the bar keeps its row and dates, as the next checks show.
    std::unique_ptr<TPMXOperation> op = p.view.hideOutlineAndMove();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(p.view.OutlinedObject(), nullptr);
    EXPECT_EQ(bar->getRow(), 0);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    // Performing the move through the stack is what changes the bar and makes the drop undoable.
    ASSERT_TRUE(p.ds->UndoRedoStack().doOperation(std::move(op)));
    EXPECT_EQ(bar->getRow(), 2);
    // Three columns on: the pixel inside the corner that finds the row does
    // not become time.
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 4);
}

// With setSnapBarsTogether the overlap does not stop the drop: the view moves the bar itself and
// closes the gaps in the row, so there is no operation to answer and nothing on the undo stack.
TEST(GanttViewOutline, SnappingBarsTogetherMovesARefusedDropAtOnceAndChainsTheRow)
{
    ViewPlan p;
    p.table().setSnapBarsTogether(true);
    TPMXTaskBar *other = p.addBar(1, kMonday + 5, kMonday + 8);
    TPMXTaskBar *moving = p.addBar(0, kMonday + 1, kMonday + 3);
    p.view.setSnapToCell(true);
    p.view.showOutline(moving);
    p.vc.clear();
    // Five columns on, the bar covers kMonday + 6 to + 8, inside the other bar's + 5 to + 8, so
    // the drop counts as an overlap.
    ASSERT_TRUE(p.view.moveOutline(5 * p.colW(), p.top(1) - p.top(0), true));
    // Refused, but drawn black and the cursor left alone.
    p.view.setScreenCursor(crDrag);
    EXPECT_FALSE(p.view.acceptOutline());
    EXPECT_EQ(p.view.screenCursor(), crDrag);
    EXPECT_TRUE(p.vc.log.filter("drawRect ").first().endsWith(" 2 $00000000"));

    EXPECT_EQ(p.view.hideOutlineAndMove(), nullptr);
    // Null does not mean that nothing happened here: the bar has already changed rows.
    EXPECT_EQ(moving->getRow(), 1);
    EXPECT_EQ(p.ds->UndoRedoStack().UndoOperationCount(), 0);
    // Chained: the other bar first (it starts earlier), then the moved one.
    EXPECT_DOUBLE_EQ(other->getStartDate(), kMonday + 5);
    // The other bar ends at day 8, so the moved one is pushed from day 6 to day 8 and, two days
    // long, ends at day 10.
    EXPECT_DOUBLE_EQ(moving->getStartDate(), kMonday + 8);
    EXPECT_DOUBLE_EQ(moving->getEndDate(), kMonday + 10);
}

TEST(GanttViewOutline, PicturesIgnoreSnapToCellAndTakeTheRowOffset)
{
    ViewPlan p;
    auto *picture = p.addBar<TPMXImageBar>(0, kMonday + 1, kMonday + 2);
    auto *milestone = p.addBar<TPMXMilestoneBar>(0, kMonday + 6, kMonday + 7);
    p.view.setSnapToCell(true);
    // With columns of 50 pixels this is 50 + 10 = 60, a shift that rounding to whole columns would
    // make 1.
    const int dx = p.colW() + p.colW() / 5; // 1.2 columns

    struct Case {
        TPMXImageBar *bar;
        double expectedShift; // in days
    } cases[] = {{picture, 1.2}, {milestone, 1.0}};
    for (const Case &c : cases) {
        const TDateTime start = c.bar->getStartDate();
        const TRect r = c.bar->getRect(kMonday);
        p.view.showOutline(c.bar);
        // The bar's top 5 pixels into row 2.
        ASSERT_TRUE(p.view.moveOutline(dx, p.top(2) + 5 - r.Top, true));
        std::unique_ptr<TPMXOperation> op = p.view.hideOutlineAndMove();
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(p.ds->UndoRedoStack().doOperation(std::move(op)));
        // The picture keeps the full 1.2 days. The milestone, also a TPMXImageBar, goes from
        // column 6 to 7.2 and is snapped to 7, a shift of 1.0.
        EXPECT_NEAR(c.bar->getStartDate() - start, c.expectedShift, 1e-9);
        EXPECT_EQ(c.bar->getRow(), 2);
        if (c.bar == picture) {
            // A picture stores how far below the row's top it was dropped; the milestone dropped
            // at the same height stays at offset 0.
            EXPECT_EQ(picture->VerticalRowOffset(), 5);
        } else {
            EXPECT_EQ(c.bar->VerticalRowOffset(), 0);
        }
    }
    // The view's own setting is back.
    EXPECT_TRUE(p.view.snapToCell());

    // Dropped along its row, the picture keeps its height there.
    for (int i = 0; i < 3; ++i) {
        // Repeated because a small error would add up: if the outline's margin or a corner pixel
        // got into the offset, it would drift away from 5 with each drop.
        p.view.showOutline(picture);
        ASSERT_TRUE(p.view.moveOutline(p.colW(), 0, true));
        std::unique_ptr<TPMXOperation> op = p.view.hideOutlineAndMove();
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(p.ds->UndoRedoStack().doOperation(std::move(op)));
        EXPECT_EQ(picture->getRow(), 2);
        EXPECT_EQ(picture->VerticalRowOffset(), 5) << "drop " << i;
    }
}

TEST(GanttViewOutline, HandlesUseTheirOwnOutlineAndAreLeftToTheController)
{
    ViewPlan p;
    TestHandle handle;
    p.view.showOutline(&handle);
    EXPECT_EQ(p.view.OutlinedObject(), &handle);
    // A handle's box is used as it stands, without the margin that bars get, and its frame is
    // green instead of black.
    EXPECT_EQ(p.vc.log.value(0), "saveArea 10 20 30 60");
    EXPECT_EQ(p.vc.log.value(1), "drawRect 10 20 30 60 2 " + pmxColorText(clGreen));
    p.view.setScreenCursor(crHSplit);
    // The 15 goes to nextOutline as the horizontal shift, 10 + 15 = 25, and the 99 is dropped by
    // TestHandle. For a bar the same call would put the corner at 15, 99.
    ASSERT_TRUE(p.view.moveOutline(15, 99, false));
    EXPECT_EQ(p.view.OutlinedRect(), TRect(25, 20, 45, 60));
    EXPECT_TRUE(p.view.acceptOutline());
    // Accepting a handle leaves the cursor alone, so the splitter cursor set above survives.
    EXPECT_EQ(p.view.screenCursor(), crHSplit);
    EXPECT_GE(p.vc.indexOf("FillArea 25 20 45 60 $0090FF90"), 0);

    p.vc.clear();
    EXPECT_EQ(p.view.hideOutlineAndMove(), nullptr);
    EXPECT_EQ(p.vc.log, QStringList{"restoreArea"});
    // Unlike a dropped bar, the handle stays the outlined object, so the controller can still ask
    // for it. It has to end the drag with hideOutline.
    EXPECT_EQ(p.view.OutlinedObject(), &handle);
    p.view.hideOutline();
    EXPECT_EQ(p.view.OutlinedObject(), nullptr);
}

TEST(GanttViewOutline, OutlineIsClippedToTheChartAreaAndRestoredOnScreen)
{
    ViewPlan p;
    TPMXTaskBar *bar = p.addBar(0, kMonday + 1, kMonday + 3);
    // A real image in place of the recording context, since clipping and restored pixels show only
    // in what is actually painted.
    QImage image(1000, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 1000, 300));
    p.view.Draw(vc, false);
    // A deep copy, so later painting on image does not change this reference.
    const QImage drawn = image.copy();

    p.view.showOutline(bar);
    EXPECT_NE(image, drawn);
    // Dragged half over the tree: no dot of the outline lands left of the
    // chart area.
    ASSERT_TRUE(p.view.moveOutline(-3 * p.colW(), 0, true));
    const TRect o = p.view.OutlinedRect();
    ASSERT_LT(o.Left, p.x0());
    for (int y = o.Top; y < o.Bottom; ++y)
        for (int x = std::max(o.Left, 0); x < p.x0(); ++x)
            ASSERT_EQ(image.pixel(x, y), drawn.pixel(x, y)) << x << "," << y;
    p.view.hideOutline();
    // Compares the whole picture: hiding must leave no dot of the outline inside the chart area
    // either.
    EXPECT_EQ(image, drawn);
}

// ---------------------------------------------------------------------------
// Row drag mark and bar alignment

TEST(GanttViewRows, RowDragTargetLine)
{
    ViewPlan p;
    // The mark sits at y 100 from x 50 to 300. The saved area reaches 4 pixels further left for
    // the arrow head, 5 up and 7 down, which covers the 3 pixel line and the slanted strokes.
    EXPECT_TRUE(p.view.drawRowDragTargetLine(100, 50, 300, true));
    const QStringList expected{
        "saveArea 46 95 300 107",
        "FillArea 50 100 300 103 $00000000 0",
        "FillArea 50 101 300 102 $004D4D4D 0",
        "setDrawingColor $004D4D4D",
        "setPenStyle 0",
        "setPenWidth 1",
        "drawLine 46 96 50 100",
        "drawLine 46 97 50 101",
        "drawLine 46 98 50 102",
        "drawLine 46 106 50 102",
        "drawLine 46 105 50 101",
        "drawLine 46 104 50 100",
    };
    EXPECT_EQ(p.vc.log, expected);
    EXPECT_EQ(p.view.OutlinedRect(), TRect(46, 95, 300, 107));
    // The mark uses the saved area and rectangle of the drag outline but belongs to no object.
    EXPECT_EQ(p.view.OutlinedObject(), nullptr);
    p.vc.clear();
    p.view.drawRowDragTargetLine(140, 50, 300, false);
    // A second mark first puts back the pixels under the first one, so a moving mark leaves no
    // trail. Its area follows the new y: 140 - 5 = 135 to 140 + 7 = 147.
    EXPECT_EQ(p.vc.log.value(0), "restoreArea");
    EXPECT_EQ(p.vc.log.value(1), "saveArea 46 135 300 147");
}

TEST(GanttViewRows, LeftAlignChainsTheBarsInTimeOrder)
{
    ViewPlan p;
    TPMXTaskBar *a = p.addBar(0, kMonday + 5, kMonday + 7);
    TPMXTaskBar *b = p.addBar(0, kMonday + 1, kMonday + 3);
    TPMXTaskBar *c = p.addBar(0, kMonday + 3, kMonday + 5);
    c->setStartDate(kMonday + 3.5); // now 3.5 - 5.5
    // The bars were added as a, b, c but are chained by start: b stays at 1 to 3, c is pulled back
    // from 3.5 to 3, and a already starts where c now ends, at 5.
    p.view.LeftAlignAllBars(0);
    EXPECT_DOUBLE_EQ(b->getStartDate(), kMonday + 1);
    EXPECT_DOUBLE_EQ(b->getEndDate(), kMonday + 3);
    EXPECT_DOUBLE_EQ(c->getStartDate(), kMonday + 3);
    EXPECT_DOUBLE_EQ(c->getEndDate(), kMonday + 5);
    EXPECT_DOUBLE_EQ(a->getStartDate(), kMonday + 5);
    EXPECT_DOUBLE_EQ(a->getEndDate(), kMonday + 7);
    EXPECT_EQ(p.ds->UndoRedoStack().UndoOperationCount(), 0);

    // Rows outside the table and rows with one bar: nothing.
    p.view.LeftAlignAllBars(-1);
    p.view.LeftAlignAllBars(99);
    TPMXTaskBar *single = p.addBar(1, kMonday + 9, kMonday + 10);
    p.view.LeftAlignAllBars(1);
    // With no bar before it there is nothing to chain to, so a lone bar is not pulled to the start
    // of the chart.
    EXPECT_DOUBLE_EQ(single->getStartDate(), kMonday + 9);
}

TEST(GanttViewRows, PreventLeftAlignKeepsTheStartButTheNextBarStillChains)
{
    ViewPlan p;
    TPMXTaskBar *first = p.addBar(0, kMonday + 1, kMonday + 3);
    TPMXTaskBar *kept = p.addBar(0, kMonday + 5, kMonday + 7);
    TPMXTaskBar *last = p.addBar(0, kMonday + 9, kMonday + 10);
    kept->setPreventLeftAlign(true);
    p.view.LeftAlignAllBars(0);
    EXPECT_DOUBLE_EQ(first->getStartDate(), kMonday + 1);
    EXPECT_DOUBLE_EQ(kept->getStartDate(), kMonday + 5);
    // The kept bar stays at day 5 although the first ends at day 3. The last one follows the kept
    // bar's end, so it goes from 9 to 7 and ends at 8.
    EXPECT_DOUBLE_EQ(last->getStartDate(), kMonday + 7);
    EXPECT_DOUBLE_EQ(last->getEndDate(), kMonday + 8);
}

// ---------------------------------------------------------------------------
// Print ranges

TEST(GanttViewPrint, PrintRangeCoversTheDatesTreeAndLegend)
{
    ViewPlan p;
    p.doc().setStartDate(kMonday);
    p.doc().setEndDate(kMonday + 9);
    const int treeW = p.doc().getTreeWidth();
    ASSERT_GT(treeW, 0);
    const int pane = p.doc().getVerticalResizePaneSize();
    // Day mode, whole days: from the start to the end.
    const int cols = 9;
    // The right edge is the tree plus nine day columns. The left edge leaves out the resize pane,
    // while the range of the time part alone starts after the whole tree.
    EXPECT_EQ(p.view.PrintRange(), TRect(pane, 0, cols * p.colW() + treeW, p.doc().Height()));
    EXPECT_EQ(p.view.GraphPrintRange(), TRect(treeW, 0, cols * p.colW() + treeW, p.doc().Height()));

    TPMXLegend *legend = p.doc().legend();
    ASSERT_NE(legend, nullptr);
    legend->addBlankRow(20, 1);
    legend->getRow(0)->adoptCell(std::make_unique<TPMXLegendCell>(QStringLiteral("Key"), 120));
    const int minW = legend->GetMinWidth();
    ASSERT_GT(minW, 120);
    p.doc().setPrintLegend(true);
    p.doc().setPrintLegendUnder(false);
    // Beside the chart the legend adds its minimum width to the right edge. The height then has to
    // hold the legend too, hence the check of the bottom.
    EXPECT_EQ(p.view.PrintRange().Right, cols * p.colW() + treeW + minW);
    EXPECT_GE(p.view.PrintRange().Bottom, legend->GetHeight());
    // The time part alone leaves the legend out and puts the settings back.
    p.doc().setTimeScaleUnder(true);
    EXPECT_EQ(p.view.GraphPrintRange().Right, cols * p.colW() + treeW);
    EXPECT_TRUE(p.doc().PrintLegend());
    EXPECT_TRUE(p.doc().TimeScaleUnder());

    p.ds->Tree()->setWidth(0);
    // With no tree there is no resize pane to leave out, so the range starts at 0.
    EXPECT_EQ(p.view.PrintRange().Left, 0);
}

TEST(GanttViewPrint, LegendIsLaidOutBesideOrUnderWhenPrinting)
{
    ViewPlan p;
    p.doc().setEndDate(kMonday + 9);
    TPMXLegend *legend = p.doc().legend();
    legend->addBlankRow(20, 1);
    legend->getRow(0)->adoptCell(std::make_unique<TPMXLegendCell>(QStringLiteral("Key"), 120));
    // LayoutRect belongs to the legend's own drawer class, so the cast must succeed; the assert
    // stops the test before a null drawer is used.
    auto *drawer = dynamic_cast<TPMXLegendDrawer *>(legend->getDrawer(vtGanttGraph));
    ASSERT_NE(drawer, nullptr);
    p.doc().setPrintLegend(true);

    p.doc().setPrintLegendUnder(true);
    RecordingVC vc(TRect(0, 0, 2000, 1000));
    p.view.Draw(vc, true);
    const TRect pr = p.view.PrintRange();
    const int top = p.doc().legendStartY();
    // Under the chart, the legend starts at the chart's left edge, runs to the right end of the
    // print range and takes its own height.
    EXPECT_EQ(drawer->LayoutRect, TRect(p.x0(), top, pr.Right, top + legend->GetHeight()));

    p.doc().setPrintLegendUnder(false);
    p.view.Draw(vc, true);
    const TRect pr2 = p.view.PrintRange();
    // Beside the chart, the legend takes the last GetMinWidth() pixels of the print range over its
    // whole height, ending one pixel before the right edge.
    EXPECT_EQ(drawer->LayoutRect, TRect(pr2.Right - legend->GetMinWidth(), pr2.Top, pr2.Right - 1, pr2.Bottom));

    // Not drawn on screen.
    drawer->SetLayout(TRect(1, 1, 2, 2));
    p.view.Draw(vc, false);
    EXPECT_EQ(drawer->LayoutRect, TRect(1, 1, 2, 2));
}
