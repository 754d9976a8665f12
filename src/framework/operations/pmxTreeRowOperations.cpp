/*
 * Builds the row changes that must reach the node tree and the chart table together. Each
 * composite checks its indexes against the present tree in its constructor and either disables
 * itself or queues tree parts and, where chart rows come or go, table parts. TPMXRowOperation then
 * runs the parts as one group and refreshes indexes, critical path and summary bars afterwards.
 * Row numbers are fixed when the parts are built, so the order in which they are queued matters.
 * The row resize at the end stands apart and changes a single chart row's height.
 */
#include "pmxTreeRowOperations.h"

#include "pmxCommon.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxOperationSupport.h"
#include "pmxTableOperations.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeNodeOperations.h"
#include "pmxTreeRow.h"

using namespace pmxops;

namespace {

TPMXGanttRow *chartRowAt(TPMXGanttTable *t, int i)
{
    return (t && i >= 0 && i < t->countRows()) ? t->getRow(i) : nullptr;
}

// A row with bars of its own cannot become a group: bars but no summary
// bar among them.
bool holdsPlainBars(TPMXGanttRow *row)
{
    // An empty or absent row has no bars in the way and may take children.
    if (!row || row->GetBarCount() == 0)
        return false;
    for (TPMXGanttBar *b : row->BarList())
        if (isSummaryBar(b))
            return false;
    return true;
}

// L(i): the last row of row i's subtree; -1 when there is no row i.
int lastIndexOf(TPMXTreeGrid *tree, int i)
{
    // Negative indexes are cut off first because findNodeByIndex takes -1 for the root.
    TPMXTreeNode *n = (tree && i >= 0) ? tree->findNodeByIndex(i) : nullptr;
    return n ? n->getLastIndex() : -1;
}

// Every row of first..last is the root of a subtree inside the range.
bool wholeSubtrees(TPMXTreeGrid *tree, int first, int last)
{
    // If row 2 has children 3 and 4, the range 2..3 fails because row 2's subtree ends at 4, while
    // 3..4 passes.
    for (int r = first; r <= last; ++r)
        if (lastIndexOf(tree, r) > last)
            return false;
    return true;
}

// A new bare chart row, owned by the plan's store.
TPMXGanttRow *newChartRow(TPMXDocumentSetup *Document)
{
    // The store keeps the row alive beyond the operation. Without a store the answer is null, and
    // the constructors that call this disable themselves.
    TPMXObjectStore *store = runtimeStore(Document, tableOf(Document));
    return store ? store->make<TPMXGanttRow>() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXRowOperation

TPMXRowOperation::TPMXRowOperation(TPMXDocumentSetup *Document) : TPMXMultipleOperations(Document) {}

TPMXTreeGrid *TPMXRowOperation::tree() const
{
    return treeOf(FDocument);
}

TPMXGanttTable *TPMXRowOperation::ganttTable() const
{
    return tableOf(FDocument);
}

void TPMXRowOperation::refresh()
{
    // Tree and table are handled separately, so a plan lacking one still gets the other refreshed.
    if (TPMXTreeGrid *t = tree())
        if (TPMXTreeNode *root = t->RootNode())
            root->setIndexes(0);
    if (TPMXGanttTable *t = ganttTable()) {
        t->updateCriticalPath();
        t->UpdateSummaryBars();
    }
}

bool TPMXRowOperation::perform()
{
    if (isDisabled())
        return false;
    // A failing part takes back the parts before it (the group's perform),
    // so a refused change leaves the plan as it was.
    const bool ok = TPMXMultipleOperations::perform();
    // Inside an update the refresh is skipped here, whereas undo does it regardless.
    if (!events().inUpdateMode())
        refresh();
    // Dropped first, so that a failed or unsorted perform leaves no order from an earlier one for
    // undo to apply.
    FAfterOrder.reset();
    TPMXTreeGrid *t = tree();
    // In a sorted tree the nodes may be reordered later without this operation knowing, so their
    // order right after the change is kept for undo.
    if (ok && t && t->RootNode() && t->header() && t->header()->getSortColumn() >= 0) {
        FAfterOrder = std::make_unique<std::vector<TPMXTreeNode *>>();
        t->RootNode()->flatten(*FAfterOrder);
    }
    return ok;
}

bool TPMXRowOperation::undo()
{
    if (isDisabled())
        return false;
    TPMXTreeGrid *t = tree();
    if (FAfterOrder && t && t->RootNode()) {
        std::vector<TPMXTreeNode *> now;
        t->RootNode()->flatten(now);
        // The parts are undone by position and need the order they left behind. If perform left A,
        // B, C and a later sort made it C, A, B, then A, B, C is put back before the parts are
        // undone. This happens only if the orders differ and listEqual accepts both lists.
        if (now != *FAfterOrder && listEqual(now, *FAfterOrder)) {
            int position = 0;
            t->RootNode()->applyOrder(*FAfterOrder, position);
        }
    }
    const bool ok = TPMXMultipleOperations::undo();
    refresh();
    return ok;
}

// ---------------------------------------------------------------------------
// The composites

TPMXRowAppendOperation::TPMXRowAppendOperation(TPMXDocumentSetup *Document) : TPMXRowOperation(Document)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttRow *chartRow = newChartRow(Document);
    if (!t || !ganttTable() || !chartRow) {
        Disable();
        return;
    }
    // Counted before the new node exists, so with 5 rows the chart row goes to index 5, right
    // behind the last.
    const int at = t->rowsCount();
    addOperation(std::make_unique<TPMXTreeRowChildInsertOperation>(Document, -1, t->makeBlankRow(), -1));
    addOperation(std::make_unique<TPMXGanttRowInsertOperation>(Document, chartRow, at));
}

TPMXRowInsertOperation::TPMXRowInsertOperation(TPMXDocumentSetup *Document, int Index, int ParentIndex) : TPMXRowOperation(Document)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttTable *table = ganttTable();
    const int n = t ? t->rowsCount() : 0;
    // Index may equal the row count, which means behind the last row.
    if (!t || !table || Index < 0 || Index > n || ParentIndex < -1) {
        Disable();
        return;
    }
    // A parent stands above its children, so a ParentIndex at or below the new row cannot be meant
    // literally. TPMXRowsGroupOperation relies on this by passing its start row for both.
    if (ParentIndex >= Index) {
        // The same parent as the row the new one goes before.
        TPMXTreeNode *at = Index < n ? t->findNodeByIndex(Index) : nullptr;
        if (!at) {
            Disable();
            return;
        }
        ParentIndex = at->GetParentIndex();
    }
    TPMXTreeNode *parent = t->findNodeByIndex(ParentIndex);
    // Index -1 finds the root, which has no chart row and so skips the test for plain bars.
    if (!parent || (ParentIndex >= 0 && holdsPlainBars(chartRowAt(table, ParentIndex)))) {
        Disable();
        return;
    }
    int childPosition = -1;
    TPMXTreeNode *at = Index < n ? t->findNodeByIndex(Index) : nullptr;
    // The new node takes the place of the row at Index if that row is already a child of the
    // parent.
    if (at && at->parentNode() == parent) {
        childPosition = parent->childIndex(at);
    } else {
        // Otherwise the only valid place is right behind the parent's subtree, as its last child.
        // If row 0 has child 1 and row 1 has child 2, a child of row 0 may go to index 3 but not
        // to 2, which lies inside row 1's subtree.
        const int after = ParentIndex < 0 ? n : lastIndexOf(t, ParentIndex) + 1;
        if (Index != after) {
            Disable();
            return;
        }
    }
    // Made only after the checks, so a refused insertion adds no row to the store.
    TPMXGanttRow *chartRow = newChartRow(Document);
    if (!chartRow) {
        Disable();
        return;
    }
    addOperation(std::make_unique<TPMXTreeRowChildInsertOperation>(Document, ParentIndex, t->makeBlankRow(), childPosition));
    addOperation(std::make_unique<TPMXGanttRowInsertOperation>(Document, chartRow, Index));
}

