#pragma once

#include "tarveno_export.h"
// The undoable changes of the tree grid's rows that the data source's row
// methods build. A row change is a composite that pairs the node operations
// (pmxTreeNodeOperations.h) with chart-row operations of the Gantt table,
// so that tree row i and chart row i stay together. Each constructor checks
// its arguments against the plan as it is now and either adds its parts or
// disables itself; a disabled operation answers false to perform and is
// never recorded.
//
// A part that fails ends perform with false; the parts already done are
// taken back first, so a refused composite leaves the plan as it found it.
//
// OWNERSHIP: new tree rows and chart rows go into the document's run-time
// store (held by the operation without a document); removed ones are not
// freed, so an undo can put them back.

#include "pmxUndoRedoStack.h"

#include <memory>
#include <vector>

class TPMXDocumentSetup;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXTreeGrid;
class TPMXTreeNode;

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
