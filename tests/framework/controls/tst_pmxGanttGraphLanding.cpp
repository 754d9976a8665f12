// Gestures on the Gantt chart control that land where the pointer went,
// not where its path or the chart's edge took them: a new link repairs the
// same whatever path the pointer took, a left-edge resize at the chart's
// first columns lands on the day under the pointer's travel (the chart
// scrolls only once the pointer is over the tree), the tree shows the
// plan's dates while a link is drawn over a row, and a bar loses its hover
// mark when the pointer leaves the chart in one jump.

#include "GanttWindow.h"

#include "pmxBarConnection.h"
#include "pmxChartGrid.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxTreeAutoCellStartDate.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tarveno;

namespace {

void allDaysWork(GanttWindow &w)
{
    TPMXDocumentCalendar *cal = w.ds->Calendar();
    for (int i = 0; i < cal->CategoriesCount(); ++i)
        cal->getDateCategory(i)->setWorking(true);
}

// Every day working and a bar from Wednesday to Friday in row 1, the chart
// starting on the Monday before.
TPMXTaskBar *wednesdayBar(GanttWindow &w, bool snapping)
{
    allDaysWork(w);
    w.graph->setSnapToCell(snapping);
    TPMXTaskBar *bar = w.addBar(1, kMonday + 2, kMonday + 5);
    w.settle();
    return bar;
}

// Pointer moves from `at` to `to` in steps of at most `step` pixels.
void glide(GanttWindow &w, QPoint &at, QPoint to, int step = 5)
{
    const QPoint from = at;
    const int n = std::max(1, (to - from).manhattanLength() / step);
    for (int i = 1; i <= n; ++i)
        w.moveTo(from + (to - from) * i / n);
    at = to;
}

// How many pixels of `r` differ between two pictures.
int differing(const QImage &a, const QImage &b, const TRect &r)
{
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(r.Bottom, a.height()); ++y)
        for (int x = std::max(0, r.Left); x < std::min(r.Right, a.width()); ++x)
            n += int(a.pixel(x, y) != b.pixel(x, y));
    return n;
}

} // namespace

// ---- a new link's repair ----------------------------------------------------------

// X leads to P (finish to start); T starts before P ends. A Shift-drag from
// P's right end to T's left end links them, and the repair moves T (only
// T) to P's end: approached from the row below as well as straight along
// T's row, where the gesture's placeholder passed through T's row. Both
// paths leave the same plan on the screen.
TEST(GanttGraphLanding, ANewLinksRepairMovesTheTargetWhateverThePointersPath)
{
    struct Result {
        TDateTime x0, x1, p0, p1, t0, t1;
        QImage screen;
    };
    const auto link = [](bool alongTheRow) {
        GanttWindow w;
        w.ds->RowAppend();
        TPMXTaskBar *x = w.addBar(0, kMonday, kMonday + 2);
        TPMXTaskBar *p = w.addBar(1, kMonday + 2, kMonday + 5);
        TPMXTaskBar *t = w.addBar(2, kMonday + 3, kMonday + 8);
        w.ds->root()->addConnection(w.ds->objects().make<TPMXBarConnection>(x, p, pmxConnFS, w.ds->root()));
        w.settle();
        const TRect rp = w.rectOf(p), rt = w.rectOf(t);
        const QPoint from(rp.Right - 3, (rp.Top + rp.Bottom) / 2);
        const QPoint to(rt.Left + 3, (rt.Top + rt.Bottom) / 2);
        QPoint at = from - QPoint(0, 1);
        w.moveTo(at);
        glide(w, at, from);
        w.press(from, Qt::ShiftModifier);
        if (alongTheRow) {
            glide(w, at, QPoint(from.x(), to.y()));
        } else {
            const int below = rt.Bottom + (rt.Bottom - rt.Top);
            glide(w, at, QPoint(from.x(), below));
            glide(w, at, QPoint(to.x(), below));
        }
        glide(w, at, to);
        w.release(to, Qt::ShiftModifier);
        w.graph->Paint();
        EXPECT_EQ(w.ds->root()->connectionList().size(), 2u);
        EXPECT_EQ(w.undoCount(), 1) << "the link and its repair are one step";
        return Result{x->getStartDate(), x->getEndDate(), p->getStartDate(), p->getEndDate(),
                      t->getStartDate(), t->getEndDate(), screenOf(w.window)};
    };
    for (bool along : {false, true}) {
        SCOPED_TRACE(along ? "along the target's row" : "from the row below");
        const Result r = link(along);
        EXPECT_DOUBLE_EQ(r.x0, kMonday);
        EXPECT_DOUBLE_EQ(r.x1, kMonday + 2);
        EXPECT_DOUBLE_EQ(r.p0, kMonday + 2) << "the bar the link was drawn from moved";
        EXPECT_DOUBLE_EQ(r.p1, kMonday + 5);
        EXPECT_DOUBLE_EQ(r.t0, kMonday + 5) << "the target does not start at the end of the bar before it";
        EXPECT_DOUBLE_EQ(r.t1 - r.t0, 5.0) << "the target changed its length";
    }
    EXPECT_TRUE(link(false).screen == link(true).screen) << "the two paths show different plans";
}

