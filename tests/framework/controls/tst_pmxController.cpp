// The chart controller on the offscreen platform: real mouse, key and wheel
// events on the widget, a data source holding a small plan, and the plan and
// the undo stack checked afterwards.

#include "pmxBarOperations.h"
#include "pmxController.h"

#include "pmxBarConnection.h"
#include "pmxCanvasVC.h"
#include "pmxCommon.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxImageBar.h"
#include "pmxMilestoneBar.h"
#include "pmxObjectEditor.h"
#include "pmxProgressBar.h"
#include "pmxPertGraph.h"
#include "pmxTaskBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTimeScale.h"
#include "pmxTreeRow.h"
#include "pmxTreeOperations.h"
#include "pmxTreeSimpleTextCell.h"
#include "pmxUndoRedoStack.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <QLineEdit>
#include <QPushButton>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TDateTime kMonday = 41701.0; // Monday 3 March 2014
// The height of the time scrollbar, in pixels.
constexpr int scrollBarExtentForTests = 17;

// A control as the Gantt chart builds it: the controller with a Gantt view
// and a drawing context on its buffer.
class TestControl : public TPMXController {
public:
    TestControl()
    {
        visualContext = std::make_unique<TPMXCanvasVC>(Canvas());
        view = std::make_unique<TPMXGanttView>();
    }
    TPMXGanttView *gantt() const { return static_cast<TPMXGanttView *>(view.get()); }
    using TPMXController::FSA;
    using TPMXController::currentState;
};

// A data source with `rows` rows, every day working, the chart starting on
// kMonday, shown by a 1000 x 400 control.
struct ControlPlan {
    explicit ControlPlan(int rows = 4)
    {
        ds = std::make_unique<TPMXDataSource>();
        for (int i = 1; i < rows; ++i)
            ds->RowAppend();
        ds->clearUndoRedoStack();
        for (int i = 0; i < ds->Calendar()->CategoriesCount(); ++i)
            ds->Calendar()->getDateCategory(i)->setWorking(true);
        doc().setStartDate(kMonday);
        w = std::make_unique<TestControl>();
        w->resize(1000, 400);
        w->show();
        w->setDataSource(ds.get());
        // Whole days, so that drops land on exact dates.
        w->setSnapToCell(true);
        w->Paint();
    }
    ~ControlPlan() { w.reset(); }

    TPMXGanttDocument &doc() const { return *ds->root(); }
    TPMXGanttTable &table() const { return *ds->Table(); }
    TPMXUndoRedoStack &undo() const { return ds->UndoRedoStack(); }
    int x0() const { return doc().getColStartX(0); }
    int colW() const { return table().GetColumnWidth(); }
    int top(int row) const { return table().getRowStartY(row); }
    int mid(int row) const { return top(row) + table().getRowHeight(row) / 2; }
    int xOf(TDateTime d) const { return x0() + int((d - doc().getStartDate()) * colW()); }

    TPMXTaskBar *addBar(int row, TDateTime s, TDateTime e)
    {
        auto *b = ds->objects().make<TPMXTaskBar>(s, e, row);
        table().getRow(row)->AddBar(b);
        w->Paint();
        return b;
    }

    // Pointer steps as a user makes them: hover, press, moves, release.
    // Moves are sent to the widget directly: the window system drops a move
    // to the position it saw last, which may be a previous test's.
    void hover(QPoint p) { move(p, Qt::NoButton); }
    void move(QPoint p, Qt::MouseButtons buttons)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w.get(), &e);
    }
    // Enters the element under p and moves inside it once, as a pointer
    // arriving there does.
    void press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        hover(p - QPoint(0, 1));
        hover(p);
        QTest::mousePress(w.get(), Qt::LeftButton, m, p);
    }
    void dragTo(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier, int steps = 4)
    {
        press(from, m);
        for (int i = 1; i <= steps; ++i)
            moveWithButton(from + (to - from) * i / steps);
        QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, to);
    }
    void moveWithButton(QPoint p) { move(p, Qt::LeftButton); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w.get(), k, m); }

    std::unique_ptr<TPMXDataSource> ds;
    std::unique_ptr<TestControl> w;
};

QPoint centre(TPMXGanttBar *b)
{
    const TRect r = b->getDrawer(vtGanttGraph)->getRect();
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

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
// being one day long however far the drag went.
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.ClassInfo->ClassName().toStdString());
        ControlPlan p;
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

// ---------------------------------------------------------------------------
// Keyboard navigation

TEST(ControllerKeys, ArrowsAndPageKeysMoveTheFocusedRow)
{
    ControlPlan p(6);
    TPMXTreeGrid *tree = p.doc().tree();
    std::vector<TPMXGanttObject *> focusEvents;
    p.w->OnRowFocus = [&](TPMXGanttObject *s) { focusEvents.push_back(s); };
    tree->focus(1);
    auto focused = [&] { return tree->focusedRow() ? tree->focusedRow()->rowIndex() : -1; };

    p.key(Qt::Key_Down);
    EXPECT_EQ(focused(), 2);
    p.key(Qt::Key_Up);
    p.key(Qt::Key_Up);
    EXPECT_EQ(focused(), 0);
    p.key(Qt::Key_Up);
    EXPECT_EQ(focused(), 0);
    p.key(Qt::Key_PageDown);
    EXPECT_EQ(focused(), 5);
    p.key(Qt::Key_Down);
    EXPECT_EQ(focused(), 5);
    p.key(Qt::Key_PageUp);
    EXPECT_EQ(focused(), 0);
    ASSERT_FALSE(focusEvents.empty());
    EXPECT_EQ(focusEvents.back(), tree->getRow(0));
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
}

TEST(ControllerKeys, DownSkipsHiddenRows)
{
    ControlPlan p(5);
    TPMXTreeGrid *tree = p.doc().tree();
    tree->getRow(2)->setHidden(true);
    tree->focus(1);
    p.key(Qt::Key_Down);
    ASSERT_NE(tree->focusedRow(), nullptr);
    EXPECT_EQ(tree->focusedRow()->rowIndex(), 3);
}

