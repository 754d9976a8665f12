// The chart controller's gestures on bars, on the offscreen platform: real
// mouse and key events drag, resize, create, connect, delete and select
// bars of a small plan, and the plan and the undo stack are checked
// afterwards.

#include "ControllerPlan.h"

#include "pmxBarConnection.h"
#include "pmxGanttRow.h"
#include "pmxMilestoneBar.h"
#include "pmxProgressBar.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRow.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Bars of exactly that class in the row.
int barsIn(TPMXGanttRow *row, const TPMXClassInfo &cls)
{
    int n = 0;
    for (int i = 0; i < row->GetBarCount(); ++i)
        if (&row->GetBarInRow(i)->getClassInfo() == &cls)
            ++n;
    return n;
}

} // namespace

// ---------------------------------------------------------------------------
// Dragging and resizing bars

TEST(ControllerDrag, DraggingABarMovesItToAnotherDateAndRowAsOneUndoEntry)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    const QPoint from = centre(bar);
    const QPoint to = from + QPoint(2 * p.colW(), p.top(2) - p.top(1));
    p.dragTo(from, to);

    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 3);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 5);
    EXPECT_EQ(bar->getRow(), 2);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
    EXPECT_EQ(p.w->state(), simplyMoving);

    ASSERT_TRUE(p.undo().undo());
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_EQ(bar->getRow(), 1);
}

TEST(ControllerDrag, PressAndReleaseWithoutMovingChangesNothing)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(0, kMonday + 1, kMonday + 3);
    const QPoint c = centre(bar);
    p.press(c);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, c);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
    EXPECT_EQ(p.w->state(), simplyMoving);
}

TEST(ControllerDrag, DropOntoAnotherBarIsRefusedAndRecordsNothing)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(0, kMonday + 1, kMonday + 2);
    p.addBar(1, kMonday + 1, kMonday + 3);
    const QPoint from = centre(bar);
    p.dragTo(from, from + QPoint(0, p.top(1) - p.top(0)));
    EXPECT_EQ(bar->getRow(), 0);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
}

TEST(ControllerDrag, PressingNearTheRightEndResizesTheBar)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    const TRect r = bar->getDrawer(vtGanttGraph)->getRect();
    const QPoint from(r.Right - 3, (r.Top + r.Bottom) / 2);
    p.dragTo(from, from + QPoint(2 * p.colW(), 0));

    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 5);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
    ASSERT_TRUE(p.undo().undo());
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 3);
}

TEST(ControllerDrag, PressingNearTheLeftEndMovesTheStart)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 3, kMonday + 5);
    const TRect r = bar->getDrawer(vtGanttGraph)->getRect();
    const QPoint from(r.Left + 2, (r.Top + r.Bottom) / 2);
    p.dragTo(from, from - QPoint(2 * p.colW(), 0));
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 5);
}

// A resize that breaks a dependency records the resize and the repair as
// two entries: the first undo takes the repair back and leaves the resized
// bar with its violated link, the second the resize.
TEST(ControllerDrag, AResizeAndTheRepairOfTheDistancesItBreaksAreTwoUndoEntries)
{
    ControlPlan p;
    TPMXTaskBar *a = p.addBar(0, kMonday + 1, kMonday + 3);
    TPMXTaskBar *b = p.addBar(1, kMonday + 3, kMonday + 5);
    auto *link = p.ds->objects().make<TPMXBarConnection>(a, b, pmxConnFS, &p.doc());
    p.doc().addConnection(link);
    p.w->Paint();
    const TRect r = a->getDrawer(vtGanttGraph)->getRect();
    const QPoint from(r.Right - 3, (r.Top + r.Bottom) / 2);
    p.dragTo(from, from + QPoint(2 * p.colW(), 0));

    EXPECT_DOUBLE_EQ(a->getEndDate(), kMonday + 5);
    EXPECT_DOUBLE_EQ(b->getStartDate(), kMonday + 5) << "the repair moved the target";
    EXPECT_DOUBLE_EQ(link->findViolationOffset(), 0.0);
    ASSERT_EQ(p.undo().UndoOperationCount(), 2);

    ASSERT_TRUE(p.undo().undo());
    EXPECT_DOUBLE_EQ(a->getEndDate(), kMonday + 5);
    EXPECT_DOUBLE_EQ(b->getStartDate(), kMonday + 3);
    EXPECT_GT(link->findViolationOffset(), 0.0) << "between the two undos the link is violated";
    ASSERT_TRUE(p.undo().undo());
    EXPECT_DOUBLE_EQ(a->getEndDate(), kMonday + 3);
    EXPECT_DOUBLE_EQ(b->getStartDate(), kMonday + 3);
    EXPECT_DOUBLE_EQ(link->findViolationOffset(), 0.0);
}

