#pragma once

#include "tarveno_export.h"
// The tree family's operations: appending, inserting, deleting, grouping
// and re-parenting rows (each pairs the tree side with the chart row),
// inserting and deleting columns, moving cells and header cells, resizing
// rows and columns, moving, sorting, collapsing and expanding tree nodes;
// and what the tree's handles answer when they are clicked or dropped.
//
// Every operation is given the plan's document (TPMXOperation) and fires
// the plan's events through that document's route.

#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxUndoRedoStack.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPMXDocumentSetup;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXHaloEntity;
class TPMXTreeCell;
class TPMXTreeCellType;
class TPMXTreeGrid;
class TPMXTreeHeader;
class TPMXTreeHeaderCell;
class TPMXTreeRow;

// ===========================================================================
// Node operations
//
// The undoable changes of the node tree. TPMXTreeRowDeleteOperation,
// TPMXTreeRowChildInsertOperation and TPMXTreeRowSetParentOperation change
// the tree alone: they are the tree-side parts of the composite row
// operations (below), which pair them with chart-row operations. The
// row move and the sort reorder the Gantt table's rows themselves. Every
// operation keeps the rule that a row with children carries a summary bar
// in its chart row and a row without children none; the summary-bar parts
// are bar insert / remove operations built at the first perform and reused
// by every redo.
//
// A failing part ends perform with false after the steps of this perform
// have been taken back, so a refused operation leaves the tree as it found
// it (and tree and table paired).
//
// OWNERSHIP: a node or summary bar that an operation makes goes into the
// run-time store of its document, so it outlives the operation while the
// plan names it; without a document the operation holds it. Parts are owned by their operation.
// ===========================================================================

// Attaches and detaches one node; not an operation itself.
class TARVENO_EXPORT TPMXTreeRowOperation {
public:
    // Focused and Selected are taken from the child's row now.
    TPMXTreeRowOperation(TPMXDocumentSetup *Document, TPMXTreeNode *Node, int Index, TPMXTreeNode *ChildNode);

    // Unfocuses the tree grid when the child row was focused, deselects it,
    // removes the child from Node; whether it was a child.
    bool DeleteChildRow();
    // Attaches the child at Index (false when that fails), renumbers, then
    // focuses and selects the row again as it was when this object was made.
    bool InsertChildRow();

    TPMXDocumentSetup *Document = nullptr;
    std::int32_t Index = 0;
    TPMXTreeNode *Node = nullptr;
    TPMXTreeNode *ChildNode = nullptr;
    bool Focused = false;
    bool Selected = false;

private:
    // Rows below the child that were selected / focused when it was
    // detached: they leave the selection with it and come back with it.
    std::vector<TPMXTreeRow *> FSelectedBelow;
    TPMXTreeRow *FFocusedBelow = nullptr;
};

// Detaches the node of row Index with its subtree; a parent left without
// children loses its summary bar. An Index that names no row gives an
// operation that fails without change.
class TARVENO_EXPORT TPMXTreeRowDeleteOperation : public TPMXOperation {
public:
    TPMXTreeRowDeleteOperation(TPMXDocumentSetup *Document, int Index);
    ~TPMXTreeRowDeleteOperation() override;
    bool perform() override;
    bool undo() override;

    std::unique_ptr<TPMXTreeRowOperation> TreeRowOp;
    // The removal of the parent's summary bar (made at the first perform).
    std::unique_ptr<TPMXOperation> BarOp;

private:
    bool FBarOpBuilt = false;
    bool FBarDone = false;
};

// Attaches a new node for TreeRow under the node of row Index (negative:
// the root) at ChildIndex (negative: last). A parent that gets its first
// child gets a new summary bar. An Index that names no node gives an
// operation that fails without change.
class TARVENO_EXPORT TPMXTreeRowChildInsertOperation : public TPMXOperation {
public:
    // TreeRow is not owned (it must outlive the plan's use of it).
    TPMXTreeRowChildInsertOperation(TPMXDocumentSetup *Document, int Index, TPMXTreeRow *TreeRow, int ChildIndex);
    // The row is handed over (to the document's store, else held here).
    TPMXTreeRowChildInsertOperation(TPMXDocumentSetup *Document, int Index, std::unique_ptr<TPMXTreeRow> TreeRow,
                                    int ChildIndex);
    ~TPMXTreeRowChildInsertOperation() override;
    bool perform() override;
    bool undo() override;

