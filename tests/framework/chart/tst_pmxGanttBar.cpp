// The bar base: the rules by kind, construction, geometry in pixels, hit
// testing against the last painted rectangle, the base resize and
// effective-duration rules, overlap, and the two bar operations with undo.

#include "pmxBarOperations.h"
#include "pmxFakeBar.h"
#include "pmxGanttBar.h"
#include "pmxTaskBar.h"

#include "DocumentSeams.h"
#include "PlanFixture.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTextSettings.h"
#include "pmxTextualHalo.h"
#include "pmxUndoRedoStack.h"
#include "TestDates.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// A plan with three rows of height 25 and column width 25, starting on
// kMonday.
class GanttBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plan = std::make_unique<PlanFixture>(3, false);
        // An odd width puts half a day on an exact half pixel (25 * 0.5 = 12.5), the tie that the
        // rounding test depends on.
        plan->table().SetColumnWidth(25);
        for (int i = 0; i < 3; ++i)
            plan->table().getRow(i)->setHeight(25);
        // Expected pixel positions are offsets from column 0, so they hold only while the plan
        // starts on kMonday.
        plan->doc->setStartDate(kMonday);
    }

public:
    // The helpers are public because the factories in RulesByKind call them through a plain
    // GanttBarTest reference, which protected access from a derived test class would not allow.
    TPMXGanttRow *row(int i) { return plan->table().getRow(i); }
    // A bar of kind T adopted by the plan and placed into row r.
    template <class T>
    T *addBar(TDateTime s, TDateTime e, int r)
    {
        T *bar = plan->store.make<T>(s, e, r);
        // The same r goes into the stored row number and picks the parent row, so the two agree
        // until a test calls setRow.
        row(r)->AddBar(bar);
        return bar;
    }
    // A base bar with a base drawer, so that its geometry can be asked.
    TPMXGanttBar *addBaseBar(TDateTime s, TDateTime e, int r)
    {
        TPMXGanttBar *bar = addBar<TPMXGanttBar>(s, e, r);
        // The bar takes ownership of the drawer, while the drawer is handed a plain pointer back
        // to its bar.
        bar->setDrawer(std::make_unique<TPMXGanttBarDrawer>(bar));
        return bar;
    }
    // Takes Saturday and Sunday out of the working days; the effective-duration test needs this to
    // count 5 days in a full week.
    void weekendsOff() { plan->calendar().AddPredefinedCategories(); }

    std::unique_ptr<PlanFixture> plan;
};

// ---------------------------------------------------------------------------
// Rules table

struct RuleRow {
    // Serves both as the trace label and as the expected ClassName.
    const char *kind;
    std::function<TPMXGanttBar *(GanttBarTest &)> make;
    // The rows of the table are filled by position, so changing the order of these flags means
    // changing every initializer in RulesByKind.
    bool resizeVertically, moveVertically, acceptConnections, summarizable, multiRow;
};

TEST_F(GanttBarTest, RulesByKind)
{
    const RuleRow rows[] = {
        {"TPMXGanttBar", [](GanttBarTest &t) { return t.addBaseBar(kMonday, kMonday + 2, 1); }, false, true, false,
         false, false},
        {"TPMXFakeBar", [](GanttBarTest &t) { return t.addBar<TPMXFakeBar>(kMonday, kMonday + 2, 1); }, false, true,
         true, false, false},
        {"TPMXTaskBar", [](GanttBarTest &t) { return t.addBar<TPMXTaskBar>(kMonday, kMonday + 2, 1); }, false, true,
         true, true, false},
    };
    for (const RuleRow &r : rows) {
        SCOPED_TRACE(r.kind);
        // All the bars land in row 1 on the same dates and stay there through the loop; none of
        // the checks depends on a bar's index in the row.
        TPMXGanttBar *bar = r.make(*this);
        EXPECT_EQ(bar->ClassName(), QLatin1String(r.kind));
        EXPECT_EQ(bar->canResizeVertically(), r.resizeVertically);
        EXPECT_EQ(bar->canMoveVertically(), r.moveVertically);
        EXPECT_EQ(bar->acceptConnections(), r.acceptConnections);
        EXPECT_EQ(bar->isSummarizable(), r.summarizable);
        EXPECT_EQ(bar->multiRow(), r.multiRow);
        // inRow(r) is r = getRow, which reads the parent row's order.
        EXPECT_TRUE(bar->inRow(1));
        EXPECT_FALSE(bar->inRow(0));
        // Every kind names the same placeholder class, the placeholder itself included.
        EXPECT_TRUE(bar->getFakeClass() == pmxBarClass<TPMXFakeBar>());
        auto fake = bar->getFakeClass().Create(kMonday, kMonday, 0);
        ASSERT_NE(fake, nullptr);
        EXPECT_EQ(fake->ClassName(), QLatin1String("TPMXFakeBar"));
    }
}