TEST(ControllerKeys, ShiftDownExtendsTheSelectionUntilTheLastRow)
{
    ControlPlan p(4);
    TPMXTreeGrid *tree = p.doc().tree();
    tree->focus(1);
    p.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(tree->getRow(1)->selected());
    EXPECT_TRUE(tree->getRow(2)->selected());
    EXPECT_FALSE(tree->getRow(3)->selected());
    p.key(Qt::Key_Down, Qt::ShiftModifier);
    p.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(tree->getSelectedRowsCount(), 3);
    p.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(tree->getRow(0)->selected());
}

TEST(ControllerKeys, CtrlZAndCtrlYUndoAndRedo)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    const QPoint from = centre(bar);
    p.dragTo(from, from + QPoint(p.colW(), 0));
    ASSERT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
    p.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    p.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
}

// ---------------------------------------------------------------------------
// Scrolling

TEST(ControllerScroll, WheelScrollsTheRowsByOneLine)
{
    ControlPlan p(5);
    const QPoint at(p.xOf(kMonday + 3), p.mid(1));
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(at), p.w->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(p.w.get(), &e);
    };
    wheel(-120);
    EXPECT_EQ(p.table().scrolledLines(), 1);
    EXPECT_EQ(p.w->VerticalScroller()->Position(), 20);
    wheel(-120);
    wheel(120);
    EXPECT_EQ(p.table().scrolledLines(), 1);
    wheel(120);
    wheel(120);
    EXPECT_EQ(p.table().scrolledLines(), 0);
}

TEST(ControllerScroll, WheelNeverStopsOnAHiddenRow)
{
    ControlPlan p(5);
    p.doc().tree()->getRow(1)->setHidden(true);
    p.table().rowsChanged();
    p.w->mouseWheelDown(TShiftState(), TPoint{});
    EXPECT_EQ(p.table().scrolledLines(), 2);
}

TEST(ControllerScroll, TimeScrollbarScrollsByPeriodsAndKeepsItsThumbOffTheEnds)
{
    ControlPlan p;
    TPMXScrollBar *sb = p.w->DocScroller();
    ASSERT_EQ(sb->Position(), 5);
    sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday + 1);
    EXPECT_EQ(sb->Position(), 6);
    sb->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday + 9);
    for (int i = 0; i < 20; ++i)
        sb->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(sb->Position(), 95);
    const TDateTime atEnd = p.doc().getStartDate();
    // The thumb never reaches the end, so the chart can always go on.
    sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), atEnd + 1);
    EXPECT_EQ(sb->Position(), 95);

    // Setting a position from code moves only the thumb.
    const TDateTime now = p.doc().getStartDate();
    sb->SetPosition(50);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), now);
}

// A click into the tree scrollbar's groove is a page step: the tree scrolls
// to where the thumb goes, not to where it was before the click.
TEST(ControllerScroll, ATreeScrollbarPageStepScrollsTheTreeToTheNewThumb)
{
    ControlPlan p;
    TPMXGanttDocument &d = p.doc();
    d.tree()->header()->getHeaderCell(0)->setWidth(d.getTreeWidth() * 3);
    p.w->Paint();
    TPMXScrollBar *sb = p.w->TreeScroller();
    ASSERT_TRUE(sb->isVisible() && sb->isEnabled()) << "the tree is wider than its area";
    ASSERT_EQ(sb->Position(), 0);
    ASSERT_EQ(d.getTreeStartX(), 0);

    QTest::mouseClick(sb, Qt::LeftButton, Qt::NoModifier, QPoint(sb->width() - 25, sb->height() / 2));
    ASSERT_EQ(sb->Position(), sb->LargeChange());
    const double aw = d.getTreeActualWidth();
    const double tw = d.getTreeWidth();
    const int expected = -int(std::nearbyint((aw - tw / 1.5) * sb->LargeChange() / 100.0));
    EXPECT_LT(expected, 0);
    EXPECT_EQ(d.getTreeStartX(), expected);
    EXPECT_EQ(p.w->TreeScrollerLastPosition(), sb->LargeChange());

    // Back to the start: the thumb's new place is 0 again.
    QTest::mouseClick(sb, Qt::LeftButton, Qt::NoModifier, QPoint(25, sb->height() / 2));
    EXPECT_EQ(sb->Position(), 0);
    EXPECT_EQ(d.getTreeStartX(), 0);
}

TEST(ControllerScroll, VerticalScrollbarLineStepsScrollTheRows)
{
    ControlPlan p(5);
    TPMXScrollBar *sb = p.w->VerticalScroller();
    sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(p.table().scrolledLines(), 1);
    EXPECT_EQ(sb->Position(), 20);
    sb->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(p.table().scrolledLines(), 0);
    EXPECT_EQ(sb->Position(), 0);
}

TEST(ControllerScroll, AnApplicationsScrollHandlerReplacesTheControls)
{
    ControlPlan p;
    int calls = 0;
    p.w->setOnGraphScroll([&](QObject *, TScrollCode code, int &) {
        EXPECT_EQ(code, scLineDown);
        ++calls;
    });
    p.w->DocScroller()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday);
}

TEST(ControllerScroll, ScrollbarsAreChildrenOnlyWithADataSource)
{
    ControlPlan p;
    EXPECT_TRUE(p.w->DocScroller()->isVisible());
    const QRect g = p.w->DocScroller()->geometry();
    EXPECT_EQ(g.left(), p.doc().getTreeWidth());
    EXPECT_EQ(g.bottom() + 1, p.w->height());
    EXPECT_EQ(p.table().width(), p.w->width() - p.doc().getTreeWidth() - p.w->VerticalScroller()->width());
    p.w->setDataSource(nullptr);
    EXPECT_FALSE(p.w->DocScroller()->isVisible());
    EXPECT_FALSE(p.w->VerticalScroller()->isVisible());
}

