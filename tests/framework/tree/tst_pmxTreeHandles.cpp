// The tree grid's handles: the base answers, the vertical-line handle, the
// indicator pane with its row selectors and height handles, the two size
// operations with undo, and the tree/chart splitter.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <variant>
#include <vector>

#include "Canvas.h"
#include "IniFile.h"
#include "pmxPlanKinds.h"
#include "pmxTreeOperations.h"
#include "TreeGridTestSupport.h"
#include "TreeInvariants.h"
#include "pmxCanvasVC.h"
#include "pmxGanttRow.h"
#include "pmxHaloEntity.h"
#include "pmxMedia.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRowsResizePane.h"

using namespace tarveno;

namespace {

// A y value 10 pixels below the top of row i, so row 2 gives 120. It holds only while every row
// before i is shown at 35 pixels; after hiding, collapsing or resizing, the tests write y values
// out.
int rowY(int i) { return 40 + 35 * i + 10; }

// An off-screen surface to draw on and read pixels back from. The canvas points at the image and
// vc at the canvas, so the member order matters: destruction runs in reverse and each one goes
// before what it draws on.
struct Paint {
    explicit Paint(int w = 400, int h = 300) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<TPMXCanvasVC>(canvas.get());
        vc->setVisibleArea(TRect(0, 0, w, h));
    }
    // Repacks Qt's pixel value through RGB(), so the result can be compared directly with TColor
    // constants such as clBlack.
    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TPMXCanvasVC> vc;
};

// Rows A (A1, A2) and B of 35 pixels from y 40; an indicator pane of 6
// pixels at x 20.
class HandlesTest : public ::testing::Test {
protected:
    // The rows are numbered in display order: 0 is A, 1 is A1, 2 is A2 and 3 is B. Every test
    // relies on these indexes, and on the pane spanning x 20 to 26.
    void SetUp() override
    {
        seams.attach(*plan.doc);
        plan.addColumn(plan.make<TTestTextCellType>(), "Name", 100);
        pane = plan.make<TPMXTreeRowsResizePane>();
        pane->setSize(6);
        pane->setColor(0xC0C0C0);
        plan.grid->setRowsResizePane(pane);
        auto *a = plan.addRow(nullptr, {"A"});
        plan.addRow(a, {"A1"});
        plan.addRow(a, {"A2"});
        plan.addRow(nullptr, {"B"});
    }
    // Row numbers in the order the pane holds its selectors, so the comparisons check order as
    // well as content.
    QList<int> selectorRows()
    {
        QList<int> out;
        for (const auto &s : pane->rowSelectors())
            out << s->row;
        return out;
    }
    // Finds the handle by the chart row it resizes, or null if that row has none. The pane keeps
    // ownership, so fetch the pointer again after anything that may rebuild the handles.
    TPMXRowResizer *heightHandle(int row)
    {
        for (const auto &h : pane->resizingHalo())
            if (h->targetRow == plan.chartRow(row))
                return h.get();
        return nullptr;
    }
    TPMXTreeGrid &grid() { return *plan.grid; }

    TreeGridSeams seams;
    TreePlan plan;
    TPMXTreeRowsResizePane *pane = nullptr;
};

} // namespace

namespace {

// An application's own handle: it changes its state itself and asks nothing
// of the plan.
class CountingHandle : public TPMXHaloEntity {
public:
    void handleClick(int x, int y, int keys) override { clicks.push_back({x, y, keys}); }
    // Stored as change first, then keys, then position; the expected vectors in the test below use
    // the same order.
    void handleMove(int changeX, int changeY, int keys, int x, int y) override
    {
        moves.push_back({changeX, changeY, keys, x, y});
    }
    std::vector<std::vector<int>> clicks;
    std::vector<std::vector<int>> moves;
};

} // namespace

