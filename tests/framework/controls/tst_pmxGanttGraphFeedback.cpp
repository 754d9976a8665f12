// What a gesture on the Gantt chart control shows on the screen, read from
// the window's screen between the moves: the outline of a drag, a resize
// and a column handle while it runs, the red marks of linking and deleting,
// and what a click leaves when it ends (no box left behind, a collapse box
// toggled at the first click).

#include "GanttWindow.h"

#include "pmxBarConnection.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxUndoRedoStack.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tarveno;

// ---- what a gesture shows on the screen while it runs -----------------------

namespace {

enum class Ink { Black, Red, Green, LightGreen };

bool inked(QRgb p, Ink ink)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    switch (ink) {
    case Ink::Black: return r < 64 && g < 64 && b < 64;
    case Ink::Red: return r > 200 && g < 64 && b < 64;
    case Ink::Green: return r < 40 && g > 100 && g < 160 && b < 40;
    case Ink::LightGreen: return r == 0x90 && g == 0xff && b == 0x90;
    }
    return false;
}

// The pixels of one ink on the frame of r (the frame lies inside the box:
// [Left, Right) x [Top, Bottom)), and the frame's length.
int framePixels(const QImage &img, const TRect &r, Ink ink)
{
    if (!img.rect().contains(TRectToQRect(r)))
        return framePixels(img, QRectToTRect(img.rect().intersected(TRectToQRect(r))), ink);
    int n = 0;
    for (int x = r.Left; x < r.Right; ++x)
        n += int(inked(img.pixel(x, r.Top), ink)) + int(inked(img.pixel(x, r.Bottom - 1), ink));
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        n += int(inked(img.pixel(r.Left, y), ink)) + int(inked(img.pixel(r.Right - 1, y), ink));
    return n;
}
int frameLength(const TRect &r) { return 2 * r.Width() + 2 * std::max(0, r.Height() - 2); }

// The frame of r looks as it did in `before`, pixel for pixel.
bool frameAsBefore(const QImage &now, const QImage &before, const TRect &r)
{
    if (!now.rect().contains(TRectToQRect(r)))
        return frameAsBefore(now, before, QRectToTRect(now.rect().intersected(TRectToQRect(r))));
    for (int x = r.Left; x < r.Right; ++x)
        if (now.pixel(x, r.Top) != before.pixel(x, r.Top) || now.pixel(x, r.Bottom - 1) != before.pixel(x, r.Bottom - 1))
            return false;
    for (int y = r.Top; y < r.Bottom; ++y)
        if (now.pixel(r.Left, y) != before.pixel(r.Left, y) || now.pixel(r.Right - 1, y) != before.pixel(r.Right - 1, y))
            return false;
    return true;
}

TRect shifted(const TRect &r, int dx, int dy) { return TRect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy); }
TRect grownBy(const TRect &r, int by) { return TRect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by); }

} // namespace