// ---------------------------------------------------------------------------
// The state machine

namespace {

class ThrowingControl : public TestControl {
public:
    void deletePointed(int, int, int) override
    {
        ++calls;
        // An event raised while a handler runs is dropped.
        nextState(deletePressed, 0, 0, 0);
        throw Exception(QStringLiteral("boom"));
    }
    int calls = 0;
};

} // namespace

TEST(ControllerStateMachine, ReentryIsDroppedAndAnExceptionIsLogged)
{
    QTemporaryDir dir;
    const QString saved = LogFile;
    LogFile = dir.filePath(QStringLiteral("pmx.log"));
    auto ds = std::make_unique<TPMXDataSource>();
    ThrowingControl c;
    c.resize(600, 300);
    c.setDataSource(ds.get());
    c.nextState(deletePressed, 0, 0, 0);
    EXPECT_EQ(c.calls, 1);
    c.nextState(deletePressed, 0, 0, 0);
    EXPECT_EQ(c.calls, 2);
    LogFile = saved;
    QFile f(dir.filePath(QStringLiteral("pmx.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("An exception occured: boom")));
    c.setDataSource(nullptr);
}

TEST(ControllerStateMachine, IgnoringSymbolOnlyReturnsToSimplyMoving)
{
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    p.w->currentState = ignoringSymbol;
    p.hover(centre(bar));
    EXPECT_EQ(p.w->state(), simplyMoving);
    for (int e = 0; e < mouseEventCount; ++e)
        EXPECT_EQ(p.w->FSA[ignoringSymbol][e], &TPMXController::setSimplyMoving);
    EXPECT_EQ(p.w->FSA[resizingObject][leftButtonUp], &TPMXController::endResizing);
    EXPECT_EQ(p.w->FSA[draggingObject][stopEditing], &TPMXController::noAction);
}

TEST(ControllerPaint, WithoutADataSourceTheControlSaysSo)
{
    TestControl c;
    c.resize(400, 200);
    c.Paint();
    const QImage &img = c.bufferImage();
    bool dark = false;
    for (int y = 0; y < img.height() && !dark; ++y)
        for (int x = 0; x < img.width() && !dark; ++x)
            dark = qGray(img.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
    EXPECT_FALSE(c.DocScroller()->isVisible());
}

TEST(ControllerPaint, ALoadOfTheDataSourceRepaintsTheControlOnTheSameWindow)
{
    QWidget window;
    auto *ds = new TPMXDataSource(&window);
    auto *c = new TestControl();
    c->setParent(&window);
    c->resize(600, 300);
    c->setDataSource(ds);
    // Spoil the buffer: only a repaint after the load brings the chart back.
    c->Canvas()->Release();
    const_cast<QImage &>(c->bufferImage()).fill(Qt::red);
    ds->setStorage(QString());
    EXPECT_NE(c->bufferImage().pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(c->DataSource(), ds);
}

// Two controls on one data source, the second a PERT chart beside the
// Gantt control: whatever changes the plan, in one control or through the
// data source, the other draws the plan anew at its next paint.
TEST(ControllerPaint, TwoControlsOnOnePlanAgree)
{
    ControlPlan p(3);
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    TPMXPertGraph pert;
    pert.resize(600, 300);
    pert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pert));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.w.get()));
    pert.setDataSource(p.ds.get());
    ASSERT_TRUE(p.ds->PertBarAdd(1, 100, 100));
    EXPECT_EQ(p.ds->views().size(), 2u);

    // Spoils a control's buffer; only drawing the plan again brings it back.
    auto spoil = [](TPMXController &c) {
        c.Canvas()->Release();
        const_cast<QImage &>(c.bufferImage()).fill(Qt::red);
    };
    auto nextPaint = [](TPMXController &c) { c.repaint(); };
    // A pixel in the middle of the chart area.
    auto middle = [](TPMXController &c) { return c.bufferImage().pixel(c.width() / 2, c.height() / 2); };
    auto redrawnAtNextPaint = [&](TPMXController &c) {
        nextPaint(c);
        return middle(c) != QColor(Qt::red).rgb();
    };

    // A drag in the Gantt control.
    spoil(pert);
    p.dragTo(centre(bar), centre(bar) + QPoint(2 * p.colW(), 0));
    ASSERT_DOUBLE_EQ(bar->getStartDate(), kMonday + 3);
    EXPECT_TRUE(redrawnAtNextPaint(pert));
    // Undo and redo with the keys of the Gantt control.
    spoil(pert);
    p.key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_TRUE(redrawnAtNextPaint(pert));
    // A change method of the data source reaches both.
    spoil(pert);
    spoil(*p.w);
    ASSERT_TRUE(p.ds->BarAssignTime(bar, kMonday + 4, kMonday + 5));
    EXPECT_TRUE(redrawnAtNextPaint(pert));
    EXPECT_TRUE(redrawnAtNextPaint(*p.w));
    // A gesture in the PERT chart: Ctrl-press makes a node (and a task bar)
    // for the first row without one; the Gantt control shows the new bar.
    spoil(*p.w);
    const QPoint empty(pert.width() - 80, pert.height() - 80);
    QTest::mousePress(&pert, Qt::LeftButton, Qt::ControlModifier, empty);
    QTest::mouseRelease(&pert, Qt::LeftButton, Qt::NoModifier, empty);
    ASSERT_NE(p.table().getRow(0)->pertNode(), nullptr);
    EXPECT_TRUE(redrawnAtNextPaint(*p.w));

    // A control that leaves the data source is told nothing more.
    pert.setDataSource(nullptr);
    EXPECT_EQ(p.ds->views().size(), 1u);
    spoil(pert);
    ASSERT_TRUE(p.ds->BarAssignTime(bar, kMonday + 2, kMonday + 3));
    nextPaint(pert);
    EXPECT_EQ(middle(pert), QColor(Qt::red).rgb());
}

// A data source destroyed while its controls live lets go of them first.
TEST(ControllerPaint, ADestroyedDataSourceLeavesItsControlsEmpty)
{
    auto ds = std::make_unique<TPMXDataSource>();
    TestControl c;
    c.resize(400, 200);
    c.setDataSource(ds.get());
    ds.reset();
    EXPECT_EQ(c.DataSource(), nullptr);
    c.Paint(); // "No datasource assigned"
}

// ---------------------------------------------------------------------------
// Undo through the file: a gesture, undone, leaves the stored plan byte for
// byte as it was; redone, as the gesture left it.

namespace {

QByteArray savedPlan(TPMXDataSource &ds, const QString &path)
{
    EXPECT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + path));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(ControllerUndo, EveryGestureUndoesAndRedoesThroughTheFile)
{
    struct Gesture {
        const char *name;
        std::function<void(ControlPlan &, TPMXGanttBar *bar, TPMXGanttBar *other, TPMXGanttBar *picture)> run;
    };
    const Gesture gestures[] = {
        {"drag a task bar", [](ControlPlan &p, TPMXGanttBar *bar, TPMXGanttBar *, TPMXGanttBar *) {
             p.dragTo(centre(bar), centre(bar) + QPoint(2 * p.colW(), p.top(2) - p.top(0)));
         }},
        {"drag a picture bar to another height", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *, TPMXGanttBar *pic) {
             p.dragTo(centre(pic), centre(pic) + QPoint(p.colW(), 6));
         }},
        {"drag with the bars snapped together", [](ControlPlan &p, TPMXGanttBar *bar, TPMXGanttBar *, TPMXGanttBar *) {
             p.table().setSnapBarsTogether(true);
             p.dragTo(centre(bar), centre(bar) + QPoint(3 * p.colW(), p.top(2) - p.top(0)));
         }},
        {"resize at the right end", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *other, TPMXGanttBar *) {
             const TRect r = other->getDrawer(vtGanttGraph)->getRect();
             const QPoint from(r.Right - 3, (r.Top + r.Bottom) / 2);
             p.dragTo(from, from + QPoint(5 * p.colW(), 0));
         }},
        {"Ctrl-press for a new bar", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *, TPMXGanttBar *) {
             const QPoint at(p.xOf(kMonday + 8) + 10, p.mid(1));
             p.press(at, Qt::ControlModifier);
             QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
         }},
        {"Shift-drag for a dependency", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *other, TPMXGanttBar *) {
             p.dragTo(centre(other), centre(p.table().getRow(1)->GetBarInRow(0)), Qt::ShiftModifier, 6);
         }},
    };
    for (const Gesture &g : gestures) {
        SCOPED_TRACE(g.name);
        QTemporaryDir dir;
        ControlPlan p(4);
        p.table().getRow(3)->setHeight(60);
        TPMXGanttBar *bar = p.addBar(0, kMonday + 1, kMonday + 3);
        TPMXGanttBar *other = p.addBar(2, kMonday + 5, kMonday + 7);
        p.addBar(1, kMonday + 11, kMonday + 12);
        auto *pic = p.ds->objects().make<TPMXImageBar>(kMonday + 2, kMonday + 4, 3);
        p.table().getRow(3)->AddBar(pic);
        pic->setVerticalRowOffset(4);
        p.doc().addConnection(p.ds->objects().make<TPMXBarConnection>(bar, other, pmxConnFS, &p.doc()));
        p.w->Paint();

        const QByteArray before = savedPlan(*p.ds, dir.filePath("before.ini"));
        g.run(p, bar, other, pic);
        ASSERT_EQ(p.undo().UndoOperationCount(), 1) << "one entry a gesture";
        const QByteArray after = savedPlan(*p.ds, dir.filePath("after.ini"));
        EXPECT_NE(after, before) << "the gesture changed the plan";
        ASSERT_TRUE(p.undo().undo());
        EXPECT_EQ(savedPlan(*p.ds, dir.filePath("undone.ini")), before);
        ASSERT_TRUE(p.undo().redo());
        EXPECT_EQ(savedPlan(*p.ds, dir.filePath("redone.ini")), after);
    }
}

