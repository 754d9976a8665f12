// The node operations on a data source's plan: the tree-side parts with
// their summary bars (paired here with the chart-row parts they go with),
// moving a node under another parent, dragging a row (also in a sorted
// tree), sorting there and back with undo, collapsing through the expander
// with its events, and focus and selection carried over a delete and its
// undo.

#include "pmxTableOperations.h"
#include "pmxTreeOperations.h"
#include "TreeOpsPlan.h"

#include "pmxGanttTable.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <gtest/gtest.h>

namespace {

// The chart rows' tree rows in table order, by their pair marks ("?" for a
// chart row that has none): shows where the chart rows went.
QString chartNames(const TreeOpsPlan &p)
{
    // A chart row with a null Data pointer, or whose tree row has no name cell, still adds a "?",
    // so the text has one entry per table row and a lost pairing shows at its place.
    QStringList out;
    for (int i = 0; i < p.table().countRows(); ++i) {
        // Data is an untyped pointer; the static_cast is valid only as long as a chart row carries
        // its TPMXTreeRow there and nothing else.
        auto *tr = static_cast<TPMXTreeRow *>(p.table().getRow(i)->Data);
        TPMXTreeCell *c = tr ? tr->getCell(p.nameCol) : nullptr;
        out << (c ? c->Text() : QStringLiteral("?"));
    }
    return out.join(QLatin1Char(' '));
}

// Hands the operation over to the plan's own stack, so that the undo() and redo() calls on
// p.stack() in the tests act on the entry made here.
bool doOp(TreeOpsPlan &p, std::unique_ptr<TPMXOperation> op)
{
    return p.stack().doOperation(std::move(op));
}

// A tree-side part with the chart-row part it goes with, as one entry.
std::unique_ptr<TPMXOperation> pair(TPMXDocumentSetup *doc, std::unique_ptr<TPMXOperation> first,
                                    std::unique_ptr<TPMXOperation> second)
{
    // The parts run in the order they are added and a single undo takes back both, so the caller
    // decides by argument order whether tree or table changes first.
    auto g = std::make_unique<TPMXMultipleOperations>(doc);
    g->addOperation(std::move(first));
    g->addOperation(std::move(second));
    return g;
}

} // namespace

// ---------------------------------------------------------------------------
// Tree-side parts and their summary bars

TEST(TreeRowOperations, DeletingTheOnlyChildTakesTheGroupsSummaryBarAndUndoGivesBoth)
{
    // Rows are numbered depth first: a is 0, G is 1, c is 2 and b is 3. Index 2 below therefore
    // names c in the tree and in the table alike.
    TreeOpsPlan p(QStringLiteral("a,G(c),b"));
    ASSERT_PLAN_OK(p);
    // Kept as a pointer so that the handlers and the check after undo can tell this very bar from
    // another one made in its place.
    TPMXGanttBar *summary = TreeOpsPlan::summaryBar(p.chartRow(QStringLiteral("G")));
    ASSERT_NE(summary, nullptr);
    const PlanState before = PlanState::of(p);
    QStringList log;
    p.ds->OnBeforeBarDelete = [&](TPMXGanttBar *bar, bool &) { log << (bar == summary ? "before delete S" : "?"); };
    p.ds->OnAfterBarDelete = [&](TPMXGanttBar *bar) { log << (bar == summary ? "after delete S" : "?"); };
    p.ds->OnBeforeBarAdd = [&](TPMXGanttBar *bar, bool &) { log << (bar == summary ? "before add S" : "?"); };
    p.ds->OnRowDelete = [&](TPMXGanttRow *) { log << "row delete"; };

    // The tree part goes first. Taking c away leaves G without children, so G's summary bar is
    // deleted during this part, while the chart row of c is still in the table.
    ASSERT_TRUE(doOp(p, pair(p.ds->root(), std::make_unique<TPMXTreeRowDeleteOperation>(p.ds->root(), 2),
                             std::make_unique<TPMXGanttRowRemoveOperation>(p.ds->root(), 2))));
    EXPECT_EQ(p.shape(), "a,G,b");
    EXPECT_EQ(chartNames(p), "a G b");
    EXPECT_PLAN_OK(p);
    // The order is the point here: both bar events come before the row event, which the chart-row
    // part raises as the second half of the pair.
    EXPECT_EQ(log, (QStringList{"before delete S", "after delete S", "row delete"}));

    log.clear();
    ASSERT_TRUE(p.stack().undo());
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    EXPECT_PLAN_OK(p);
    // Equal pointers mean that undo put the deleted bar object back and did not build a new one.
    EXPECT_EQ(TreeOpsPlan::summaryBar(p.chartRow(QStringLiteral("G"))), summary);
    EXPECT_TRUE(log.contains("before add S"));
}