// A bar dragged in steps: between the moves the window shows the dotted
// outline where the bar would go (its rectangle grown by shiftOutline,
// moved with the pointer), black over a place that takes it and red over one
// where another bar stands, and the chart again where the outline was.
TEST(GanttGraph, TheDragOutlineIsOnTheScreenBetweenMoves)
{
    GanttWindow w;
    w.graph->setSnapToCell(true);
    TPMXTaskBar *bar = w.addBar(0, kMonday + 1, kMonday + 3);
    w.addBar(1, kMonday + 6, kMonday + 9); // the place below, three columns on
    w.settle();
    const TRect r = w.rectOf(bar);
    const TRect first = grownBy(r, shiftOutline);
    TPMXGanttTable *tab = w.ds->Table();
    const int rowStep = tab->getRowStartY(1) - tab->getRowStartY(0);
    const QPoint from = GanttWindow::centre(r);
    // The chart as the press leaves it (a click focuses the bar's row),
    // with the pointer off the bar (a bar under the pointer is highlighted
    // until the press).
    w.moveTo(from);
    w.press(from);
    w.release(from);
    w.moveTo(QPoint(from.x(), tab->getRowStartY(2) + 2));
    const QImage before = screenOf(w.window);
    ASSERT_LT(framePixels(before, first, Ink::Black), frameLength(first) / 8);

    w.moveTo(from);
    w.press(from);
    QImage now = screenOf(w.window);
    EXPECT_GE(framePixels(now, first, Ink::Black), frameLength(first) / 4) << "the outline shown at the press";

    auto *gv = static_cast<TPMXGanttView *>(w.graph->View());
    // Along the row: black, and the place it left is the chart again.
    TRect last = first;
    for (int dx = 5; dx <= 20; dx += 5) {
        w.moveTo(from + QPoint(dx, 0));
        const TRect expected = shifted(first, dx, 0);
        ASSERT_EQ(gv->OutlinedRect(), expected);
        now = screenOf(w.window);
        EXPECT_GE(framePixels(now, expected, Ink::Black), frameLength(expected) / 4) << "dx " << dx;
        EXPECT_EQ(framePixels(now, expected, Ink::Red), 0) << "dx " << dx;
        // The old left edge column, outside the new outline, is the chart again.
        for (int y = last.Top; y < last.Bottom; ++y)
            ASSERT_EQ(now.pixel(last.Left, y), before.pixel(last.Left, y)) << "dx " << dx << " y " << y;
        last = expected;
    }
    // Down onto the other bar's dates: red.
    const int dxBar = 5 * w.colW();
    for (int step = 1; step <= 4; ++step)
        w.moveTo(from + QPoint(20 + (dxBar - 20) * step / 4, rowStep * step / 4));
    const TRect onBar = shifted(first, dxBar, rowStep);
    ASSERT_EQ(gv->OutlinedRect(), onBar);
    now = screenOf(w.window);
    EXPECT_GE(framePixels(now, onBar, Ink::Red), frameLength(onBar) / 4);
    EXPECT_EQ(framePixels(now, onBar, Ink::Black) > frameLength(onBar) / 4, false);
    EXPECT_TRUE(frameAsBefore(now, before, first)) << "the first place shows the chart again";

    // Back to the free row: black again; a refused drop changes nothing.
    w.moveTo(from + QPoint(dxBar, 0));
    now = screenOf(w.window);
    EXPECT_GE(framePixels(now, shifted(first, dxBar, 0), Ink::Black), frameLength(first) / 4);
    EXPECT_TRUE(frameAsBefore(now, before, onBar)) << "the red place shows the chart again";
    w.release(from + QPoint(dxBar, 0));
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 6);
}

// A resize from the right end: the outline's right edge follows the pointer
// on the screen, its left edge stays, and where the edge was the chart shows
// again.
TEST(GanttGraph, TheResizeOutlineIsOnTheScreenBetweenMoves)
{
    GanttWindow w;
    TPMXTaskBar *bar = w.addBar(0, kMonday + 1, kMonday + 3);
    w.settle();
    const TRect r = w.rectOf(bar);
    const TRect first = grownBy(r, shiftOutline);
    const QPoint from(r.Right - 2, (r.Top + r.Bottom) / 2);
    w.moveTo(from);
    w.press(from);
    w.release(from);
    w.moveTo(QPoint(from.x(), w.ds->Table()->getRowStartY(2) + 2));
    const QImage before = screenOf(w.window);
    w.moveTo(from);
    w.press(from);
    ASSERT_EQ(w.graph->state(), resizingObject);
    auto *gv = static_cast<TPMXGanttView *>(w.graph->View());
    for (int step = 1; step <= 10; ++step) {
        const int dx = 2 * w.colW() * step / 10;
        w.moveTo(from + QPoint(dx, 0));
        TRect expected = first;
        expected.Right += dx;
        expected.Bottom = std::max(first.Top + 10, first.Bottom);
        ASSERT_EQ(gv->OutlinedRect(), expected);
        const QImage now = screenOf(w.window);
        EXPECT_GE(framePixels(now, expected, Ink::Black), frameLength(expected) / 4) << "dx " << dx;
        // The right edge where the resize began: the chart between top and bottom.
        for (int y = first.Top + 1; y < first.Bottom - 1; ++y)
            ASSERT_EQ(now.pixel(first.Right - 1, y), before.pixel(first.Right - 1, y)) << "dx " << dx << " y " << y;
    }
    w.release(from + QPoint(2 * w.colW(), 0));
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 5);
}