    std::unique_ptr<TPMXTreeRowOperation> TreeRowOp;
    // The insertion of the parent's summary bar (made at the first perform).
    std::unique_ptr<TPMXOperation> BarOp;
    // The node made for the row.
    TPMXTreeNode *newNode() const { return TreeRowOp ? TreeRowOp->ChildNode : nullptr; }

private:
    void init(int Index, TPMXTreeRow *TreeRow, int ChildIndex);
    bool FBarOpBuilt = false;
    bool FBarDone = false;
    std::vector<std::unique_ptr<TPMXGanttObject>> FHeld;
};

// Moves the node of row Index (taken now) under the node of row ParentIndex
// (looked up at each perform; negative: the root) at ChildIndex (negative:
// last). The former parent loses its summary bar with its last child, the
// new parent gets one with its first; under a collapsed parent the moved
// row is hidden.
class TARVENO_EXPORT TPMXTreeRowSetParentOperation : public TPMXOperation {
public:
    TPMXTreeRowSetParentOperation(TPMXDocumentSetup *Document, int Index, int ParentIndex, int ChildIndex);
    ~TPMXTreeRowSetParentOperation() override;
    bool perform() override;
    bool undo() override;

    std::int32_t NewChildIndex = -1;
    std::int32_t OriginalChildIndex = -1;
    std::int32_t ParentIndex = -1;
    TPMXTreeNode *Node = nullptr;
    TPMXTreeNode *OriginalParent = nullptr;
    TPMXTreeNode *NewParent = nullptr;
    std::unique_ptr<TPMXOperation> BarAddOp;
    std::unique_ptr<TPMXOperation> BarDelOp;

private:
    bool FBarAddDone = false;
    bool FBarDelDone = false;
    std::vector<std::unique_ptr<TPMXGanttObject>> FHeld;
};

// Moves `node` (with its subtree and chart rows) out of `parent` to just
// before `nodeBefore`, into nodeBefore's parent; with no nodeBefore to the
// end of `parent`. A sorted tree is unsorted for the move and sorted again
// afterwards, so the move lands in the unsorted order. Summary bars are
// repaired after each move. Both perform and undo answer true, except a
// move that would make the tree deeper than TPMXTreeNode::maxDepth: refused
// with a message, false.
class TARVENO_EXPORT TPMXRowMoveOperation : public TPMXOperation {
public:
    TPMXRowMoveOperation(TPMXTreeNode *parent, TPMXTreeNode *node, TPMXTreeNode *nodeBefore);
    bool perform() override;
    bool undo() override;

    TPMXTreeNode *parent = nullptr;
    TPMXTreeNode *node = nullptr;
    TPMXTreeNode *nodeBefore = nullptr;
    TPMXTreeNode *previousAfter = nullptr;
    TPMXTreeNode *nodeBeforeParent = nullptr;
    TPMXTreeNode *previousAfterParent = nullptr;

private:
    // False, changing nothing, when the move would make the tree deeper
    // than TPMXTreeNode::maxDepth.
    bool relocate(TPMXTreeNode *from, TPMXTreeNode *before, TPMXTreeNode *target, TPMXTreeNode *defaultParent);
};

// Sorts the tree (and the table's rows with it) by `column`. Leaving
// sortNone records the unsorted order; returning to sortNone restores it.
// Asserts (EPMXTreeAssertion, "pmxTreeNode") a column of the header whose
// type can be sorted. Both perform and undo answer true.
class TARVENO_EXPORT TPMXSortOperation : public TPMXOperation {
public:
    TPMXSortOperation(TPMXTreeGrid *tree, int column, TPMXSortOrder so);
    bool perform() override;
    bool undo() override;

    TPMXTreeGrid *tree = nullptr;
    std::int32_t column = 0;
    TPMXSortOrder prevSortOrder = sortNone;
    TPMXSortOrder newSortOrder = sortNone;
    // Node pre-order and table order before the last perform (none after
    // an undo).
    std::unique_ptr<TPMXTreeNodeList> prevOrder;
    std::unique_ptr<std::vector<TPMXGanttRow *>> ganttOrder;

private:
    // The header's sorted column (-1: none) and its order before the last
    // perform; undo gives them back.
    int prevHeaderColumn = -1;
    TPMXSortOrder prevHeaderOrder = sortNone;
};

// Toggles the node's collapsed state. Fires the data source's OnRowCollapse
// or OnRowExpand (with the summary bar of the node's chart row, or none)
// just before the change; the event cannot refuse. `collapse` is not used.
class TARVENO_EXPORT TPMXNodeCollapseOperation : public TPMXOperation {
public:
    TPMXNodeCollapseOperation(TPMXDocumentSetup *Document, TPMXTreeNode *obj, bool collapse = true);
    bool perform() override;
    bool undo() override;