TEST(TreeRowOperations, TheFirstChildBringsASummaryBarAndUndoTakesBoth)
{
    TreeOpsPlan p(QStringLiteral("a,b"));
    const PlanState before = PlanState::of(p);
    auto row = p.tree().makeBlankRow();
    // The operation takes ownership of the node in the next step, so this pointer is what remains
    // to recognise it by after perform and redo.
    TPMXTreeRow *raw = row.get();
    auto insert = std::make_unique<TPMXTreeRowChildInsertOperation>(p.ds->root(), 0, std::move(row), -1);
    // The table gets its blank row at index 1 before the tree gets the child, the reverse of the
    // delete above. The child of a then becomes tree row 1 and finds its chart row at the same
    // index.
    ASSERT_TRUE(doOp(p, pair(p.ds->root(),
                             std::make_unique<TPMXGanttRowInsertOperation>(p.ds->root(), p.table().MakeBlankRow(), 1),
                             std::move(insert))));
    EXPECT_EQ(p.shape(), "a(_),b");
    EXPECT_EQ(p.tree().getRow(1), raw);
    EXPECT_PLAN_OK(p);
    TPMXGanttBar *summary = TreeOpsPlan::summaryBar(p.table().getRow(0));
    ASSERT_NE(summary, nullptr);
    EXPECT_NE(dynamic_cast<TPMXSummaryBar *>(summary), nullptr);

    ASSERT_TRUE(p.stack().undo());
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    EXPECT_PLAN_OK(p);
    // Redo uses the same node and the same summary bar.
    ASSERT_TRUE(p.stack().redo());
    EXPECT_EQ(p.tree().getRow(1), raw);
    EXPECT_EQ(TreeOpsPlan::summaryBar(p.table().getRow(0)), summary);
    EXPECT_PLAN_OK(p);
}

TEST(TreeRowOperations, PartsForRowsThatDoNotExistFailWithoutChange)
{
    TreeOpsPlan p(QStringLiteral("a,b"));
    const PlanState before = PlanState::of(p);
    // The plan has rows 0 and 1, so 2 is the first index past the end. The parts are performed
    // directly and not through the stack, so nothing is recorded that could be undone.
    EXPECT_FALSE(TPMXTreeRowDeleteOperation(p.ds->root(), 2).perform());
    EXPECT_FALSE(TPMXTreeRowDeleteOperation(p.ds->root(), -1).perform());
    EXPECT_FALSE(TPMXTreeRowChildInsertOperation(p.ds->root(), 5, p.tree().makeBlankRow(), -1).perform());
    EXPECT_FALSE(TPMXTreeRowSetParentOperation(p.ds->root(), 7, -1, -1).perform());
    // A node cannot go below itself.
    EXPECT_FALSE(TPMXTreeRowSetParentOperation(p.ds->root(), 0, 0, -1).perform());
    EXPECT_SAME_PLAN(PlanState::of(p), before);
}