// ---- a left-edge resize at the chart's first columns ------------------------------

// A bar from Wednesday, the chart's third column; pressed one pixel inside
// its left edge and dragged exactly two columns left, in steps of 1 or 5
// pixels or in one jump, after any hover: it starts on Monday, the chart's
// first column, and the chart has not scrolled. The screen shows its left
// edge there.
TEST(GanttGraphLanding, ALeftEdgeResizeLandsOnTheDayUnderThePointersTravel)
{
    enum class Hover { None, FromTheLeft, FromInside, FromAbove };
    for (bool snapping : {true, false})
        for (Hover hover : {Hover::None, Hover::FromTheLeft, Hover::FromInside, Hover::FromAbove})
            for (int step : {1, 5, 1000}) {
                SCOPED_TRACE(testing::Message() << (snapping ? "snapping" : "free") << ", hover " << int(hover)
                                                << ", steps of " << step);
                GanttWindow w;
                TPMXTaskBar *bar = wednesdayBar(w, snapping);
                const TRect r = w.rectOf(bar);
                const int y = (r.Top + r.Bottom) / 2;
                const QPoint press(r.Left + 1, y);
                QPoint at = press;
                switch (hover) {
                case Hover::None: break;
                case Hover::FromTheLeft:
                    at = press - QPoint(w.colW(), 0);
                    w.moveTo(at);
                    glide(w, at, press);
                    break;
                case Hover::FromInside:
                    at = QPoint((r.Left + r.Right) / 2, y);
                    w.moveTo(at);
                    glide(w, at, press);
                    break;
                case Hover::FromAbove:
                    at = press - QPoint(0, r.Bottom - r.Top);
                    w.moveTo(at);
                    glide(w, at, press);
                    break;
                }
                w.moveTo(press);
                w.press(press);
                at = press;
                glide(w, at, press - QPoint(2 * w.colW(), 0), step);
                w.release(at);
                EXPECT_DOUBLE_EQ(w.ds->root()->getStartDate(), kMonday) << "the chart scrolled";
                EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday) << "not Monday";
                EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 5);
                const QImage screen = screenOf(w.window);
                const TRect now = w.rectOf(bar);
                EXPECT_EQ(now.Left, pmxChartGridOf(w.ds->root()).spanOf(kMonday, kMonday + 5).Left);
                int edge = 0;
                for (int yy = now.Top + 2; yy < now.Bottom - 2; ++yy)
                    edge += int(screen.pixel(now.Left, yy) != screen.pixel(now.Left - 1, yy));
                EXPECT_GT(edge, (now.Bottom - now.Top) / 2) << "the screen shows no edge on Monday";
            }
}

// The chart still scrolls under a left-edge resize once the pointer is
// over the tree: the bar then starts before the chart's first day.
TEST(GanttGraphLanding, ALeftEdgeResizeOverTheTreeScrollsTheChart)
{
    GanttWindow w;
    TPMXTaskBar *bar = wednesdayBar(w, true);
    const TRect r = w.rectOf(bar);
    const QPoint press(r.Left + 1, (r.Top + r.Bottom) / 2);
    w.moveTo(press);
    w.press(press);
    QPoint at = press;
    const int overTree = w.ds->root()->getTreeWidth() - 10;
    glide(w, at, QPoint(overTree, press.y()));
    for (int i = 0; i < 3; ++i)
        w.moveTo(at + QPoint(0, i % 2)); // held over the tree: a step each move
    w.release(at);
    EXPECT_LT(w.ds->root()->getStartDate(), kMonday) << "the chart did not scroll";
    EXPECT_LT(bar->getStartDate(), kMonday);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 5);
}