    TPMXTreeNode *target = nullptr;
    bool originalCollapsed = false;

private:
    void fire(bool collapsing);
};

// ===========================================================================
// Row and column operations
//
// The undoable changes of the tree grid's structure that the data source's
// row and column methods build. A row change is a composite that pairs the
// node operations above with chart-row operations of the Gantt
// table, so that tree row i and chart row i stay together. Each constructor
// checks its arguments against the plan as it is now and either adds its
// parts or disables itself; a disabled operation answers false to perform
// and is never recorded.
//
// A part that fails ends perform with false; the parts already done are
// taken back first, so a refused composite leaves the plan as it found it.
//
// OWNERSHIP: new tree rows, chart rows, columns and cells go into the
// document's run-time store (held by the operation without a document);
// removed ones are not freed, so an undo can put them back.
// ===========================================================================

// Base of the composite row operations: perform runs the parts and then,
// unless the data source is in update mode, renumbers the rows and
// refreshes the critical path and the summary bars; undo runs the parts
// backwards and always refreshes.
class TARVENO_EXPORT TPMXRowOperation : public TPMXMultipleOperations {
public:
    explicit TPMXRowOperation(TPMXDocumentSetup *Document);
    bool perform() override;
    bool undo() override;

protected:
    void refresh();
    TPMXTreeGrid *tree() const;
    TPMXGanttTable *ganttTable() const;

private:
    // In a sorted tree, the node order right after perform: a later re-sort
    // (after a bar change) may have moved rows since, and the parts undo by
    // row index, so undo puts that order back first.
    std::unique_ptr<std::vector<TPMXTreeNode *>> FAfterOrder;
};

// A new last top-level row (never disabled).
class TARVENO_EXPORT TPMXRowAppendOperation : public TPMXRowOperation {
public:
    explicit TPMXRowAppendOperation(TPMXDocumentSetup *Document);
};

// A new row at Index under row ParentIndex (-1: top level). A ParentIndex
// >= Index means "the same parent as the row at Index". Refused for an
// Index outside 0..row count, a parent whose chart row holds bars but no
// summary bar, or an Index that is not a place among the parent's
// children (before one of them or right after the parent's subtree).
class TARVENO_EXPORT TPMXRowInsertOperation : public TPMXRowOperation {
public:
    TPMXRowInsertOperation(TPMXDocumentSetup *Document, int Index, int ParentIndex);
};

// A new last child of row Index. Refused when Index names no row or its
// chart row holds bars and none of them is a summary bar.
class TARVENO_EXPORT TPMXRowChildInsertOperation : public TPMXRowOperation {
public:
    TPMXRowChildInsertOperation(TPMXDocumentSetup *Document, int Index);
};

// Deletes row Index; its children take its place one level up. Refused for
// an Index outside the rows and on a table of one row.
class TARVENO_EXPORT TPMXRowDeleteOperation : public TPMXRowOperation {
public:
    TPMXRowDeleteOperation(TPMXDocumentSetup *Document, int Index);
};

// Deletes row Index with its subtree. Refused for an Index outside the
// rows, on a table of one row, and when the branch holds every row.
class TARVENO_EXPORT TPMXBranchDeleteOperation : public TPMXRowOperation {
public:
    TPMXBranchDeleteOperation(TPMXDocumentSetup *Document, int Index);
};

// A new row above StartIndex..EndIndex whose direct children the rows of
// the range become (flattened). Refused unless the range is rows of the
// table made of whole subtrees.
class TARVENO_EXPORT TPMXRowsGroupOperation : public TPMXRowOperation {
public:
    TPMXRowsGroupOperation(TPMXDocumentSetup *Document, int StartIndex, int EndIndex);
};

// Hangs StartIndex..EndIndex (EndIndex limited to the last row) under row
// ParentIndex (-1: top level) as direct children at consecutive positions;
// no chart row moves. Refused unless -1 <= ParentIndex < StartIndex, the
// range starts inside the parent's subtree or right after it, and it is
// made of whole subtrees.
class TARVENO_EXPORT TPMXRowsChangeParentOperation : public TPMXRowOperation {
public:
    TPMXRowsChangeParentOperation(TPMXDocumentSetup *Document, int StartIndex, int EndIndex, int ParentIndex);
};

// ---------------------------------------------------------------------------
// Columns

