// The chart controller's navigation on the offscreen platform: keys that
// move the focused row and the selection, the wheel and the scrollbars that
// scroll the rows, the dates and the tree, and clicks into the tree.

#include "ControllerPlan.h"

#include "pmxTaskBar.h"
#include "pmxTimeScale.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarveno;

namespace {

// The height of the time scrollbar, in pixels.
constexpr int scrollBarExtentForTests = 17;

} // namespace

// ---------------------------------------------------------------------------
// Keyboard navigation

TEST(ControllerKeys, ArrowsAndPageKeysMoveTheFocusedRow)
{
    ControlPlan p(6);
    TPMXTreeGrid *tree = p.doc().tree();
    std::vector<TPMXGanttObject *> focusEvents;
    // Records the row named by each focus event, so that the events can be checked as well as the
    // tree's own focused row.
    p.w->OnRowFocus = [&](TPMXGanttObject *s) { focusEvents.push_back(s); };
    tree->focus(1);
    auto focused = [&] { return tree->focusedRow() ? tree->focusedRow()->rowIndex() : -1; };

    p.key(Qt::Key_Down);
    EXPECT_EQ(focused(), 2);
    p.key(Qt::Key_Up);
    p.key(Qt::Key_Up);
    EXPECT_EQ(focused(), 0);
    // Row 0 is the first, so a further Up leaves the focus where it is instead of clearing it or
    // wrapping round to row 5.
    p.key(Qt::Key_Up);
    EXPECT_EQ(focused(), 0);
    // One Page Down crosses the whole plan, from row 0 to row 5, and the Down after it has nowhere
    // left to go.
    p.key(Qt::Key_PageDown);
    EXPECT_EQ(focused(), 5);
    p.key(Qt::Key_Down);
    EXPECT_EQ(focused(), 5);
    p.key(Qt::Key_PageUp);
    EXPECT_EQ(focused(), 0);
    ASSERT_FALSE(focusEvents.empty());
    // The last key moved the focus from row 5 to row 0 and the event names row 0: after a key it
    // is the newly focused row, while a click in the tree reports the row focused before.
    EXPECT_EQ(focusEvents.back(), tree->getRow(0));
    // Moving the focus is no change of the plan, so Ctrl+Z must find nothing to take back here.
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
}

TEST(ControllerKeys, DownSkipsHiddenRows)
{
    ControlPlan p(5);
    TPMXTreeGrid *tree = p.doc().tree();
    tree->getRow(2)->setHidden(true);
    // With row 2 hidden the next row in sight is 3; stopping at index 2 would put the focus on a
    // row the user cannot see.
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
    // The row the selection starts from is taken in too: one Shift+Down from row 1 selects rows 1
    // and 2.
    p.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(tree->getRow(1)->selected());
    EXPECT_TRUE(tree->getRow(2)->selected());
    EXPECT_FALSE(tree->getRow(3)->selected());
    p.key(Qt::Key_Down, Qt::ShiftModifier);
    // The press before this one takes in row 3, the last row; this one finds no row below, so the
    // count stays at 3.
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
    // A drag of one column's width is one day: the bar goes from kMonday + 1 to kMonday + 2, and
    // these two dates tell undo from redo below.
    p.dragTo(from, from + QPoint(p.colW(), 0));
    ASSERT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
    p.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    p.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 2);
}

TEST(ControllerKeys, PageDownScrollsTheLastRowIntoView)
{
    ControlPlan p(14);
    TPMXTreeGrid *tree = p.doc().tree();
    tree->focus(0);
    p.key(Qt::Key_PageDown);
    EXPECT_EQ(tree->focusedRow()->rowIndex(), 13);
    EXPECT_GT(p.table().scrolledLines(), 0);
    // Adds up where the last row ends: the header, then the rows from the first one not scrolled
    // away down to row 13, with one pixel of grid line after each.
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
        // A second scale above the first makes the time scales taller than the tree's header. The
        // assertion below makes sure of it: were the two equal, measuring from the wrong one would
        // go unnoticed.
        auto *weeks = p.ds->objects().make<TPMXTimeScale>();
        weeks->setParent(&p.doc());
        weeks->setRelativeTM(1);
        weeks->SetHeight(18);
        p.doc().InsertScale(0, weeks);
        ASSERT_GT(p.doc().GetTableStartY(), p.doc().tree()->header()->height());
        // Thirty rows of 28 pixels need at least 840, more than the tallest control here (617), so
        // the last row has to be scrolled to at every height tried.
        for (int r = 0; r < p.table().countRows(); ++r)
            p.table().getRow(r)->setHeight(28);
        p.w->resize(700, c.height);
        p.w->Paint();
        TPMXTreeGrid *tree = p.doc().tree();
        const int last = tree->rowsCount() - 1;
        // Down moves by one row and so starts just above the last one; Page Down has to cover the
        // whole plan from row 0.
        tree->focus(c.key == Qt::Key_Down ? last - 1 : 0);
        p.key(c.key);
        ASSERT_EQ(tree->focusedRow()->rowIndex(), last);

        // Read after the key, since the row's start depends on how far the table is scrolled.
        const int top = p.table().getRowStartY(last);
        const int bottomLine = top + p.table().getRowHeight(last);
        // In a control 400 pixels high the scrollbar begins at 383, so the bottom line must lie at
        // 382 or above.
        EXPECT_LT(bottomLine, c.height - scrollBarExtentForTests) << "above the time scrollbar";
        EXPECT_GE(top, p.doc().GetTableStartY());
        // On the screen: the cell's frame at the row's top and at its bottom,
        // the row's colour between them.
        QImage screen;
        // The window system may apply the resize later, and an older picture would put the pixels
        // read below in the wrong place. The sizes agree at a device pixel ratio of 1, as the
        // image is measured in device pixels and the widget is not.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(p.w->winId()).toImage();
            return screen.size() == p.w->size();
        })) << "the window is on the screen at its new size";
        const int x = p.doc().getVerticalResizePaneSize() + 30;
        // The frame's colour is taken from the row's top line, so the test does not depend on a
        // particular colour.
        const QRgb frame = screen.pixel(x, top);
        EXPECT_EQ(screen.pixel(x, bottomLine), frame) << "the bottom grid line is painted";
        // Without a different colour between the two lines, the comparison above would also hold
        // on a blank area.
        EXPECT_NE(screen.pixel(x, (top + bottomLine) / 2), frame);
    }
}