TEST(TreeRowOperations, MovedUnderACollapsedParentTheRowStaysHiddenUntilItOpens)
{
    TreeOpsPlan p(QStringLiteral("A(a1),b"));
    // Collapsing here goes straight to the node and leaves no entry on the stack; the one undo
    // below therefore takes back the move alone.
    p.node(QStringLiteral("A"))->setCollapsed(true);
    const PlanState before = PlanState::of(p);
    // b keeps its place in the row order: the last child of A.
    ASSERT_TRUE(doOp(p, std::make_unique<TPMXTreeRowSetParentOperation>(p.ds->root(), 2, 0, -1)));
    EXPECT_EQ(p.shape(), "A(a1,b)");
    EXPECT_PLAN_OK(p);
    // b was visible as a top-level row. Under the collapsed A its chart row has to take over the
    // hidden state at once, without a separate collapse.
    EXPECT_FALSE(p.chartRow(QStringLiteral("b"))->IsVisible());
    p.node(QStringLiteral("A"))->setCollapsed(false);
    EXPECT_TRUE(p.chartRow(QStringLiteral("b"))->IsVisible());
    // Collapsed again by hand so that undo starts from the state the operation left behind and
    // returns to the one in the snapshot.
    p.node(QStringLiteral("A"))->setCollapsed(true);

    ASSERT_TRUE(p.stack().undo());
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    EXPECT_TRUE(p.chartRow(QStringLiteral("b"))->IsVisible());
    EXPECT_PLAN_OK(p);
}

TEST(TreeRowOperations, SetParentMovesTheSummaryBarsWithTheLastAndFirstChild)
{
    // A is row 0, B row 1 and b1 row 2. Losing b1 must cost B its summary bar, and undo, which
    // makes b1 the first child again, must bring it back.
    TreeOpsPlan p(QStringLiteral("A,B(b1)"));
    const PlanState before = PlanState::of(p);
    // b1 (row 2) is B's only child; as a top-level row it stays row 2.
    ASSERT_TRUE(doOp(p, std::make_unique<TPMXTreeRowSetParentOperation>(p.ds->root(), 2, -1, -1)));
    EXPECT_EQ(p.shape(), "A,B,b1");
    EXPECT_PLAN_OK(p);
    ASSERT_TRUE(p.stack().undo());
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    EXPECT_PLAN_OK(p);
}

// ---------------------------------------------------------------------------
// Dragging rows

TEST(RowMove, DraggingARowBeforeAnotherAndToTheEndMovesTreeAndTableTogether)
{
    // row is the dragged row and before the row it is dropped in front of, both counted before the
    // move; -1 drops it at the end.
    struct Case {
        int row;
        int before;
        const char *after;
    };
    // In {0, 3} d is row 3 while a still stands at the top, so a ends up in front of d at index 2:
    // "b c a d". In {1, -1} b goes behind d.
    for (const Case &c : {Case{3, 1, "a d b c"}, Case{1, -1, "a c d b"}, Case{0, 3, "b c a d"}, Case{2, 0, "c a b d"}}) {
        SCOPED_TRACE(testing::Message() << c.row << " before " << c.before);
        TreeOpsPlan p(QStringLiteral("a,b,c,d"));
        const PlanState before = PlanState::of(p);
        // repositionRow only builds the operation. The rows move when the stack performs it, so
        // its kind can be checked first.
        auto op = pmxops::repositionRow(&p.tree(), c.row, c.before);
        ASSERT_NE(dynamic_cast<TPMXRowMoveOperation *>(op.get()), nullptr);
        ASSERT_TRUE(doOp(p, std::move(op)));
        EXPECT_EQ(p.names(), c.after);
        EXPECT_EQ(chartNames(p), c.after);
        EXPECT_PLAN_OK(p);
        ASSERT_TRUE(p.stack().undo());
        EXPECT_EQ(p.names(), "a b c d");
        EXPECT_SAME_PLAN(PlanState::of(p), before);
        ASSERT_TRUE(p.stack().redo());
        EXPECT_EQ(chartNames(p), c.after);
        EXPECT_PLAN_OK(p);
    }
}

