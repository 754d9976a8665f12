// The tree grid: lookups, selection and focus rules, filtering, the entry
// points for sorting and moving, drawing and hit-test order, persistence.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <string_view>

#include "Canvas.h"
#include "IniFile.h"
#include "pmxPlanKinds.h"
#include "RecordingMessageService.h"
#include "TaskPlanText.h"
#include "TestFiles.h"
#include "pmxTreeOperations.h"
#include "TreeGridTestSupport.h"
#include "TreeInvariants.h"
#include "pmxCanvasVC.h"
#include "pmxMedia.h"
#include "pmxTextSettings.h"
#include "pmxTreeAutoCellNumber.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"

using namespace tarveno;

namespace {

// Rows 40 + 35 * i .. of 35 pixels (the table starts at y 40); the tree
// hits a row when y - 40 lies in (35 i, 35 (i + 1)].
int rowY(int i) { return 40 + 35 * i + 10; }

struct Paint {
    // Antialiasing is turned off and the image filled with white first, so that a sampled pixel is
    // either a colour that was drawn or plain white, with no blends in between.
    explicit Paint(int w = 800, int h = 300) : image(w, h, QImage::Format_RGB32)
    {
        SetCanvasTextAntialiasing(false);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<TPMXCanvasVC>(canvas.get());
        vc->setVisibleArea(TRect(0, 0, w, h));
    }
    // Builds a TColor from the separate channels, so that a pixel can be compared directly with
    // the colours given to the setters.
    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // The order of these members matters: the canvas draws on the image and the view holds a plain
    // pointer to the canvas. Destruction runs in reverse, so each one goes before what it uses.
    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TPMXCanvasVC> vc;
};

// Columns "Name" (sortable text) and "Code" (base kind, not sortable);
// rows A (children A1, A2) and B.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seams are attached before anything is built. Their stack is also where the sorting
        // test looks for recorded operations.
        seams.attach(*plan.doc);
        text = plan.make<TTestTextCellType>();
        plain = plan.make<TPMXTreeCellType>();
        plan.addColumn(text, "Name", 100);
        plan.addColumn(plain, "Code", 80);
        pane = plan.make<TPMXTreeRowsResizePane>();
        // The width of 6 enters the expected x positions: the pane covers 20 to 26 and the first
        // column begins behind it.
        pane->setSize(6);
        pane->setColor(0xC0C0C0);
        grid().setRowsResizePane(pane);
        grid().setBkColor(0xFFEAD5);
        grid().setUpperPaneColor(0x00FF00);
        header().setBkColor(0xDDDDDD);
        // In pre-order the rows get the indexes A 0, A1 1, A2 2 and B 3, which the tests use
        // throughout.
        auto *a = plan.addRow(nullptr, {"A", "x1"});
        plan.addRow(a, {"A1", "x2"});
        plan.addRow(a, {"A2", "x3"});
        plan.addRow(nullptr, {"B", "x4"});
    }
    TPMXTreeGrid &grid() { return *plan.grid; }
    TPMXTreeHeader &header() { return *plan.header; }
    // Gives the row indexes in the order the grid lists its selected rows, which is the order of
    // selecting and not of the table: row 2 and then row 0 give {2, 0}.
    QList<int> selection()
    {
        QList<int> out;
        for (TPMXTreeRow *r : grid().selectedRows())
            out.append(r->rowIndex());
        return out;
    }

    // Declared before the plan, so the plan and its document are destroyed first and the attached
    // seams outlive them.
    TreeGridSeams seams;
    TreePlan plan;
    TTestTextCellType *text = nullptr;
    TPMXTreeCellType *plain = nullptr;
    TPMXTreeRowsResizePane *pane = nullptr;
};

} // namespace

