// The data source's row and column methods: each structural change as a
// table of plans and expected trees, with the chart rows following, the
// summary-bar rule kept, the row events, and an undo that gives back
// exactly the plan it started from (redo and undo again the same); the
// refusals (arguments, rows with bars of their own, a before-event that
// cancels) that change and record nothing; deleteSelected and Clear;
// adding, deleting and moving columns.

#include "pmxTreeOperations.h"
#include "ChildProcess.h"
#include "RecordingMessageService.h"
#include "TreeOpsPlan.h"

#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

using Change = std::function<bool(TPMXDataSource &)>;

// The plan text does double duty: it builds the starting tree and is compared with shape() after
// the undo, so it has to be written just as shape() writes it. Commas separate siblings,
// parentheses hold children, and "_" stands for a new blank row. Rows are indexed from 0 in
// reading order: in "a,B(b1,b2),c", B is row 1, b1 is row 2 and c is row 4.
struct RowCase {
    const char *what;
    const char *plan;
    Change change;
    const char *shape;
    int inserted; // OnRowInsert calls
    int deleted;  // OnRowDelete calls
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RowCase.
// Without it a failing case would be printed as raw bytes instead of its description.
void PrintTo(const RowCase &c, std::ostream *os)
{
    *os << c.what;
}

class RowChanges : public testing::TestWithParam<RowCase> {};

// A task bar in row `row`, owned by the plan's store.
TPMXTaskBar *taskBarIn(TreeOpsPlan &p, int row)
{
    // The bar comes from the data source's object store, so no test deletes it. It goes straight
    // into the chart row and not through an undoable change; the refusal test depends on that when
    // it expects an undo count of 0 with such a bar in place.
    auto *bar = p.ds->objects().make<TPMXTaskBar>(41701.0, 41703.0, row);
    p.table().getRow(row)->AddBar(bar);
    return bar;
}

} // namespace

TEST_P(RowChanges, ChangeUndoRedoAndUndoAgain)
{
    const RowCase &c = GetParam();
    TreeOpsPlan p(QString::fromLatin1(c.plan));
    ASSERT_PLAN_OK(p);
    // Taken before the change, as the exact state that both undos must restore.
    const PlanState before = PlanState::of(p);
    int inserted = 0;
    int deleted = 0;
    p.ds->OnRowInsert = [&](TPMXGanttRow *) { ++inserted; };
    p.ds->OnRowDelete = [&](TPMXGanttRow *) { ++deleted; };

    ASSERT_TRUE(c.change(*p.ds));
    EXPECT_EQ(p.shape(), c.shape);
    EXPECT_PLAN_OK(p);
    // The counts are read before the undo, because undoing a change fires row events too and would
    // add to them.
    EXPECT_EQ(inserted, c.inserted);
    EXPECT_EQ(deleted, c.deleted);
    // One call makes one entry however many rows it touches: the branch delete that fires four row
    // deletions is still a single undo step.
    EXPECT_EQ(p.stack().UndoOperationCount(), 1);
    const PlanState after = PlanState::of(p);

    ASSERT_TRUE(p.stack().undo());
    // The shape gives a readable failure for a wrong tree; the state comparison after it is the
    // stricter check.
    EXPECT_EQ(p.shape(), c.plan);
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    EXPECT_PLAN_OK(p);

    // Redo must reach the same state as the first run, and must leave the entry undoable again,
    // which the second undo proves.
    ASSERT_TRUE(p.stack().redo());
    EXPECT_SAME_PLAN(PlanState::of(p), after);
    EXPECT_PLAN_OK(p);
    ASSERT_TRUE(p.stack().undo());
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    EXPECT_PLAN_OK(p);
}