// The click and the drop of a handle that only makes its direct change reach
// it once each with the gesture's numbers, and record nothing.
TEST(HaloEntity, AnOwnHandlesDirectChangeRunsOnceAndRecordsNothing)
{
    CountingHandle h;
    EXPECT_EQ(pmxops::handleClick(&h, 7, 8, 1), nullptr);
    EXPECT_EQ(pmxops::handleMove(&h, 3, -4, 0, 10, 11), nullptr);
    EXPECT_EQ(h.clicks, (std::vector<std::vector<int>>{{7, 8, 1}}));
    EXPECT_EQ(h.moves, (std::vector<std::vector<int>>{{3, -4, 0, 10, 11}}));
    // An empty request means the handle wants no change to the plan, which fits the null
    // operations above: there is nothing to put on the undo stack.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(h.moveRequest(0, 0, 0, 0, 0)));
}

TEST(HaloEntity, BaseAnswersAndTheVerticalLineHandle)
{
    TPMXHaloEntity base;
    EXPECT_FALSE(base.processMouseClick());
    EXPECT_FALSE(base.processDragging());
    EXPECT_FALSE(base.changeCursorDragging());
    EXPECT_FALSE(base.IsTreeGridResizer());
    EXPECT_EQ(pmxops::handleClick(&base, 1, 2, 0), nullptr);
    EXPECT_EQ(pmxops::handleMove(&base, 1, 2, 0, 3, 4), nullptr);
    EXPECT_EQ(base.getOutline(), TRect(0, 0, 0, 0));
    // The base ignores the rectangle passed in and answers an empty one, so a handle that wants a
    // drag outline has to override this.
    EXPECT_EQ(base.nextOutline(TRect(1, 2, 3, 4), 5, 5), TRect(0, 0, 0, 0));
    EXPECT_EQ(base.cursorOver(), crDefault);
    EXPECT_EQ(base.cursorDragging(), crDefault);

    TPMXHorizontalResizer r;
    r.setPosition(100, 10, 50);
    EXPECT_TRUE(r.processDragging());
    EXPECT_EQ(r.cursorOver(), crHSplit);
    EXPECT_EQ(r.cursorDragging(), crHSplit);
    // The line at x 100 gets an outline one pixel to each side, and the height of 50 is added to
    // the top: 10 + 50 = 60.
    EXPECT_EQ(r.getOutline(), TRect(99, 10, 101, 60));
    // Only the horizontal change counts: 99 + 5 = 104 and 101 + 5 = 106. Top and bottom come from
    // the handle's own position, so neither the passed 0 to 5 nor the vertical change of 9 shows
    // up.
    EXPECT_EQ(r.nextOutline(TRect(99, 0, 101, 5), 5, 9), TRect(104, 10, 106, 60));
    EXPECT_EQ(pmxops::handleMove(&r, 5, 0, 0, 0, 0), nullptr);
    TPMXDrawer *d = r.getDrawer(vtGanttGraph);
    // The area that answers is wider than the line: x 97 and 103 still hit while 104 misses.
    // Vertically the end is included, so y 60 hits and 61 misses.
    EXPECT_EQ(d->locateObject(97, 10), &r);
    EXPECT_EQ(d->locateObject(103, 60), &r);
    EXPECT_EQ(d->locateObject(104, 30), nullptr);
    EXPECT_EQ(d->locateObject(100, 61), nullptr);

    Paint p;
    d->Draw(*p.vc);
    EXPECT_EQ(p.at(99, 30), clBlack); // no tree: black
    EXPECT_EQ(p.at(100, 30), clWhite);
}