// ---------------------------------------------------------------------------
// Scrolling

TEST(ControllerScroll, WheelScrollsTheRowsByOneLine)
{
    ControlPlan p(5);
    const QPoint at(p.xOf(kMonday + 3), p.mid(1));
    // A wheel notch is 120 in the angle delta, negative when turned towards the user, which
    // scrolls down. The pixel delta is left empty.
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(at), p.w->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(p.w.get(), &e);
    };
    wheel(-120);
    EXPECT_EQ(p.table().scrolledLines(), 1);
    // The thumb's position is not the line number: one line out of five rows stands at 20, as 100
    // / 5.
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
    // A page is eight days here, from kMonday + 1 to kMonday + 9, against one day for a single
    // step.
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
    // Three times the visible width gives the tree something to scroll, without which its
    // scrollbar would not be enabled.
    d.tree()->header()->getHeaderCell(0)->setWidth(d.getTreeWidth() * 3);
    p.w->Paint();
    TPMXScrollBar *sb = p.w->TreeScroller();
    ASSERT_TRUE(sb->isVisible() && sb->isEnabled()) << "the tree is wider than its area";
    ASSERT_EQ(sb->Position(), 0);
    ASSERT_EQ(d.getTreeStartX(), 0);

    // The point lies 25 pixels in from the right end, between the thumb at 0 and the arrow button,
    // so the click is a page step and not a line step.
    QTest::mouseClick(sb, Qt::LeftButton, Qt::NoModifier, QPoint(sb->width() - 25, sb->height() / 2));
    ASSERT_EQ(sb->Position(), sb->LargeChange());
    const double aw = d.getTreeActualWidth();
    const double tw = d.getTreeWidth();
    // The start moves left as the thumb moves right, hence the minus. With an actual width of 300,
    // a visible width of 150 and a step of 10, the range is 300 - 100 = 200 and the start goes to
    // -20.
    const int expected = -int(std::nearbyint((aw - tw / 1.5) * sb->LargeChange() / 100.0));
    // Were the expected offset 0, the next check would pass for a tree that never moved.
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
    // A step of the horizontal scrollbar arrives as scLineDown too. With the handler set, the
    // start date stays at kMonday: the control leaves the scrolling to the application.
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
    // QRect's bottom is the last row of pixels inside the rectangle, so one is added to compare it
    // with the height.
    EXPECT_EQ(g.bottom() + 1, p.w->height());
    // The chart gets the width that the tree and the vertical scrollbar leave over.
    EXPECT_EQ(p.table().width(), p.w->width() - p.doc().getTreeWidth() - p.w->VerticalScroller()->width());
    p.w->setDataSource(nullptr);
    EXPECT_FALSE(p.w->DocScroller()->isVisible());
    EXPECT_FALSE(p.w->VerticalScroller()->isVisible());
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
    // The second move, one pixel on, leaves the pointer resting on the cell; the press relies on
    // the object found under it, which the assertion checks first.
    p.hover(QPoint(x, p.mid(3)));
    ASSERT_NE(dynamic_cast<TPMXTreeCell *>(p.w->PointedObject()), nullptr);
    QTest::mousePress(p.w.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x, p.mid(3)));
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x, p.mid(3)));
    // No row is focused yet, so the range runs from row 0 to the clicked row 3, and row 4 stays
    // out.
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(tree->getRow(r)->selected(), r <= 3) << r;
    // Shift+click selects without moving the focus, so the event counted after the plain click
    // below is that click's own.
    EXPECT_TRUE(focusEvents.empty());

    p.press(QPoint(x, p.mid(2)));
    QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x, p.mid(2)));
    ASSERT_NE(tree->focusedRow(), nullptr);
    EXPECT_EQ(tree->focusedRow()->rowIndex(), 2);
    // The event names the row focused before the press (none here).
    ASSERT_EQ(focusEvents.size(), 1u);
    EXPECT_EQ(focusEvents[0], nullptr);
    // After the release the controller is back in its resting state, with no drag begun by the
    // click.
    EXPECT_EQ(p.w->state(), simplyMoving);
    EXPECT_EQ(p.undo().UndoOperationCount(), 0);
}