// RowInsert takes the index the new row will have and its parent's index, -1 being the top level.
// In "A(a1,a2),b", RowInsert(3, 0) takes b's place at 3 but belongs to A, so it becomes A's last
// child; parent -1 is the one used for a top-level row. RowsGroup and RowsChangeParent take a
// first and last row, both included. Grouping rows 1 to 3 of "a,B(b1),c" makes B, b1 and c direct
// children of the new row, so b1 leaves B. RowsChangeParent cuts an end of 99 back to the last
// row, 2.
INSTANTIATE_TEST_SUITE_P(
    DataSource, RowChanges,
    testing::Values(
        RowCase{"append", "a,b", [](TPMXDataSource &ds) { return ds.RowAppend(); }, "a,b,_", 1, 0},
        RowCase{"insert as the first child", "a,B(b1,b2),c",
                [](TPMXDataSource &ds) { return ds.RowInsert(2, 1); }, "a,B(_,b1,b2),c", 1, 0},
        RowCase{"insert at the end", "a,b,c,d", [](TPMXDataSource &ds) { return ds.RowInsert(4, -1); },
                "a,b,c,d,_", 1, 0},
        RowCase{"insert with the parent of the row it goes before", "A(a1,a2)",
                [](TPMXDataSource &ds) { return ds.RowInsert(1, 1); }, "A(_,a1,a2)", 1, 0},
        RowCase{"insert after a subtree as its parent's last child", "A(a1,a2),b",
                [](TPMXDataSource &ds) { return ds.RowInsert(3, 0); }, "A(a1,a2,_),b", 1, 0},
        RowCase{"insert makes a group", "a,b", [](TPMXDataSource &ds) { return ds.RowInsert(1, 0); }, "a(_),b", 1,
                0},
        RowCase{"child insert makes a group", "a,b", [](TPMXDataSource &ds) { return ds.RowChildInsert(0); },
                "a(_),b", 1, 0},
        RowCase{"child insert after the last child", "A(a1(x)),b",
                [](TPMXDataSource &ds) { return ds.RowChildInsert(0); }, "A(a1(x),_),b", 1, 0},
        RowCase{"delete lifts the children", "a,G(c1,c2),b", [](TPMXDataSource &ds) { return ds.RowDelete(1); },
                "a,c1,c2,b", 0, 1},
        RowCase{"delete lifts nested children one level", "A(B(b1,b2),a2)",
                [](TPMXDataSource &ds) { return ds.RowDelete(1); }, "A(b1,b2,a2)", 0, 1},
        RowCase{"delete the last child of a group", "A(a1),b", [](TPMXDataSource &ds) { return ds.RowDelete(1); },
                "A,b", 0, 1},
        RowCase{"branch delete", "a,G(c1(x),c2),b", [](TPMXDataSource &ds) { return ds.BranchDelete(1); }, "a,b", 0,
                4},
        RowCase{"group flattens the range", "a,B(b1),c", [](TPMXDataSource &ds) { return ds.RowsGroup(1, 3); },
                "a,_(B,b1,c)", 1, 0},
        RowCase{"group inside a group", "A(a1,a2,a3)", [](TPMXDataSource &ds) { return ds.RowsGroup(2, 3); },
                "A(a1,_(a2,a3))", 1, 0},
        RowCase{"change parent to the end of a group", "A(a1,a2),c,d",
                [](TPMXDataSource &ds) { return ds.RowsChangeParent(3, 4, 0); }, "A(a1,a2,c,d)", 0, 0},
        RowCase{"change parent to the top level", "A(B(b1))",
                [](TPMXDataSource &ds) { return ds.RowsChangeParent(2, 2, -1); }, "A(B),b1", 0, 0},
        RowCase{"change parent to where the row is", "A(a1),b",
                [](TPMXDataSource &ds) { return ds.RowsChangeParent(1, 1, 0); }, "A(a1),b", 0, 0},
        RowCase{"change parent with the end past the last row", "A,b,c",
                [](TPMXDataSource &ds) { return ds.RowsChangeParent(1, 99, 0); }, "A(b,c)", 0, 0}));

// ---------------------------------------------------------------------------
// Refusals: false, nothing changed, nothing recorded.