TEST_F(HandlesTest, RowHeightDragWithUndo)
{
    // Row 1 starts at 75, so a height of 14 puts its bottom edge at 89. The pane is updated
    // afterwards because the handle's place depends on that height.
    plan.chartRow(1)->setHeight(14);
    pane->update();
    TPMXRowResizer *h = heightHandle(1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getOutline(), TRect(20, 88, 26, 90)); // bottom edge at 40 + 35 + 14
    // A row height handle moves only vertically: 88 + 7 = 95, and the change of 5 in x is dropped.
    EXPECT_EQ(h->nextOutline(h->getOutline(), 5, 7), TRect(20, 95, 26, 97));
    EXPECT_EQ(h->cursorOver(), crVSplit);
    EXPECT_EQ(h->cursorDragging(), crVSplit);
    EXPECT_TRUE(h->changeCursorDragging());
    EXPECT_FALSE(h->processMouseClick());

    // A drag of -10 would leave 14 - 10 = 4 pixels and yields no operation, whereas -8 leaves 6
    // and is accepted.
    EXPECT_EQ(pmxops::handleMove(h, 0, -10, 0, 22, 79), nullptr);
    auto op = pmxops::handleMove(h, 3, -8, 0, 22, 81);
    ASSERT_NE(op, nullptr);
    // The drag itself only builds the operation. The height changes when the stack performs it,
    // and the stack takes ownership so that it can undo and redo it.
    ASSERT_TRUE(seams.stack.doOperation(std::move(op)));
    EXPECT_EQ(plan.chartRow(1)->Height(), 6);
    EXPECT_TREE_OK(grid());
    ASSERT_TRUE(seams.stack.undo());
    EXPECT_EQ(plan.chartRow(1)->Height(), 14);
    ASSERT_TRUE(seams.stack.redo());
    EXPECT_EQ(plan.chartRow(1)->Height(), 6);
}

TEST_F(HandlesTest, AutoHeightRowIsRefittedAtOnce)
{
    TPMXTreeRow *row = plan.row(2);
    row->settings()->setAutoHeight(true);
    row->setFitHeight();
    const int fitted = plan.chartRow(2)->Height();
    // Asks for 40 pixels more than the text needs. The operation still reports success, but an
    // auto-height row ends at its fitted height, so the requested value does not stick.
    TPMXRowResizeOperation op(plan.doc.get(), plan.chartRow(2), fitted + 40);
    ASSERT_TRUE(op.perform());
    EXPECT_EQ(plan.chartRow(2)->Height(), fitted);
}

TEST_F(HandlesTest, SelectorsAndHandlesOnlyForShownRows)
{
    pane->update();
    EXPECT_EQ(selectorRows(), (QList<int>{0, 1, 2, 3}));
    // Row 2 starts at 40 + 2 * 35 = 110 and ends at 145.
    EXPECT_EQ(pane->GetRowSelector(2)->myRect, TRect(20, 110, 26, 145));

    // A filtered row: the next row's selector starts where it would have been.
    plan.row(1)->setHidden(true);
    // Selectors and handles are a snapshot of the rows, so the pane is updated after each change
    // of visibility before it is queried.
    pane->update();
    EXPECT_EQ(selectorRows(), (QList<int>{0, 2, 3}));
    EXPECT_EQ(pane->GetRowSelector(1), nullptr);
    // Row 2 keeps its number but moves up by the 35 pixels of the hidden row, from 110 to 75.
    EXPECT_EQ(pane->GetRowSelector(2)->myRect, TRect(20, 75, 26, 110));
    EXPECT_EQ(pane->resizingHalo().size(), 3u);
    EXPECT_EQ(pane->locateSelector(22, 80), pane->GetRowSelector(2));
    // Shown again first, so that the next check sees the effect of collapsing alone.
    plan.row(1)->setHidden(false);

    // Collapsed away.
    grid().collapse(0);
    pane->update();
    EXPECT_EQ(selectorRows(), (QList<int>{0, 3}));
    // Both children of row 0 are gone, so row 3 moves up from 145 to 75.
    EXPECT_EQ(pane->GetRowSelector(3)->myRect.Top, 75);
    grid().expand(0);

    // Only the rows that start above the visible area's bottom.
    pane->update(75);
    // Row 1 starts exactly at the limit of 75 and is still included; row 2, at 110, is not.
    EXPECT_EQ(selectorRows(), (QList<int>{0, 1}));
}

