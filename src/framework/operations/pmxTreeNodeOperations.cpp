/*
 * Changes the rows of the tree in a way that can be undone, keeping tree nodes, chart rows and
 * summary bars in step. Deleting, inserting and reparenting link or unlink a node, renumber the
 * tree from its root, and remove or add the parent's summary bar when it loses its last child or
 * gains its first. Row indexes are only valid after renumbering, so the order of steps matters
 * throughout. Moving a row among its siblings or to another parent also shifts a block of chart
 * rows and suspends sorting meanwhile. Sorting and collapsing keep the earlier state and restore
 * it on undo.
 */
#include "pmxTreeNodeOperations.h"

#include <algorithm>

#include "pmxBarOperations.h"
#include "Dialogs.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxOperationSupport.h"
#include "pmxSummaryBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

using namespace tarveno;

using namespace pmxops;

namespace {

// The document's own grid comes first; `near` serves operations built without a document, or with
// one that yields no grid.
TPMXTreeGrid *gridOf(TPMXDocumentSetup *Document, TPMXGanttObject *near)
{
    if (Document)
        if (TPMXTreeGrid *t = treeOf(Document))
            return t;
    return near ? pmxTreeGridOf(near) : nullptr;
}

// The first summary bar of a chart row; none without one.
TPMXGanttBar *summaryBarIn(TPMXGanttRow *row)
{
    if (!row)
        return nullptr;
    for (TPMXGanttBar *b : row->BarList())
        if (isSummaryBar(b))
            return b;
    return nullptr;
}

// The count lets a caller tell a row with exactly one summary bar from a row with several, which
// summaryBarIn cannot.
int summaryBarCount(TPMXGanttRow *row)
{
    int n = 0;
    if (row)
        for (TPMXGanttBar *b : row->BarList())
            if (isSummaryBar(b))
                ++n;
    return n;
}

// A new summary bar for the plan of Document; the store of the plan takes it, or
// `held` when there is none.
TPMXGanttBar *newSummaryBar(TPMXDocumentSetup *Document, std::vector<std::unique_ptr<TPMXGanttObject>> &held)
{
    auto bar = std::make_unique<TPMXSummaryBar>();
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
    TPMXGanttBar *raw = bar.get();
    if (TPMXObjectStore *store = runtimeStore(Document, tableOf(Document)))
        store->adopt(std::move(bar));
    else
        held.push_back(std::move(bar));
    return raw;
}

void renumber(TPMXTreeNode *anyNode)
{
    // Numbering starts again at the root, since a change below one node shifts the index of the
    // rows that follow it.
    if (anyNode)
        anyNode->treeRoot()->setIndexes(0);
}

// False, after telling why, when `node` cannot hang below `parent`: the tree
// would be deeper than a plan can be read back.
bool roomBelow(const TPMXTreeNode *parent, const TPMXTreeNode *node)
{
    // A null parent passes here; callers check for a missing parent themselves.
    if (!parent || parent->hasRoomFor(node))
        return true;
    ShowMessage(QStringLiteral("The tree cannot be more than %1 levels deep").arg(TPMXTreeNode::maxDepth));
    return false;
}

// True when `n` is `ancestor` or lies below it.
bool isWithin(const TPMXTreeNode *n, const TPMXTreeNode *ancestor)
{
    // Walks up the parent links, so it costs the depth of `n` and not the size of the subtree. A
    // null `n` gives false.
    for (; n; n = n->parentNode())
        if (n == ancestor)
            return true;
    return false;
}

// Moves rows s1..e1 of the table as one block to just before row s2 (s2
// may be countRows). Passes only non-empty ranges to swapSequences.
void moveRowBlock(TPMXGanttTable *t, int s1, int e1, int s2)
{
    if (!t || s1 < 0 || e1 < s1 || e1 >= t->countRows() || s2 < 0 || s2 > t->countRows())
        return;
    // A block move is a swap of two neighbouring ranges. Rows 2..3 before row 6 swap with 4..5;
    // rows 2..3 before row 0 swap with 0..1. An s2 from s1 to e1 + 1 means the block is already in
    // place, and nothing is called.
    if (s2 > e1 + 1)
        t->swapSequences(s1, e1, e1 + 1, s2 - 1);
    else if (s2 < s1)
        t->swapSequences(s2, s1 - 1, s1, e1);
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXTreeRowOperation

TPMXTreeRowOperation::TPMXTreeRowOperation(TPMXDocumentSetup *Document, TPMXTreeNode *node, int index, TPMXTreeNode *child)
    : Document(Document), Index(index), Node(node), ChildNode(child)
{
    // An insert may run without a DeleteChildRow before it, so the row's state is also taken here
    // and InsertChildRow can restore it the first time.
    if (TPMXTreeRow *r = child ? child->row() : nullptr) {
        Focused = r->focused();
        Selected = r->selected();
    }
}

bool TPMXTreeRowOperation::DeleteChildRow()
{
    if (!Node || !ChildNode)
        return false;
    TPMXTreeGrid *tree = gridOf(Document, Node);
    // Read again on each removal, because focus and selection may have changed since the operation
    // was built. It has to happen before the loop below clears them.
    if (TPMXTreeRow *r = ChildNode->row()) {
        Focused = r->focused();
        Selected = r->selected();
    }
    FSelectedBelow.clear();
    FFocusedBelow = nullptr;
    if (tree) {
        TPMXTreeRowList rows;
        // Focus and selection are cleared while the rows are still in the tree, since select works
        // by row index. The first row of the list is taken as the child's own, whose state is in
        // Focused and Selected, so only rows with k > 0 go into the lists for the rows below.
        ChildNode->collectChildren(rows);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            TPMXTreeRow *r = rows[k];
            if (r->focused() && tree->focusedRow() == r) {
                if (k > 0)
                    FFocusedBelow = r;
                tree->unFocus();
            }
            if (r->selected()) {
                if (k > 0)
                    FSelectedBelow.push_back(r);
                tree->select(r->rowIndex(), false);
            }
        }
    }
    // The remaining rows keep their old numbers after this; the callers renumber.
    return Node->deleteChild(ChildNode);
}

bool TPMXTreeRowOperation::InsertChildRow()
{
    if (!Node || !ChildNode)
        return false;
    if (!Node->addChild(ChildNode, Index))
        return false;
    // The restored rows need fresh indexes before focus and select are called with rowIndex().
    renumber(Node);
    TPMXTreeGrid *tree = gridOf(Document, Node);
    TPMXTreeRow *r = ChildNode->row();
    if (!tree || !r)
        return true;
    // At most one row gets the focus back: the child's own, or else the one remembered below it.
    TPMXTreeRow *focusRow = Focused ? r : FFocusedBelow;
    if (focusRow) {
        // Focusing deselects every row: the others get their selection back.
        const TPMXTreeRowPtrList others = tree->selectedRows();
        // The selection list has to be taken before this call, and the deleted rows' own selection
        // is added after it, or focusing would wipe both.
        tree->focus(focusRow->rowIndex());
        for (TPMXTreeRow *o : others)
            tree->select(o->rowIndex(), true);
    }
    if (Selected)
        tree->select(r->rowIndex(), true);
    for (TPMXTreeRow *o : FSelectedBelow)
        tree->select(o->rowIndex(), true);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXTreeRowDeleteOperation

TPMXTreeRowDeleteOperation::TPMXTreeRowDeleteOperation(TPMXDocumentSetup *Document, int Index) : TPMXOperation(Document)
{
    TPMXTreeGrid *tree = gridOf(Document, nullptr);
    TPMXTreeNode *node = (tree && Index >= 0) ? tree->findNodeByIndex(Index) : nullptr;
    // The root has no parent and so cannot be deleted; TreeRowOp then stays empty and perform
    // answers false.
    TPMXTreeNode *parent = node ? node->parentNode() : nullptr;
    if (!node || !parent)
        return;
    TreeRowOp = std::make_unique<TPMXTreeRowOperation>(Document, parent, parent->childIndex(node), node);
}

TPMXTreeRowDeleteOperation::~TPMXTreeRowDeleteOperation() = default;

bool TPMXTreeRowDeleteOperation::perform()
{
    if (!TreeRowOp || !TreeRowOp->ChildNode)
        return false;
    // Where the node is now: a part performed before this one may have
    // moved it.
    TPMXTreeNode *parent = TreeRowOp->ChildNode->parentNode();
    if (!parent)
        return false;
    TreeRowOp->Node = parent;
    TreeRowOp->Index = parent->childIndex(TreeRowOp->ChildNode);
    if (!TreeRowOp->DeleteChildRow())
        return false;
    FBarDone = false;
    // Only a parent with a row of its own can carry a summary bar, which leaves out a root without
    // one.
    if (!parent->hasChildren() && parent->row()) {
        // Looked up once and kept: a redo runs the same bar operation again. The flag also records
        // that there was no bar to remove, which an empty BarOp alone could not tell from not
        // having looked.
        if (!FBarOpBuilt) {
            FBarOpBuilt = true;
            if (TPMXGanttBar *sb = summaryBarIn(parent->ganttRow()))
                BarOp = std::make_unique<TPMXBarRemoveOperation>(FDocument, sb);
        }
        if (BarOp) {
            if (!BarOp->perform()) {
                // The row goes back in, with its focus and selection, so that a failed bar removal
                // leaves the tree as it was.
                TreeRowOp->InsertChildRow();
                return false;
            }
            FBarDone = true;
        }
    }
    renumber(parent);
    return true;
}

bool TPMXTreeRowDeleteOperation::undo()
{
    if (!TreeRowOp || !TreeRowOp->Node)
        return false;
    // FBarDone tells whether the last perform really removed a bar. The steps are undone in
    // reverse, the bar before the row, and if the bar fails the row stays out.
    if (FBarDone) {
        if (!BarOp->undo())
            return false;
        FBarDone = false;
    }
    const bool ok = TreeRowOp->InsertChildRow();
    renumber(TreeRowOp->Node);
    return ok;
}

// ---------------------------------------------------------------------------
// TPMXTreeRowChildInsertOperation

TPMXTreeRowChildInsertOperation::TPMXTreeRowChildInsertOperation(TPMXDocumentSetup *Document, int Index, TPMXTreeRow *TreeRow,
                                                                 int ChildIndex)
    : TPMXOperation(Document)
{
    init(Index, TreeRow, ChildIndex);
}

TPMXTreeRowChildInsertOperation::TPMXTreeRowChildInsertOperation(TPMXDocumentSetup *Document, int Index,
                                                                 std::unique_ptr<TPMXTreeRow> TreeRow, int ChildIndex)
    : TPMXOperation(Document)
{
    // Ownership moves to the store or to FHeld before init runs, so the row outlives this
    // constructor even if init finds no parent and builds nothing.
    TPMXTreeRow *raw = TreeRow.get();
    if (TreeRow) {
        if (TPMXObjectStore *store = runtimeStore(Document, tableOf(Document)))
            store->adopt(std::move(TreeRow));
        else
            FHeld.push_back(std::move(TreeRow));
    }
    init(Index, raw, ChildIndex);
}

void TPMXTreeRowChildInsertOperation::init(int Index, TPMXTreeRow *TreeRow, int ChildIndex)
{
    TPMXTreeGrid *tree = gridOf(FDocument, nullptr);
    if (!tree || !TreeRow)
        return;
    // A negative Index means the top level: the new row becomes a child of the root.
    TPMXTreeNode *parent = Index < 0 ? tree->RootNode() : tree->findNodeByIndex(Index);
    if (!parent)
        return;
    // A negative ChildIndex appends. It is resolved to a number once, here, so a redo uses the
    // place found at this moment.
    if (ChildIndex < 0)
        ChildIndex = parent->GetChildrenCount();
    auto node = std::make_unique<TPMXTreeNode>(TreeRow);
    TPMXTreeNode *raw = node.get();
    if (TPMXObjectStore *store = runtimeStore(FDocument, tableOf(FDocument)))
        store->adopt(std::move(node));
    else
        FHeld.push_back(std::move(node));
    TreeRowOp = std::make_unique<TPMXTreeRowOperation>(FDocument, parent, ChildIndex, raw);
}

TPMXTreeRowChildInsertOperation::~TPMXTreeRowChildInsertOperation() = default;

bool TPMXTreeRowChildInsertOperation::perform()
{
    if (!TreeRowOp)
        return false;
    TPMXTreeNode *parent = TreeRowOp->Node;
    if (!roomBelow(parent, TreeRowOp->ChildNode))
        return false;
    // Has to be asked before the insertion, because afterwards the parent has a child in any case.
    const bool firstChild = !parent->hasChildren() && parent->row();
    if (firstChild && !FBarOpBuilt) {
        FBarOpBuilt = true;
        // A parent that already has a summary bar gets no BarOp, so undo will not take away a bar
        // this operation did not add.
        if (!summaryBarIn(parent->ganttRow()))
            BarOp = std::make_unique<TPMXBarInsertOperation>(FDocument, newSummaryBar(FDocument, FHeld),
                                                             parent->row()->rowIndex());
    }
    if (!TreeRowOp->InsertChildRow())
        return false;
    renumber(parent);
    FBarDone = false;
    if (BarOp && firstChild) {
        if (!BarOp->perform()) {
            // Takes the row out again so that a failed bar leaves neither half of the change
            // behind.
            TreeRowOp->DeleteChildRow();
            renumber(parent);
            return false;
        }
        FBarDone = true;
    }
    return true;
}

bool TPMXTreeRowChildInsertOperation::undo()
{
    if (!TreeRowOp)
        return false;
    if (FBarDone) {
        // The summary bar leaves first, then the child, the reverse of perform.
        if (!BarOp->undo())
            return false;
        FBarDone = false;
    }
    const bool ok = TreeRowOp->DeleteChildRow();
    renumber(TreeRowOp->Node);
    return ok;
}

// ---------------------------------------------------------------------------
// TPMXTreeRowSetParentOperation

TPMXTreeRowSetParentOperation::TPMXTreeRowSetParentOperation(TPMXDocumentSetup *Document, int Index, int AParentIndex,
                                                             int ChildIndex)
    : TPMXOperation(Document), NewChildIndex(ChildIndex), ParentIndex(AParentIndex)
{
    TPMXTreeGrid *tree = gridOf(Document, nullptr);
    Node = (tree && Index >= 0) ? tree->findNodeByIndex(Index) : nullptr;
    OriginalParent = Node ? Node->parentNode() : nullptr;
    OriginalChildIndex = OriginalParent ? OriginalParent->childIndex(Node) : -1;
}

TPMXTreeRowSetParentOperation::~TPMXTreeRowSetParentOperation() = default;

bool TPMXTreeRowSetParentOperation::perform()
{
    TPMXTreeGrid *tree = gridOf(FDocument, Node);
    if (!Node || !tree)
        return false;
    // The index is resolved on the tree as it stands, before the node is taken out, because
    // removal would shift the rows behind it.
    NewParent = ParentIndex < 0 ? tree->RootNode() : tree->findNodeByIndex(ParentIndex);
    // Where the node is now (earlier parts of a composite may have moved
    // it), so that undo puts it back exactly there. A node cannot go below
    // itself.
    OriginalParent = Node->parentNode();
    if (!NewParent || !OriginalParent || isWithin(NewParent, Node))
        return false;
    // Within the same parent the depth does not change, so the check is needed only for a new one.
    if (NewParent != OriginalParent && !roomBelow(NewParent, Node))
        return false;
    OriginalChildIndex = OriginalParent->childIndex(Node);

    FBarDelDone = false;
    FBarAddDone = false;
    // Within the same parent the group keeps its child and its summary bar.
    const bool sameParent = OriginalParent == NewParent;
    // A child count of 1 means that the node about to leave is the last child. The bar is removed
    // before the node moves, so a failure here returns with the tree untouched.
    if (!sameParent && OriginalParent->GetChildrenCount() == 1 && OriginalParent->row()) {
        if (!BarDelOp)
            if (TPMXGanttBar *sb = summaryBarIn(OriginalParent->ganttRow()))
                BarDelOp = std::make_unique<TPMXBarRemoveOperation>(FDocument, sb);
        if (BarDelOp) {
            if (!BarDelOp->perform())
                return false;
            FBarDelDone = true;
        }
    }
    OriginalParent->deleteChild(Node);
    // NewChildIndex counts the children without the node, since it has just been removed. With
    // children A B C, moving A to index 1 within the same parent gives B A C.
    NewParent->addChild(Node, NewChildIndex);
    renumber(Node);

    // A count of 1 after the insertion means that the node is the first child; a parent that
    // already has a summary bar keeps it.
    if (!sameParent && NewParent->GetChildrenCount() == 1 && NewParent->row() &&
        !summaryBarIn(NewParent->ganttRow())) {
        if (!BarAddOp)
            BarAddOp = std::make_unique<TPMXBarInsertOperation>(FDocument, newSummaryBar(FDocument, FHeld),
                                                                NewParent->row()->rowIndex());
        if (!BarAddOp->perform()) {
            // Rolls back in reverse: the node returns to its old parent and index first, then the
            // bar removed above comes back.
            NewParent->deleteChild(Node);
            OriginalParent->addChild(Node, OriginalChildIndex);
            renumber(Node);
            if (FBarDelDone)
                BarDelOp->undo();
            FBarDelDone = false;
            Node->syncChartRowFlags();
            return false;
        }
        FBarAddDone = true;
    }
    renumber(Node);
    // Applies the collapsed state again, now that the parent has one more child.
    if (NewParent->collapsed())
        NewParent->setCollapsed(true);
    Node->syncChartRowFlags();
    return true;
}

bool TPMXTreeRowSetParentOperation::undo()
{
    if (!Node || !NewParent || !OriginalParent)
        return false;
    if (FBarAddDone) {
        if (!BarAddOp->undo())
            return false;
        FBarAddDone = false;
    }
    // OriginalChildIndex was taken with the node still in the list, so it is the right place once
    // the node has left NewParent, even when both parents are the same.
    NewParent->deleteChild(Node);
    OriginalParent->addChild(Node, OriginalChildIndex);
    renumber(Node);
    if (FBarDelDone) {
        if (!BarDelOp->undo())
            return false;
        FBarDelDone = false;
    }
    renumber(Node);
    Node->syncChartRowFlags();
    return true;
}

// ---------------------------------------------------------------------------
// TPMXRowMoveOperation

TPMXRowMoveOperation::TPMXRowMoveOperation(TPMXTreeNode *AParent, TPMXTreeNode *ANode, TPMXTreeNode *ANodeBefore)
    : TPMXOperation(nullptr), parent(AParent), node(ANode), nodeBefore(ANodeBefore)
{
    // The next sibling is remembered instead of an index; undo puts the node back before it, or at
    // the end of the parent when there is none.
    if (parent && node) {
        const int k = parent->childIndex(node);
        previousAfter = k >= 0 ? parent->GetChild(k + 1) : nullptr;
    }
    nodeBeforeParent = nodeBefore ? nodeBefore->parentNode() : nullptr;
    previousAfterParent = previousAfter ? previousAfter->parentNode() : nullptr;
}

bool TPMXRowMoveOperation::perform()
{
    return relocate(parent, nodeBefore, nodeBeforeParent, parent);
}

bool TPMXRowMoveOperation::undo()
{
    // The node now sits under the parent of nodeBefore, or still under `parent` when there was no
    // nodeBefore, and that is where undo has to take it from.
    return relocate(nodeBefore ? nodeBeforeParent : parent, previousAfter, previousAfterParent, parent);
}

bool TPMXRowMoveOperation::relocate(TPMXTreeNode *from, TPMXTreeNode *before, TPMXTreeNode *target,
                                    TPMXTreeNode *defaultParent)
{
    // A move that no longer applies counts as done without change: the node is not under `from`,
    // or `before` has changed parent or lies in the moved subtree. Only a tree that would become
    // too deep answers false.
    if (!node || !from || !defaultParent || from->childIndex(node) < 0)
        return true;
    if (!target)
        target = defaultParent;
    if (before && (before->parentNode() != target || isWithin(before, node)))
        return true;
    if (target != from && !roomBelow(target, node))
        return false;
    TPMXTreeGrid *tree = pmxTreeGridOf(node);
    TPMXTreeHeader *header = tree ? tree->header() : nullptr;
    TPMXGanttTable *t = node->table();
    TPMXTreeNode *root = node->treeRoot();

    // 1. The move happens in the unsorted order.
    const int sortColumn = header ? header->getSortColumn() : -1;
    const TPMXSortOrder sortOrder = header ? header->getSortOrder() : sortNone;
    if (sortColumn >= 0 && tree->canSortBy(sortColumn))
        tree->applySort(sortColumn, sortNone);

    // 2. The chart rows of the subtree as one block.
    if (t && node->row() && t->countRows() == root->rowsCount()) {
        const int s1 = node->row()->rowIndex();
        const int e1 = node->getLastIndex();
        // Without `before` the block goes behind the last row of the parent's subtree. A `before`
        // without a row gives -1, and the chart rows are not moved.
        const int s2 = before ? (before->row() ? before->row()->rowIndex() : -1) : defaultParent->getLastIndex() + 1;
        if (s2 >= 0)
            moveRowBlock(t, s1, e1, std::min(s2, t->countRows()));
    }

    // 3. The node itself (B's place is looked up after the removal, which
    // is what both orders of the steps come to).
    from->deleteChild(node);
    // With children A B C, moving A before C finds C at 1 after the removal and gives B A C; an
    // index taken earlier would be one too high.
    target->addChild(node, before ? target->childIndex(before) : -1);

    // 4.
    root->setIndexes(0);
    root->clearSavedOrder();
    node->syncChartRowFlags();

    // 5. Summary bars: a row that lost its last child gives its summary bar
    // up (only that bar: other bars of the row and its labels stay), a row
    // that got its first child gets one.
    if (t && t->countRows() == root->rowsCount()) {
        TPMXDocumentSetup *Document = pmxDocumentOf(node);
        std::vector<std::unique_ptr<TPMXGanttObject>> held;
        const int n = t->countRows();
        for (int i = 0; i < n; ++i) {
            TPMXGanttRow *gr = t->getRow(i);
            TPMXTreeNode *ni = root->findNodeByIndex(i);
            // All rows are checked, not just the two parents. A row without children loses its
            // summary bar only if it has exactly one.
            if (gr && ni && !ni->hasChildren() && summaryBarCount(gr) == 1) {
                gr->RemoveBar(summaryBarIn(gr));
            }
        }
        for (int i = 0; i < n; ++i) {
            TPMXGanttRow *gr = t->getRow(i);
            TPMXTreeNode *ni = root->findNodeByIndex(i);
            // This operation is performed and dropped, not kept for undo: undoing the move runs
            // relocate again, which works out the summary bars from the tree it ends up with.
            if (gr && ni && ni->hasChildren() && !summaryBarIn(gr) && Document)
                TPMXBarInsertOperation(Document, newSummaryBar(Document, held), i).perform();
        }
        t->UpdateSummaryBars();
    }

    // 6. Sorted again; the unsorted order now has the row at its new place.
    if (sortColumn >= 0 && tree->canSortBy(sortColumn))
        tree->applySort(sortColumn, sortOrder);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXSortOperation

TPMXSortOperation::TPMXSortOperation(TPMXTreeGrid *ATree, int AColumn, TPMXSortOrder so)
    : TPMXOperation(nullptr), tree(ATree), column(AColumn), newSortOrder(so)
{
    TPMXTreeHeader *header = tree ? tree->header() : nullptr;
    // Both asserts come before the values are used: the column must exist before its header cell
    // is read, and its type must allow sorting.
    PMX_TREE_ASSERT(header && column >= 0 && column < header->countCells(), "pmxTreeNode");
    TPMXTreeCellType *type = header->getHeaderCell(column)->DataType();
    PMX_TREE_ASSERT(type && type->canSort(), "pmxTreeNode");
    prevSortOrder = header->getSortOrder(column);
}

bool TPMXSortOperation::perform()
{
    TPMXTreeNode *root = tree->RootNode();
    TPMXTreeHeader *header = tree->header();
    if (!root || !header)
        return true;
    // Tree and table must be paired to be reordered together; in the middle
    // of a structural change (a bar refresh inside a row operation) they
    // are not, and the sort waits for the next refresh.
    if (!tree->canReorder()) {
        // Clearing the saved order makes undo do nothing for a sort that was not carried out.
        prevOrder.reset();
        ganttOrder.reset();
        return true;
    }
    TPMXGanttTable *t = tree->table();
    // Taken at perform, since another column may be the sorted one by now. If column 2 was sorted
    // and this sorts column 0, undo gives column 2 its order back.
    prevHeaderColumn = header->getSortColumn();
    prevHeaderOrder = header->getSortOrder();
    prevOrder = std::make_unique<TPMXTreeNodeList>();
    // The order must be saved before applySort, which changes it.
    root->flatten(*prevOrder);
    ganttOrder = std::make_unique<std::vector<TPMXGanttRow *>>(t ? t->getOrder() : std::vector<TPMXGanttRow *>{});
    tree->applySort(column, newSortOrder);
    return true;
}

bool TPMXSortOperation::undo()
{
    TPMXTreeNode *root = tree->RootNode();
    TPMXTreeHeader *header = tree->header();
    if (!root || !header || !prevOrder)
        return true;
    // Starts at the first entry of the saved list; applyOrder receives it by reference.
    int position = 0;
    // The chart rows follow the tree (applyOrder on the node moves them),
    // which puts the table back into ganttOrder as well.
    root->applyOrder(*prevOrder, position);
    prevOrder.reset();
    ganttOrder.reset();
    // The header as it was: the column sorted before (this one or another)
    // keeps its indicator.
    if (prevHeaderColumn >= 0 && prevHeaderColumn < header->countCells())
        header->setSortOrder(prevHeaderColumn, prevHeaderOrder);
    else
        header->setSortOrder(column, sortNone);
    // Nothing was sorted before, so the tree also goes back to its unsorted order.
    if (prevHeaderColumn < 0)
        root->restoreOrder();
    tree->updateNodes();
    return true;
}

// ---------------------------------------------------------------------------
// TPMXNodeCollapseOperation

TPMXNodeCollapseOperation::TPMXNodeCollapseOperation(TPMXDocumentSetup *Document, TPMXTreeNode *obj, bool)
    : TPMXOperation(Document), target(obj), originalCollapsed(obj && obj->collapsed())
{
}

void TPMXNodeCollapseOperation::fire(bool collapsing)
{
    if (!target)
        return;
    // A row without a summary bar gives null, and the event is still fired with it.
    auto *sb = dynamic_cast<TPMXSummaryBar *>(summaryBarIn(target->ganttRow()));
    if (collapsing)
        events().rowCollapse(sb);
    else
        events().rowExpand(sb);
}

bool TPMXNodeCollapseOperation::perform()
{
    if (!target)
        return false;
    // The event comes before the change, so a handler still finds the old state on the node. For a
    // collapsed node this fires rowExpand and then opens it.
    fire(!originalCollapsed);
    target->setCollapsed(!originalCollapsed);
    return true;
}

bool TPMXNodeCollapseOperation::undo()
{
    if (!target)
        return false;
    fire(originalCollapsed);
    target->setCollapsed(originalCollapsed);
    return true;
}