TEST(ControllerDrag, WithModifyElementsOffBarsStayWhereTheyAre)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    p.w->setModifyElements(false);
    const QPoint from = centre(bar);
    p.dragTo(from, from + QPoint(2 * p.colW(), 0));
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
}

TEST(ControllerDrag, EscDuringADragLeavesTheGestureRunning)
{
    // The state table has no entry for stopEditing while dragging: the
    // drag goes on and the release drops the bar.
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    const QPoint from = centre(bar);
    const QPoint to = from + QPoint(p.colW(), 0);
    p.press(from);
    for (int i = 1; i <= 5; ++i)
        p.moveWithButton(from + (to - from) * i / 5);
    ASSERT_EQ(p.w->state(), draggingObject);
    p.key(Qt::Key_Escape);
    EXPECT_EQ(p.w->state(), draggingObject);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
}

// Each control shows its own cursor: a refused drop in one leaves the
// pointer over another control as that control has it, and the dragging
// control's own cursor goes back when the gesture ends.
TEST(ControllerDrag, ADragsCursorShowsOnlyOnTheControlThatDrags)
{
    ControlPlan a, b;
    a.addBar(2, kMonday + 5, kMonday + 8);
    TPMXTaskBar *moving = a.addBar(1, kMonday + 1, kMonday + 3);
    const QPoint from = centre(moving);
    const QPoint onto = from + QPoint(5 * a.colW(), a.top(2) - a.top(1));
    a.press(from);
    for (int i = 1; i <= 4; ++i)
        a.moveWithButton(from + (onto - from) * i / 4);
    ASSERT_EQ(a.w->state(), draggingObject);
    EXPECT_EQ(a.w->cursor().shape(), Qt::ForbiddenCursor);

    // The pointer over empty chart space of the other control.
    b.hover(QPoint(b.xOf(kMonday + 10), b.mid(3)));
    EXPECT_EQ(b.w->screenCursor(), crDefault);
    EXPECT_EQ(b.w->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(a.w->cursor().shape(), Qt::ForbiddenCursor);

    QTest::mouseRelease(a.w.get(), Qt::LeftButton, Qt::NoModifier, onto);
    EXPECT_EQ(moving->getRow(), 1);
    EXPECT_EQ(a.w->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------------------
// Creating bars

TEST(ControllerCreate, CtrlPressOnEmptySpaceMakesAOneDayBar)
{
    ControlPlan p;
    const QPoint at(p.xOf(kMonday + 2) + 10, p.mid(1));
    p.press(at, Qt::ControlModifier);
    EXPECT_EQ(p.w->state(), creatingObject);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);

    TPMXGanttRow *row = p.table().getRow(1);
    ASSERT_EQ(barsIn(row, TPMXTaskBar::staticClassInfo()), 1);
    TPMXGanttBar *made = row->getBarOfKind<TPMXTaskBar>(0);
    EXPECT_DOUBLE_EQ(made->getStartDate(), kMonday + 2);
    EXPECT_DOUBLE_EQ(made->getEndDate(), kMonday + 3);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
    EXPECT_EQ(p.table().getFocusedBar(), made);
    // The placeholder has left the row again.
    EXPECT_EQ(row->GetBarCount(), 1);
    EXPECT_EQ(p.w->FakeBar()->PMXTag, 'U');
    ASSERT_TRUE(p.undo().undo());
    EXPECT_EQ(row->GetBarCount(), 0);
}

TEST(ControllerCreate, DrawingOnEmptySpaceNeedsMoreThanTenPixels)
{
    ControlPlan p;
    const QPoint from(p.xOf(kMonday + 1) + 5, p.mid(2));
    p.dragTo(from, from + QPoint(10, 0));
    EXPECT_EQ(p.table().getRow(2)->GetBarCount(), 0);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);

    p.dragTo(from, from + QPoint(3 * p.colW(), 0));
    TPMXGanttRow *row = p.table().getRow(2);
    ASSERT_EQ(row->GetBarCount(), 1);
    EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getStartDate(), kMonday + 1);
    EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getEndDate(), kMonday + 5);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
}