// ---------------------------------------------------------------------------
// The unsaved mark: a change that leaves no undo entry marks the plan as
// changed; an edit that changes nothing records nothing and leaves the mark
// as it was.

namespace {

// The plan of ControlPlan with a text column (the last) holding `texts`
// from row 0 on, and group 1 holding rows 2 and 3 when `group`; the plan
// then counts as saved.
void addTexts(ControlPlan &p, const std::vector<QString> &texts, bool group = false)
{
    ASSERT_TRUE(p.ds->ColumnAppend(p.ds->objects().make<TPMXTreeSimpleTextCellType>()));
    if (group) {
        ASSERT_TRUE(p.ds->RowChildInsert(1));
        ASSERT_TRUE(p.ds->RowChildInsert(1));
    }
    TPMXTreeGrid *tree = p.doc().tree();
    for (int r = 0; r < int(texts.size()) && r < tree->rowsCount(); ++r)
        tree->getCell(r, tree->colsCount() - 1)->SetText(texts[r]);
    p.ds->clearUndoRedoStack();
    p.ds->setModified(false);
    p.w->Paint();
}

QString textOf(ControlPlan &p, int row)
{
    TPMXTreeGrid *tree = p.doc().tree();
    return tree->getCell(row, tree->colsCount() - 1)->Text();
}

// Edits the text of `row` as a user does: the cell focused, Return, the
// editor's text replaced by `typed` unless it is null, Return.
void editText(ControlPlan &p, int row, const QString &typed)
{
    TPMXTreeGrid *tree = p.doc().tree();
    tree->setCellFocusing(true);
    tree->focus(row);
    tree->FocusCell(row, tree->colsCount() - 1);
    p.key(Qt::Key_Return);
    ASSERT_NE(p.w->ActiveEditor(), nullptr);
    QLineEdit *line = nullptr;
    for (QLineEdit *e : p.w->findChildren<QLineEdit *>())
        if (e->isVisible())
            line = e;
    ASSERT_NE(line, nullptr);
    if (!typed.isNull()) {
        line->selectAll();
        QTest::keyClicks(line, typed);
    }
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(p.w->ActiveEditor(), nullptr);
}

// The splitter between the tree and the chart, pointed at.
QPoint splitter(ControlPlan &p)
{
    auto *d = dynamic_cast<TPMXHorizontalResizerDrawer *>(p.doc().tree()->resizer()->getDrawer(vtGanttGraph));
    EXPECT_NE(d, nullptr);
    const QPoint at(d ? d->topX : 0, p.mid(1));
    p.hover(at - QPoint(0, 1));
    p.hover(at);
    EXPECT_NE(dynamic_cast<TPMXTreeGridResizer *>(p.w->PointedObject()), nullptr);
    return at;
}

} // namespace