TEST_F(GridTest, LookupsByIndexAndSubtree)
{
    ASSERT_TREE_OK(grid());
    EXPECT_EQ(grid().rowsCount(), 4);
    EXPECT_EQ(grid().colsCount(), 2);
    EXPECT_EQ(grid().getRow(-1), nullptr);
    EXPECT_EQ(grid().getRow(4), nullptr);
    // Index -1 means the root node here, although the root has no row and getRow(-1) gives null.
    EXPECT_EQ(grid().findNodeByIndex(-1), plan.root);
    EXPECT_EQ(grid().findNodeByIndex(4), nullptr);
    // Levels count from the root: its direct children are on level 1, A1 and A2 on level 2. An
    // index without a row gives -1.
    EXPECT_EQ(grid().getRowLevel(0), 1);
    EXPECT_EQ(grid().getRowLevel(2), 2);
    EXPECT_EQ(grid().getRowLevel(3), 1);
    EXPECT_EQ(grid().getRowLevel(4), -1);
    EXPECT_EQ(grid().DescendantsCount(0), 2);
    EXPECT_EQ(grid().DescendantsCount(3), 0);
    // -1 is no row for this count, even though findNodeByIndex takes it for the root. The result
    // -1 keeps a bad index apart from a row without descendants, which gives 0.
    EXPECT_EQ(grid().DescendantsCount(-1), -1);
    EXPECT_EQ(grid().DescendantsCount(grid().rowsCount()), -1);
    EXPECT_EQ(grid().childrenCount(9), -1);

    auto list = grid().childrenOf(0);
    ASSERT_NE(list, nullptr);
    // The list starts with the row itself: A, A1 and A2 make three entries, and entry 2 is the
    // second child. IsChildrenOf below agrees and counts a row as belonging to its own subtree.
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[2], plan.row(2));
    EXPECT_EQ(grid().childrenOf(4), nullptr);

    EXPECT_TRUE(grid().IsChildrenOf(2, 0));
    EXPECT_TRUE(grid().IsChildrenOf(0, 0));
    EXPECT_FALSE(grid().IsChildrenOf(3, 0));
    EXPECT_FALSE(grid().IsChildrenOf(0, 2));

    EXPECT_EQ(grid().getCellStringValue(1, 0), "A1");
    // A missing column or row gives an empty text, so callers need no range check before asking.
    EXPECT_EQ(grid().getCellStringValue(1, 5), "");
    EXPECT_EQ(grid().getCellStringValue(7, 0), "");
    EXPECT_EQ(grid().getCellWidth(1), 80);
    EXPECT_EQ(grid().findText("x3", 0), grid().getCell(2, 1));
    EXPECT_EQ(grid().findTextInColumn("a2", 0, 0), nullptr); // exact, case-sensitive
    EXPECT_EQ(grid().findTextInColumn("A2", 0, 2), nullptr); // no such column

    // The blank row already has one cell for each column but hangs under no node yet.
    auto blank = grid().makeBlankRow();
    EXPECT_EQ(blank->cellsCount(), 2);
    EXPECT_EQ(blank->Parent(), nullptr);
}

TEST_F(GridTest, SelectFiresOnlyOnChangeAndMirrorsChartRows)
{
    int events = 0;
    grid().OnSelectedRowsChanged = [&](const TPMXTreeRowPtrList &) { ++events; };
    grid().select(1, true);
    grid().select(1, true);
    grid().select(9, true);
    // Three calls, one event: the second call finds row 1 already selected, and row 9 does not
    // exist.
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(plan.chartRow(1)->selected());
    EXPECT_TREE_OK(grid());

    grid().deselectAll();
    // Clearing the selection fires no event, so a listener that relies on events alone does not
    // learn of it.
    EXPECT_EQ(events, 1);
    EXPECT_EQ(grid().getSelectedRowsCount(), 0);
    EXPECT_FALSE(plan.chartRow(1)->selected());

    grid().selectAll();
    // selectAll reports each newly selected row by itself: one earlier event plus four rows makes
    // five.
    EXPECT_EQ(events, 1 + 4);
    EXPECT_EQ(selection(), (QList<int>{0, 1, 2, 3}));
    EXPECT_TREE_OK(grid());
}

TEST_F(GridTest, RowSelectorClicksWithAndWithoutKeys)
{
    grid().select(0, true);
    grid().select(1, true);
    // The second argument stands for the keys: 0 for none, 1 for Ctrl, 2 for Shift. Without a key
    // the click replaces the whole selection.
    grid().handleRowSelect(rowY(2), 0);
    EXPECT_EQ(selection(), QList<int>{2});

    grid().handleRowSelect(rowY(0), 1); // Ctrl toggles and keeps the rest
    EXPECT_EQ(selection(), (QList<int>{2, 0}));
    grid().handleRowSelect(rowY(0), 1);
    EXPECT_EQ(selection(), QList<int>{2});

    grid().handleRowSelect(rowY(0), 2); // Shift: from the last selected down
    // Row 2 is the last selected one, so the range runs up to the clicked row 0 and adds rows 1
    // and 0 behind it.
    EXPECT_EQ(selection(), (QList<int>{2, 1, 0}));

    grid().deselectAll();
    grid().handleRowSelect(rowY(2), 2); // empty selection: rows 0 .. clicked
    EXPECT_EQ(selection(), (QList<int>{0, 1, 2}));

    grid().handleRowSelect(40, 0); // the table's start line hits no row
    // A click that hits no row leaves the selection alone and does not clear it.
    EXPECT_EQ(selection(), (QList<int>{0, 1, 2}));
    EXPECT_TREE_OK(grid());
}

