#pragma once

#include "tarveno_export.h"
// The tree family's operations, one unit a family: the node tree's
// changes (pmxTreeNodeOperations.h), the rows' composites and row resizing
// (pmxTreeRowOperations.h) and the columns' changes
// (pmxTreeColumnOperations.h); and here what the tree's handles answer when
// they are clicked or dropped and what the tree grid's requests become.

#include "pmxTreeColumnOperations.h"
#include "pmxTreeNodeOperations.h"
#include "pmxTreeRowOperations.h"

#include <memory>

class TPMXDocumentSetup;
class TPMXHaloEntity;
class TPMXTreeGrid;
class TPMXTreeHeader;
class TPMXTreeNode;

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

// What a click on `handle` becomes: the operation for its clickRequest
// (see pmxHaloEntity.h), which is
//  * a column handle: sortByClick at x (no operation);
//  * a node's box: a TPMXNodeCollapseOperation of the node;
//  * any other handle: its own handleClick (a direct change, no operation).
TARVENO_EXPORT std::unique_ptr<TPMXOperation> handleClick(TPMXHaloEntity *handle, int x, int y, int keys);
// What the drop of `handle` after a drag by (changeX, changeY), ending at
// (x, y), becomes: the operation for its moveRequest, which is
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