TEST(RowMove, MovingIntoAndOutOfGroupsRepairsTheSummaryBars)
{
    // Rows are given by name here, since their indexes differ from plan to plan; indexOf turns
    // them into the numbers repositionRow wants.
    struct Case {
        const char *plan;
        const char *row;
        const char *before;
        const char *shape;
    };
    // Dropping before a child makes the row a sibling of that child, so B before a1 joins A.
    // Dragging a1 before B takes it out of A although its row number stays 1, and a dragged group
    // brings its children along: A(B(b1),a1).
    for (const Case &c : {Case{"A(a1,a2),B", "B", "a1", "A(B,a1,a2)"}, Case{"A(a1),B", "a1", "B", "A,a1,B"},
                          Case{"A(a1),B(b1),C", "B", "a1", "A(B(b1),a1),C"}, Case{"A,B", "B", "A", "B,A"}}) {
        SCOPED_TRACE(c.plan);
        TreeOpsPlan p(QString::fromLatin1(c.plan));
        const PlanState before = PlanState::of(p, true);
        ASSERT_TRUE(doOp(p, pmxops::repositionRow(&p.tree(), p.indexOf(QString::fromLatin1(c.row)),
                                                   p.indexOf(QString::fromLatin1(c.before)))));
        EXPECT_EQ(p.shape(), c.shape);
        EXPECT_EQ(chartNames(p), p.names());
        EXPECT_PLAN_OK(p);
        ASSERT_TRUE(p.stack().undo());
        // shape() writes the same notation the plan was built from, so the source text serves as
        // the expected value.
        EXPECT_EQ(p.shape(), c.plan);
        EXPECT_SAME_PLAN(PlanState::of(p, true), before);
        EXPECT_PLAN_OK(p);
    }
}

TEST(RowMove, ASortedTreeStaysSortedAndTheDropCountsInTheUnsortedOrder)
{
    TreeOpsPlan p(QStringLiteral("d,b,c,a"));
    ASSERT_TRUE(doOp(p, pmxops::sortRows(&p.tree(), p.nameCol, sortAscending)));
    EXPECT_EQ(p.names(), "a b c d");
    // a (row 0) dropped before c (row 2): unsorted d b c a becomes d b a c.
    ASSERT_TRUE(doOp(p, pmxops::repositionRow(&p.tree(), 0, 2)));
    EXPECT_EQ(p.names(), "a b c d");
    // The move leaves the names in sorted order and the header's sort setting alone, so nothing of
    // the drop can be seen yet.
    EXPECT_EQ(p.tree().header()->getSortOrder(p.nameCol), sortAscending);
    EXPECT_PLAN_OK(p);
    // Switching the sort off brings out the underlying order, the one place where the drop from d
    // b c a to d b a c shows.
    ASSERT_TRUE(doOp(p, pmxops::sortRows(&p.tree(), p.nameCol, sortNone)));
    EXPECT_EQ(p.names(), "d b a c");
    EXPECT_EQ(chartNames(p), "d b a c");
    EXPECT_PLAN_OK(p);
}

// ---------------------------------------------------------------------------
// Sorting