// A column border of the tree: its green dotted outline at the press, the
// light green one following the pointer, the border where it was.
TEST(GanttGraph, TheColumnHandleOutlineIsOnTheScreenBetweenMoves)
{
    GanttWindow w;
    w.settle();
    TPMXTreeHeaderCell *col = w.ds->Tree()->header()->getHeaderCell(0);
    ASSERT_NE(col, nullptr);
    const TPMXTreeHeaderCellResizer *r = col->resizer();
    ASSERT_NE(r, nullptr);
    ASSERT_GT(r->height(), 0);
    const QPoint border(r->topX(), r->topY() + r->height() / 2);
    const TRect first(r->topX() - 1, r->topY(), r->topX() + 1, r->topY() + r->height());
    const QImage before = screenOf(w.window);
    w.moveTo(border);
    w.press(border);
    QImage now = screenOf(w.window);
    EXPECT_GE(framePixels(now, first, Ink::Green), frameLength(first) / 4);
    for (int dx = 5; dx <= 20; dx += 5) {
        w.moveTo(border + QPoint(dx, 0));
        now = screenOf(w.window);
        const TRect expected = shifted(first, dx, 0);
        EXPECT_GE(framePixels(now, expected, Ink::LightGreen), frameLength(expected) * 3 / 4) << "dx " << dx;
        EXPECT_TRUE(frameAsBefore(now, before, first)) << "dx " << dx;
    }
    w.release(border + QPoint(20, 0));
}

// ---- what a gesture leaves on the screen when it ends -------------------------

// The collapse box of a group row answers the first click on it, whatever
// row had the focus (the repaint of the focus change that the press makes
// must not drop the box it pressed); the screen shows the plus sign after
// the click and the minus sign again after the next one.
TEST(GanttGraph, OneClickOnACollapseBoxTogglesItsGroupWhateverHadTheFocus)
{
    struct Case {
        const char *what;
        int focused; // -1: none
    };
    for (const Case &c : {Case{"no row focused", -1}, Case{"another row focused", 2}, Case{"its row focused", 0}}) {
        SCOPED_TRACE(c.what);
        GanttWindow w;
        ASSERT_TRUE(w.ds->RowChildInsert(0));
        w.settle();
        TPMXTreeGrid *tree = w.ds->Tree();
        if (c.focused >= 0)
            tree->focus(c.focused);
        w.graph->Paint();
        TPMXTreeNode *group = tree->findNodeByIndex(0);
        ASSERT_TRUE(group && group->hasChildren());
        auto *box = dynamic_cast<TPMXExpanderDrawer *>(group->expander()->getDrawer(vtGanttGraph));
        ASSERT_TRUE(box && box->centerX >= 0);
        const QPoint centre(box->centerX, box->centerY);
        const QPoint plusStroke(box->centerX, box->centerY - 2);
        const QRgb minusInk = screenOf(w.window).pixel(centre - QPoint(2, 0));
        ASSERT_NE(screenOf(w.window).pixel(plusStroke), minusInk) << "open: a minus sign";

        w.moveTo(centre);
        w.press(centre);
        w.release(centre);
        EXPECT_TRUE(group->collapsed());
        EXPECT_EQ(screenOf(w.window).pixel(plusStroke), minusInk) << "collapsed: a plus sign";
        EXPECT_EQ(w.undoCount(), 1) << "the click is one step";

        w.moveTo(centre);
        w.press(centre);
        w.release(centre);
        EXPECT_FALSE(group->collapsed());
        EXPECT_NE(screenOf(w.window).pixel(plusStroke), minusInk);
    }
}

