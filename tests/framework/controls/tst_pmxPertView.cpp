// The PERT view: pixel positions, the extent of the network, the drop of a
// node through the undo stack and the print range, on plans built through
// the data source.

#include "pmxPertView.h"

#include "RecordingVC.h"
#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLegend.h"
#include "pmxLegendCell.h"
#include "pmxLegendRow.h"
#include "pmxPertBar.h"
#include "pmxTreeGrid.h"
#include "pmxUndoRedoStack.h"
#include "TestDates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace tarveno;

namespace {

// Builds a small plan through the data source, draws it once into a recording canvas, and compares
// the view's numbers with the rectangles the nodes' drawers hold. Nodes are added after that first
// draw, through the data source, and the tests read their rectangles back instead of assuming
// pixel sizes. Expected extents and print ranges are then built from those rectangles and from the
// document's own measures. The first draw has to come before the view is asked anything, since it
// is what gives the view its data source.
struct PertPlan {
    explicit PertPlan(int rows = 3)
    {
        ds = std::make_unique<TPMXDataSource>();
        // A new data source already has one row, so the count starts at 1: rows = 3 appends two
        // and gives rows 0 to 2.
        for (int i = 1; i < rows; ++i)
            ds->RowAppend();
        ds->clearUndoRedoStack();
        doc().setStartDate(kMonday);
        doc().setEndDate(kMonday + 20);
        view.Draw(ds.get(), vc, false);
        // Empties the log so that a test finds only its own drawing there.
        vc.clear();
    }

    TPMXGanttDocument &doc() const { return *ds->root(); }
    TPMXGanttTable &table() const { return *ds->Table(); }
    int x0() const { return doc().getColStartX(0); }
    // A node for row `row` at the view point (x, y), as the user adds one.
    TPMXPertBar *addNode(int row, int x, int y)
    {
        // EXPECT, since ASSERT cannot be used in a function that returns a value; a failed add is
        // reported and the test goes on.
        EXPECT_TRUE(ds->PertBarAdd(row, x, y));
        return table().getRow(row)->pertBar();
    }
    // Returned by value, so a rectangle taken before a move keeps the old place.
    static TRect rectOf(TPMXPertBar *node) { return node->getDrawer(vtPertGraph)->getRect(); }

    // Declared before the view, so it is destroyed after the view that draws from it.
    std::unique_ptr<TPMXDataSource> ds;
    TPMXPertView view;
    RecordingVC vc{TRect(0, 0, 1200, 800)};
};

void addLegendRow(TPMXLegend *legend)
{
    legend->addBlankRow(20, 1);
    legend->getRow(legend->rowsCount() - 1)->adoptCell(std::make_unique<TPMXLegendCell>(QStringLiteral("Key"), 120));
}

} // namespace

TEST(PertView, IsAPixelView)
{
    PertPlan p;
    EXPECT_FALSE(p.view.IsGantt());
    EXPECT_EQ(p.view.ViewType(), vtPertGraph);
    struct Case {
        int x, y;
        double cx;
    } cases[] = {{p.x0(), 50, 0.0}, {p.x0() + 137, 9, 137.0}, {p.x0() - 25, 3000, -25.0}};
    for (const Case &c : cases) {
        for (bool strict : {false, true}) {
            const TPMXColRow r = p.view.getColRow(c.x, c.y, strict);
            EXPECT_DOUBLE_EQ(r.x, c.cx);
            EXPECT_EQ(r.y, c.y);
        }
    }
    // snapToCell changes nothing here.
    p.view.setSnapToCell(true);
    EXPECT_DOUBLE_EQ(p.view.getColRow(p.x0() + 25, 5).x, 25.0);
}

TEST(PertView, ExtentOfTheNetwork)
{
    PertPlan p;
    EXPECT_EQ(p.view.PertWidth(), 0);
    // With no node the width is 0, but the height never falls below that of the table.
    EXPECT_EQ(p.view.PertHeight(), p.table().getTableHeight());

    TPMXPertBar *a = p.addNode(0, p.x0() + 40, 40);
    TPMXPertBar *b = p.addNode(2, p.x0() + 400, 900);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const TRect ra = PertPlan::rectOf(a), rb = PertPlan::rectOf(b);
    // Makes sure that b alone decides both extents; otherwise the two checks below would not tell
    // a maximum from another rule.
    ASSERT_GT(rb.Right, ra.Right);
    ASSERT_GT(rb.Bottom, p.table().getTableHeight());
    // The width is the right edge in view coordinates, so it includes everything left of the
    // network.
    EXPECT_EQ(p.view.PertWidth(), rb.Right);
    EXPECT_EQ(p.view.PertHeight(), rb.Bottom);
}

TEST(PertView, DrawsThroughThePertDrawerAndKeepsTheDates)
{
    PertPlan p;
    TPMXPertBar *a = p.addNode(1, p.x0() + 100, 60);
    RecordingVC vc(TRect(0, 0, 1200, 800));
    p.view.Draw(vc, false);
    EXPECT_EQ(p.view.LastVC(), &vc);
    EXPECT_DOUBLE_EQ(p.doc().getEndDate(), kMonday + 20);
    const TRect r = PertPlan::rectOf(a);
    EXPECT_EQ(p.view.locateDraggingObject(r.Left + 2, r.Top + 2), a);
    EXPECT_EQ(p.view.locateDraggingObject(p.x0() + 1000, 700), nullptr);

    TPMXPertView bare;
    EXPECT_EQ(bare.locateDraggingObject(1, 1), nullptr);
    RecordingVC other;
    bare.Draw(other, false);
    // Without a data source a draw leaves the canvas untouched.
    EXPECT_TRUE(other.log.isEmpty());
    EXPECT_EQ(bare.PertWidth(), 0);
}