TEST_F(GridTest, FocusRules)
{
    EXPECT_TRUE(grid().focus(1));
    EXPECT_EQ(grid().focusedRow(), plan.row(1));
    EXPECT_TRUE(plan.chartRow(1)->focused());
    // The result tells whether the focus changed, not whether the row has it.
    EXPECT_FALSE(grid().focus(1)); // already focused there
    grid().select(3, true);
    EXPECT_TRUE(grid().focus(2));
    // Focusing another row drops the selection, here row 3.
    EXPECT_EQ(grid().getSelectedRowsCount(), 0);
    EXPECT_FALSE(plan.chartRow(1)->focused());
    EXPECT_TREE_OK(grid());

    // An index without a row takes the focus away. That is a change too, hence true.
    EXPECT_TRUE(grid().focus(9));
    EXPECT_EQ(grid().focusedRow(), nullptr);

    // The indicator pane ends at doc start x 20 + pane 6.
    EXPECT_FALSE(grid().focusAt(26, rowY(1)));
    EXPECT_EQ(grid().focusedRow(), nullptr);
    // The pane ends at 20 + 6 = 26, and that x still belongs to it; 27 is the first position that
    // reaches a cell.
    EXPECT_TRUE(grid().focusAt(27, rowY(1)));
    EXPECT_EQ(grid().focusedRow(), plan.row(1));
    // rowY(4) is 190, which is 150 below the table start, while four rows of 35 end at 140.
    EXPECT_FALSE(grid().focusAt(27, rowY(4)));
}

TEST_F(GridTest, CellFocusFollowsTheRowAndSkipsReadOnlyColumns)
{
    grid().setCellFocusing(true);
    grid().FocusCell(2, 1);
    EXPECT_TRUE(grid().getCell(2, 1)->Focused());
    // Moving the row focus takes the cell focus along within the same column, from (2, 1) to (3,
    // 1).
    grid().focus(3);
    EXPECT_FALSE(grid().getCell(2, 1)->Focused());
    EXPECT_TRUE(grid().getCell(3, 1)->Focused());

    // Selecting a row clears the cell focus.
    grid().select(0, true);
    EXPECT_FALSE(grid().getCell(3, 1)->Focused());

    // This type belongs to column 1 alone, so column 0 could still take the focus. The loop below
    // shows that the refused call does not fall back to it.
    plain->setReadOnly(true);
    EXPECT_FALSE(grid().FocusCell(3, 1));
    for (int r = 0; r < grid().rowsCount(); ++r)
        for (int c = 0; c < grid().colsCount(); ++c)
            EXPECT_FALSE(grid().getCell(r, c)->Focused()) << r << "," << c;
}

TEST_F(GridTest, CellFocusIsFoundWhereItsRowStandsNow)
{
    // Reads the marks from the cells themselves as pairs of row and column in row order,
    // independently of what the grid reports.
    auto focusedCells = [&] {
        QList<QPair<int, int>> out;
        for (int r = 0; r < grid().rowsCount(); ++r)
            for (int c = 0; c < grid().colsCount(); ++c)
                if (grid().getCell(r, c)->Focused())
                    out.append({r, c});
        return out;
    };
    using Cells = QList<QPair<int, int>>;

    // B's cell moves with B to the top; focusing row 2 finds its column.
    grid().FocusCell(3, 1);
    // Both rows stand under the root, so they can be swapped. The order becomes B, A, A1, A2, and
    // the marked cell is now at (0, 1).
    grid().swapRows(0, 3);
    ASSERT_EQ(plan.row(0)->getCell(0)->Text(), "B");
    EXPECT_EQ(focusedCells(), (Cells{{0, 1}}));
    EXPECT_EQ(grid().focusedCellColumn(), 1);
    // The old mark has to be found at row 0, where B stands now. Looking at row 3, where it was
    // set, would leave two marked cells.
    grid().focus(2);
    EXPECT_EQ(focusedCells(), (Cells{{2, 1}}));

    // Marks set on the cells themselves count; of two, the last in row
    // order gives the column, and both go.
    grid().getCell(0, 1)->FocusCell(true);
    grid().getCell(3, 0)->FocusCell(true);
    grid().getCell(2, 1)->FocusCell(false);
    // The marks are at (0, 1) and (3, 0). Row 3 comes last, so its column 0 wins and focusing row
    // 1 marks (1, 0).
    EXPECT_EQ(grid().focusedCellColumn(), 0);
    grid().focus(1);
    EXPECT_EQ(focusedCells(), (Cells{{1, 0}}));

    // A row taken out of the grid keeps its cell's mark, out of reach of
    // the grid's focus, and brings it back.
    TPMXTreeNode *last = plan.node(3);
    // Remembered before the removal, because the node is put back under the same parent further
    // down.
    TPMXTreeNode *parent = last->parentNode();
    grid().FocusCell(3, 1);
    // Takes the node out without destroying it; its row and cells are used again below.
    // updateNodes has to follow so that the grid's rows match the tree.
    ASSERT_TRUE(parent->deleteChild(last));
    grid().updateNodes();
    EXPECT_EQ(grid().focusedCellColumn(), -1);
    grid().FocusCell(0, 0);
    // Focusing (0, 0) clears marks only on rows the grid still has, so the removed row keeps its
    // own.
    EXPECT_TRUE(last->row()->getCell(1)->Focused());
    // Clears the mark at (0, 0), so that the returning row brings the only one.
    grid().FocusCell(-1, -1);
    // Position -1 appends, which puts A2 back at the end of its parent's children and at row 3.
    ASSERT_TRUE(parent->addChild(last, -1));
    grid().updateNodes();
    EXPECT_EQ(focusedCells(), (Cells{{3, 1}}));
    grid().focus(0);
    EXPECT_EQ(focusedCells(), (Cells{{0, 1}}));
}