TEST(Sort, ThereAndBackAgainWithEveryIntermediateOrderOnUndo)
{
    // The children of c and b are out of order too, so the sort has to work inside the groups as
    // well as at the top level.
    TreeOpsPlan p(QStringLiteral("c(c2,c1,c3),a,b(b2,b1)"));
    const QString start = p.names();
    const PlanState before = PlanState::of(p);
    // seen[0] is the starting order and seen[k] the order after the k-th sort, which the undo loop
    // below walks backwards.
    std::vector<QString> seen{start};
    for (TPMXSortOrder so : {sortAscending, sortDescending, sortNone}) {
        ASSERT_TRUE(doOp(p, pmxops::sortRows(&p.tree(), p.nameCol, so)));
        EXPECT_EQ(chartNames(p), p.names());
        EXPECT_PLAN_OK(p);
        seen.push_back(p.names());
    }
    EXPECT_EQ(seen[1], "a b b1 b2 c c1 c2 c3");
    // Descending turns the siblings round level by level, but a parent stays above its children: c
    // comes before c3, not after c1.
    EXPECT_EQ(seen[2], "c c3 c2 c1 b b2 b1 a");
    EXPECT_EQ(seen[3], start);
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    // Three sorts were done, so the first undo must show seen[2], the second seen[1] and the third
    // seen[0]. k is signed because the loop ends at -1.
    for (int k = 2; k >= 0; --k) {
        ASSERT_TRUE(p.stack().undo());
        EXPECT_EQ(p.names(), seen[std::size_t(k)]);
        EXPECT_EQ(chartNames(p), seen[std::size_t(k)]);
        EXPECT_PLAN_OK(p);
    }
    EXPECT_EQ(p.tree().header()->getSortOrder(p.nameCol), sortNone);
    EXPECT_SAME_PLAN(PlanState::of(p), before);
}

TEST(Sort, CollapsedGroupsKeepTheirChildrenHiddenWhereverTheyGo)
{
    TreeOpsPlan p(QStringLiteral("c(c1,c2),a,b(b1)"));
    p.node(QStringLiteral("c"))->setCollapsed(true);
    ASSERT_TRUE(doOp(p, pmxops::sortRows(&p.tree(), p.nameCol, sortAscending)));
    EXPECT_EQ(p.names(), "a b b1 c c1 c2");
    EXPECT_PLAN_OK(p);
    // The sort takes c1 from row 1 to row 4, while b1 arrives at row 2, where the hidden c2 was.
    // Visibility must go with the row and not stay at the index.
    EXPECT_FALSE(p.chartRow(QStringLiteral("c1"))->IsVisible());
    EXPECT_TRUE(p.chartRow(QStringLiteral("b1"))->IsVisible());
    ASSERT_TRUE(p.stack().undo());
    EXPECT_PLAN_OK(p);
}

TEST(Sort, UndoGivesTheHeaderBackTheColumnThatWasSortedBefore)
{
    TreeOpsPlan p(QStringLiteral("x,y,z"));
    // The plan starts with two columns, 0 and 1, so the appended one is column 2.
    auto *second = p.ds->objects().make<TTestTextCellType>();
    ASSERT_TRUE(p.ds->ColumnAppend(second));
    // The keys are set while the rows still stand as x, y, z: x gets 3, y gets 1 and z gets 2.
    // Sorting column 2 upwards thus gives y z x, which differs from both name orders.
    const QStringList keys{"3", "1", "2"};
    for (int i = 0; i < 3; ++i)
        p.tree().getRow(i)->getCell(2)->SetText(keys[i]);
    ASSERT_TRUE(doOp(p, pmxops::sortRows(&p.tree(), p.nameCol, sortDescending)));
    EXPECT_EQ(p.names(), "z y x");
    ASSERT_TRUE(doOp(p, pmxops::sortRows(&p.tree(), 2, sortAscending)));
    EXPECT_EQ(p.names(), "y z x");
    EXPECT_EQ(p.tree().header()->getSortColumn(), 2);
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.names(), "z y x");
    // The sort on column 2 replaced the one on the names, so its undo has to restore column and
    // direction as well as the rows.
    EXPECT_EQ(p.tree().header()->getSortColumn(), p.nameCol);
    EXPECT_EQ(p.tree().header()->getSortOrder(), sortDescending);
    EXPECT_PLAN_OK(p);
}