TEST(ControllerUnsaved, ChangesWithoutAnUndoEntryMarkThePlanAndEditsThatChangeNothingRecordNothing)
{
    const struct {
        const char *name;
        std::function<void(ControlPlan &)> run;
        int entries;
        bool modified;
        QString text; // of row 1 afterwards
    } cases[] = {
        {"Ctrl+B switches the working days", [](ControlPlan &p) { p.key(Qt::Key_B, Qt::ControlModifier); }, 0,
         true, QStringLiteral("b")},
        {"Left collapses the focused group, Right expands it",
         [](ControlPlan &p) {
             p.doc().tree()->setCellFocusing(false);
             p.doc().tree()->focus(1);
             p.key(Qt::Key_Left);
             EXPECT_FALSE(p.table().getRow(2)->IsVisible());
             p.ds->setModified(false);
             p.key(Qt::Key_Right);
             EXPECT_TRUE(p.table().getRow(2)->IsVisible());
         },
         0, true, QStringLiteral("b")},
        {"the splitter dragged",
         [](ControlPlan &p) {
             const QPoint at = splitter(p);
             const int width = p.doc().tree()->width();
             p.dragTo(at, at + QPoint(40, 0));
             EXPECT_NE(p.doc().tree()->width(), width);
         },
         0, true, QStringLiteral("b")},
        {"the splitter double-clicked",
         [](ControlPlan &p) {
             const QPoint at = splitter(p);
             const int width = p.doc().tree()->width();
             QTest::mouseDClick(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
             EXPECT_NE(p.doc().tree()->width(), width);
         },
         0, true, QStringLiteral("b")},
        {"the splitter pressed and released where it is",
         [](ControlPlan &p) {
             const QPoint at = splitter(p);
             QTest::mousePress(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
             QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
         },
         0, false, QStringLiteral("b")},
        {"Down moves the focus", [](ControlPlan &p) { p.key(Qt::Key_Down); }, 0, false, QStringLiteral("b")},
        {"a text edited and left as it was", [](ControlPlan &p) { editText(p, 1, QString()); }, 0, false,
         QStringLiteral("b")},
        {"a text typed anew as it was", [](ControlPlan &p) { editText(p, 1, QStringLiteral("b")); }, 0, false,
         QStringLiteral("b")},
        {"an empty text edited takes a blank, which undo takes back",
         [](ControlPlan &p) {
             editText(p, 3, QString());
             EXPECT_EQ(textOf(p, 3), QStringLiteral(" "));
             EXPECT_TRUE(p.ds->isModified());
             p.key(Qt::Key_Z, Qt::ControlModifier);
         },
         0, false, QStringLiteral("b")},
        {"a text left as it was after an undo keeps the redo",
         [](ControlPlan &p) {
             editText(p, 1, QStringLiteral("x"));
             p.key(Qt::Key_Z, Qt::ControlModifier);
             editText(p, 1, QString());
             EXPECT_EQ(p.undo().RedoOperationCount(), 1);
         },
         0, false, QStringLiteral("b")},
        {"a text changed", [](ControlPlan &p) { editText(p, 1, QStringLiteral("x")); }, 1, true,
         QStringLiteral("x")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool told = false;
        ControlPlan p(3);
        // Rows 0, group 1 (with 2 and 3), 4; row 3 without text.
        addTexts(p, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString(), QStringLiteral("e")},
                 true);
        ASSERT_FALSE(p.ds->isModified());
        QObject::connect(p.ds.get(), &TPMXDataSource::modifiedChanged, [&](bool m) { told = m; });
        c.run(p);
        EXPECT_EQ(p.undo().UndoOperationCount(), c.entries);
        EXPECT_EQ(p.ds->isModified(), c.modified);
        EXPECT_EQ(told, c.modified);
        EXPECT_EQ(textOf(p, 1), c.text);
        EXPECT_EQ(textOf(p, 3), QString());
    }
}

// A text edited in a tree sorted by it, with the cell's editor: the rows
// are sorted again, one undo puts them back and the old text, one redo
// sorts them as the edit did; the stored plan is byte for byte what it was
// each time, and undoing back to the save clears the mark.
TEST(ControllerUnsaved, ATextEditedInASortedTreeUndoesAndRedoesThroughTheFile)
{
    for (const TPMXSortOrder order : {sortAscending, sortDescending}) {
        SCOPED_TRACE(order == sortAscending ? "ascending" : "descending");
        QTemporaryDir dir;
        ControlPlan p(4);
        addTexts(p, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b")});
        p.addBar(1, kMonday + 1, kMonday + 3); // with "a"
        TPMXTreeGrid *tree = p.doc().tree();
        ASSERT_TRUE(p.undo().doOperation(pmxops::sortRows(tree, tree->colsCount() - 1, order)));
        const int a = order == sortAscending ? 0 : 3;
        ASSERT_EQ(textOf(p, a), QStringLiteral("a"));
        // The cell focused, as the click that picks it does (kept with the
        // plan, not undone).
        tree->setCellFocusing(true);
        tree->focus(a);
        tree->FocusCell(a, tree->colsCount() - 1);
        // Drawn first, so that the numbers and dates the tree shows are
        // those of the rows' order.
        auto saved = [&](const char *name) {
            p.w->Paint();
            return savedPlan(*p.ds, dir.filePath(QString::fromLatin1(name)));
        };
        const QByteArray before = saved("before.ini");
        ASSERT_FALSE(p.ds->isModified());

        editText(p, a, QStringLiteral("z"));
        ASSERT_EQ(p.undo().UndoOperationCount(), 2);
        const int z = order == sortAscending ? 3 : 0;
        EXPECT_EQ(textOf(p, z), QStringLiteral("z"));
        EXPECT_EQ(p.table().getRow(z)->GetBarCount(), 1) << "the bar goes with its row";
        EXPECT_TRUE(p.ds->isModified());
        const QByteArray after = saved("after.ini");
        EXPECT_NE(after, before);

        ASSERT_TRUE(p.undo().undo());
        EXPECT_EQ(textOf(p, a), QStringLiteral("a"));
        EXPECT_TRUE(saved("undone.ini") == before) << "undone";
        ASSERT_TRUE(p.undo().redo());
        EXPECT_EQ(textOf(p, z), QStringLiteral("z"));
        EXPECT_TRUE(saved("redone.ini") == after) << "redone";
        ASSERT_TRUE(p.undo().undo());
        EXPECT_TRUE(p.ds->isModified()) << "saved with the edit";
        ASSERT_TRUE(p.undo().redo());
        EXPECT_FALSE(p.ds->isModified());
    }
}

// ---------------------------------------------------------------------------
// Every event of the data source fires once for one change, whether a
// change method or the mouse made it.

namespace {

// Counts each event of the data source by name.
struct EventCounts {
    explicit EventCounts(TPMXDataSource &ds)
    {
        auto bar = [this](const char *n) { return [this, n](TPMXGanttBar *) { ++count[n]; }; };
        auto before = [this](const char *n) { return [this, n](TPMXGanttBar *, bool &) { ++count[n]; }; };
        auto link = [this](const char *n) { return [this, n](TPMXBarConnection *) { ++count[n]; }; };
        auto beforeLink = [this](const char *n) { return [this, n](TPMXBarConnection *, bool &) { ++count[n]; }; };
        ds.OnBeforeBarAdd = before("beforeAdd");
        ds.OnAfterBarAdd = bar("afterAdd");
        ds.OnBeforeBarDelete = before("beforeDelete");
        ds.OnAfterBarDelete = bar("afterDelete");
        ds.OnBeforeBarMove = before("beforeMove");
        ds.OnAfterBarMove = bar("afterMove");
        ds.OnGanttBarMove = [this](TPMXGanttBar *, int, TDateTime, bool &) { ++count["ganttMove"]; };
        ds.OnBeforeBarResize = before("beforeResize");
        ds.OnAfterBarResize = bar("afterResize");
        ds.OnBarResize = [this](TPMXGanttBar *, double, int, bool, bool &) { ++count["barResize"]; };
        ds.OnBeforeConnectionAdd = beforeLink("beforeConnAdd");
        ds.OnAfterConnectionAdd = link("afterConnAdd");
        ds.OnBeforeConnectionDelete = beforeLink("beforeConnDelete");
        ds.OnAfterConnectionDelete = link("afterConnDelete");
    }
    std::map<std::string, int> count;
};

} // namespace

TEST(ControllerEvents, EachEventFiresOnceByMethodAndByMouse)
{
    using Counts = std::map<std::string, int>;
    struct Case {
        const char *name;
        std::function<void(ControlPlan &, TPMXGanttBar *a, TPMXGanttBar *b)> change;
        Counts fired;
    };
    // a (row 0) is linked to b (row 2); a move takes a's link out and puts
    // it back.
    const Counts move{{"beforeMove", 1}, {"ganttMove", 1}, {"afterMove", 1}, {"beforeConnDelete", 1},
                      {"afterConnDelete", 1}, {"beforeConnAdd", 1}, {"afterConnAdd", 1}};
    const Counts resize{{"beforeResize", 1}, {"barResize", 1}, {"afterResize", 1}};
    const Counts add{{"beforeAdd", 1}, {"afterAdd", 1}};
    const Counts link{{"beforeConnAdd", 1}, {"afterConnAdd", 1}};
    const Case cases[] = {
        {"BarMove", [](ControlPlan &p, TPMXGanttBar *a, TPMXGanttBar *) { p.ds->BarMove(a, kMonday + 2, 1); }, move},
        {"drag", [](ControlPlan &p, TPMXGanttBar *a, TPMXGanttBar *) {
             p.dragTo(centre(a), centre(a) + QPoint(p.colW(), p.top(1) - p.top(0)));
         }, move},
        {"BarResize", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *b) { p.ds->BarResize(b, 1, 0, true); }, resize},
        {"resize drag", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *b) {
             const TRect r = b->getDrawer(vtGanttGraph)->getRect();
             const QPoint from(r.Right - 3, (r.Top + r.Bottom) / 2);
             p.dragTo(from, from + QPoint(p.colW(), 0));
         }, resize},
        {"BarAdd", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *) {
             p.ds->BarAdd(p.ds->objects().make<TPMXTaskBar>(kMonday + 8, kMonday + 9, 1), 1);
         }, add},
        {"Ctrl-press", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *) {
             const QPoint at(p.xOf(kMonday + 8) + 10, p.mid(1));
             p.press(at, Qt::ControlModifier);
             QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
         }, add},
        {"ConnectionAdd", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *b) {
             TPMXGanttBar *c = p.table().getRow(3)->GetBarInRow(0);
             p.ds->ConnectionAdd(p.ds->objects().make<TPMXBarConnection>(b, c, pmxConnFS, &p.doc()));
         }, link},
        {"Shift-drag", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *b) {
             p.dragTo(centre(b), centre(p.table().getRow(3)->GetBarInRow(0)), Qt::ShiftModifier, 6);
         }, link},
        {"BarDelete", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *) {
             p.ds->BarDelete(p.table().getRow(3)->GetBarInRow(0));
         }, Counts{{"beforeDelete", 1}, {"afterDelete", 1}}},
        {"Delete key", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *) {
             p.hover(centre(p.table().getRow(3)->GetBarInRow(0)));
             p.key(Qt::Key_Delete);
         }, Counts{{"beforeDelete", 1}, {"afterDelete", 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControlPlan p(4);
        TPMXGanttBar *a = p.addBar(0, kMonday + 1, kMonday + 2);
        TPMXGanttBar *b = p.addBar(2, kMonday + 4, kMonday + 6);
        p.addBar(3, kMonday + 10, kMonday + 11);
        p.doc().addConnection(p.ds->objects().make<TPMXBarConnection>(a, b, pmxConnFS, &p.doc()));
        p.w->Paint();
        EventCounts events(*p.ds);
        c.change(p, a, b);
        EXPECT_EQ(p.undo().UndoOperationCount(), 1);
        EXPECT_EQ(events.count, c.fired);
    }
}