TEST_F(GridTest, FilterShowsMatchesAndTheirAncestors)
{
    // Rows: A (A1, A2), B; A2 is renamed "b", B becomes " B " (trimmed and
    // compared ignoring case).
    grid().getCell(2, 0)->SetText("b");
    grid().getCell(3, 0)->SetText(" B ");
    // A starting value that differs from the -1 expected below, so that the check can pass only if
    // the event was fired.
    int lastEvent = -5;
    grid().OnFilterSettingsChanged = [&](int col) { lastEvent = col; };
    grid().TreeFilter.Active = true;
    grid().TreeFilter.ColID = 0;
    grid().TreeFilter.Values = {"b"};
    grid().ApplyFilter();
    EXPECT_EQ(grid().TreeFilter.FilterDescription, "Spalte \"Name\" = (b)");
    // A does not match but stays visible because its child A2 does. A1 has no match, and B matches
    // after trimming and ignoring case.
    const bool hidden[] = {false, true, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plan.row(i)->Hidden(), hidden[i]) << i;
    EXPECT_TREE_OK(grid());
    // The hidden row takes no height: row 2 is hit where row 1 was.
    EXPECT_EQ(grid().findRowAt(rowY(1) - 40), plan.row(2));

    grid().TreeFilter.Values = {"b", "A1"};
    // Several values are alternatives: a row is shown if it matches one of them, so A1 comes back
    // while the matches for "b" stay.
    grid().ApplyFilter();
    EXPECT_EQ(grid().TreeFilter.FilterDescription, "Spalte \"Name\" = (b, A1)");
    EXPECT_FALSE(plan.row(1)->Hidden());

    grid().TreeFilter.Values.clear(); // an empty list hides every row
    grid().ApplyFilter();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(plan.row(i)->Hidden()) << i;

    // Resets the filter settings and fires the event with column -1, but does not touch the rows.
    // ApplyFilter has to follow to show them again.
    grid().ClearFilter(true);
    EXPECT_EQ(lastEvent, -1);
    EXPECT_EQ(grid().TreeFilter.ColID, -1);
    EXPECT_TRUE(plan.row(0)->Hidden()); // kept until the filter is applied
    grid().ApplyFilter();
    EXPECT_EQ(grid().TreeFilter.FilterDescription, "");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(plan.row(i)->Hidden()) << i;
    grid().TreeFilterChanged();
    EXPECT_EQ(lastEvent, -1);
    EXPECT_TREE_OK(grid());
}

TEST_F(GridTest, SelectionColoursReachCellsAndChartRows)
{
    grid().setSelectedRowColor(0x111111);
    grid().setSelectedRowFontColor(0x222222);
    grid().setFocusedRowColor(0x333333);
    grid().setFocusedRowFontColor(0x444444);
    TPMXTreeTextSettings *ts = grid().getCell(1, 0)->treeTextSettings();
    ASSERT_NE(ts, nullptr);
    // The colours were set on the grid, yet the cell's own text settings answer with them as soon
    // as the state is set.
    ts->setSelected(true);
    EXPECT_EQ(ts->GetColor(), TColor(0x111111));
    EXPECT_EQ(ts->GetFont()->Color, TColor(0x222222));
    // The selected state is still on; when both apply, the focus colours win.
    ts->setFocused(true);
    EXPECT_EQ(ts->GetColor(), TColor(0x333333));
    EXPECT_EQ(ts->GetFont()->Color, TColor(0x444444));

    // From here on the grid is used through the interface by which the document reaches its tree
    // rows; the next check shows that it is the same object.
    IPMXTreeRows &rows = grid();
    ASSERT_EQ(plan.doc->treeRows(), &rows);
    TPMXTreeRowColors colors;
    ASSERT_TRUE(rows.treeRowColors(1, colors));
    EXPECT_EQ(colors.Color, plan.row(1)->settings()->Color());
    EXPECT_EQ(colors.groupColor, plan.row(1)->settings()->groupColor());
    EXPECT_EQ(colors.selectedRowColor, TColor(0x111111));
    EXPECT_EQ(colors.focusedRowColor, TColor(0x333333));
    EXPECT_FALSE(rows.treeRowColors(4, colors));
    // A row counts as a group when it has children: A does, A1 does not, and an index without a
    // row answers false.
    EXPECT_TRUE(rows.treeRowIsGroup(0));
    EXPECT_FALSE(rows.treeRowIsGroup(1));
    EXPECT_FALSE(rows.treeRowIsGroup(-1));
    // The parent is given as a row index. A top-level row has only the root above it, which has no
    // row, hence -1.
    EXPECT_EQ(rows.treeRowParent(1), 0);
    EXPECT_EQ(rows.treeRowParent(0), -1);
    EXPECT_EQ(rows.treeRowDescendants(0), 2);
    plan.row(2)->setHidden(true);
    EXPECT_TRUE(rows.treeRowHidden(2));
    EXPECT_FALSE(rows.treeRowHidden(3));
}

