// Summary bars: the range derived from the rows of the group (nested groups
// included), the drawing and the hit band, the rules that differ from other
// bars (overlap, connections, resize), the group move with its events and
// undo, the ungrouping operation, and the stored form.

#include "pmxBarOperations.h"
#include "pmxSummaryBar.h"

#include "RecordingVC.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxTextBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// TDateTime counts days and its fraction is the time of day, so Mar3 + 2 is midnight at the start
// of 5 March and Mar3 + 2.6 is 14:24 on that day. A bar from Mar3 to Mar3 + 2 therefore covers two
// whole days, 3 and 4 March.
constexpr TDateTime Mar1 = 41699.0; // Saturday 1 March 2014
constexpr TDateTime Mar3 = 41701.0; // Monday

// A data source whose tree has the given shape: parents[i] is the parent
// row of row i (-1: top level), rows listed in pre-order (row 0 is the
// default plan's). Every row with children gets a summary bar; the chart
// starts on 1 March and shows two months.
struct SummaryPlan {
    // Builds tree and table side by side, then the summary bars, then their ranges. Row 0 exists
    // already, so the loop starts at 1 and parents[0] is not read. With {-1, 0, 1, 0}, row 1 goes
    // under row 0, row 2 under row 1 and row 3 under row 0 again.
    explicit SummaryPlan(const std::vector<int> &parents)
    {
        ds = std::make_unique<TPMXDataSource>();
        TPMXTreeGrid &tree = *ds->Tree();
        TPMXGanttTable &t = *ds->Table();
        for (std::size_t i = 1; i < parents.size(); ++i) {
            TPMXTreeRow *row = ds->objects().adopt(tree.makeBlankRow());
            auto *node = ds->objects().make<TPMXTreeNode>(row);
            TPMXTreeNode *parent = parents[i] < 0 ? tree.RootNode() : tree.findNodeByIndex(parents[i]);
            parent->addChild(node, -1);
            // The next pass looks up its parent by index, so the numbers must be renewed after
            // each insertion. In {-1, 0, 1, 0}, row 2 asks for node 1, which was added just one
            // pass earlier; a parent must be listed before its children.
            tree.RootNode()->setIndexes(0);
            t.addRow(t.MakeBlankRow());
        }
        t.rowsChanged();
        // Tree node i and table row i stand for the same row, so the tree decides which table rows
        // get a summary bar. This has to wait until all nodes are placed, because a later row can
        // still turn an earlier one into a group.
        for (int i = 0; i < t.countRows(); ++i)
            if (tree.findNodeByIndex(i)->hasChildren())
                t.getRow(i)->AddBar(ds->objects().make<TPMXSummaryBar>());
        ds->root()->setStartDate(Mar1);
        ds->root()->setEndDate(Mar1 + 60);
        // There are no task bars yet, so the groups have no range at this point. It is task() that
        // gives them one.
        t.UpdateSummaryBars();
    }

    TPMXGanttTable &table() const { return *ds->Table(); }
    TPMXTreeGrid &tree() const { return *ds->Tree(); }
    // Gives the first summary bar in the row's list, or nullptr if there is none. The ungrouping
    // test relies on the nullptr to see that the bar is gone.
    TPMXSummaryBar *summary(int row) const
    {
        for (TPMXGanttBar *b : table().getRow(row)->BarList())
            if (auto *s = dynamic_cast<TPMXSummaryBar *>(b))
                return s;
        return nullptr;
    }
    // Adds the bar and refreshes the summary ranges at once, so tests can read them directly after
    // the call. A test that adds another kind of bar by hand must call UpdateSummaryBars itself.
    TPMXTaskBar *task(int row, TDateTime s, TDateTime e) const
    {
        auto *b = ds->objects().make<TPMXTaskBar>(s, e, row);
        table().getRow(row)->AddBar(b);
        table().UpdateSummaryBars();
        return b;
    }

    std::unique_ptr<TPMXDataSource> ds;
};

} // namespace

// ---------------------------------------------------------------------------
// Range