// ---- the tree while a link is drawn -------------------------------------------------

// A Shift-drag from a bar hovering over another row left of that row's bar:
// the tree's Start of the row shows the bar's start, not the day under the
// pointer (the placeholder there is no date of the plan); on the screen the
// cell is as it was before the drag.
TEST(GanttGraphLanding, TheTreeShowsTheRowsStartWhileALinkIsDrawnOverIt)
{
    GanttWindow w;
    allDaysWork(w);
    ASSERT_TRUE(w.ds->ColumnAppend(w.ds->objects().make<TPMXTreeAutoCellStartDate>()));
    TPMXTreeGrid *tree = w.ds->Tree();
    TPMXTreeHeader *header = tree->header();
    header->getHeaderCell(0)->setWidth(40);
    header->getHeaderCell(1)->setWidth(110);
    tree->setWidth(40 + 110 + w.ds->root()->getVerticalResizePaneSize());
    w.ds->root()->setStartDate(kMonday - 7);
    TPMXTaskBar *a = w.addBar(0, kMonday - 5, kMonday - 3);
    TPMXTaskBar *b = w.addBar(2, kMonday + 2, kMonday + 4);
    w.settle();
    const QString shown = tree->getCellStringValue(2, 1);
    ASSERT_FALSE(shown.isEmpty());
    QRect cell;
    for (const auto &column : header->clickers())
        if (column->myCell == 1)
            cell.setCoords(column->myRect.Left, 0, column->myRect.Right - 1, 0);
    const TPMXGanttTable *t = w.ds->Table();
    cell.setTop(t->getRowStartY(2));
    cell.setHeight(t->getRowHeight(2));
    ASSERT_GT(cell.width(), 1);
    const QImage before = screenOf(w.window).copy(cell);

    const TRect ra = w.rectOf(a), rb = w.rectOf(b);
    const QPoint from(ra.Right - 3, (ra.Top + ra.Bottom) / 2);
    const QPoint over(rb.Left - 2 * w.colW(), (rb.Top + rb.Bottom) / 2);
    QPoint at = from - QPoint(0, 1);
    w.moveTo(at);
    glide(w, at, from);
    w.press(from, Qt::ShiftModifier);
    glide(w, at, QPoint(from.x(), over.y()));
    glide(w, at, over);
    w.graph->Paint();
    EXPECT_EQ(tree->getCellStringValue(2, 1), shown) << "the tree shows the day under the pointer";
    EXPECT_TRUE(screenOf(w.window).copy(cell) == before) << "the Start cell changed on the screen";
    w.release(over, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(b->getStartDate(), kMonday + 2);
}

// ---- the hover mark -------------------------------------------------------------------

// A bar under the pointer is drawn marked; the pointer leaving the chart in
// one jump (to another window, the toolbar) takes the mark away, on the
// screen too.
TEST(GanttGraphLanding, TheHoverMarkGoesWhenThePointerLeavesInOneJump)
{
    GanttWindow w;
    TPMXTaskBar *bar = w.addBar(1, kMonday + 1, kMonday + 4);
    w.settle();
    const TRect r = w.rectOf(bar);
    // The mark is a frame just outside the bar.
    const TRect around(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
    const QImage plain = screenOf(w.window);
    const QPoint middle = GanttWindow::centre(r);
    w.moveTo(middle - QPoint(0, 1));
    w.moveTo(middle);
    ASSERT_EQ(w.graph->PointedObject(), bar);
    ASSERT_GT(differing(plain, screenOf(w.window), around), 0) << "the bar is not drawn marked";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.graph, &leave);
    EXPECT_EQ(w.graph->PointedObject(), nullptr);
    EXPECT_FALSE(bar->getDrawer(vtGanttGraph)->isHighLighted());
    EXPECT_EQ(differing(plain, screenOf(w.window), around), 0) << "the mark stays on the screen";
}