TEST_F(HandlesTest, PaneDrawingAndHitTest)
{
    Paint on;
    ASSERT_TRUE(pane->getDrawer(vtGanttGraph)->Draw(*on.vc));
    EXPECT_EQ(on.at(22, 60), TColor(0xC0C0C0));
    EXPECT_EQ(on.at(22, 75), clBlack); // the height handle of row 0
    EXPECT_EQ(on.at(22, 40), clBlack); // the line under the header band
    TPMXDrawer *d = pane->getDrawer(vtGanttGraph);
    // The handle of row 0 lies around y 75, so y 77 is within its reach but also inside row 1's
    // selector, which starts at 75. Testing the selectors first would make the handle hard to
    // grab.
    EXPECT_EQ(d->locateObject(22, 77), heightHandle(0)); // handles first, 3 pixels around
    EXPECT_EQ(d->locateObject(22, rowY(1)), pane->GetRowSelector(1));
    // The left edge at x 20 belongs to the pane and the right edge at 26 does not, so 19 and 26
    // both miss.
    EXPECT_EQ(d->locateObject(19, rowY(1)), nullptr);
    EXPECT_EQ(d->locateObject(26, rowY(1)), nullptr);

    // Without the indicator row: neither filled, framed nor handles drawn,
    // but the selectors still answer.
    grid().setDrawIndicatorRow(false);
    Paint off;
    d->Draw(*off.vc);
    EXPECT_EQ(off.at(22, 60), clWhite);
    EXPECT_EQ(off.at(22, 75), clWhite);
    EXPECT_EQ(d->locateObject(22, rowY(1)), pane->GetRowSelector(1));
}

TEST_F(HandlesTest, RowSelectorClickAndDrop)
{
    struct Move {
        TPMXTreeNode *parent, *node, *before;
    };
    std::vector<Move> moves;
    // The row move a drop answers (not performed).
    auto record = [&](std::unique_ptr<TPMXOperation> op) {
        // The cast also gives null for a null operation, so a drop that answers nothing counts as
        // no move. The operation is destroyed when the lambda returns, hence the copied node
        // pointers.
        auto *m = dynamic_cast<TPMXRowMoveOperation *>(op.get());
        if (m)
            moves.push_back({m->parent, m->node, m->nodeBefore});
        return m != nullptr;
    };
    pane->update();
    TPMXRowSelector *s3 = pane->GetRowSelector(3);
    EXPECT_TRUE(s3->processMouseClick());
    EXPECT_TRUE(s3->processDragging());
    EXPECT_EQ(s3->getOutline(), s3->myRect);
    // Row 3 lies at 145 to 180, so a change of -5 gives 140 to 175; the horizontal change of 9 is
    // ignored.
    EXPECT_EQ(s3->nextOutline(s3->myRect, 9, -5), TRect(20, 140, 26, 175));

    // Selecting takes effect at once and gives no operation, so it cannot be undone through the
    // stack.
    EXPECT_EQ(pmxops::handleClick(s3, 22, rowY(3), 0), nullptr);
    EXPECT_EQ(grid().getSelectedRowsCount(), 1);
    EXPECT_TRUE(plan.row(3)->selected());
    // Dropped on its own row: a click (Ctrl toggles it off again).
    EXPECT_EQ(pmxops::handleMove(s3, 0, 4, 1, 22, rowY(3) + 4), nullptr);
    EXPECT_EQ(grid().getSelectedRowsCount(), 0);
    EXPECT_TRUE(moves.empty());

    EXPECT_TRUE(record(pmxops::handleMove(s3, 0, -100, 0, 22, rowY(0))));
    EXPECT_TRUE(record(pmxops::handleMove(s3, 0, 100, 0, 22, 260))); // below the last row
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].parent, plan.root);
    EXPECT_EQ(moves[0].node, plan.node(3));
    // Dropping on row 0 means inserting before its node. Below the last row, which ends at 180,
    // there is no node to insert before, and null stands for the end.
    EXPECT_EQ(moves[0].before, plan.node(0));
    EXPECT_EQ(moves[1].before, nullptr);
    // A child row cannot go to the end.
    EXPECT_EQ(pmxops::handleMove(pane->GetRowSelector(1), 0, 200, 0, 22, 260), nullptr);
}