// ---------------------------------------------------------------------------
// Construction

TEST_F(GanttBarTest, ConstructorGivesAtLeastOneDayAndAHalo)
{
    // An end at or before the start is replaced by start + 1. A short but positive period is kept:
    // a quarter of a day stays 0.25 and is not stretched to a whole day.
    struct Case {
        TDateTime s, e, expectedEnd;
    } cases[] = {{kMonday, kMonday, kMonday + 1.0}, {kMonday, kMonday - 3, kMonday + 1.0},
                 {kMonday, kMonday + 0.25, kMonday + 0.25}};
    for (const Case &c : cases) {
        // This bar has no parent row, so the row is checked through storedRow; getRow would throw
        // here.
        TPMXFakeBar bar(c.s, c.e, 2);
        EXPECT_DOUBLE_EQ(bar.getStartDate(), c.s);
        EXPECT_DOUBLE_EQ(bar.getEndDate(), c.expectedEnd);
        EXPECT_EQ(bar.storedRow(), 2);
        EXPECT_TRUE(bar.Visible());
        EXPECT_FALSE(bar.PreventLeftAlign());
        ASSERT_NE(bar.textHalo(), nullptr);
        EXPECT_EQ(bar.textHalo()->getParent(), &bar);
        EXPECT_NE(bar.textHalo()->getOwnTextSettings(), nullptr);
    }
    // The default constructor makes no halo and leaves the end date at 0, so code that reaches for
    // textHalo must allow for null.
    TPMXGanttBar plain;
    EXPECT_EQ(plain.textHalo(), nullptr);
    EXPECT_TRUE(plain.Visible());
    EXPECT_DOUBLE_EQ(plain.getEndDate(), 0.0);
}

TEST_F(GanttBarTest, GetRowFollowsTheParentAndNeedsOne)
{
    TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 1, 2);
    // setRow changes only the stored number. getRow then answers the parent's 2 and writes it back
    // over the 7, which is why storedRow has to be read before getRow here.
    bar->setRow(7);
    EXPECT_EQ(bar->storedRow(), 7);
    EXPECT_EQ(bar->getRow(), 2);
    EXPECT_EQ(bar->storedRow(), 2);
    EXPECT_EQ(bar->getIndexInRow(), 0);
    // Without a parent, getRow throws, whereas getIndexInRow answers -1.
    TPMXFakeBar orphan(kMonday, kMonday + 1, 0);
    EXPECT_THROW(orphan.getRow(), EPMXBarAssertion);
    EXPECT_EQ(orphan.getIndexInRow(), -1);
}

// ---------------------------------------------------------------------------
// Geometry

TEST_F(GanttBarTest, GeometryRoundsHalvesToEven)
{
    const int x0 = plan->doc->getColStartX(0);
    const int top1 = plan->table().getRowStartY(1);
    // Left edge and width are rounded separately, and the right edge is their sum. The third case
    // shows the difference: -12 + 38 gives x0 + 26, while rounding the right edge itself (25 *
    // 1.0) would give x0 + 25.
    struct Case {
        TDateTime s, e;
        int left, right;
    } cases[] = {
        // 25 * 0.5 = 12.5 -> 12; 25 * 1.5 = 37.5 -> 38
        {kMonday + 0.5, kMonday + 2.0, x0 + 12, x0 + 12 + 38},
        // 25 * 1.5 = 37.5 -> 38; 25 * 0.5 = 12.5 -> 12
        {kMonday + 1.5, kMonday + 2.0, x0 + 38, x0 + 38 + 12},
        // before the chart start: negative offset, -12.5 -> -12
        {kMonday - 0.5, kMonday + 1.0, x0 - 12, x0 - 12 + 38},
    };
    for (const Case &c : cases) {
        TPMXGanttBar *bar = addBaseBar(c.s, c.e, 1);
        const TRect r = bar->getRect(kMonday);
        EXPECT_EQ(r, TRect(c.left, top1, c.right, top1 + 25)) << c.s;
    }
}