TEST_F(GridTest, SortEntryPoints)
{
    EXPECT_EQ(pmxops::sortRows(&grid(), -1, sortAscending), nullptr);
    EXPECT_EQ(pmxops::sortRows(&grid(), grid().colsCount(), sortAscending), nullptr);
    EXPECT_EQ(pmxops::sortRows(&grid(), 1, sortAscending), nullptr); // cannot be sorted
    EXPECT_EQ(pmxops::sortRows(&grid()), nullptr);                 // nothing sorted
    // The entry point only builds the operation. Nothing is sorted until perform is called, so the
    // rows keep their order here.
    auto sort = pmxops::sortRows(&grid(), 0, sortAscending);
    auto *sortOp = dynamic_cast<TPMXSortOperation *>(sort.get());
    ASSERT_NE(sortOp, nullptr);
    EXPECT_EQ(sortOp->column, 0);
    EXPECT_EQ(sortOp->newSortOrder, sortAscending);

    // updateRows re-applies the current sort without recording it.
    header().setSortOrder(0, sortDescending);
    grid().updateRows();
    // Sorting works within each parent: B comes before A, and A2 before A1 below A. Descending
    // order over the whole column would give "B A2 A1 A" and tear the children from their parent.
    EXPECT_EQ(plan.columnTexts(0), "B A A2 A1");
    EXPECT_EQ(seams.stack.UndoOperationCount(), 0);
    EXPECT_TREE_OK(grid());
}

TEST_F(GridTest, RepositionRowRules)
{
    struct Move {
        TPMXTreeNode *parent, *node, *before;
    };
    std::vector<Move> moves;
    // The row move an entry point answers (not performed).
    auto record = [&](std::unique_ptr<TPMXOperation> op) {
        // The operation is destroyed when the lambda returns, so its three node pointers are
        // copied out; the nodes themselves belong to the tree. A null operation makes the cast
        // null too and gives false.
        auto *m = dynamic_cast<TPMXRowMoveOperation *>(op.get());
        if (m)
            moves.push_back({m->parent, m->node, m->nodeBefore});
        return m != nullptr;
    };
    EXPECT_EQ(pmxops::repositionRow(&grid(), 1, 1), nullptr);
    EXPECT_EQ(pmxops::repositionRow(&grid(), 9, 0), nullptr);
    EXPECT_EQ(pmxops::repositionRow(&grid(), 0, 2), nullptr);  // into its own subtree
    // Row 1 is A1, which hangs below A, so the target -1 is refused for it, while row 0 is
    // accepted below.
    EXPECT_EQ(pmxops::repositionRow(&grid(), 1, -1), nullptr); // only top-level rows go to the end
    EXPECT_TRUE(moves.empty());

    EXPECT_TRUE(record(pmxops::repositionRow(&grid(), 3, 1)));
    EXPECT_TRUE(record(pmxops::repositionRow(&grid(), 0, -1)));
    ASSERT_EQ(moves.size(), 2u);
    // The recorded parent is the root, under which B stands, although the row it is to go before,
    // A1, hangs below A.
    EXPECT_EQ(moves[0].parent, plan.root);
    EXPECT_EQ(moves[0].node, plan.node(3));
    EXPECT_EQ(moves[0].before, plan.node(1));
    EXPECT_EQ(moves[1].node, plan.node(0));
    // No node to go before means the end of the list, which is how the target -1 arrives in the
    // operation.
    EXPECT_EQ(moves[1].before, nullptr);

    // A target row that does not exist is an error and throws, unlike the missing source row 9
    // above, which just gives null.
    EXPECT_THROW(pmxops::repositionRow(&grid(), 0, 7), EPMXTreeAssertion);
}