TPMXRowChildInsertOperation::TPMXRowChildInsertOperation(TPMXDocumentSetup *Document, int Index) : TPMXRowOperation(Document)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttTable *table = ganttTable();
    if (!t || !table || Index < 0 || Index >= t->rowsCount() || holdsPlainBars(chartRowAt(table, Index))) {
        Disable();
        return;
    }
    // The new child comes last, so its chart row goes behind the whole subtree: for row 2 with a
    // subtree down to row 4 that is index 5.
    addOperation(std::make_unique<TPMXGanttRowInsertOperation>(Document, table->MakeBlankRow(), lastIndexOf(t, Index) + 1));
    addOperation(std::make_unique<TPMXTreeRowChildInsertOperation>(Document, Index, t->makeBlankRow(), -1));
}

TPMXRowDeleteOperation::TPMXRowDeleteOperation(TPMXDocumentSetup *Document, int Index) : TPMXRowOperation(Document)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttTable *table = ganttTable();
    if (!t || !table || Index < 0 || Index >= t->rowsCount() || table->countRows() == 1) {
        Disable();
        return;
    }
    TPMXTreeNode *node = t->findNodeByIndex(Index);
    TPMXTreeNode *parent = node ? node->parentNode() : nullptr;
    if (!parent) {
        Disable();
        return;
    }
    // Both values describe the row's place before anything moves; the children are lifted to the
    // same parent, next to it.
    const int p = parent->childIndex(node);
    const int P = node->GetParentIndex();
    // The children, last first, each right after the row: they end up in
    // their old order where the row stood, one level up.
    for (int c = node->GetChildrenCount() - 1; c >= 0; --c) {
        TPMXTreeRow *cr = node->GetChild(c)->row();
        addOperation(std::make_unique<TPMXTreeRowSetParentOperation>(Document, cr ? cr->rowIndex() : -1, P, p + 1));
    }
    // By now the row has no children, so this detaches it alone. The children's chart rows already
    // stand in the right order, and only the row's own is deleted.
    addOperation(std::make_unique<TPMXTreeRowDeleteOperation>(Document, Index));
    addOperation(std::make_unique<TPMXGanttRowsDeleteOperation>(Document, Index, Index));
}