TEST_F(GanttBarTest, PlaceholderBandIsFivePixelsInside)
{
    // The stored row is 0 but the parent is row 2, so the expected top also shows that the
    // geometry follows the parent.
    TPMXFakeBar *fake = plan->store.make<TPMXFakeBar>(kMonday, kMonday + 1, 0);
    fake->setParent(row(2)); // the controller's way: parent set, not listed
    const int top = plan->table().getRowStartY(2);
    const TRect r = fake->getRect(kMonday);
    EXPECT_EQ(r.Top, top + 5);
    EXPECT_EQ(r.Bottom, top + 25 - 5);
    // The inset is vertical only: one day still spans the full 25 pixel column.
    EXPECT_EQ(r.Right - r.Left, 25);
}

TEST_F(GanttBarTest, HitTestUsesLastPaintedRectangle)
{
    TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 1, 0);
    // The cast relies on addBaseBar having installed a TPMXGanttBarDrawer.
    auto *d = static_cast<TPMXGanttBarDrawer *>(bar->getDrawer(vtGanttGraph));
    // Never painted: nothing is hit.
    EXPECT_EQ(d->getRect(), TRect(-1, -1, -1, -1));
    // The unpainted rectangle has no width or height, so even its own corner misses.
    EXPECT_EQ(d->locateObject(-1, -1), nullptr);
    EXPECT_EQ(d->locateObject(0, 0), nullptr);

    // Setting the rectangle by hand stands in for a paint, so no canvas is needed.
    d->lastRect = TRect(10, 20, 40, 30);
    // Left and top edges belong to the bar, right and bottom edges do not: x = 39 hits and x = 40
    // misses, y = 29 hits and y = 30 misses.
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{10, 20, true}, {39, 29, true}, {40, 25, false}, {20, 30, false}, {9, 25, false}, {20, 19, false}};
    for (const Case &c : cases)
        EXPECT_EQ(d->locateObject(c.x, c.y) == bar, c.hit) << c.x << "," << c.y;
    // With edges at 10 and 40, x = 25 is 15 away from both, while 26 is 16 from the start and 14
    // from the end. The y of 0 lies above the rectangle and does not affect the answer.
    EXPECT_TRUE(d->closerToStart(25, 0)); // equal distance counts as the start
    EXPECT_FALSE(d->closerToStart(26, 0));

    d->clearLastRect();
    EXPECT_EQ(d->locateObject(10, 20), nullptr);

    TPMXFakeBar *fake = addBar<TPMXFakeBar>(kMonday, kMonday + 1, 0);
    auto *fd = static_cast<TPMXGanttBarDrawer *>(fake->getDrawer(vtGanttGraph));
    // The point lies well inside this rectangle, yet a placeholder is never returned by hit
    // testing.
    fd->lastRect = TRect(0, 0, 100, 100);
    EXPECT_EQ(fd->locateObject(5, 5), nullptr);
}

// ---------------------------------------------------------------------------
// Base resize and effective duration

TEST_F(GanttBarTest, ResizeKeepsOnePeriod)
{
    // The delta counts periods of the calendar's time mode. Moving the end by -10 days would put
    // it before the start, so it stops at start + 1 day; moving the start by +10 stops at end - 1
    // day. In hours, -100 on a 48 hour bar leaves one hour. A delta of +0.5 is applied as it is,
    // without snapping.
    struct Case {
        TPMXTimeMode mode;
        double dc;
        bool right;
        TDateTime s, e;
    } cases[] = {
        {tmDay, -10, true, kMonday, kMonday + 1},
        {tmDay, +10, false, kMonday + 1, kMonday + 2},
        {tmDay, +0.5, true, kMonday, kMonday + 2.5},
        {tmHour, -100, true, kMonday, kMonday + 1.0 / 24},
    };
    for (const Case &c : cases) {
        // The mode must be set before Resize, because it decides how long the smallest allowed
        // period is.
        plan->calendar().SetTimeMode(c.mode);
        TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 2, 0);
        // A clamped resize still answers true.
        EXPECT_TRUE(bar->Resize(c.dc, 0, c.right));
        // The tolerance is needed because 1/24 of a day has no exact binary value.
        EXPECT_NEAR(bar->getStartDate(), c.s, 1e-9);
        EXPECT_NEAR(bar->getEndDate(), c.e, 1e-9);
    }
}