// A plain click on a column header or a row selector leaves the chart as
// the control draws it anew: the box its press showed is gone.
TEST(GanttGraph, AClickOnAHeaderOrARowSelectorLeavesNoBoxBehind)
{
    struct Case {
        const char *what;
        std::function<QPoint(TPMXDataSource *)> place;
    };
    const Case cases[] = {
        {"a column header",
         [](TPMXDataSource *ds) {
             // The column's handle, above the first row.
             TPMXTreeGrid *tree = ds->Tree();
             const int x = tree->cellStart(0) + tree->getCellWidth(0) / 2;
             for (int y = 0; y < ds->root()->GetTableStartY(); ++y)
                 if (dynamic_cast<TPMXHeaderHalo *>(ds->root()->getDrawer(vtGanttGraph)->locateObject(x, y)))
                     return QPoint(x, y + 3);
             return QPoint(-1, -1);
         }},
        {"a row selector",
         [](TPMXDataSource *ds) {
             return GanttWindow::centre(
                 ds->Tree()->rowsResizePane()->GetRowSelector(1)->getDrawer(vtGanttGraph)->getRect());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GanttWindow w;
        w.settle();
        const QPoint at = c.place(w.ds);
        ASSERT_GE(at.x(), 0);
        w.moveTo(at);
        w.press(at);
        w.release(at);
        const QImage shown = screenOf(w.window);
        w.graph->Paint();
        EXPECT_TRUE(shown == screenOf(w.window)) << "a box stays where the click was";
    }
}

// The red marks of a connection being drawn and of a hovered connection go
// with the gesture: a Shift-drag that makes no link leaves its origin
// unframed, the target under the pointer is framed while the pointer is on
// it, and Delete on a connection leaves neither bar framed, nor does its
// undo bring it back drawn red.
TEST(GanttGraph, TheRedMarksOfLinkingAndDeletingGoWithTheGesture)
{
    GanttWindow w;
    TPMXTaskBar *a = w.addBar(0, kMonday + 1, kMonday + 2);
    TPMXTaskBar *b = w.addBar(2, kMonday + 4, kMonday + 6);
    w.settle();
    const TRect ra = w.rectOf(a), rb = w.rectOf(b);
    const TRect frameA = grownBy(ra, 2), frameB = grownBy(rb, 2);
    const QPoint off(GanttWindow::centre(rb).x() + 120, w.ds->Table()->getRowStartY(1) + 4);
    const auto framed = [&w](const TRect &f) { return framePixels(screenOf(w.window), f, Ink::Red) > frameLength(f) / 8; };

    // Shift-drag from A to empty space: no link, no frame left on A.
    w.dragBy(GanttWindow::centre(ra), off.x() - GanttWindow::centre(ra).x(), off.y() - GanttWindow::centre(ra).y(),
             Qt::ShiftModifier);
    w.moveTo(off + QPoint(0, 2));
    ASSERT_EQ(w.ds->root()->findConnection(a, b, -1), nullptr);
    EXPECT_FALSE(framed(frameA)) << "the origin of a link not made stays framed";

    // Shift-drag from A onto B: B is framed while the pointer is on it.
    const QPoint from = GanttWindow::centre(ra), to = GanttWindow::centre(rb);
    w.moveTo(from);
    w.press(from, Qt::ShiftModifier);
    for (int i = 1; i <= 8; ++i)
        w.moveTo(from + (to - from) * i / 8);
    EXPECT_TRUE(framed(frameB)) << "the target under the pointer is not marked";
    w.release(to, Qt::ShiftModifier);
    w.moveTo(off);
    TPMXBarConnection *link = w.ds->root()->findConnection(a, b, -1);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(framed(frameA));
    EXPECT_FALSE(framed(frameB));

    // Delete on the connection, then undo.
    auto *cd = dynamic_cast<TPMXBarConnectionDrawer *>(link->getDrawer(vtGanttGraph));
    ASSERT_TRUE(cd && !cd->segments.empty());
    const TPMXSegment s = cd->segments[cd->segments.size() / 2];
    const QPoint onLink((s.Left + s.Right) / 2, (s.Top + s.Bottom) / 2);
    w.moveTo(onLink);
    ASSERT_EQ(w.graph->PointedObject(), link);
    QTest::keyClick(w.graph, Qt::Key_Delete);
    ASSERT_EQ(w.ds->root()->findConnection(a, b, -1), nullptr);
    w.moveTo(off);
    EXPECT_FALSE(framed(frameA)) << "the deleted connection's bars stay framed";
    EXPECT_FALSE(framed(frameB));
    ASSERT_TRUE(w.ds->UndoRedoStack().undo());
    w.graph->Paint();
    const QImage back = screenOf(w.window);
    int red = 0;
    for (const TPMXSegment &seg : cd->segments)
        red += int(inked(back.pixel((seg.Left + seg.Right) / 2, (seg.Top + seg.Bottom) / 2), Ink::Red));
    EXPECT_EQ(red, 0) << "the connection came back drawn red";
}