TEST(PertView, NodeDroppedAnywhereMovesThroughTheUndoStack)
{
    PertPlan p;
    TPMXPertBar *a = p.addNode(0, p.x0() + 40, 40);
    TPMXPertBar *b = p.addNode(1, p.x0() + 200, 40);
    // Adding the nodes is undoable too; cleared here, the count of 1 below is the drop alone.
    p.ds->clearUndoRedoStack();
    p.view.Draw(p.vc, false);
    p.vc.clear();

    const TRect ra = PertPlan::rectOf(a);
    const TRect rb = PertPlan::rectOf(b);
    const int oldX = a->X(), oldY = a->Y();
    p.view.showOutline(a);
    EXPECT_EQ(p.view.OutlinedObject(), a);
    EXPECT_EQ(p.view.OutlinedRect(), TRect(ra.Left - 2, ra.Top - 2, ra.Right + 2, ra.Bottom + 2));
    EXPECT_EQ(p.vc.log.value(1), "drawRect " + pmxRectText(p.view.OutlinedRect()) + " 2 $00000000");

    // Right onto the other node, far below every row: still accepted.
    p.view.setScreenCursor(crDrag);
    // Each move is relative to the last: across to b, 2000 down, 2000 up, so the outline ends
    // exactly on b.
    ASSERT_TRUE(p.view.moveOutline(rb.Left - ra.Left, 0, true));
    EXPECT_TRUE(p.view.acceptOutline());
    ASSERT_TRUE(p.view.moveOutline(0, 2000, true));
    EXPECT_TRUE(p.view.acceptOutline());
    ASSERT_TRUE(p.view.moveOutline(0, -2000, true));
    EXPECT_TRUE(p.vc.log.filter("drawRect ").last().endsWith(" 2 $00000000"));

    // The result is null although the node moves; the undo count and the coordinates show that the
    // drop took place.
    EXPECT_EQ(p.view.hideOutlineAndMove(), nullptr);
    EXPECT_EQ(p.view.OutlinedObject(), nullptr);
    EXPECT_EQ(p.view.screenCursor(), crDrag);
    EXPECT_EQ(p.ds->UndoRedoStack().UndoOperationCount(), 1);
    EXPECT_EQ(a->X(), b->X());
    EXPECT_EQ(a->Y(), b->Y());

    ASSERT_TRUE(p.ds->UndoRedoStack().undo());
    EXPECT_EQ(a->X(), oldX);
    EXPECT_EQ(a->Y(), oldY);
}

TEST(PertView, PrintRangeAndLegend)
{
    PertPlan p;
    TPMXPertBar *a = p.addNode(0, p.x0() + 300, 500);
    // Measured before the legend exists, as the base for every range below.
    const int w = p.view.PertWidth();
    const int h = p.view.PertHeight();
    ASSERT_EQ(w, PertPlan::rectOf(a).Right);
    const int pane = p.doc().getVerticalResizePaneSize();
    EXPECT_EQ(p.view.PrintRange(), TRect(pane, 0, w, h));

    TPMXLegend *legend = p.doc().legend();
    addLegendRow(legend);
    const int minW = legend->GetMinWidth();
    p.doc().setPrintLegend(true);
    p.doc().setPrintLegendUnder(true);
    EXPECT_EQ(p.view.PrintRange(), TRect(pane, 0, std::max(w, minW), h + legend->GetHeight()));
    p.doc().setPrintLegendUnder(false);
    // Beside the network the legend adds its width to the larger of the two: with w = 500 and minW
    // = 120 the right edge would be 500 under and 620 beside.
    EXPECT_EQ(p.view.PrintRange(), TRect(pane, 0, std::max(w, minW) + minW, h));

    // The time part of a PERT chart: the same range from the tree's edge.
    p.doc().setPrintLegend(false);
    EXPECT_EQ(p.view.GraphPrintRange(), TRect(p.doc().getTreeWidth(), 0, w, h));

    // Printed, the legend goes under the network.
    p.doc().setPrintLegend(true);
    p.doc().setPrintLegendUnder(true);
    // The drawer is asked for under the Gantt view type, though the PERT view does the printing.
    auto *drawer = dynamic_cast<TPMXLegendDrawer *>(legend->getDrawer(vtGanttGraph));
    ASSERT_NE(drawer, nullptr);
    RecordingVC vc(TRect(0, 0, 2000, 1500));
    p.view.Draw(vc, true);
    // The legend starts at column 0, not at the range's left edge, and its top is the network's
    // bottom.
    EXPECT_EQ(drawer->LayoutRect, TRect(p.x0(), h, p.view.PrintRange().Right, h + legend->GetHeight()));

    // Without a tree width the range starts at 0.
    p.ds->Tree()->setWidth(0);
    EXPECT_EQ(p.view.PrintRange().Left, 0);
}