TEST(RowChangesRefused, BadArgumentsAndRowsWithBarsOfTheirOwn)
{
    struct Refusal {
        const char *what;
        const char *plan;
        // A row holding a task bar cannot become a parent. Those cases name the row that gets a
        // bar before the change is tried.
        int taskBarRow; // -1: none
        Change change;
    };
    // A new child must touch its parent's subtree: in "A(a1),b,c" that subtree ends at row 1, so
    // index 3 is too far for a child of A. A range may not split a subtree either: in "a,b,C(c1)",
    // rows 1 to 2 would take C and leave c1 at row 3. A new parent has to lie before the moved
    // rows, so row 1 cannot go under itself. Deletions are refused when no row would be left,
    // which is why a branch delete of the root in "A(a1,a2)" fails although a plain delete would
    // leave its children.
    const std::vector<Refusal> cases{
        {"delete the only row", "a", -1, [](TPMXDataSource &ds) { return ds.RowDelete(0); }},
        {"branch delete the only row", "a", -1, [](TPMXDataSource &ds) { return ds.BranchDelete(0); }},
        {"branch delete of everything", "A(a1,a2)", -1, [](TPMXDataSource &ds) { return ds.BranchDelete(0); }},
        {"delete outside", "a,b", -1, [](TPMXDataSource &ds) { return ds.RowDelete(2); }},
        {"branch delete outside", "a,b", -1, [](TPMXDataSource &ds) { return ds.BranchDelete(-1); }},
        {"insert outside", "a,b", -1, [](TPMXDataSource &ds) { return ds.RowInsert(3, -1); }},
        {"insert at -1", "a,b", -1, [](TPMXDataSource &ds) { return ds.RowInsert(-1, -1); }},
        {"insert with parent below -1", "a,b", -1, [](TPMXDataSource &ds) { return ds.RowInsert(1, -2); }},
        {"insert after a subtree that ends earlier", "A(a1),b,c",
         -1, [](TPMXDataSource &ds) { return ds.RowInsert(3, 0); }},
        {"insert at the end under a parent", "a,b", -1, [](TPMXDataSource &ds) { return ds.RowInsert(2, 2); }},
        {"insert under a row with a task bar", "a,b", 0, [](TPMXDataSource &ds) { return ds.RowInsert(1, 0); }},
        {"child insert under a row with a task bar", "a,b", 1,
         [](TPMXDataSource &ds) { return ds.RowChildInsert(1); }},
        {"child insert outside", "a", -1, [](TPMXDataSource &ds) { return ds.RowChildInsert(1); }},
        {"group cutting a subtree", "a,b,C(c1)", -1, [](TPMXDataSource &ds) { return ds.RowsGroup(1, 2); }},
        {"group past the last row", "a,b", -1, [](TPMXDataSource &ds) { return ds.RowsGroup(1, 2); }},
        {"change parent after the parent's subtree", "A(a1),b,c",
         -1, [](TPMXDataSource &ds) { return ds.RowsChangeParent(3, 3, 0); }},
        {"change parent under a later row", "a,b,c", -1,
         [](TPMXDataSource &ds) { return ds.RowsChangeParent(1, 1, 1); }},
        {"change parent cutting a subtree", "a,B(b1),c", -1,
         [](TPMXDataSource &ds) { return ds.RowsChangeParent(1, 1, 0); }},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.what);
        TreeOpsPlan p(QString::fromLatin1(c.plan));
        if (c.taskBarRow >= 0)
            taskBarIn(p, c.taskBarRow);
        // Taken after the bar is added, so the bar is part of the state that must not change.
        const PlanState before = PlanState::of(p);
        // One counter serves both events, since a refusal may fire neither.
        int events = 0;
        p.ds->OnRowInsert = [&](TPMXGanttRow *) { ++events; };
        p.ds->OnRowDelete = [&](TPMXGanttRow *) { ++events; };
        // The checks in this loop do not abort, so one failing case still lets the rest run under
        // their own trace.
        EXPECT_FALSE(c.change(*p.ds));
        EXPECT_SAME_PLAN(PlanState::of(p), before);
        EXPECT_EQ(p.stack().UndoOperationCount(), 0);
        EXPECT_EQ(events, 0);
    }
}