TEST(ControllerCreate, DrawingLeftOfThePressPointGrowsTheBarToTheLeft)
{
    ControlPlan p;
    const QPoint from(p.xOf(kMonday + 5) + 5, p.mid(1));
    p.dragTo(from, from - QPoint(2 * p.colW(), 0));
    TPMXGanttRow *row = p.table().getRow(1);
    ASSERT_EQ(row->GetBarCount(), 1);
    EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getStartDate(), kMonday + 3);
    EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getEndDate(), kMonday + 6);
}

TEST(ControllerCreate, CreatedTypeDecidesTheKindAndAddElementsOffCreatesNothing)
{
    ControlPlan p;
    p.w->setCreatedType(pmxBarClass<TPMXMilestoneBar>());
    const QPoint at(p.xOf(kMonday + 2) + 10, p.mid(0));
    p.press(at, Qt::ControlModifier);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(barsIn(p.table().getRow(0), TPMXMilestoneBar::staticClassInfo()), 1);

    p.w->setAddElements(false);
    const QPoint at2(p.xOf(kMonday + 2) + 10, p.mid(3));
    p.press(at2, Qt::ControlModifier);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at2);
    EXPECT_EQ(p.table().getRow(3)->GetBarCount(), 0);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
}

// What a drawing gesture makes is the created kind's to say: the letter the
// placeholder carries while the outline grows (the overlap rules of task and
// progress bars read it) and the end the dragged columns give, a milestone
// being one day long however far the drag went. With the bars snapped
// together the new bar, alone in its row, stays where it was drawn: the
// placeholder still listed in the row (a progress bar's is a progress bar)
// is no bar to align it after.
TEST(ControllerCreate, TheCreatedKindSaysWhatItsDrawingGestureMakes)
{
    struct Case {
        TPMXGanttBarClass kind;
        int tag;
        TDateTime end;
    };
    const Case cases[] = {
        {pmxBarClass<TPMXTaskBar>(), 'T', kMonday + 5},
        {pmxBarClass<TPMXProgressBar>(), 'P', kMonday + 5},
        {pmxBarClass<TPMXMilestoneBar>(), 'M', kMonday + 2},
    };
    for (const Case &c : cases)
        for (const bool snap : {false, true}) {
            SCOPED_TRACE(c.kind.ClassInfo->ClassName().toStdString() + (snap ? " snapped together" : ""));
            ControlPlan p;
            p.table().setSnapBarsTogether(snap);
            p.w->setCreatedType(c.kind);
            const QPoint from(p.xOf(kMonday + 1) + 5, p.mid(2));
            const QPoint to = from + QPoint(3 * p.colW(), 0);
            p.press(from);
            p.moveWithButton(from + (to - from) / 2);
            p.moveWithButton(to);
            EXPECT_EQ(p.w->FakeBar()->PMXTag, c.tag);
            QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, to);
            TPMXGanttRow *row = p.table().getRow(2);
            ASSERT_EQ(barsIn(row, *c.kind.ClassInfo), 1);
            EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getStartDate(), kMonday + 1);
            EXPECT_DOUBLE_EQ(row->GetBarInRow(0)->getEndDate(), c.end);
        }
}