// What a column change works on: the column object, its type and one cell
// per row in row order.
class TARVENO_EXPORT TPMXColumnOperation {
public:
    std::int32_t Index = 0;
    TPMXTreeCellType *DataType = nullptr;
    TPMXTreeGrid *Tree = nullptr;
    TPMXTreeHeaderCell *HeaderCell = nullptr;
    std::vector<TPMXTreeCell *> Cells;
    // The rows the cells belong to (same order).
    std::vector<TPMXTreeRow *> Rows;
};

// A new column of DataType at index (0..column count), with a new empty
// cell in every row. DataType is not owned. Fails without change for an
// index outside, a missing tree grid or header.
class TARVENO_EXPORT TPMXColumnInsertOperation : public TPMXMultipleOperations {
public:
    TPMXColumnInsertOperation(TPMXDocumentSetup *Document, int index, TPMXTreeCellType *DataType);
    ~TPMXColumnInsertOperation() override;
    bool perform() override;
    bool undo() override;

    std::unique_ptr<TPMXColumnOperation> ColumnOperation;
};

// Takes the column at index and each row's cell there out; undo puts the
// same objects back. Fails without change for an index outside the
// columns. The last column may be deleted.
class TARVENO_EXPORT TPMXColumnDeleteOperation : public TPMXMultipleOperations {
public:
    TPMXColumnDeleteOperation(TPMXDocumentSetup *Document, int index);
    ~TPMXColumnDeleteOperation() override;
    bool perform() override;
    bool undo() override;

    std::unique_ptr<TPMXColumnOperation> ColumnOperation;
};

// One cell of one row: put in at / taken out of Index (nothing is freed).
class TARVENO_EXPORT TPMXCellOperation {
public:
    bool AddCell();
    bool DeleteCell();

    std::int32_t Index = 0;
    TPMXTreeRow *Row = nullptr;
    TPMXTreeCell *Cell = nullptr;
};

// One column of the header: put in at / taken out of Index.
class TARVENO_EXPORT TPMXHeaderOperation {
public:
    bool AddHeaderCell();
    bool DeleteHeaderCell();

    std::int32_t Index = 0;
    TPMXTreeHeader *Header = nullptr;
    TPMXTreeHeaderCell *HeaderCell = nullptr;
};

// Moves, in every row of the tree, the cell at cellIndex (-1: the last)
// before the cell at newIndex (-1 or the cell count: to the end). Asserts
// (EPMXTreeAssertion, "pmxTreeRow") -1 <= cellIndex < cell count and
// -1 <= newIndex <= cell count in each row. Both answer true.
class TARVENO_EXPORT TPMXMoveCellsOperation : public TPMXOperation {
public:
    TPMXMoveCellsOperation(TPMXTreeNode *rootNode, int cellIndex, int newIndex);
    bool perform() override;
    bool undo() override;

    TPMXTreeNode *rootNode = nullptr;
    std::int32_t cellIndex = 0;
    std::int32_t newIndex = -1;
};

// Moves column `cell` before column `insertBefore` (none: to the end); undo
// moves it back before the column that followed it when the operation was
// built (none: to the end). Columns are found by identity at that moment.
// Given no document; both report success.
class TARVENO_EXPORT TPMXMoveHeaderCellOperation : public TPMXOperation {
public:
    TPMXMoveHeaderCellOperation(TPMXTreeHeader *header, TPMXTreeHeaderCell *cell, TPMXTreeHeaderCell *insertBefore);
    bool perform() override;
    bool undo() override;

    TPMXTreeHeader *header;
    TPMXTreeHeaderCell *cell;
    TPMXTreeHeaderCell *insertBefore;
    TPMXTreeHeaderCell *previousSuccessor;
};


// ---------------------------------------------------------------------------
// The chart row's height becomes newHeight (undo: originalHeight, taken at
// construction), then the tree grid's updateRows. Both report success.
class TARVENO_EXPORT TPMXRowResizeOperation : public TPMXOperation {
public:
    TPMXRowResizeOperation(TPMXDocumentSetup *Document, TPMXGanttRow *obj, int newSize);
    bool perform() override;
    bool undo() override;

    TPMXGanttRow *target;
    int originalHeight;
    int newHeight;

private:
    void apply(int h);
};