TEST_F(GridTest, MoveColumnMovesHeaderAndCellsTogether)
{
    EXPECT_EQ(pmxops::moveColumn(&grid(), 1, 1), nullptr);
    // The target -1 means behind the last column, so with two columns "Code" becomes the first.
    auto op = pmxops::moveColumn(&grid(), 0, -1);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->perform());
    EXPECT_EQ(header().getHeaderCell(0)->title(), "Code");
    EXPECT_EQ(grid().getCellStringValue(2, 0), "x3");
    EXPECT_EQ(grid().getCellStringValue(2, 1), "A2");
    // Undo has to bring back both the header cell and the cells of each row, or titles and
    // contents would no longer match.
    ASSERT_TRUE(op->undo());
    EXPECT_EQ(header().getHeaderCell(0)->title(), "Name");
    EXPECT_EQ(grid().getCellStringValue(2, 0), "A2");
}

TEST_F(GridTest, SwapCollapseAndExpandKeepTreeAndTableTogether)
{
    grid().swapRows(1, 3); // different parents: nothing
    EXPECT_EQ(plan.columnTexts(0), "A A1 A2 B");
    // Whole subtrees change places: A takes A1 and A2 along, and the chart rows follow in the same
    // order.
    grid().swapRows(0, 3);
    EXPECT_EQ(plan.columnTexts(0), "B A A1 A2");
    EXPECT_EQ(plan.chartOrder(0), "B A A1 A2");
    EXPECT_TREE_OK(grid());

    // After the swap A is row 1 and its children are rows 2 and 3; the chart rows of both are
    // marked collapsed.
    grid().collapse(1);
    EXPECT_TRUE(plan.chartRow(2)->Collapsed());
    EXPECT_TRUE(plan.chartRow(3)->Collapsed());
    EXPECT_TREE_OK(grid());
    // B and A fill 2 * 35 = 70 pixels, and rowY(2) - 40 is 80, below the last visible line.
    EXPECT_EQ(grid().findRowAt(rowY(2) - 40), nullptr); // only two lines shown
    grid().expand(1);
    EXPECT_FALSE(plan.chartRow(3)->Collapsed());
    EXPECT_TREE_OK(grid());
}

TEST_F(GridTest, DrawingOrderAndHitTestOrder)
{
    Paint p;
    // Drawing comes before the hit tests below; it also passes on the visible area, so the
    // splitter knows the width of 800 afterwards.
    ASSERT_TRUE(grid().getDrawer(vtGanttGraph)->Draw(*p.vc));
    // Background left of the indicator pane, the band above the header
    // (header of 16 above y 40), the splitter's white band at x 300.
    EXPECT_EQ(p.at(5, 200), TColor(0xFFEAD5));
    EXPECT_EQ(p.at(100, 10), TColor(0x00FF00));
    EXPECT_EQ(p.at(297, 200), clWhite);
    EXPECT_EQ(p.at(300, 200), TColor(0xC0C0C0));
    EXPECT_EQ(grid().resizer()->VisibleAreaWidth(), 800);

    TPMXDrawer *d = grid().getDrawer(vtGanttGraph);
    // Gives the class name of the object found at a point, or "none", so that a failed check
    // prints what was hit.
    auto kind = [&](int x, int y) -> QString {
        TPMXGanttObject *o = d->locateObject(x, y);
        return o ? o->ClassName() : QString("none");
    };
    EXPECT_EQ(kind(300, 200), "TPMXTreeGridResizer");
    EXPECT_EQ(kind(304, 30), "TPMXTreeGridResizer"); // the splitter before anything
    EXPECT_EQ(kind(310, 200), "none");               // right of the tree
    // The first column starts at 26 and is 100 wide, so its right edge, where the width is
    // dragged, is at 126. The header spans y 24 to 40.
    EXPECT_EQ(kind(126, 30), "TPMXTreeHeaderCellResizer");
    EXPECT_EQ(kind(60, 30), "TPMXHeaderHalo");
    // 75 is 40 + 35, the line between rows 0 and 1. There the row resizer goes before the
    // selector, which answers further inside the row.
    EXPECT_EQ(kind(22, 75), "TPMXRowResizer");
    EXPECT_EQ(kind(22, rowY(1)), "TPMXRowSelector");
    // Cells are laid out with the document's tree cell width (100 here).
    EXPECT_EQ(d->locateObject(100, rowY(1)), grid().getCell(1, 0));
    // With cells 100 wide the second one starts at 126, so x 150 lies in it and x 100 still in the
    // first.
    EXPECT_EQ(d->locateObject(150, rowY(1)), grid().getCell(1, 1));
}