// ---------------------------------------------------------------------------
// Export

TEST(ControllerExport, PaintToBitmapSizesTheImageByRowsAndDates)
{
    ControlPlan p;
    p.addBar(1, kMonday + 1, kMonday + 3);
    TBitmap bmp;
    p.w->PaintToBitmap(&bmp, 0, 1, kMonday, kMonday + 5);
    const int tableTop = p.doc().GetTableStartY();
    EXPECT_EQ(bmp.Height(), tableTop + p.table().getRowHeight(0) + p.table().getRowHeight(1));
    const int treePart = p.doc().tree()->getCellWidth(0) + p.doc().getTreeStartX();
    EXPECT_EQ(bmp.Width(), treePart + 5 * p.colW());
    // The control's own state is back.
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday);
    EXPECT_EQ(p.table().scrolledLines(), 0);
}

TEST(ControllerExport, WeekModeCountsWeeksAndTheFilesAreWritten)
{
    ControlPlan p;
    p.ds->Calendar()->SetTimeMode(tmWeek);
    TBitmap bmp;
    p.w->PaintToBitmap(&bmp, 0, 0, kMonday, kMonday + 8);
    const int treePart = p.doc().tree()->getCellWidth(0) + p.doc().getTreeStartX();
    EXPECT_EQ(bmp.Width(), treePart + 2 * p.colW());

    QTemporaryDir dir;
    const QString bmpFile = dir.filePath(QStringLiteral("chart.bmp"));
    const QString jpgFile = dir.filePath(QStringLiteral("chart.jpg"));
    ASSERT_TRUE(p.w->SaveToBitmap(bmpFile, pf24bit, 0, 2, kMonday, kMonday + 30));
    ASSERT_TRUE(p.w->SaveToJpeg(jpgFile, pf24bit, 80, 0, 2, kMonday, kMonday + 30));
    QImage a(bmpFile), b(jpgFile);
    EXPECT_FALSE(a.isNull());
    EXPECT_EQ(a.size(), b.size());
    // The busy cursor of the export is taken back.
    EXPECT_EQ(pmxScreenCursor().value, crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------------------
// Editing

namespace {

// Editors registered for task bars while a test runs. The non-modal one
// answers, when finished, an operation that moves the bar one day on.
int gFinishCalls = 0;
class LaterEditor : public TPMXObjectEditor {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override
    {
        bar = static_cast<TPMXGanttBar *>(obj);
        return nullptr;
    }
    std::unique_ptr<TPMXOperation> FinishEditing() override
    {
        ++gFinishCalls;
        return std::make_unique<TPMXBarAssignTimeOperation>(controllerDocument(), bar, bar->getStartDate() + 1,
                                                            bar->getEndDate() + 1);
    }
    bool IsModal() override { return false; }
    TPMXGanttBar *bar = nullptr;
};
class ModalLaterEditor : public TPMXObjectEditor {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override
    {
        auto *bar = static_cast<TPMXGanttBar *>(obj);
        return std::make_unique<TPMXBarAssignTimeOperation>(controllerDocument(), bar, bar->getStartDate() + 1,
                                                            bar->getEndDate() + 1);
    }
    bool IsModal() override { return true; }
};

struct RegisteredEditor {
    explicit RegisteredEditor(TClassPMXObjectEditor e)
    {
        EditorsRegistry().RegisterEditor(&TPMXTaskBar::staticClassInfo(), e);
    }
    ~RegisteredEditor() { EditorsRegistry().UnregisterEditor(&TPMXTaskBar::staticClassInfo()); }
};

} // namespace

TEST(ControllerEdit, DoubleClickOpensANonModalEditorAndEscRecordsItsChange)
{
    RegisteredEditor reg(pmxEditorClass<LaterEditor>());
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    std::vector<TPMXGanttObject *> started, finished;
    p.w->OnObjectStartEditing = [&](TPMXGanttObject *o) { started.push_back(o); };
    p.w->OnObjectFinishEditing = [&](TPMXGanttObject *o) { finished.push_back(o); };
    p.hover(centre(bar) - QPoint(0, 1));
    QTest::mouseDClick(p.w.get(), Qt::LeftButton, Qt::NoModifier, centre(bar));
    EXPECT_EQ(p.w->state(), editingObject);
    EXPECT_EQ(p.w->EditedObject(), bar);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(finished.empty());

    gFinishCalls = 0;
    p.key(Qt::Key_Escape);
    EXPECT_EQ(gFinishCalls, 1);
    EXPECT_EQ(p.w->state(), simplyMoving);
    EXPECT_EQ(p.w->ActiveEditor(), nullptr);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], bar);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
}