TEST(Sort, AColumnOutsideOrOneThatCannotSortIsAnAssertion)
{
    TreeOpsPlan p(QStringLiteral("a"));
    // One index below the first column and one just past the last of the two.
    std::vector<int> columns{-1, 2};
    // The plan's number column, when its kind cannot be sorted.
    if (!p.tree().header()->getHeaderCell(0)->DataType()->canSort())
        columns.push_back(0);
    for (int column : columns) {
        SCOPED_TRACE(column);
        try {
            // The constructor itself has to throw. The operation is never performed, and the
            // failure after it is reached only if construction succeeds.
            TPMXSortOperation op(&p.tree(), column, sortAscending);
            ADD_FAILURE() << "no assertion";
        } catch (const EPMXTreeAssertion &e) {
            // Only the start of the message is compared, so the line number in it may change.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Assertion failure (pmxTreeNode, line ")));
        }
    }
}

// ---------------------------------------------------------------------------
// Collapsing through the expander

TEST(NodeCollapse, TheExpanderTogglesWithTheEventBeforeTheChange)
{
    TreeOpsPlan p(QStringLiteral("A(a1),b"));
    TPMXTreeNode *A = p.node(QStringLiteral("A"));
    // Set directly on the node so that the click below expands A; it leaves no entry for undo to
    // find.
    A->setCollapsed(true);
    TPMXGanttBar *summary = TreeOpsPlan::summaryBar(p.chartRow(QStringLiteral("A")));
    QStringList log;
    // The handler notes whether a1 is visible at the moment of the event. A 0 on expanding shows
    // that the event came before the change.
    p.ds->OnRowExpand = [&](TPMXSummaryBar *sb) {
        log << QStringLiteral("expand %1 child shown %2")
                   .arg(sb == summary ? "S" : "?")
                   .arg(p.chartRow(QStringLiteral("a1"))->IsVisible());
    };
    p.ds->OnRowCollapse = [&](TPMXSummaryBar *sb) {
        log << QStringLiteral("collapse %1 child shown %2")
                   .arg(sb == summary ? "S" : "?")
                   .arg(p.chartRow(QStringLiteral("a1"))->IsVisible());
    };
    // The click gives back an operation and toggles nothing by itself; A opens when the stack
    // performs it.
    auto op = pmxops::handleClick(A->expander(), 0, 0, 0);
    ASSERT_NE(dynamic_cast<TPMXNodeCollapseOperation *>(op.get()), nullptr);
    ASSERT_TRUE(doOp(p, std::move(op)));
    EXPECT_FALSE(A->collapsed());
    EXPECT_EQ(log, (QStringList{"expand S child shown 0"}));
    EXPECT_PLAN_OK(p);

    log.clear();
    ASSERT_TRUE(p.stack().undo());
    EXPECT_TRUE(A->collapsed());
    // Undoing an expand is a collapse and raises that event, again ahead of the change: a1 is
    // still shown, hence the 1.
    EXPECT_EQ(log, (QStringList{"collapse S child shown 1"}));
    EXPECT_PLAN_OK(p);

    // A row without a summary bar passes none.
    TPMXSummaryBar *got = reinterpret_cast<TPMXSummaryBar *>(1);
    // got starts with a non-null dummy address that is never dereferenced, so a null afterwards
    // proves that the handler ran and was passed null.
    p.ds->OnRowCollapse = [&](TPMXSummaryBar *sb) { got = sb; };
    ASSERT_TRUE(doOp(p, pmxops::handleClick(p.node(QStringLiteral("b"))->expander(), 0, 0, 0)));
    EXPECT_EQ(got, nullptr);
}

// ---------------------------------------------------------------------------
// Focus and selection over a delete and its undo