TEST_F(GridTest, SaveAndLoadRoundTrip)
{
    // A stored column kind, so that the cells load back.
    TreePlan stored;
    auto *number = stored.make<TPMXTreeAutoCellNumber>();
    stored.addColumn(number, "Nr", 60);
    auto *a = stored.addRow(nullptr, {});
    stored.addRow(a, {});
    stored.addRow(nullptr, {});
    auto *storedPane = stored.make<TPMXTreeRowsResizePane>();
    storedPane->setSize(12);
    storedPane->setColor(0x112233);
    TPMXTreeGrid &g = *stored.grid;
    g.setRowsResizePane(storedPane);
    // The values set from here on differ from the defaults that an empty section gives, so a value
    // that comes back can only have been read from the file.
    g.setWidth(250);
    g.setBkColor(0x010203);
    g.setUpperPaneColor(0x040506);
    g.setSelectedRowColor(0x070809);
    g.setSelectedRowFontColor(0x0A0B0C);
    g.setFocusedRowColor(0x0D0E0F);
    g.setFocusedRowFontColor(0x101112);
    g.setGroupRowColor(0x131415);
    g.setFocusedCellColor(0x161718);
    g.setCellFocusing(true);
    g.setContinuousNumbering(true);
    stored.header->setHeight(20);
    stored.header->setBkColor(0x202122);

    QTemporaryDir dir;
    const QString path = dir.filePath("tree.ini");
    {
        // The writing object lives in its own block and is gone before the file is opened again
        // for loading.
        TPMXINIFIle ini(path);
        ini.beginSave();
        TPMXEntityFactory f{pmxPlanKinds()};
        // Saving under "doc" also writes the grid's id there as "tree", which the loading below
        // uses to find the grid's section.
        g.doSave("doc", ini, f);
        ini.flush();
        EXPECT_EQ(ini.readStr(g.getUID(), "TypeID", ""), "Tree Grid");
        EXPECT_FALSE(ini.ini().ValueExists(g.getUID(), "row group color"));
    }
    TPMXINIFIle ini(path);
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXTreeGrid *>(f.loadObject(ini.readStr("doc", "tree", ""), ini, nullptr));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width(), 250);
    EXPECT_EQ(loaded->bkColor(), TColor(0x010203));
    EXPECT_EQ(loaded->upperPaneColor(), TColor(0x040506));
    EXPECT_EQ(loaded->selectedRowColor(), TColor(0x070809));
    EXPECT_EQ(loaded->selectedRowFontColor(), TColor(0x0A0B0C));
    EXPECT_EQ(loaded->focusedRowColor(), TColor(0x0D0E0F));
    EXPECT_EQ(loaded->focusedRowFontColor(), TColor(0x101112));
    EXPECT_EQ(loaded->groupRowColor(), TColor(0x808080)); // read, never written
    // The focused cell colour and the cell focusing set above do not come back: the loaded grid
    // has 0x800000 and false instead of 0x161718 and true.
    EXPECT_EQ(loaded->focusedCellColor(), TColor(0x800000));
    EXPECT_FALSE(loaded->CellFocusing());
    EXPECT_TRUE(loaded->continuousNumbering());
    ASSERT_NE(loaded->header(), nullptr);
    EXPECT_EQ(loaded->header()->height(), 20);
    EXPECT_EQ(loaded->header()->bkColor(), TColor(0x202122));
    ASSERT_EQ(loaded->colsCount(), 1);
    EXPECT_EQ(loaded->header()->getHeaderCell(0)->title(), "Nr");
    EXPECT_EQ(loaded->header()->getHeaderCell(0)->getWidth(), 60);
    EXPECT_NE(dynamic_cast<TPMXTreeAutoCellNumber *>(loaded->header()->getHeaderCell(0)->DataType()), nullptr);
    ASSERT_EQ(loaded->rowsCount(), 3);
    // Row 1 was added below the first row, so level 2 shows that the nesting was restored and not
    // just the number of rows.
    EXPECT_EQ(loaded->getRowLevel(1), 2);
    EXPECT_EQ(loaded->getRow(2)->cellsCount(), 1);
    ASSERT_NE(loaded->rowsResizePane(), nullptr);
    EXPECT_EQ(loaded->rowsResizePane()->size(), 12);
    EXPECT_EQ(loaded->rowsResizePane()->color(), TColor(0x112233));
    ASSERT_NE(loaded->defaultRowSettings(), nullptr);
    ASSERT_NE(loaded->defaultColSettings(), nullptr);
    EXPECT_EQ(loaded->defaultColSettings()->width(), 100);
}