TEST_F(HandlesTest, SplitterLimitsAndDoubleClick)
{
    TPMXTreeGridResizer *s = grid().resizer();
    EXPECT_TRUE(s->IsTreeGridResizer());
    EXPECT_EQ(s->cursorOver(), crHSplit);
    s->setVisibleAreaWidth(800);
    // The width is clamped, not refused: it stays between 10 and the visible width less 10, here
    // 800 - 10 = 790. The next drags start from the clamped width, so 790 - 640 gives 150.
    EXPECT_EQ(pmxops::handleMove(s, -1000, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(grid().width(), 10);
    pmxops::handleMove(s, 5000, 0, 0, 0, 0);
    EXPECT_EQ(grid().width(), 790);
    pmxops::handleMove(s, -640, 3, 0, 0, 0);
    EXPECT_EQ(grid().width(), 150);
    // The splitter changes the grid width directly, so none of these drags leaves anything to
    // undo.
    EXPECT_EQ(seams.stack.UndoOperationCount(), 0);

    // The double click toggles. The first one remembers the width of 150 and collapses the grid to
    // 20.
    s->ResizerhandleClick();
    EXPECT_EQ(grid().width(), 20);
    EXPECT_TRUE(s->LeftAligned);
    pmxops::handleMove(s, 30, 0, 0, 0, 0); // a drag keeps the collapsed state
    EXPECT_EQ(grid().width(), 50);
    EXPECT_TRUE(s->LeftAligned);
    s->ResizerhandleClick();
    // The second double click restores the width from before the collapse, not the 50 reached by
    // dragging meanwhile.
    EXPECT_EQ(grid().width(), 150);
    EXPECT_FALSE(s->LeftAligned);

    // Hit test: X-4 .. X+4 and Y .. Y+H-3.
    s->setPosition(150, 0, 100);
    TPMXDrawer *d = s->getDrawer(vtGanttGraph);
    EXPECT_EQ(d->locateObject(146, 97), s);
    EXPECT_EQ(d->locateObject(154, 0), s);
    EXPECT_EQ(d->locateObject(155, 50), nullptr);
    EXPECT_EQ(d->locateObject(150, 98), nullptr);
}

TEST(TreeRowsResizePaneStorage, KeysAndDefaults)
{
    QTemporaryDir dir;
    TPMXINIFIle ini(dir.filePath("p.ini"));
    // The factory picks the class from this text, so it must match what saving writes back below.
    ini.ini().WriteString("p", "typeID", "Vertical resize pane");
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *p = dynamic_cast<TPMXTreeRowsResizePane *>(f.loadObject("p", ini, nullptr));
    ASSERT_NE(p, nullptr);
    // Two different defaults: a stored pane without a width key loads as 15, while a newly
    // constructed one has 30.
    EXPECT_EQ(p->size(), 15);
    EXPECT_EQ(p->color(), TColor(0xC0C0C0));
    EXPECT_EQ(TPMXTreeRowsResizePane().size(), 30);

    p->setSize(9);
    p->setColor(clRed);
    TPMXEntityFactory f2{pmxPlanKinds()};
    p->doSave("grid", ini, f2);
    // Saving takes two steps: the owner's section holds only the pane's UID, and the section named
    // by that UID holds its type, width and colour.
    const QString id = ini.readStr("grid", "vertical pane", "");
    EXPECT_EQ(id, p->getUID());
    EXPECT_EQ(ini.readStr(id, "typeID", ""), "Vertical resize pane");
    EXPECT_EQ(ini.readInt(id, "width", 0), 9);
    // The colour is written by name, not as a number.
    EXPECT_EQ(ini.readStr(id, "color", ""), "clRed");
}