// The column's width becomes newWidth (undo: originalWidth), the tree
// grid's updateNodes runs, and the data source's onTreeColumnResize fires
// with the column and the width set. Both report success.
class TARVENO_EXPORT TPMXTreeCellResizeOperation : public TPMXOperation {
public:
    TPMXTreeCellResizeOperation(TPMXDocumentSetup *Document, TPMXTreeHeaderCell *obj, int newSize);
    bool perform() override;
    bool undo() override;

    TPMXTreeHeaderCell *target;
    int originalWidth;
    int newWidth;

private:
    void apply(int w);
};

// ===========================================================================
// What the tree's handles and the tree grid's requests become. Each answers
// a new operation, not performed (the caller performs and records it), or
// none; each operation is given the element's document.

namespace pmxops {

// The sort by `column` in `order`: a TPMXSortOperation; none when column
// lies outside the columns or its cell type cannot sort.
TARVENO_EXPORT std::unique_ptr<TPMXOperation> sortRows(TPMXTreeGrid *tree, int column, TPMXSortOrder order);
// The header's current sort again; none when no column is sorted.
TARVENO_EXPORT std::unique_ptr<TPMXOperation> sortRows(TPMXTreeGrid *tree);
// The row `row` with its subtree moved before row `beforeRow` (into that
// row's parent), or to the end for -1 (top-level rows only): a
// TPMXRowMoveOperation. None when the rows are the same, `row` names no row
// or `beforeRow` lies in row's subtree. A beforeRow that names no row is a
// programming error (EPMXTreeAssertion, "pmxTreeGrid").
TARVENO_EXPORT std::unique_ptr<TPMXOperation> repositionRow(TPMXTreeGrid *tree, int row, int beforeRow);
// Column `column` moved before `beforeColumn` (-1: to the end) in the
// header and in every row: a group (without a document) of the header's
// moveCell and a TPMXMoveCellsOperation; none when moveCell gives none.
// Asserts (EPMXTreeAssertion, "pmxTreeGrid") that the tree has a root node.
TARVENO_EXPORT std::unique_ptr<TPMXOperation> moveColumn(TPMXTreeGrid *tree, int column, int beforeColumn);
// A TPMXMoveHeaderCellOperation of column `cell` before `beforeCell`
// (negative: to the end); none when `cell` names no column, `beforeCell` >=
// the count, or both are the same.
TARVENO_EXPORT std::unique_ptr<TPMXOperation> moveCell(TPMXTreeHeader *header, int cell, int beforeCell);
// A TPMXRowMoveOperation moving child `node` of `parent` before
// `beforeNode` (none: to the end of parent).
TARVENO_EXPORT std::unique_ptr<TPMXOperation> repositionChild(TPMXTreeNode *parent, TPMXTreeNode *node, TPMXTreeNode *beforeNode);

// The click at x on the header: sorts the visible column under x by the
// next order (none -> ascending -> descending -> none), performed and
// recorded through the plan's undo/redo stack (performed unrecorded when
// the plan has no stack). Nothing right of the last column or for a column
// that cannot be sorted.
TARVENO_EXPORT void sortByClick(TPMXTreeHeader *header, int x);

// What a click on `handle` becomes (see pmxHaloEntity.h):
//  * a column handle: sortByClick at x (no operation);
//  * a node's box: a TPMXNodeCollapseOperation of the node;
//  * any other handle: its own handleClick (a direct change, no operation).
TARVENO_EXPORT std::unique_ptr<TPMXOperation> handleClick(TPMXHaloEntity *handle, int x, int y, int keys);
// What the drop of `handle` after a drag by (changeX, changeY), ending at
// (x, y), becomes:
//  * a column handle: dropped on its own column, a click; otherwise
//    moveColumn(its column, the column under x, or -1 past the last);
//  * a column's width handle: a TPMXTreeCellResizeOperation to the width
//    plus changeX; none below 6;
//  * a row's height handle: a TPMXRowResizeOperation to the chart row's
//    height plus changeY; none below 6;
//  * a row selector: dropped on its own row, a click; otherwise
//    repositionRow(its row, the row under y, or -1 below the last);
//  * a node's box: as a click;
//  * any other handle: its own handleMove (a direct change, no operation).
TARVENO_EXPORT std::unique_ptr<TPMXOperation> handleMove(TPMXHaloEntity *handle, int changeX, int changeY, int keys, int x, int y);

// Performs `op` and records it on the undo/redo stack of the plan `doc`
// (performed without recording when there is no stack). Answers whether it
// was performed; a null op answers false.
TARVENO_EXPORT bool performAndRecord(TPMXDocumentSetup *doc, std::unique_ptr<TPMXOperation> op);

} // namespace pmxops