TEST(SummaryBarRange, SpansTheEarliestStartToTheLatestEndOfTheGroup)
{
    // 0 G, 1 a, 2 b, 3 c (top level)
    SummaryPlan p({-1, 0, 0, -1});
    p.task(1, Mar3, Mar3 + 2);        // 3 .. 5 March
    p.task(2, Mar3 + 7, Mar3 + 9);    // 10 .. 12 March
    // Ends later than both bars of the group, so if it were counted the summary end would be Mar3
    // + 25 instead of Mar3 + 9.
    p.task(3, Mar3 + 20, Mar3 + 25);  // outside the group
    TPMXSummaryBar *s = p.summary(0);
    ASSERT_NE(s, nullptr);
    // The group's rows begin below the summary bar: its own row 0 is not part of the span, which
    // runs from the first child row to the last.
    EXPECT_EQ(s->StartRow(), 1);
    EXPECT_EQ(s->EndRow(), 2);
    EXPECT_EQ(s->getStartDate(), Mar3);
    EXPECT_EQ(s->getEndDate(), Mar3 + 9);
    EXPECT_EQ(s->childList().size(), 2u);
}

TEST(SummaryBarRange, NestedGroupsAreUpToDateBeforeTheirParentReadsThem)
{
    // 0 G, 1 H (child of G), 2 x (child of H), 3 y (child of G)
    SummaryPlan p({-1, 0, 1, 0});
    p.task(2, Mar3 + 14, Mar3 + 16);
    p.task(3, Mar3 + 1, Mar3 + 3);
    TPMXSummaryBar *g = p.summary(0);
    TPMXSummaryBar *h = p.summary(1);
    // Row 1 is both a child of G and a group of its own, so it has a summary bar too.
    ASSERT_TRUE(g && h);
    EXPECT_EQ(h->getStartDate(), Mar3 + 14);
    EXPECT_EQ(h->getEndDate(), Mar3 + 16);
    EXPECT_EQ(g->EndRow(), 3);
    // G takes the smaller start, 1 from y against 14 from H, and the larger end, 16 from H against
    // 3 from y. The end comes from x two levels down, so it is right only if H was refreshed
    // before G.
    EXPECT_EQ(g->getStartDate(), Mar3 + 1);
    EXPECT_EQ(g->getEndDate(), Mar3 + 16);

    // Moving the nested bar later widens both, through the table's refresh.
    ASSERT_TRUE(p.ds->BarAssignTime(p.table().getRow(2)->GetBarInRow(0), Mar3 + 30, Mar3 + 31));
    // No UpdateSummaryBars here: BarAssignTime itself has to bring both levels up to date. H
    // becomes 30 .. 31, while G keeps its start at 1 because of y.
    EXPECT_EQ(h->getEndDate(), Mar3 + 31);
    EXPECT_EQ(g->getEndDate(), Mar3 + 31);
}

