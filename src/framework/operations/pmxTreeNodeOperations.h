#pragma once

#include "tarveno_export.h"
// The undoable changes of the node tree. TPMXTreeRowDeleteOperation,
// TPMXTreeRowChildInsertOperation and TPMXTreeRowSetParentOperation change
// the tree alone: they are the tree-side parts of the composite row
// operations (pmxTreeRowOperations.h), which pair them with chart-row
// operations. The row move and the sort reorder the Gantt table's rows
// themselves. Every operation keeps the rule that a row with children
// carries a summary bar in its chart row and a row without children none;
// the summary-bar parts are bar insert / remove operations built at the
// first perform and reused by every redo.
//
// A failing part ends perform with false after the steps of this perform
// have been taken back, so a refused operation leaves the tree as it found
// it (and tree and table paired).
//
// Every operation is given the plan's document (TPMXOperation) and fires
// the plan's events through that document's route.
//
// OWNERSHIP: a node or summary bar that an operation makes goes into the
// run-time store of its document, so it outlives the operation while the
// plan names it; without a document the operation holds it. Parts are owned
// by their operation.

#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxUndoRedoStack.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPMXDocumentSetup;
class TPMXGanttRow;
class TPMXTreeGrid;
class TPMXTreeRow;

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