TEST_F(GanttBarTest, BaseEffectiveDurationCountsWorkingDays)
{
    weekendsOff();
    TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 7, 0);
    EXPECT_DOUBLE_EQ(bar->getEffectiveDuration(), 5.0);
    bar->setEffectiveDuration(3.0);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 3.0); // calendar days
    bar->setPeriod(kMonday + 5, kMonday + 7);           // Saturday and Sunday
    EXPECT_DOUBLE_EQ(bar->getEffectiveDuration(), 0.0);
}

// ---------------------------------------------------------------------------
// Overlap

TEST_F(GanttBarTest, OverlapOfPeriods)
{
    TPMXGanttBar *bar = addBaseBar(12, 14, 1);
    // A collision needs both a shared stretch of time and the same row: 12 to 13 collides in row 1
    // but not in row 0.
    struct Case {
        TDateTime s, e;
        int row;
        bool collides;
    } cases[] = {// Periods are half-open: touching ends do not meet.
                 {10, 12, 1, false}, {11, 12, 1, false}, {11, 12.5, 1, true}, {13, 20, 1, true},
                 {14, 15, 1, false}, {12, 13, 1, true},  {12, 13, 0, false},  {10, 20, 2, false}};
    for (const Case &c : cases)
        EXPECT_EQ(bar->overlap(c.s, c.e, c.row, nullptr), c.collides) << c.s << ".." << c.e << " row " << c.row;
    // occupies reads the stored row number, not the parent's.
    EXPECT_TRUE(bar->occupies(12, 1));
    EXPECT_FALSE(bar->occupies(14, 1));
    // No getRow may come between this and the next check, since it would write the parent's row 1
    // back into the stored number.
    bar->setRow(5);
    EXPECT_FALSE(bar->occupies(12, 1));
}

// ---------------------------------------------------------------------------
// Operations

// Records the plan's resize events and tree-row refreshes.
struct EventLog {
    QStringList calls;
    bool cancelBefore = false;
    // A function rather than a flag, so that the answer can change from one call to the next, as
    // ResizeRefusals needs.
    std::function<bool()> allowResize = [] { return true; };
    TTestDocumentEvents events;
    TTestTreeRows rows;
    // The plan's document the operations are given: they fire its events
    // (the ones above).
    TPMXDocumentSetup *doc = nullptr;

    // The plan receives the addresses of events and rows, and the handlers capture this, so the
    // log must stay where it is while operations can still fire events.
    void install(TPMXTestDocument &plan)
    {
        doc = &plan;
        events.OnBeforeBarResize = [this](TPMXGanttBar *, bool &Cancel) {
            calls << QStringLiteral("before");
            Cancel = cancelBefore;
        };
        events.OnBarResize = [this](TPMXGanttBar *, double dc, int dr, bool right, bool &Allowed) {
            // Logged before allowResize is asked, so a refused resize also appears in calls. Whole
            // deltas print without decimals, as in "resize -10 3 R".
            calls << QStringLiteral("resize %1 %2 %3").arg(dc).arg(dr).arg(right ? "R" : "L");
            Allowed = allowResize();
        };
        events.OnAfterBarResize = [this](TPMXGanttBar *) { calls << QStringLiteral("after"); };
        rows.onUpdateRows = [this] { calls << QStringLiteral("rows"); };
        plan.setEvents(&events);
        plan.treeRowsAnswer = &rows;
    }
};

TEST_F(GanttBarTest, AssignTimePerformsAndUndoes)
{
    EventLog log;
    log.install(*plan->doc);
    TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 2, 0);
    TPMXUndoRedoStack stack;
    ASSERT_TRUE(stack.doOperation(std::make_unique<TPMXBarAssignTimeOperation>(log.doc, bar, kMonday + 3, kMonday + 6)));
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 3);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 6);
    // Assigning dates does not raise the resize event; only the before-event can refuse it.
    EXPECT_EQ(log.calls, (QStringList{"before", "rows", "after"}));
    ASSERT_TRUE(stack.undo());
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 2);
}