TPMXBranchDeleteOperation::TPMXBranchDeleteOperation(TPMXDocumentSetup *Document, int Index) : TPMXRowOperation(Document)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttTable *table = ganttTable();
    const int n = t ? t->rowsCount() : 0;
    if (!t || !table || Index < 0 || Index >= n || table->countRows() == 1) {
        Disable();
        return;
    }
    const int last = lastIndexOf(t, Index);
    // The tree always keeps a row.
    if (Index == 0 && last == n - 1) {
        // Row 0 with a subtree down to the last row is the entire tree.
        Disable();
        return;
    }
    addOperation(std::make_unique<TPMXTreeRowDeleteOperation>(Document, Index));
    // A subtree fills consecutive rows, so Index..last covers the chart rows of the whole branch.
    addOperation(std::make_unique<TPMXGanttRowsDeleteOperation>(Document, Index, last));
}

TPMXRowsGroupOperation::TPMXRowsGroupOperation(TPMXDocumentSetup *Document, int StartIndex, int EndIndex)
    : TPMXRowOperation(Document)
{
    TPMXTreeGrid *t = tree();
    const int n = t ? t->rowsCount() : 0;
    if (!t || StartIndex < 0 || StartIndex >= n || EndIndex >= n || !wholeSubtrees(t, StartIndex, EndIndex)) {
        Disable();
        return;
    }
    // The rows are taken now, before the new row shifts them.
    std::vector<std::unique_ptr<TPMXOperation>> moves;
    // Each move takes its node now but looks up StartIndex when performed, and by then that is the
    // new group row. Grouping rows 2..4 makes them children 0, 1 and 2 of the new row 2. Nested
    // rows in the range also become direct children of the group.
    for (int i = StartIndex; i <= EndIndex; ++i)
        moves.push_back(std::make_unique<TPMXTreeRowSetParentOperation>(Document, i, StartIndex, i - StartIndex));
    // Passing StartIndex as parent too asks for the same parent as the first row of the group.
    auto insert = std::make_unique<TPMXRowInsertOperation>(Document, StartIndex, StartIndex);
    if (insert->isDisabled()) {
        Disable();
        return;
    }
    // The insertion must run before the moves; otherwise StartIndex would still name the first row
    // to be moved, which would then go under itself.
    addOperation(std::move(insert));
    for (auto &m : moves)
        addOperation(std::move(m));
}