TEST(RowChangesRefused, ABeforeEventThatCancelsLeavesThePlanAsItWas)
{
    struct Case {
        const char *what;
        const char *plan;
        // Picks which event cancels: the bar's addition when the change turns a row into a group,
        // its deletion when the change takes a group's last child.
        bool cancelAdd;
        Change change;
    };
    // Each change here alters which rows are parents, and a parent row carries a summary bar. In
    // "A(a1),b", deleting row 1 leaves A without children, so A's bar would have to go; in
    // "a,b,c", grouping rows 1 to 2 makes a new parent that needs one. Cancelling the bar must
    // therefore stop the whole row change, or a group would be left without its bar or a childless
    // row with one.
    const std::vector<Case> cases{
        {"the new group's summary bar", "a,b", true, [](TPMXDataSource &ds) { return ds.RowChildInsert(0); }},
        {"the new group's summary bar, tree first", "a,b", true,
         [](TPMXDataSource &ds) { return ds.RowInsert(1, 0); }},
        {"the summary bar of the group that empties", "A(a1),b", false,
         [](TPMXDataSource &ds) { return ds.RowDelete(1); }},
        {"the new group's bar in a group operation", "a,b,c", true,
         [](TPMXDataSource &ds) { return ds.RowsGroup(1, 2); }},
        {"the old group's bar when its child moves", "A(a1),b", false,
         [](TPMXDataSource &ds) { return ds.RowsChangeParent(1, 1, -1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TreeOpsPlan p(QString::fromLatin1(c.plan));
        const PlanState before = PlanState::of(p);
        if (c.cancelAdd)
            p.ds->OnBeforeBarAdd = [](TPMXGanttBar *, bool &Cancel) { Cancel = true; };
        else
            p.ds->OnBeforeBarDelete = [](TPMXGanttBar *, bool &Cancel) { Cancel = true; };
        // No half-done change may remain: the tree, the chart rows and the bars are compared with
        // the start, and the plan is checked for consistency as well.
        EXPECT_FALSE(c.change(*p.ds));
        EXPECT_SAME_PLAN(PlanState::of(p), before);
        EXPECT_PLAN_OK(p);
        EXPECT_EQ(p.stack().UndoOperationCount(), 0);
    }
}

// ---------------------------------------------------------------------------
// Events

TEST(RowChangeEvents, TheChartRowsAndSummaryBarsComeAndGoWithTheirEvents)
{
    // The handlers write to one shared log, so the order between row events and bar events is
    // tested along with their number.
    TreeOpsPlan p(QStringLiteral("a,b"));
    QStringList log;
    p.ds->OnRowInsert = [&](TPMXGanttRow *r) { log << QStringLiteral("insert %1").arg(r->order()); };
    // The row had been at index 1, so comparing with what is there now tells whether it has
    // already left the table when the event fires. The pointer is compared and not read through.
    p.ds->OnRowDelete = [&](TPMXGanttRow *r) {
        log << QStringLiteral("delete %1").arg(r == p.table().getRow(1) ? "still there" : "gone");
    };
    p.ds->OnAfterBarAdd = [&](TPMXGanttBar *b) { log << QStringLiteral("bar add %1").arg(pmxIsSummaryBar(b)); };
    p.ds->OnAfterBarDelete = [&](TPMXGanttBar *b) {
        log << QStringLiteral("bar delete %1").arg(pmxIsSummaryBar(b));
    };
    ASSERT_TRUE(p.ds->RowChildInsert(0));
    // Row 1 exists before the bar of row 0 is added: the parent gets its summary bar once the
    // child is in place. The trailing 1 is the result of pmxIsSummaryBar.
    EXPECT_EQ(log, (QStringList{"insert 1", "bar add 1"}));
    log.clear();
    ASSERT_TRUE(p.stack().undo());
    // Undo runs the steps backwards, bar first and then row, and fires the delete events as a
    // direct deletion would.
    EXPECT_EQ(log, (QStringList{"bar delete 1", "delete gone"}));
}

// ---------------------------------------------------------------------------
// deleteSelected and Clear

TEST(DeleteSelected, RowZeroStaysAndTheRestGoesAsOneEntry)
{
    {
        TreeOpsPlan p(QStringLiteral("a,b,c"));
        // With row 0 alone selected nothing is deleted, yet an entry is recorded. With no
        // selection at all, further down, there is none.
        p.tree().select(0, true);
        p.ds->deleteSelected();
        EXPECT_EQ(p.names(), "a b c");
        EXPECT_EQ(p.stack().UndoOperationCount(), 1);
    }
    {
        TreeOpsPlan p(QStringLiteral("a,B(b1),c,d"));
        const PlanState before = PlanState::of(p);
        // Row 3 is c, which is not selected and survives, but the focus is still dropped by the
        // deletion.
        p.tree().focus(3);
        // Rows 0, 1 and 4 are a, B and d. Row 0 stays, B goes and lifts b1 to the top level, and d
        // goes, which leaves "a,b1,c".
        for (int i : {0, 1, 4})
            p.tree().select(i, true);
        p.ds->deleteSelected();
        EXPECT_EQ(p.shape(), "a,b1,c");
        EXPECT_EQ(p.tree().focusedRow(), nullptr);
        EXPECT_PLAN_OK(p);
        EXPECT_EQ(p.stack().UndoOperationCount(), 1);
        ASSERT_TRUE(p.stack().undo());
        EXPECT_EQ(p.shape(), "a,B(b1),c,d");
        EXPECT_PLAN_OK(p);
        // Rows and bars are compared rather than the whole state, so this asks nothing about focus
        // or selection after the undo.
        EXPECT_EQ(PlanState::of(p).rows, before.rows);
        EXPECT_EQ(PlanState::of(p).bars, before.bars);
    }
    {
        TreeOpsPlan p(QStringLiteral("a,b"));
        p.ds->deleteSelected();
        EXPECT_EQ(p.stack().UndoOperationCount(), 0);
    }
    {
        // A refused deletion is left out of the entry, so undoing the entry
        // takes back only what was deleted.
        TreeOpsPlan p(QStringLiteral("A(a1),b,c"));
        // Rows 1 and 3 are a1 and c. Deleting a1 would empty A and so delete its summary bar,
        // which the handler cancels; deleting c touches no bar and goes through.
        for (int i : {1, 3})
            p.tree().select(i, true);
        p.ds->OnBeforeBarDelete = [](TPMXGanttBar *, bool &Cancel) { Cancel = true; };
        p.ds->deleteSelected();
        EXPECT_EQ(p.shape(), "A(a1),b");
        EXPECT_PLAN_OK(p);
        // Removed before the undo, so that the handler has no say in it.
        p.ds->OnBeforeBarDelete = nullptr;
        ASSERT_TRUE(p.stack().undo());
        EXPECT_EQ(p.shape(), "A(a1),b,c");
        EXPECT_PLAN_OK(p);
    }
}

TEST(Clear, LeavesOneEmptyRowInStepsThatUndoOneByOne)
{
    TreeOpsPlan p(QStringLiteral("a,B(b1,b2),c"));
    // Row 4 is c. With this bar Clear has a task bar to remove as well as B's summary bar.
    taskBarIn(p, 4);
    const PlanState before = PlanState::of(p);
    p.ds->Clear();
    EXPECT_EQ(p.tree().rowsCount(), 1);
    EXPECT_EQ(p.table().getRow(0)->GetBarCount(), 0);
    EXPECT_PLAN_OK(p);
    // At least the four row deletions are entries of their own.
    EXPECT_GE(p.stack().UndoOperationCount(), 4);
    // The row count is still 1 after the first undo, so the last step Clear records is not a row
    // deletion.
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.tree().rowsCount(), 1);
    // undo() returns false once the stack is empty, which ends the loop. The plan has to be
    // consistent after each step, not just at the end.
    while (p.stack().undo())
        EXPECT_PLAN_OK(p);
    EXPECT_SAME_PLAN(PlanState::of(p), before);
}

// ---------------------------------------------------------------------------
// Columns

TEST(Columns, AddDeleteAndAppendPutTheSameCellsBack)
{
    TreeOpsPlan p(QStringLiteral("a,B(b1)"));
    // Made before the snapshot and shared by the added columns. The store owns it, so it outlives
    // the undos.
    auto *type = p.ds->objects().make<TTestTextCellType>();
    const PlanState before = PlanState::of(p);

    ASSERT_TRUE(p.ds->ColumnAdd(0, type));
    EXPECT_EQ(p.tree().colsCount(), 3);
    // The cell pointers are kept to show that redo puts back the very same cells and does not make
    // new ones.
    std::vector<TPMXTreeCell *> added;
    for (int i = 0; i < 3; ++i) {
        TPMXTreeRow *r = p.tree().getRow(i);
        ASSERT_EQ(r->cellsCount(), 3);
        TPMXTreeCell *c = r->getCell(0);
        EXPECT_EQ(c->DataType(), type);
        EXPECT_EQ(c->row(), r);
        EXPECT_TRUE(c->Text().isEmpty());
        added.push_back(c);
    }
    EXPECT_EQ(p.tree().header()->getHeaderCell(0)->DataType(), type);
    // The plan starts with two columns, the names in column 1. Inserting at 0 pushes them to
    // column 2.
    EXPECT_EQ(p.tree().getRow(0)->getCell(2)->Text(), "a");
    ASSERT_TRUE(p.stack().undo());
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    ASSERT_TRUE(p.stack().redo());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.tree().getRow(i)->getCell(0), added[std::size_t(i)]);
    ASSERT_TRUE(p.stack().undo());

    ASSERT_TRUE(p.ds->ColumnAppend(type));
    // An appended column lands at index 2, behind the two the plan started with.
    EXPECT_EQ(p.tree().header()->getHeaderCell(2)->DataType(), type);
    EXPECT_EQ(p.tree().getRow(2)->cellsCount(), 3);
    ASSERT_TRUE(p.stack().undo());

    // Held by pointer, since undoing the deletion must bring back the same header cell and not an
    // equal one.
    TPMXTreeHeaderCell *names = p.tree().header()->getHeaderCell(1);
    ASSERT_TRUE(p.ds->ColumnDelete(1));
    EXPECT_EQ(p.tree().colsCount(), 1);
    EXPECT_EQ(p.tree().getRow(1)->cellsCount(), 1);
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(p.tree().header()->getHeaderCell(1), names);
    EXPECT_SAME_PLAN(PlanState::of(p), before);

    // The last column may go too.
    ASSERT_TRUE(p.ds->ColumnDelete(1));
    // After column 1 has gone the remaining one is column 0. Each deletion is an entry of its own,
    // hence the two undos below.
    ASSERT_TRUE(p.ds->ColumnDelete(0));
    EXPECT_EQ(p.tree().colsCount(), 0);
    ASSERT_TRUE(p.stack().undo());
    ASSERT_TRUE(p.stack().undo());
    EXPECT_SAME_PLAN(PlanState::of(p), before);
}

TEST(Columns, IndexesOutsideAndAMissingTypeAreRefused)
{
    TreeOpsPlan p(QStringLiteral("a"));
    auto *type = p.ds->objects().make<TTestTextCellType>();
    const PlanState before = PlanState::of(p);
    // With two columns, 2 is already outside for a deletion, while an insertion is tried at 3.
    EXPECT_FALSE(p.ds->ColumnDelete(2));
    EXPECT_FALSE(p.ds->ColumnDelete(-1));
    EXPECT_FALSE(p.ds->ColumnAdd(3, type));
    EXPECT_FALSE(p.ds->ColumnAdd(-1, type));
    EXPECT_FALSE(p.ds->ColumnAdd(0, nullptr));
    EXPECT_SAME_PLAN(PlanState::of(p), before);
    EXPECT_EQ(p.stack().UndoOperationCount(), 0);
}

TEST(Columns, MovingAColumnMovesTheCellsOfEveryRow)
{
    TreeOpsPlan p(QStringLiteral("a,B(b1)"));
    // Brings the plan to four columns, so moves in both directions and to either end can be told
    // apart.
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(p.ds->ColumnAppend(p.ds->objects().make<TTestTextCellType>()));
    // Drops the two appends, so that the column move made through the stack further down is the
    // one entry on it.
    p.ds->clearUndoRedoStack();
    std::vector<std::vector<TPMXTreeCell *>> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(p.tree().getRow(i)->cells());
    // Writes a row as the original positions of its cells. "1 0 2 3" means the first two have
    // changed places; a cell that was never in the row would show as 4.
    auto order = [&](int i) {
        QStringList out;
        for (TPMXTreeCell *c : p.tree().getRow(i)->cells())
            out << QString::number(int(std::find(cells[std::size_t(i)].begin(), cells[std::size_t(i)].end(), c) -
                                       cells[std::size_t(i)].begin()));
        return out.join(QLatin1Char(' '));
    };
    struct Move {
        int from;
        int before;
        const char *order;
    };
    // The target is counted before the column is taken out: moving 0 before 2 gives "1 0 2 3". As
    // a source, -1 is the last column, so {-1, 1} puts 3 before 1; as a target, -1 is the end, the
    // same as 4. Moving 1 before 2 leaves it where it is and must still succeed.
    for (const Move &m : {Move{0, 2, "1 0 2 3"}, Move{3, 0, "3 0 1 2"}, Move{1, -1, "0 2 3 1"}, Move{-1, 1, "0 3 1 2"},
                          Move{2, 4, "0 1 3 2"}, Move{1, 2, "0 1 2 3"}}) {
        SCOPED_TRACE(testing::Message() << m.from << " before " << m.before);
        // Run directly and not through the undo stack, so the test undoes it itself; the next move
        // starts again from "0 1 2 3".
        TPMXMoveCellsOperation op(p.root(), m.from, m.before);
        ASSERT_TRUE(op.perform());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(order(i), m.order);
        ASSERT_TRUE(op.undo());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(order(i), "0 1 2 3");
    }

    // Through the tree grid: the header and the cells move together.
    TPMXTreeHeaderCell *first = p.tree().header()->getHeaderCell(0);
    ASSERT_TRUE(p.stack().doOperation(pmxops::moveColumn(&p.tree(), 0, 2)));
    EXPECT_EQ(order(1), "1 0 2 3");
    EXPECT_EQ(p.tree().header()->getHeaderCell(1), first);
    ASSERT_TRUE(p.stack().undo());
    EXPECT_EQ(order(1), "0 1 2 3");
    EXPECT_EQ(p.tree().header()->getHeaderCell(0), first);

    // With four columns a source may be -1 to 3 and a target -1 to 4, so each pair is just one
    // step outside. These raise an assertion, where the data source's column methods return false.
    for (auto bad : {std::pair{4, 0}, std::pair{-2, 0}, std::pair{0, 5}, std::pair{0, -2}}) {
        try {
            TPMXMoveCellsOperation(p.root(), bad.first, bad.second).perform();
            ADD_FAILURE() << "no assertion for " << bad.first << " " << bad.second;
        } catch (const EPMXTreeAssertion &e) {
            // Compared up to the line number, so edits that shift the asserting line do not break
            // the test.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Assertion failure (pmxTreeRow, line ")));
        }
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order(i), "0 1 2 3");
}

// ---------------------------------------------------------------------------
// Depth: the deepest tree a plan can hold saves and loads back whole, also
// on a stack of the usual 8 MiB; a change that would make it one level
// deeper is refused with a message and changes and records nothing.

namespace {

// Levels count from 1, so in a single chain the row at index kDeepest - 1 has level kDeepest.
constexpr int kDeepest = TPMXTreeNode::maxDepth;

// A chain of kDeepest rows, each the only child of the one before.
void makeDeepestChain(TPMXDataSource &ds)
{
    // Row i - 1 is the last row at that moment, so its new child gets index i. A failed ASSERT
    // leaves this helper but not the calling test.
    for (int i = 1; i < kDeepest; ++i)
        ASSERT_TRUE(ds.RowChildInsert(i - 1)) << i;
    ASSERT_EQ(ds.Tree()->getRowLevel(kDeepest - 1), kDeepest);
}

QString saveTo(TPMXDataSource &ds, const QTemporaryDir &dir)
{
    const QString storage = QStringLiteral("file://") + dir.filePath(QStringLiteral("deep.ini"));
    // EXPECT is used because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(ds.SaveToMedia(storage));
    return storage;
}

// Every row's tree row, chart row and level.
struct Rows {
    // Rows are compared by address, so a row swapped for an equal copy counts as a change.
    std::vector<TPMXTreeRow *> tree;
    std::vector<TPMXGanttRow *> chart;
    std::vector<int> levels;
    static Rows of(TPMXDataSource &ds)
    {
        Rows r;
        for (int i = 0; i < ds.Tree()->rowsCount(); ++i) {
            r.tree.push_back(ds.Tree()->getRow(i));
            r.levels.push_back(ds.Tree()->getRowLevel(i));
        }
        // Chart rows are counted from their own table, so a chart that has fallen out of step with
        // the tree shows up in the comparison.
        for (int i = 0; i < ds.Table()->countRows(); ++i)
            r.chart.push_back(ds.Table()->getRow(i));
        return r;
    }
    bool operator==(const Rows &) const = default;
};

} // namespace

// The prefix keeps this out of a normal run. The next test starts it by name in a child process
// with a limited stack.
TEST(DeepTrees, DISABLED_TheDeepestTreeSavesAndLoadsBackWhole)
{
    ScopedMessageRecorder rec;
    QTemporaryDir dir;
    QString storage;
    {
        // The scope destroys the saved plan before the loading starts, so tearing down the deepest
        // chain is exercised on the limited stack too.
        TPMXDataSource ds;
        makeDeepestChain(ds);
        storage = saveTo(ds, dir);
    }
    TPMXDataSource back;
    back.setStorage(storage);
    EXPECT_TRUE(back.lastLoad().loaded);
    EXPECT_EQ(back.lastLoad().warningCount, 0);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->describe();
    EXPECT_EQ(back.Tree()->rowsCount(), kDeepest);
    EXPECT_EQ(back.Table()->countRows(), kDeepest);
    EXPECT_EQ(back.Tree()->getRowLevel(kDeepest - 1), kDeepest);
    EXPECT_TREE_OK(*back.Tree());
}

TEST(DeepTrees, TheDeepestTreeSavesAndLoadsBackWholeOnTheUsualStack)
{
    ChildLimits limits;
    limits.seconds = 240;
    // 8 << 20 is 8388608 bytes. If the recursion overflows this stack, the child dies and this
    // test fails, while the test run itself goes on.
    limits.stackLimit = qint64(8) << 20;
    const ChildRun r = runTestInChild(QStringLiteral("DeepTrees.DISABLED_TheDeepestTreeSavesAndLoadsBackWhole"), limits);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The exit code alone is not enough: GoogleTest also exits with 0 when the filter matches no
    // test, as it would after a rename.
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << r.output.toStdString();
}

// The limit is the loader's own: one level more, made past the operations,
// does not load back whole.
TEST(DeepTrees, OneLevelMoreThanTheDeepestDoesNotLoadBack)
{
    ScopedMessageRecorder rec;
    QTemporaryDir dir;
    QString storage;
    {
        TPMXDataSource ds;
        makeDeepestChain(ds);
        TPMXTreeNode *deepest = ds.Tree()->findNodeByIndex(kDeepest - 1);
        // The extra row is built by hand because RowChildInsert would refuse it. The store takes
        // ownership of the blank row before a node is made for it.
        TPMXTreeRow *row = ds.objects().adopt(ds.Tree()->makeBlankRow());
        deepest->addChild(ds.objects().make<TPMXTreeNode>(row), -1);
        // The chart gets a row too, so that tree and chart stay equal in number and depth is the
        // one thing out of line.
        ds.Table()->addRow(ds.Table()->MakeBlankRow());
        // Has to be called by hand after a direct change to the nodes, before the new row is
        // looked up by index.
        ds.Tree()->updateNodes();
        ASSERT_EQ(ds.Tree()->getRowLevel(kDeepest), kDeepest + 1);
        // Saving still succeeds with the extra level; the limit shows on loading.
        storage = saveTo(ds, dir);
    }
    TPMXDataSource back;
    back.setStorage(storage);
    EXPECT_GT(back.lastLoad().warningCount, 0);
    EXPECT_TRUE(rec->saw(QStringLiteral("Error loading"))) << rec->describe();
    // The rows it could not take are not passed off as the plan.
    EXPECT_FALSE(back.lastLoad().whole());
    // What is lost is reported as lost objects, not as references that lead nowhere.
    EXPECT_GT(back.lastLoad().lostObjects, 0);
    EXPECT_EQ(back.lastLoad().missingReferences, 0);
}

TEST(DeepTrees, ChangesThatWouldGoDeeperAreRefused)
{
    ScopedMessageRecorder rec;
    TPMXDataSource ds;
    makeDeepestChain(ds);
    // T (top level), then U with its child U1.
    const int t = kDeepest, u = kDeepest + 1;
    // The chain fills indexes 0 to kDeepest - 1, so the appended rows get t and u, and U1 follows
    // at u + 1.
    ASSERT_TRUE(ds.RowAppend());
    ASSERT_TRUE(ds.RowAppend());
    ASSERT_TRUE(ds.RowChildInsert(u));
    // Building the plan recorded entries; without this the count of 0 after each refusal would
    // mean nothing.
    ds.clearUndoRedoStack();
    rec->clear();
    const Rows before = Rows::of(ds);

    // Grouping the deepest row would put the new row at its level and push it one down. In the
    // dragging case U itself would fit beside the deepest row at level kDeepest, but U1 would land
    // at kDeepest + 1, so the height of the moved subtree has to be counted and not just the level
    // of its top row.
    const struct {
        const char *what;
        std::function<bool()> change;
    } cases[] = {
        {"a child of the deepest row", [&] { return ds.RowChildInsert(kDeepest - 1); }},
        {"a row inserted below the deepest row", [&] { return ds.RowInsert(kDeepest, kDeepest - 1); }},
        {"the deepest row grouped", [&] { return ds.RowsGroup(kDeepest - 1, kDeepest - 1); }},
        {"a row indented below the deepest row", [&] { return ds.RowsChangeParent(t, t, kDeepest - 1); }},
        {"a group dragged beside the deepest row",
         [&] { return pmxops::performAndRecord(ds.root(), pmxops::repositionRow(ds.Tree(), u, kDeepest - 1)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the exact comparison below means one message per refusal and
        // no more.
        rec->clear();
        EXPECT_FALSE(c.change());
        EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("The tree cannot be more than %1 levels deep").arg(kDeepest)});
        EXPECT_TRUE(Rows::of(ds) == before);
        EXPECT_EQ(ds.UndoRedoStack().UndoOperationCount(), 0);
        EXPECT_TREE_OK(*ds.Tree());
    }
    // At the deepest level itself rows still come and go.
    rec->clear();
    // The parent is at level kDeepest - 1, so the new row becomes a sibling of the deepest one, at
    // index kDeepest, and is allowed. This guards against a limit that refuses one level too
    // early.
    ASSERT_TRUE(ds.RowChildInsert(kDeepest - 2));
    EXPECT_EQ(ds.Tree()->getRowLevel(kDeepest), kDeepest);
    ASSERT_TRUE(ds.UndoRedoStack().undo());
    EXPECT_TRUE(Rows::of(ds) == before);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->describe();
}