TEST(TreeRowOperations, FocusAndSelectionComeBackWithTheUndoneDelete)
{
    TreeOpsPlan p(QStringLiteral("a,B(b1,b2),c"));
    TPMXTreeGrid &t = p.tree();
    // Rows are a 0, B 1, b1 2, b2 3 and c 4: the focus is on B, and B, b2 and c are selected, two
    // of them inside the branch to be deleted.
    t.focus(1);
    t.select(1, true);
    t.select(3, true);
    t.select(4, true);
    const PlanState before = PlanState::of(p);
    ASSERT_TRUE(p.ds->BranchDelete(1));
    EXPECT_EQ(p.names(), "a c");
    EXPECT_EQ(t.focusedRow(), nullptr);
    // Only c is left selected: rows that left the tree left the selection.
    ASSERT_EQ(t.getSelectedRowsCount(), 1);
    // c moved up from row 4 to row 1, so the selection must follow the row object and not its old
    // index.
    EXPECT_EQ(t.getSelectedRow(0), t.getRow(1));
    EXPECT_PLAN_OK(p);

    ASSERT_TRUE(p.stack().undo());
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    EXPECT_EQ(t.focusedRow(), t.getRow(1));
    EXPECT_TRUE(t.getRow(1)->focused());
    EXPECT_EQ(t.getSelectedRowsCount(), 3);
    EXPECT_PLAN_OK(p);
}

// ---------------------------------------------------------------------------
// Structural changes in a sorted tree

TEST(SortedTree, RowChangesStayPairedAndUndoAfterALaterReSort)
{
    TreeOpsPlan p(QStringLiteral("d,b,c"));
    ASSERT_TRUE(doOp(p, pmxops::sortRows(&p.tree(), p.nameCol, sortAscending)));
    // With the sort dropped from the stack, the two undos at the end can reach back to the sorted
    // plan but not past it.
    p.ds->clearUndoRedoStack();
    const PlanState before = PlanState::of(p);

    // The summary bar of the new group is inserted while tree and table
    // differ by one row: the re-sort after it must wait.
    ASSERT_TRUE(p.ds->RowInsert(1, 0));
    EXPECT_EQ(p.shape(), "b(_),c,d");
    EXPECT_PLAN_OK(p);
    ASSERT_TRUE(p.ds->RowAppend());
    EXPECT_PLAN_OK(p);
    // Every bar change sorts again (updateRows): the unnamed new row moves
    // to the top.
    p.tree().updateRows();
    EXPECT_EQ(p.shape(), "_,b(_),c,d");
    EXPECT_PLAN_OK(p);

    // Two undos for RowAppend and RowInsert. Both must find their rows although the re-sort has
    // shifted them since.
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(p.stack().undo());
        EXPECT_PLAN_OK(p);
    }
    EXPECT_EQ(p.shape(), "b,c,d");
    EXPECT_SAME_PLAN(PlanState::of(p), before);
}

TEST(SortedTree, UndoingABarAddFindsTheRowWhereTheReSortPutIt)
{
    TreeOpsPlan p(QStringLiteral("d,b,c"));
    ASSERT_TRUE(doOp(p, pmxops::sortRows(&p.tree(), p.nameCol, sortAscending)));
    p.ds->clearUndoRedoStack();
    ASSERT_TRUE(p.ds->RowAppend());
    const int last = p.tree().rowsCount() - 1;
    // The row is held by pointer because its index stops being valid as soon as the tree sorts
    // again.
    TPMXGanttRow *row = p.ds->Table()->getRow(last);
    auto *bar = p.ds->objects().make<TPMXTaskBar>(41701.0, 41703.0, last);
    // The bar change sorts the tree again and the unnamed row moves up.
    ASSERT_TRUE(p.ds->BarAdd(bar, last));
    // Makes sure that the re-sort did move the row; otherwise an undo that merely looked at index
    // last would pass as well.
    ASSERT_NE(p.ds->Table()->getRow(last), row);
    EXPECT_PLAN_OK(p);
    ASSERT_TRUE(p.stack().undo());
    // The bar has to leave the row it was added to, wherever that row now stands, and its pertNode
    // has to go with it.
    EXPECT_EQ(row->GetBarCount(), 0);
    EXPECT_EQ(row->pertNode(), nullptr);
    EXPECT_PLAN_OK(p);
}