// With modifyElements off nothing shows an outline, so the end of the
// gesture is what puts a cursor left on the control back.
TEST(ControllerCreate, WithModifyElementsOffTheEndOfACreationRestoresTheDefaultCursor)
{
    ControlPlan p;
    p.w->setModifyElements(false);
    p.w->setScreenCursor(crHourGlass);
    const QPoint at(p.xOf(kMonday + 2) + 10, p.mid(1));
    p.press(at, Qt::ControlModifier);
    EXPECT_EQ(p.w->screenCursor(), crHourGlass);
    EXPECT_EQ(p.w->cursor().shape(), Qt::WaitCursor);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(p.w->screenCursor(), crDefault);
    EXPECT_EQ(p.w->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(p.w->state(), simplyMoving);
}

// ---------------------------------------------------------------------------
// Connections

TEST(ControllerConnect, ShiftDragFromOneBarToAnotherAddsOneConnection)
{
    ControlPlan p;
    TPMXTaskBar *a = p.addBar(0, kMonday + 1, kMonday + 2);
    TPMXTaskBar *b = p.addBar(2, kMonday + 4, kMonday + 5);
    const int before = p.doc().countConnections();
    p.dragTo(centre(a), centre(b), Qt::ShiftModifier, 6);

    ASSERT_EQ(p.doc().countConnections(), before + 1);
    TPMXBarConnection *c = p.doc().findConnection(a, b, -1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->origin(), a);
    EXPECT_EQ(c->target(), b);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
    EXPECT_EQ(p.w->state(), simplyMoving);
    // The placeholder bar took part only while drawing.
    for (int r = 0; r < p.table().countRows(); ++r)
        EXPECT_EQ(barsIn(p.table().getRow(r), p.w->FakeBar()->getClassInfo()), 0);

    ASSERT_TRUE(p.undo().undo());
    EXPECT_EQ(p.doc().countConnections(), before);
}

TEST(ControllerConnect, ToItselfToEmptySpaceOrTwiceAddsNothing)
{
    ControlPlan p;
    TPMXTaskBar *a = p.addBar(0, kMonday + 1, kMonday + 3);
    TPMXTaskBar *b = p.addBar(2, kMonday + 4, kMonday + 5);
    p.dragTo(centre(a), centre(a) + QPoint(5, 0), Qt::ShiftModifier);
    EXPECT_EQ(p.doc().countConnections(), 0);
    p.dragTo(centre(a), QPoint(p.xOf(kMonday + 8), p.mid(3)), Qt::ShiftModifier);
    EXPECT_EQ(p.doc().countConnections(), 0);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);

    p.dragTo(centre(a), centre(b), Qt::ShiftModifier, 6);
    p.dragTo(centre(a), centre(b), Qt::ShiftModifier, 6);
    EXPECT_EQ(p.doc().countConnections(), 1);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
}

// A group collapsed in the tree: a link from a row above into one of its
// hidden rows, and one out of another hidden row to a row below, are drawn
// to the group's row and are found there under the pointer.
TEST(ControllerConnect, LinksOfRowsInACollapsedGroupShowAtTheGroupsRow)
{
    ControlPlan p(3);
    ASSERT_TRUE(p.ds->RowChildInsert(1));
    ASSERT_TRUE(p.ds->RowChildInsert(1));
    ASSERT_EQ(p.table().countRows(), 5); // 0, group 1 with 2 and 3, 4
    TPMXTaskBar *x = p.addBar(0, kMonday + 0, kMonday + 1);
    TPMXTaskBar *c = p.addBar(2, kMonday + 2, kMonday + 3);
    TPMXTaskBar *c2 = p.addBar(3, kMonday + 3, kMonday + 4);
    TPMXTaskBar *y = p.addBar(4, kMonday + 6, kMonday + 7);
    p.table().UpdateSummaryBars();
    auto *in = p.ds->objects().make<TPMXBarConnection>(x, c, pmxConnFS, &p.doc());
    auto *out = p.ds->objects().make<TPMXBarConnection>(c2, y, pmxConnFS, &p.doc());
    p.doc().addConnection(in);
    p.doc().addConnection(out);
    p.doc().tree()->collapse(1);
    p.w->Paint();
    ASSERT_FALSE(p.table().getRow(2)->IsVisible());
    ASSERT_TRUE(p.table().getRow(1)->IsVisible());

    const int groupMid = (p.top(1) + p.top(2)) / 2;
    const int belowMid = (p.top(4) + p.top(5)) / 2;
    auto *din = dynamic_cast<TPMXBarConnectionDrawer *>(in->getDrawer(vtGanttGraph));
    auto *dout = dynamic_cast<TPMXBarConnectionDrawer *>(out->getDrawer(vtGanttGraph));
    ASSERT_TRUE(din && dout);
    ASSERT_FALSE(din->segments.empty());
    ASSERT_FALSE(dout->segments.empty());
    // Every piece lies between the rows the links join; none ends on the
    // border under the group.
    for (const TPMXSegment &s : din->segments) {
        EXPECT_GE(s.Top, p.top(0));
        EXPECT_LE(s.Bottom, groupMid);
    }
    for (const TPMXSegment &s : dout->segments) {
        EXPECT_GE(s.Top, groupMid);
        EXPECT_LE(s.Bottom, belowMid);
    }

    // The arrow of `in` ends on the group's row at the hidden bar's start.
    p.hover(QPoint(p.xOf(kMonday + 2) - 8, groupMid + 2));
    EXPECT_EQ(p.w->PointedObject(), in);
    // The line of `out` runs down from the group's row to row 4.
    p.hover(QPoint(p.xOf(kMonday + 6) - 10, (groupMid + belowMid) / 2));
    EXPECT_EQ(p.w->PointedObject(), out);
    // Nothing is left on the border under the group.
    p.hover(QPoint(p.xOf(kMonday + 2) - 8, p.top(4)));
    EXPECT_EQ(p.w->PointedObject(), nullptr);
}