TEST(TreeGridLoad, DefaultsOfAnEmptySection)
{
    QTemporaryDir dir;
    TPMXINIFIle ini(dir.filePath("t.ini"));
    // The type name is the only value in the section, just enough for the factory to choose the
    // class; everything checked below is a default.
    ini.ini().WriteString("t", "typeID", "Tree Grid");
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *g = dynamic_cast<TPMXTreeGrid *>(f.loadObject("t", ini, nullptr));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width(), 300);
    EXPECT_EQ(g->bkColor(), TColor(0xFFEAD5));
    EXPECT_EQ(g->upperPaneColor(), TColor(0x02C56A31));
    EXPECT_EQ(g->selectedRowColor(), TColor(0xC56AC5));
    EXPECT_EQ(g->selectedRowFontColor(), clWhite);
    EXPECT_EQ(g->focusedRowColor(), TColor(0x808080));
    EXPECT_EQ(g->focusedRowFontColor(), TColor(0xFFFFFF));
    EXPECT_EQ(g->groupRowColor(), TColor(0x808080));
    EXPECT_EQ(g->rowsCount(), 0);
    EXPECT_TRUE(g->DrawIndicatorRow());
    EXPECT_TRUE(g->DrawTreeNodeLines());
    EXPECT_FALSE(g->Draw3D());
    EXPECT_EQ(g->DrawReadOnlyColumnsTextColor(), TColor(0xC0C0C0));
    EXPECT_EQ(g->TreeFilter.ColID, -1);

    // A negative width is not taken over, and the grid stays at 300.
    g->setWidth(-5);
    EXPECT_EQ(g->width(), 300);
}

// Tree row i goes with chart row i: a node or tree row that does not load
// leaves a node with a blank row of the header's columns in its place, and
// a node or row listed again keeps its first place (the tree of
// taskPlanText(4): nodes N0 .. N3 with rows T0 .. T3 under "Tree Root").
TEST(TreeGridLoad, EveryTreeRowKeepsItsPlaceAndEachNodeOne)
{
    // Records the messages raised while the damaged texts load; it must exist before the first
    // load.
    ScopedMessageRecorder rec;
    const QByteArray plan = taskPlanText(4);
    struct Case {
        const char *why;
        QByteArray text;
        QString rows; // in pre-order; "_" for a blank row
        int warnings;
    };
    // Gives a node a single child by writing the count and the first entry, while other mentions
    // of that child in the text stay. This is how a node comes to be listed twice.
    const auto child = [](const QByteArray &text, const QByteArray &node, const QByteArray &id) {
        return withIniValue(withIniValue(text, node, "children#count", "1"), node, "children#0", id);
    };
    // The first mention in pre-order wins. N1 listed again below N3 has already been placed by the
    // root, so the order stays. N2 listed below N0 is met there first, and the root's later entry
    // is dropped, which gives T0 T2 T1 T3.
    const std::vector<Case> cases = {
        {"as written", plan, "T0 T1 T2 T3", 0},
        {"a misspelt tree row kind", withIniValue(plan, "T1", "typeID", "Tree row"), "T0 _ T2 T3", 1},
        {"a misspelt node kind", withIniValue(plan, "N1", "typeID", "tree node"), "T0 _ T2 T3", 1},
        // No value of the file's is wrong: the row is missing, not warned of.
        {"a tree row the file lacks", withIniValue(plan, "N1", "row", "gone"), "T0 _ T2 T3", 0},
        {"a node listed again below a later node", child(plan, "N3", "N1"), "T0 T1 T2 T3", 1},
        {"a node listed again by the root", child(plan, "N0", "N2"), "T0 T2 T1 T3", 1},
        {"a tree row in two nodes", withIniValue(plan, "N2", "row", "T1"), "T0 T1 _ T3", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case loads its own text with its own factory, so warnings and missing objects do
        // not add up over the cases.
        PlanPart part(c.text);
        auto *g = dynamic_cast<TPMXTreeGrid *>(part.load("Tree"));
        ASSERT_NE(g, nullptr);
        QStringList shown;
        for (int i = 0; i < g->rowsCount(); ++i) {
            TPMXTreeRow *r = g->getRow(i);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->rowIndex(), i);
            auto *node = dynamic_cast<TPMXTreeNode *>(r->getParent());
            ASSERT_NE(node, nullptr);
            // Row and node must point at each other, for a blank row put in afterwards as well.
            EXPECT_EQ(node->row(), r);
            EXPECT_FALSE(node->rowLost());
            // A row put in as a replacement has a generated id, while a loaded row keeps the id
            // from the file. This is what tells the two apart.
            const bool blank = r->getUID().startsWith("AutoID:");
            if (blank) {
                // One cell, because the header of this plan has one column.
                EXPECT_EQ(r->cellsCount(), 1);
                EXPECT_NE(r->settings(), nullptr);
            }
            shown << (blank ? QString("_") : r->getUID());
        }
        EXPECT_EQ(shown.join(' ').toStdString(), c.rows.toStdString());
        EXPECT_EQ(part.ini->warningCount(), c.warnings) << part.ini->warnings().join('\n').toStdString();
        // The string_view compares the characters; comparing the two const char pointers would
        // compare addresses. In the other cases no object may be reported as missing.
        EXPECT_EQ(part.factory.firstMissingObject().toStdString(), std::string_view(c.why) == "a tree row the file lacks" ? "gone" : "");
    }
}