TEST(ControllerEdit, AModalEditorsChangeIsRecordedAndTheNextEventIsSwallowed)
{
    RegisteredEditor reg(pmxEditorClass<ModalLaterEditor>());
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    p.hover(centre(bar) - QPoint(0, 1));
    p.hover(centre(bar));
    p.w->DblClick();
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
    EXPECT_EQ(p.undo().UndoOperationCount(), 1);
    EXPECT_EQ(p.w->state(), ignoringSymbol);
    // The next press only returns to simplyMoving: no drag starts.
    QTest::mousePress(p.w.get(), Qt::LeftButton, Qt::NoModifier, centre(bar));
    EXPECT_EQ(p.w->state(), simplyMoving);
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, centre(bar));
}

TEST(ControllerEdit, OnInvokeEditorCanRefuse)
{
    RegisteredEditor reg(pmxEditorClass<ModalLaterEditor>());
    ControlPlan p;
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    p.w->OnInvokeEditor = [](TPMXGanttObject *, bool &allow) { allow = false; };
    p.hover(centre(bar) - QPoint(0, 1));
    p.w->DblClick();
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
    EXPECT_EQ(p.w->state(), simplyMoving);
}

TEST(ControllerBinding, ADestroyedDataSourceLeavesTheControl)
{
    auto ds = std::make_unique<TPMXDataSource>();
    TestControl c;
    c.resize(600, 300);
    c.setDataSource(ds.get());
    ASSERT_EQ(c.DataSource(), ds.get());
    ds.reset();
    EXPECT_EQ(c.DataSource(), nullptr);
    EXPECT_FALSE(c.DocScroller()->isVisible());
    c.Paint();
}