TPMXRowsChangeParentOperation::TPMXRowsChangeParentOperation(TPMXDocumentSetup *Document, int StartIndex, int EndIndex,
                                                             int ParentIndex)
    : TPMXRowOperation(Document)
{
    TPMXTreeGrid *t = tree();
    const int n = t ? t->rowsCount() : 0;
    // The parent must stand above the first row, with -1 for the root.
    if (!t || ParentIndex < -1 || ParentIndex >= StartIndex || StartIndex >= n) {
        Disable();
        return;
    }
    // An end past the table is cut to the last row rather than refused: with 6 rows, 9 becomes 5.
    EndIndex = std::min(EndIndex, n - 1);
    // The parent's subtree must reach at least the row just above StartIndex, or the rows would
    // jump over others in between. With a subtree ending at row 3, StartIndex 4 is accepted and 5
    // is not.
    if ((ParentIndex >= 0 && lastIndexOf(t, ParentIndex) < StartIndex - 1) ||
        !wholeSubtrees(t, StartIndex, EndIndex)) {
        Disable();
        return;
    }
    TPMXTreeNode *parent = t->findNodeByIndex(ParentIndex);
    if (!parent) {
        Disable();
        return;
    }
    // The insertion place is the parent's first child at or below StartIndex, or behind its last
    // child if there is none.
    int i = parent->GetChildrenCount();
    for (int k = 0; k < parent->GetChildrenCount(); ++k) {
        TPMXTreeRow *r = parent->GetChild(k)->row();
        if (r && r->rowIndex() >= StartIndex) {
            i = k;
            break;
        }
    }
    // Positions count up with the rows so that they keep their order. If the parent's children are
    // rows 1 and 4, rows 2 and 3 go to positions 1 and 2, and row 4 moves on to 3.
    for (int Index = StartIndex; Index <= EndIndex; ++Index)
        addOperation(std::make_unique<TPMXTreeRowSetParentOperation>(Document, Index, ParentIndex, i + Index - StartIndex));
}

// ---------------------------------------------------------------------------
// Operations

TPMXRowResizeOperation::TPMXRowResizeOperation(TPMXDocumentSetup *Document, TPMXGanttRow *obj, int newSize)
    : TPMXOperation(Document), target(obj), originalHeight(obj ? obj->Height() : 0), newHeight(newSize)
{
}

void TPMXRowResizeOperation::apply(int h)
{
    // Without a row nothing is changed, yet perform and undo still answer true.
    if (!target)
        return;
    target->setHeight(h);
    // The tree grid shows the same rows and has to lay them out again after a height change.
    if (TPMXTreeGrid *tree = pmxTreeGridOf(target))
        tree->updateRows();
}

bool TPMXRowResizeOperation::perform()
{
    apply(newHeight);
    return true;
}

bool TPMXRowResizeOperation::undo()
{
    // This is the height read when the operation was built, not when it was performed.
    apply(originalHeight);
    return true;
}