TEST(ControllerConnect, ANewConnectionAndItsRepairsAreOneUndoEntry)
{
    ControlPlan p;
    TPMXTaskBar *a = p.addBar(0, kMonday + 1, kMonday + 4);
    TPMXTaskBar *b = p.addBar(2, kMonday + 2, kMonday + 3);
    // Start the connection at a's end (closer to its right edge) and end it
    // at b's start: finish-to-start, which b breaks.
    const TRect ra = a->getDrawer(vtGanttGraph)->getRect();
    const TRect rb = b->getDrawer(vtGanttGraph)->getRect();
    const QPoint from(ra.Right - 8, (ra.Top + ra.Bottom) / 2);
    const QPoint to(rb.Left + 8, (rb.Top + rb.Bottom) / 2);
    p.dragTo(from, to, Qt::ShiftModifier, 6);
    TPMXBarConnection *c = p.doc().findConnection(a, b, -1);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(b->getStartDate(), kMonday + 4);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
    ASSERT_TRUE(p.undo().undo());
    EXPECT_DOUBLE_EQ(b->getStartDate(), kMonday + 2);
    EXPECT_EQ(p.doc().countConnections(), 0);
}

// ---------------------------------------------------------------------------
// Deleting and selecting

TEST(ControllerDelete, DeleteRemovesTheBarUnderThePointer)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    p.hover(centre(bar));
    ASSERT_EQ(p.w->PointedObject(), bar);
    p.key(Qt::Key_Delete);
    EXPECT_EQ(p.table().getRow(1)->GetBarCount(), 0);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
    // A second Delete finds nothing pointed at and no row selected.
    p.key(Qt::Key_Delete);
    EXPECT_EQ(p.table().countRows(), 4);
    ASSERT_TRUE(p.undo().undo());
    EXPECT_EQ(p.table().getRow(1)->GetBarCount(), 1);
}

TEST(ControllerDelete, WithModifyElementsOffDeleteDoesNothing)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    p.w->setModifyElements(false);
    p.hover(centre(bar));
    p.key(Qt::Key_Delete);
    EXPECT_EQ(p.table().getRow(1)->GetBarCount(), 1);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
}

TEST(ControllerDelete, CtrlAAndDeleteRemoveTheSelectedRowsButTheFirst)
{
    ControlPlan p;
    p.hover(QPoint(p.xOf(kMonday + 20), p.mid(0)));
    p.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(p.doc().tree()->getSelectedRowsCount(), 4);
    p.key(Qt::Key_Delete);
    EXPECT_EQ(p.table().countRows(), 1);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
}

TEST(ControllerSelect, CtrlClickOnABarTogglesItsRowsSelection)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(2, kMonday + 1, kMonday + 3);
    TPMXTreeGrid *tree = p.doc().tree();
    p.press(centre(bar), Qt::ControlModifier);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::ControlModifier, centre(bar));
    EXPECT_TRUE(tree->getRow(2)->selected());
    EXPECT_EQ(tree->focusedRow(), nullptr);
    EXPECT_EQ(p.w->state(), simplyMoving);
    p.press(centre(bar), Qt::ControlModifier);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::ControlModifier, centre(bar));
    EXPECT_FALSE(tree->getRow(2)->selected());
}

TEST(ControllerSelect, RightButtonPressChangesNeitherFocusNorState)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(2, kMonday + 1, kMonday + 3);
    int downs = 0;
    p.w->OnBarMouseDown = [&](TPMXGanttObject *s, TMouseButton b, TShiftState, int, int) {
        EXPECT_EQ(s, bar);
        EXPECT_EQ(b, mbRight);
        ++downs;
    };
    p.hover(centre(bar));
    QTest::mousePress(p.w.get(), Qt::RightButton, Qt::NoModifier, centre(bar));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(p.w->state(), simplyMoving);
    EXPECT_EQ(p.doc().tree()->focusedRow(), nullptr);
    QTest::mouseRelease(p.w.get(), Qt::RightButton, Qt::NoModifier, centre(bar));
    EXPECT_EQ(p.w->state(), simplyMoving);
}