// ---------------------------------------------------------------------------
// The tree side

TEST(ControllerTree, ClickInTheTreeFocusesTheRowAndShiftClickSelectsFromRowZero)
{
    ControlPlan p(5);
    TPMXTreeGrid *tree = p.doc().tree();
    const int x = p.doc().getVerticalResizePaneSize() + 60;
    std::vector<TPMXGanttObject *> focusEvents;
    p.w->OnRowFocus = [&](TPMXGanttObject *s) { focusEvents.push_back(s); };

    p.hover(QPoint(x, p.mid(3) - 1));
    p.hover(QPoint(x, p.mid(3)));
    ASSERT_NE(dynamic_cast<TPMXTreeCell *>(p.w->PointedObject()), nullptr);
    QTest::mousePress(p.w.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x, p.mid(3)));
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x, p.mid(3)));
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(tree->getRow(r)->selected(), r <= 3) << r;
    EXPECT_TRUE(focusEvents.empty());

    p.press(QPoint(x, p.mid(2)));
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x, p.mid(2)));
    ASSERT_NE(tree->focusedRow(), nullptr);
    EXPECT_EQ(tree->focusedRow()->rowIndex(), 2);
    // The event names the row focused before the press (none here).
    ASSERT_EQ(focusEvents.size(), 1u);
    EXPECT_EQ(focusEvents[0], nullptr);
    EXPECT_EQ(p.w->state(), simplyMoving);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
}

TEST(ControllerKeys, PageDownScrollsTheLastRowIntoView)
{
    ControlPlan p(14);
    TPMXTreeGrid *tree = p.doc().tree();
    tree->focus(0);
    p.key(Qt::Key_PageDown);
    EXPECT_EQ(tree->focusedRow()->rowIndex(), 13);
    EXPECT_GT(p.table().scrolledLines(), 0);
    int bottom = p.doc().tree()->header()->height();
    for (int r = p.table().scrolledLines(); r <= 13; ++r)
        bottom += p.table().getRowHeight(r) + 1;
    EXPECT_LT(bottom, p.w->height());
    p.key(Qt::Key_PageUp);
    EXPECT_EQ(p.table().scrolledLines(), 0);
}

// The rows start below the time scales, which may be taller than the tree's
// header, and the time scrollbar covers the bottom of the control: Page Down
// and Down onto the last row show it whole on the screen, its bottom grid
// line above the scrollbar, whatever the control's height.
TEST(ControllerKeys, TheLastRowReachedByPageDownOrDownIsWhollyOnTheScreen)
{
    struct Case {
        int height;
        Qt::Key key;
    };
    const Case cases[] = {{400, Qt::Key_PageDown}, {400, Qt::Key_Down}, {300, Qt::Key_PageDown},
                          {457, Qt::Key_Down},     {617, Qt::Key_PageDown}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << (c.key == Qt::Key_Down ? ", Down" : ", Page Down"));
        ControlPlan p(30);
        auto *weeks = p.ds->objects().make<TPMXTimeScale>();
        weeks->setParent(&p.doc());
        weeks->setRelativeTM(1);
        weeks->SetHeight(18);
        p.doc().InsertScale(0, weeks);
        ASSERT_GT(p.doc().GetTableStartY(), p.doc().tree()->header()->height());
        for (int r = 0; r < p.table().countRows(); ++r)
            p.table().getRow(r)->setHeight(28);
        p.w->resize(700, c.height);
        p.w->Paint();
        TPMXTreeGrid *tree = p.doc().tree();
        const int last = tree->rowsCount() - 1;
        tree->focus(c.key == Qt::Key_Down ? last - 1 : 0);
        p.key(c.key);
        ASSERT_EQ(tree->focusedRow()->rowIndex(), last);

        const int top = p.table().getRowStartY(last);
        const int bottomLine = top + p.table().getRowHeight(last);
        EXPECT_LT(bottomLine, c.height - scrollBarExtentForTests) << "above the time scrollbar";
        EXPECT_GE(top, p.doc().GetTableStartY());
        // On the screen: the cell's frame at the row's top and at its bottom,
        // the row's colour between them.
        QImage screen;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(p.w->winId()).toImage();
            return screen.size() == p.w->size();
        })) << "the window is on the screen at its new size";
        const int x = p.doc().getVerticalResizePaneSize() + 30;
        const QRgb frame = screen.pixel(x, top);
        EXPECT_EQ(screen.pixel(x, bottomLine), frame) << "the bottom grid line is painted";
        EXPECT_NE(screen.pixel(x, (top + bottomLine) / 2), frame);
    }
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