TEST_F(GanttBarTest, AssignTimeRefusedChangesNothing)
{
    EventLog log;
    log.cancelBefore = true;
    log.install(*plan->doc);
    TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 2, 0);
    TPMXUndoRedoStack stack;
    EXPECT_FALSE(stack.doOperation(std::make_unique<TPMXBarAssignTimeOperation>(log.doc, bar, kMonday + 3, kMonday + 6)));
    // A refused operation is not kept, so there is nothing to undo.
    EXPECT_EQ(stack.UndoOperationCount(), 0);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 2);
    EXPECT_EQ(log.calls, QStringList{"before"});
}

TEST_F(GanttBarTest, ResizeEventsAndUndoRestoresClampedDates)
{
    EventLog log;
    log.install(*plan->doc);
    TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 2, 0);
    TPMXUndoRedoStack stack;
    // The end would go to kMonday - 8. The row delta of 3 reaches the event unchanged, although
    // the base bar cannot be resized vertically.
    ASSERT_TRUE(stack.doOperation(std::make_unique<TPMXBarResizeOperation>(log.doc, bar, -10, 3, true)));
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 1); // clamped to one period
    EXPECT_EQ(log.calls, (QStringList{"before", "resize -10 3 R", "rows", "after"}));
    log.calls.clear();
    // Undoing by the negated deltas would give kMonday + 11.
    ASSERT_TRUE(stack.undo());
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 2);
    // Undo asks the same events again, with both deltas negated and the same edge, but takes the
    // dates from before the resize.
    EXPECT_EQ(log.calls, (QStringList{"before", "resize 10 -3 R", "rows", "after"}));
}

TEST_F(GanttBarTest, ResizeThatChangesNothingIsNotRecorded)
{
    EventLog log;
    log.install(*plan->doc);
    TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 1, 0);
    TPMXUndoRedoStack stack;
    // The bar is already one period long, so the clamp puts its end back where it was. The
    // operation then reports failure, which keeps an empty step off the undo stack.
    EXPECT_FALSE(stack.doOperation(std::make_unique<TPMXBarResizeOperation>(log.doc, bar, -3, 0, true)));
    EXPECT_EQ(stack.UndoOperationCount(), 0);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 1);
    // The refreshes and the after-event still run.
    EXPECT_EQ(log.calls, (QStringList{"before", "resize -3 0 R", "rows", "after"}));
}

TEST_F(GanttBarTest, ResizeRefusals)
{
    EventLog log;
    log.install(*plan->doc);
    TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 2, 0);

    log.allowResize = [] { return false; };
    // Performed without a stack, so the results of perform and undo can be checked directly.
    TPMXBarResizeOperation refused(log.doc, bar, 2, 0, false);
    EXPECT_FALSE(refused.perform());
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday);
    // A refusal at the resize event ends the operation before the row refresh and the after-event.
    EXPECT_EQ(log.calls, (QStringList{"before", "resize 2 0 L"}));

    // Allowed once, refused on undo: the bar keeps its resized dates.
    int asked = 0;
    // The first question comes from perform and the second from undo.
    log.allowResize = [&asked] { return ++asked == 1; };
    TPMXBarResizeOperation op(log.doc, bar, 1, 0, false);
    ASSERT_TRUE(op.perform());
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_FALSE(op.undo());
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 2);
}

TEST_F(GanttBarTest, MoveToAnswersTheMoveOperation)
{
    TPMXGanttBar *bar = addBaseBar(kMonday, kMonday + 2, 0);
    auto op = pmxops::moveTo(bar, kMonday + 1, 2);
    // The cast only borrows the pointer; op remains the owner.
    auto *move = dynamic_cast<TPMXBarMoveOperation *>(op.get());
    ASSERT_NE(move, nullptr);
    EXPECT_DOUBLE_EQ(move->newStartDate, kMonday + 1);
    EXPECT_EQ(move->newParent, row(2));
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday); // not performed
    // A bar in no row has nothing to move.
    TPMXGanttBar loose(kMonday, kMonday + 1, 0);
    // The stored row of 0 does not count as being in a row, since there is no parent. Callers have
    // to check for null before using the result.
    EXPECT_EQ(pmxops::moveTo(&loose, kMonday + 1, 1), nullptr);
}

} // namespace