TEST(SummaryBarRange, AGroupOfTextBarsOnlyHasNoRangeAndIsNotDrawn)
{
    SummaryPlan p({-1, 0});
    auto *note = p.ds->objects().make<TPMXTextBar>(Mar3, Mar3 + 2, 1);
    p.table().getRow(1)->AddBar(note);
    p.table().UpdateSummaryBars();
    TPMXSummaryBar *s = p.summary(0);
    // Zero in both dates is how a summary bar says that it has no range. Text bars do not
    // contribute to it, although the note has dates of its own.
    EXPECT_EQ(s->getStartDate(), 0.0);
    EXPECT_EQ(s->getEndDate(), 0.0);
    RecordingVC vc;
    // Draw reports that nothing was painted, the recorder confirms it, and the drawer holds NoRect
    // instead of a rectangle.
    EXPECT_FALSE(s->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_TRUE(vc.log.isEmpty());
    EXPECT_EQ(s->getDrawer(vtGanttGraph)->getRect(), TPMXGanttBarDrawer::NoRect);
}

// ---------------------------------------------------------------------------
// Drawing and hits

TEST(SummaryBarDrawing, BodyAndTrianglesFollowTheRowHeight)
{
    // The expected figures fit a quarter of the row height, held at 6, with triangles twice as
    // high as the body. 20 gives 5 and 10, 24 gives 6 and 12, and 40 would give 10 but stays at 6
    // and 12.
    struct Case {
        int rowHeight, body, triangle;
    } cases[] = {{24, 6, 12}, {20, 5, 10}, {40, 6, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rowHeight);
        SummaryPlan p({-1, 0});
        p.table().getRow(0)->setHeight(c.rowHeight);
        p.task(1, Mar3, Mar3 + 4);
        TPMXSummaryBar *s = p.summary(0);
        auto *d = static_cast<TPMXSummaryBarDrawer *>(s->getDrawer(vtGanttGraph));
        // The qualified call takes the base class version, which is the band of the bar's own row.
        // The summary drawer's getRect with the same argument spans the whole group, so calling it
        // here would give the wrong height.
        const TRect B = d->TPMXGanttBarDrawer::getRect(p.ds->root()->getStartDate());
        ASSERT_EQ(B.Bottom - B.Top, c.rowHeight);
        RecordingVC vc;
        ASSERT_TRUE(d->Draw(vc));
        const QString body = QStringLiteral("FillArea %1 %2 %3 %4 $00000000 0")
                                 .arg(B.Left)
                                 .arg(B.Top)
                                 .arg(B.Right)
                                 .arg(B.Top + c.body);
        EXPECT_EQ(vc.calls("FillArea"), QStringList{body});
        // The corner points are the bar's top left, the point straight below it and the point
        // further in along the top edge. The first argument fills both %1 places, and the second
        // both %2 places.
        const QString left = QStringLiteral("drawPolygon %1,%2 %1,%3 %4,%2 $00000000")
                                 .arg(B.Left)
                                 .arg(B.Top)
                                 .arg(B.Top + c.triangle)
                                 .arg(B.Left + c.triangle);
        // The mirror image: it starts at the right edge and its tip points inwards, hence the
        // minus in the last argument.
        const QString right = QStringLiteral("drawPolygon %1,%2 %1,%3 %4,%2 $00000000")
                                  .arg(B.Right)
                                  .arg(B.Top)
                                  .arg(B.Top + c.triangle)
                                  .arg(B.Right - c.triangle);
        EXPECT_EQ(vc.calls("drawPolygon"), (QStringList{left, right}));
        // Without an argument, getRect returns the rectangle kept from the last drawing, which is
        // the row band and not the group.
        EXPECT_EQ(d->getRect(), B);
    }
}

TEST(SummaryBarDrawing, HitsOnlyItsOwnRowAndHighlightsTheWholeGroup)
{
    SummaryPlan p({-1, 0, 0});
    p.task(1, Mar3, Mar3 + 2);
    p.task(2, Mar3 + 3, Mar3 + 6);
    TPMXSummaryBar *s = p.summary(0);
    auto *d = static_cast<TPMXSummaryBarDrawer *>(s->getDrawer(vtGanttGraph));
    // Highlight and focus are set together so that a single drawing produces both extra fills
    // around the body.
    d->setHighlighted(true);
    s->setFocused(true);
    RecordingVC vc;
    ASSERT_TRUE(d->Draw(vc));
    const TRect B = d->getRect();
    const TRect group = d->getRect(p.ds->root()->getStartDate());
    EXPECT_EQ(group.Top, B.Top);
    // The group rectangle starts at the summary row and reaches the lower edge of row 2, the last
    // row of the group; its sides are those of the bar.
    EXPECT_EQ(group.Bottom, p.table().getRowStartY(2) + p.table().getRowHeight(2));
    EXPECT_EQ(group.Left, B.Left);
    EXPECT_EQ(group.Right, B.Right);

    // The dotted frame and the hatch over the group come before the body,
    // the focus hatch after it.
    const QStringList fills = vc.calls("FillArea");
    ASSERT_EQ(fills.size(), 3);
    EXPECT_EQ(fills[0], QStringLiteral("FillArea %1 %2 %3 %4 $00FFFFFF 7")
                            .arg(group.Left)
                            .arg(group.Top)
                            .arg(group.Right)
                            .arg(group.Bottom));
    EXPECT_TRUE(fills[1].endsWith(QStringLiteral("$00000000 0")));
    EXPECT_TRUE(fills[2].endsWith(QStringLiteral("$00FFFFFF 7")));
    EXPECT_LT(vc.indexOf(QStringLiteral("drawRect")), vc.indexOf(QStringLiteral("FillArea")));

    const int midX = (B.Left + B.Right) / 2;
    EXPECT_EQ(d->locateObject(midX, B.Top + 1), s);
    // This point lies inside the highlighted group rectangle, but in row 1. Hits there must stay
    // free for the bars of the child rows.
    EXPECT_EQ(d->locateObject(midX, p.table().getRowStartY(1) + 2), nullptr);
    // The right edge is exclusive: B.Right is the first pixel past the bar.
    EXPECT_EQ(d->locateObject(B.Right, B.Top + 1), nullptr);

    // Collapsed away: not drawn, not hittable.
    p.table().getRow(0)->setCollapsed(true);
    vc.clear();
    EXPECT_FALSE(d->Draw(vc));
    // The same point hit the bar before the collapse, so the rectangle of the earlier drawing no
    // longer counts.
    EXPECT_EQ(d->locateObject(midX, B.Top + 1), nullptr);
}

// ---------------------------------------------------------------------------
// Rules

TEST(SummaryBarRules, OverlapFollowsTheCandidateAndTheDataSourceSwitch)
{
    SummaryPlan p({-1, 0});
    p.task(1, Mar3, Mar3 + 2);
    TPMXSummaryBar *s = p.summary(0);
    // It is just passed as an argument and not added to a row, so it cannot be found as a
    // colliding bar itself.
    auto *candidate = p.ds->objects().make<TPMXTaskBar>(Mar3 + 20, Mar3 + 21, 0);
    // Each probe is one day long. The group covers Mar3 to Mar3 + 2, so Mar3 + 20 is well outside
    // its range and Mar3 + 1 inside. The switch decides whether the range matters at all, and
    // without a candidate the whole row counts even when bars are allowed.
    struct Case {
        bool allowed;
        bool withCandidate;
        TDateTime start;
        int row;
        bool expected;
    } cases[] = {
        {false, true, Mar3 + 20, 0, true},   // anywhere in the row
        {false, false, Mar3 + 20, 0, true},
        {false, true, Mar3, 1, false},       // another row
        {true, false, Mar3 + 20, 0, true},   // no candidate: the whole row
        {true, true, Mar3 + 20, 0, false},   // allowed: only over its range
        {true, true, Mar3 + 1, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.allowed << c.withCandidate << c.start << c.row);
        p.ds->setCanCreateBarsOnSummaryRows(c.allowed);
        EXPECT_EQ(s->overlap(c.start, c.start + 1, c.row, c.withCandidate ? candidate : nullptr), c.expected);
    }

    // With bars allowed but a group without range, nothing collides.
    SummaryPlan empty({-1, 0});
    empty.ds->setCanCreateBarsOnSummaryRows(true);
    EXPECT_FALSE(empty.summary(0)->overlap(Mar3, Mar3 + 1, 0, candidate));

    // Nothing else can be dropped into the summary row.
    p.ds->setCanCreateBarsOnSummaryRows(false);
    // The table's search returns the summary bar for day 40 although its range ends on day 2,
    // because overlap answers for the whole row while the switch is off.
    EXPECT_EQ(p.table().barInRange(Mar3 + 40, Mar3 + 41, 0, candidate), s);
}

TEST(SummaryBarRules, AnswersItsRowOfTheRulesTable)
{
    SummaryPlan p({-1, 0});
    TPMXSummaryBar *s = p.summary(0);
    EXPECT_TRUE(s->isSummarizable());
    EXPECT_FALSE(s->canMoveVertically());
    EXPECT_FALSE(s->canResizeVertically());
    EXPECT_FALSE(s->acceptConnections());
    // The table holds this switch, not the bar, and it is off until set.
    p.table().setSummaryBarConnectable(true);
    EXPECT_TRUE(s->acceptConnections());
    EXPECT_TRUE(s->inRow(0));
    // The plan has just two rows, so 5 names no existing row. The answer follows the stored
    // number, whatever list the bar is in.
    s->setRow(5); // inRow reads the stored number
    EXPECT_TRUE(s->inRow(5));
    EXPECT_FALSE(s->inRow(0));
}

TEST(SummaryBarRules, ResizeChangesNothingAndFiresTheResizeEvents)
{
    SummaryPlan p({-1, 0});
    p.task(1, Mar3, Mar3 + 2);
    TPMXSummaryBar *s = p.summary(0);
    // The result is true although neither date changes. A task bar differs here: it returns false
    // when a resize changes nothing.
    EXPECT_TRUE(s->Resize(3, 5, true));
    EXPECT_EQ(s->getStartDate(), Mar3);
    EXPECT_EQ(s->getEndDate(), Mar3 + 2);
    QStringList log;
    // The handlers are set after the direct Resize call, so the log holds just what BarResize
    // fires. A "?" would show an event for another bar.
    p.ds->OnBeforeBarResize = [&](TPMXGanttBar *b, bool &) { log << (b == s ? "before" : "?"); };
    p.ds->OnBarResize = [&](TPMXGanttBar *b, double, int, bool, bool &) { log << (b == s ? "resize" : "?"); };
    p.ds->OnAfterBarResize = [&](TPMXGanttBar *b) { log << (b == s ? "after" : "?"); };
    p.ds->BarResize(s, 2, 0, true);
    EXPECT_EQ(log, (QStringList{"before", "resize", "after"}));
    EXPECT_EQ(s->getStartDate(), Mar3);
    EXPECT_EQ(s->getEndDate(), Mar3 + 2);
}

// ---------------------------------------------------------------------------
// Moving the group

TEST(SummaryBarMove, ShiftsEveryBarOfTheGroupByWholePeriodsAsOneUndoStep)
{
    SummaryPlan p({-1, 0, 0});
    TPMXTaskBar *a = p.task(1, Mar3, Mar3 + 2);
    TPMXTaskBar *b = p.task(2, Mar3 + 7, Mar3 + 9);
    TPMXSummaryBar *s = p.summary(0);
    // The expected shift comes from the calendar, in whole periods. As 2.6 days is no whole
    // number, moving by the plain difference would fail the checks below. A shift of 0 would make
    // them meaningless, hence the assertion that follows.
    const int n = p.ds->Calendar()->Diff(Mar3 + 2.6, Mar3);
    ASSERT_NE(n, 0);
    QStringList log;
    p.ds->OnBeforeBarMove = [&](TPMXGanttBar *bar, bool &) {
        log << QStringLiteral("before %1").arg(bar == s ? "S" : bar == a ? "a" : bar == b ? "b" : "?");
    };
    p.ds->OnAfterBarMove = [&](TPMXGanttBar *bar) {
        log << QStringLiteral("after %1").arg(bar == s ? "S" : bar == a ? "a" : bar == b ? "b" : "?");
    };

    // Building the operation already asks for permission through the summary's before-event. Row 7
    // does not exist in this plan; the group moves in time only, so the row argument has no
    // effect.
    std::unique_ptr<TPMXOperation> op = pmxops::moveTo(s, Mar3 + 2.6, 7);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(log, QStringList{"before S"}); // at once, before anything moves
    EXPECT_EQ(a->getStartDate(), Mar3);
    ASSERT_TRUE(p.ds->UndoRedoStack().doOperation(std::move(op)));
    // The log was not cleared, so its first entry is the one from building. Each child's pair of
    // events lies inside the summary's pair, in row order.
    EXPECT_EQ(log, (QStringList{"before S", "before a", "after a", "before b", "after b", "after S"}));
    EXPECT_EQ(a->getStartDate(), Mar3 + n);
    EXPECT_EQ(b->getStartDate(), Mar3 + 7 + n);
    EXPECT_EQ(a->getRow(), 1); // rows stay
    EXPECT_EQ(s->getStartDate(), Mar3 + n);
    // Two bars were moved, but the stack holds one entry, so one undo brings back both.
    EXPECT_EQ(p.ds->UndoRedoStack().UndoOperationCount(), 1);

    log.clear();
    ASSERT_TRUE(p.ds->UndoRedoStack().undo());
    // Undo works backwards, b before a, and fires the children's events but none for the summary
    // bar.
    EXPECT_EQ(log, (QStringList{"before b", "after b", "before a", "after a"}));
    EXPECT_EQ(a->getStartDate(), Mar3);
    EXPECT_EQ(a->getEndDate(), Mar3 + 2);
    EXPECT_EQ(b->getStartDate(), Mar3 + 7);
    EXPECT_EQ(s->getStartDate(), Mar3);
}

TEST(SummaryBarMove, NoWholePeriodOrARefusalMovesNothingAndRecordsNothing)
{
    SummaryPlan p({-1, 0});
    TPMXTaskBar *a = p.task(1, Mar3, Mar3 + 2);
    TPMXSummaryBar *s = p.summary(0);
    // Counts move events through both of the next two cases; a shift of zero and a refusal must
    // each leave it at 0.
    int moves = 0;
    p.ds->OnGanttBarMove = [&](TPMXGanttBar *, int, TDateTime, bool &) { ++moves; };

    // Less than half a day: no shift.
    EXPECT_FALSE(p.ds->UndoRedoStack().doOperation(pmxops::moveTo(s, Mar3 + 0.3, 0)));
    EXPECT_EQ(a->getStartDate(), Mar3);

    // Refused at the drag's end: no operation is built at all.
    bool cancel = true;
    p.ds->OnBeforeBarMove = [&](TPMXGanttBar *bar, bool &Cancel) { Cancel = cancel && bar == s; };
    // The refusal arrives while the operation is being built, so the caller gets nullptr instead
    // of an operation that fails later.
    EXPECT_EQ(pmxops::moveTo(s, Mar3 + 3, 0), nullptr);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(a->getStartDate(), Mar3);
    EXPECT_EQ(p.ds->UndoRedoStack().UndoOperationCount(), 0);

    // A child's refusal during the run: not performed, the group as before,
    // yet the summary's after-event fires.
    p.ds->OnBeforeBarMove = [&](TPMXGanttBar *bar, bool &Cancel) { Cancel = bar == a; };
    int after = 0;
    p.ds->OnAfterBarMove = [&](TPMXGanttBar *bar) { after += bar == s ? 1 : 0; };
    EXPECT_FALSE(p.ds->UndoRedoStack().doOperation(pmxops::moveTo(s, Mar3 + 3, 0)));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(a->getStartDate(), Mar3);
    EXPECT_EQ(p.ds->UndoRedoStack().UndoOperationCount(), 0);
}

TEST(SummaryBarMove, ANestedGroupMovesByTheSameShiftNotTwice)
{
    // 0 G, 1 H, 2 x (under H), 3 y (under G)
    SummaryPlan p({-1, 0, 1, 0});
    TPMXTaskBar *x = p.task(2, Mar3, Mar3 + 2);
    TPMXTaskBar *y = p.task(3, Mar3 + 2, Mar3 + 3);
    TPMXSummaryBar *g = p.summary(0);
    // G starts at Mar3, so the shift is 7 days: x goes from 0 to 7 and y from 2 to 9. If H also
    // moved its own rows, x would end up on day 14.
    ASSERT_TRUE(p.ds->UndoRedoStack().doOperation(pmxops::moveTo(g, Mar3 + 7, 0)));
    EXPECT_EQ(x->getStartDate(), Mar3 + 7);
    EXPECT_EQ(y->getStartDate(), Mar3 + 9);
    EXPECT_EQ(p.summary(1)->getStartDate(), Mar3 + 7);
    ASSERT_TRUE(p.ds->UndoRedoStack().undo());
    EXPECT_EQ(x->getStartDate(), Mar3);
    EXPECT_EQ(y->getStartDate(), Mar3 + 2);
    ASSERT_TRUE(p.ds->UndoRedoStack().redo());
    EXPECT_EQ(x->getStartDate(), Mar3 + 7);
}

// ---------------------------------------------------------------------------
// Ungrouping

TEST(SummaryBarDelete, UngroupsTheRowsClearsTheirBarsAndUndoes)
{
    // 0 G, 1 a, 2 b (under G), 3 c (top level)
    SummaryPlan p({-1, 0, 0, -1});
    TPMXTaskBar *a = p.task(1, Mar3, Mar3 + 2);
    p.task(2, Mar3 + 3, Mar3 + 4);
    TPMXTaskBar *c = p.task(3, Mar3 + 5, Mar3 + 6);
    TPMXSummaryBar *s = p.summary(0);

    auto op = std::make_unique<TPMXSummaryBarDeleteOperation>(p.ds->root(), s);
    // Nothing has changed yet; the steps are prepared when the operation is built and carried out
    // by doOperation.
    ASSERT_EQ(op->count(), 3); // two row clears and the change of parent
    ASSERT_TRUE(p.ds->UndoRedoStack().doOperation(std::move(op)));
    // Ungrouping removes no rows: the children stay in place and move up to the top level without
    // their bars.
    EXPECT_EQ(p.tree().rowsCount(), 4);
    EXPECT_FALSE(p.tree().findNodeByIndex(0)->hasChildren());
    EXPECT_EQ(p.tree().findNodeByIndex(1)->GetParentIndex(), -1);
    EXPECT_EQ(p.tree().findNodeByIndex(2)->GetParentIndex(), -1);
    EXPECT_EQ(p.table().getRow(1)->GetBarCount(), 0);
    EXPECT_EQ(p.table().getRow(2)->GetBarCount(), 0);
    EXPECT_EQ(p.table().getRow(3)->GetBarCount(), 1); // outside the group
    EXPECT_EQ(p.summary(0), nullptr);

    ASSERT_TRUE(p.ds->UndoRedoStack().undo());
    EXPECT_EQ(p.tree().findNodeByIndex(1)->GetParentIndex(), 0);
    EXPECT_EQ(p.tree().findNodeByIndex(2)->GetParentIndex(), 0);
    // Compared by pointer: undo puts the same bar object back, so pointers held elsewhere still
    // match.
    EXPECT_EQ(p.table().getRow(1)->GetBarInRow(0), a);
    EXPECT_EQ(p.table().getRow(3)->GetBarInRow(0), c);
    // Asks just for a summary bar, not for the same object as s.
    EXPECT_NE(p.summary(0), nullptr);
}

TEST(SummaryBarDelete, ABarOutsideAGroupGivesADisabledOperation)
{
    SummaryPlan p({-1, -1});
    // Made by hand, since SummaryPlan gives summary bars to rows with children and here neither
    // row has any.
    auto *loose = p.ds->objects().make<TPMXSummaryBar>();
    p.table().getRow(1)->AddBar(loose);
    TPMXSummaryBarDeleteOperation op(p.ds->root(), loose);
    EXPECT_TRUE(op.isDisabled());
    EXPECT_FALSE(op.perform());
    // A missing bar is accepted as well and gives the same disabled state.
    TPMXSummaryBarDeleteOperation none(p.ds->root(), nullptr);
    EXPECT_TRUE(none.isDisabled());
}

// ---------------------------------------------------------------------------
// Stored form

TEST(SummaryBarPersistence, StoresTheFlagAndDerivesTheRangeOnLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Kept and set again after loading, so that the tests that follow run in the same working
    // directory whatever saving and loading do to it.
    const QString saved = QDir::currentPath();
    const QString file = QStringLiteral("file://") + dir.filePath(QStringLiteral("plan.ini"));
    {
        // The inner block ends the first plan before the file is read, so the values checked below
        // cannot come from it.
        SummaryPlan p({-1, 0});
        p.task(1, Mar3 + 1, Mar3 + 4);
        // Both values differ from those of a new bar, so the checks can tell stored from not
        // stored.
        p.summary(0)->setRdOnly(true);
        p.summary(0)->setColor(clRed);
        ASSERT_TRUE(p.ds->SaveToMedia(file));
    }
    TPMXDataSource ds;
    ds.setStorage(file);
    QDir::setCurrent(saved);
    ASSERT_EQ(ds.Table()->countRows(), 2);
    TPMXGanttRow *row = ds.Table()->getRow(0);
    ASSERT_EQ(row->GetBarCount(), 1);
    auto *s = dynamic_cast<TPMXSummaryBar *>(row->GetBarInRow(0));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->rdOnly());
    EXPECT_EQ(s->Color(), clBlack); // the colour is not stored
    // The range comes from the task bar loaded in row 1, and loading must derive it without a call
    // from the test.
    EXPECT_EQ(s->getStartDate(), Mar3 + 1);
    EXPECT_EQ(s->getEndDate(), Mar3 + 4);
    EXPECT_EQ(s->EndRow(), 1);
}
