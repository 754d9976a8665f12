/*
 * Applies row commands to a plan through its data source, working out from the tree's focused or
 * selected rows which row indices to pass. The rows form one flat list in which a row's
 * descendants follow it directly, and the index arithmetic rests on that. Indent and outdent share
 * their target functions with the matching can-queries, so a command and its enabled state follow
 * the same rule. After a successful operation the focus goes to the affected row.
 */
#include "PlanRowCommands.h"

#include "pmxDataSource.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRow.h"

#include <algorithm>

namespace {

// Answers -1 without a tree or a focused row; the callers test for a negative index.
int focusedRow(TPMXDataSource &ds)
{
    TPMXTreeGrid *tree = ds.Tree();
    TPMXTreeRow *r = tree ? tree->focusedRow() : nullptr;
    return r ? r->rowIndex() : -1;
}

// Passes `done` through as the command's answer. A row outside the tree leaves the focus where it
// is.
bool focusAfter(TPMXDataSource &ds, bool done, int row)
{
    if (done)
        if (TPMXTreeGrid *tree = ds.Tree(); tree && row >= 0 && row < tree->rowsCount())
            tree->focus(row);
    return done;
}

// The row before `row` on its level; -1 when it is its parent's first.
int previousSibling(TPMXTreeGrid &tree, int row)
{
    const int parent = tree.treeRowParent(row);
    // Walks up past deeper rows. With parent 2, child 3 and grandchild 4, row 5 skips 4, whose
    // parent is 3, and finds 3. On the top level the parent is -1, so the walk may reach row 0.
    for (int j = row - 1; j > parent; --j)
        if (tree.treeRowParent(j) == parent)
            return j;
    return -1;
}

// Whether `row` may get children: a row with bars of its own cannot
// become a group (its summary bar is one).
bool mayBecomeGroup(TPMXDataSource &ds, int row)
{
    TPMXGanttRow *r = ds.Table() ? ds.Table()->getRow(row) : nullptr;
    if (!r)
        return false;
    const auto &bars = r->BarList();
    return bars.empty() || std::any_of(bars.begin(), bars.end(), [](TPMXGanttBar *b) { return pmxIsSummaryBar(b); });
}

// For indent: the new parent; -1 when the focused row cannot move so.
int indentTarget(TPMXDataSource &ds, int &row)
{
    TPMXTreeGrid *tree = ds.Tree();
    row = focusedRow(ds);
    // A row with descendants is refused, as the move passes just this one row.
    if (!tree || row < 0 || tree->DescendantsCount(row) > 0)
        return -1;
    const int target = previousSibling(*tree, row);
    return target >= 0 && mayBecomeGroup(ds, target) ? target : -1;
}

// For outdent: the parent's parent (-1: the top level); -2 when the focused
// row cannot move so.
int outdentTarget(TPMXDataSource &ds, int &row)
{
    TPMXTreeGrid *tree = ds.Tree();
    row = focusedRow(ds);
    if (!tree || row < 0 || tree->DescendantsCount(row) > 0)
        return -2;
    const int parent = tree->treeRowParent(row);
    // Only the parent's last descendant may leave, because the row keeps its place in the list:
    // parent 2 with 3 descendants ends at row 5, so row 5 can move and row 4 cannot.
    if (parent < 0 || parent + tree->DescendantsCount(parent) != row)
        return -2;
    return tree->treeRowParent(parent);
}

} // namespace

namespace planrows {

bool appendRow(TPMXDataSource &ds)
{
    const bool done = ds.RowAppend();
    // The count is taken after the append, so count - 1 is the new row.
    return focusAfter(ds, done, ds.Tree() ? ds.Tree()->rowsCount() - 1 : -1);
}

bool insertRow(TPMXDataSource &ds)
{
    const int row = focusedRow(ds);
    if (row < 0)
        return appendRow(ds);
    // The new row takes the focused row's index and pushes that one down.
    return focusAfter(ds, ds.RowInsert(row, row), row);
}

bool insertChildRow(TPMXDataSource &ds)
{
    const int row = focusedRow(ds);
    TPMXTreeGrid *tree = ds.Tree();
    if (row < 0 || !tree || !mayBecomeGroup(ds, row))
        return false;
    // Computed before the insertion changes the count: row 4 with 2 descendants gets its new child
    // at 7.
    const int child = row + tree->DescendantsCount(row) + 1;
    return focusAfter(ds, ds.RowChildInsert(row), child);
}

bool groupRows(TPMXDataSource &ds)
{
    TPMXTreeGrid *tree = ds.Tree();
    if (!tree)
        return false;
    // The range runs from the topmost selected row to the end of the deepest reaching subtree,
    // including unselected rows between. Rows 3 and 6 selected, with 2 descendants under 6, give 3
    // to 8.
    int first = -1, last = -1;
    for (TPMXTreeRow *r : tree->selectedRows()) {
        const int i = r->rowIndex();
        first = first < 0 ? i : std::min(first, i);
        last = std::max(last, i + tree->DescendantsCount(i));
    }
    if (first < 0) {
        first = focusedRow(ds);
        if (first < 0)
            return false;
        last = first + tree->DescendantsCount(first);
    }
    // The new group row stands where the range began, so `first` is its index.
    return focusAfter(ds, ds.RowsGroup(first, last), first);
}

bool canInsertChildRow(TPMXDataSource &ds)
{
    const int row = focusedRow(ds);
    return row >= 0 && mayBecomeGroup(ds, row);
}

bool canIndentRow(TPMXDataSource &ds)
{
    int row = -1;
    return indentTarget(ds, row) >= 0;
}

bool canOutdentRow(TPMXDataSource &ds)
{
    int row = -1;
    // -1 is a valid target here, the top level; only -2 means no.
    return outdentTarget(ds, row) >= -1;
}

bool indentRow(TPMXDataSource &ds)
{
    int row = -1;
    const int parent = indentTarget(ds, row);
    // The row keeps its index when its parent changes, so the same number is focused. Without a
    // target the data source is not called.
    return parent >= 0 && focusAfter(ds, ds.RowsChangeParent(row, row, parent), row);
}

bool outdentRow(TPMXDataSource &ds)
{
    int row = -1;
    const int parent = outdentTarget(ds, row);
    return parent >= -1 && focusAfter(ds, ds.RowsChangeParent(row, row, parent), row);
}

} // namespace planrows
