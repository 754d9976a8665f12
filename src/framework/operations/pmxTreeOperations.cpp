/*
 * Turns what the tree grid, its header and its handles ask for into undoable operations. A
 * handle's click or drop yields a request value, operationFor picks the matching factory for it,
 * and the factory checks the indexes and builds the operation, null meaning that nothing is to be
 * done. Sorting by a header click is the exception: it goes through performAndRecord at once.
 * performAndRecord is also where a caller hands in the operation it got back, so that it reaches
 * the plan's undo stack.
 */
#include "pmxTreeOperations.h"

#include "pmxGanttRow.h"
#include "pmxOperationSupport.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxUndoRedoStack.h"

using namespace pmxops;

// ===========================================================================
// What the tree's handles and the tree grid's requests become

namespace pmxops {

std::unique_ptr<TPMXOperation> sortRows(TPMXTreeGrid *tree, int column, TPMXSortOrder order)
{
    // TPMXSortOperation asserts a sortable column, so an unsuitable one has to be turned away
    // here.
    if (!tree || !tree->canSortBy(column))
        return nullptr;
    return std::make_unique<TPMXSortOperation>(tree, column, order);
}

std::unique_ptr<TPMXOperation> sortRows(TPMXTreeGrid *tree)
{
    TPMXTreeHeader *header = tree ? tree->header() : nullptr;
    if (!header)
        return nullptr;
    return sortRows(tree, header->getSortColumn(), header->getSortOrder());
}

std::unique_ptr<TPMXOperation> repositionRow(TPMXTreeGrid *tree, int row, int beforeRow)
{
    if (!tree || row == beforeRow || !tree->getRow(row))
        return nullptr;
    // Only -1 means the end; another beforeRow without a row, such as -2, runs into the assertion.
    if (beforeRow != -1) {
        PMX_TREE_ASSERT(tree->getRow(beforeRow) != nullptr, "pmxTreeGrid");
        // A node moved before one of its own descendants would have to become its own ancestor.
        if (tree->IsChildrenOf(beforeRow, row))
            return nullptr;
    } else if (tree->getRowLevel(row) != 1) {
        // Without a row to go before, the move ends at the back of the node's own parent. That is
        // the end of the table only for a child of the root, hence level 1.
        return nullptr;
    }
    TPMXTreeNode *node = tree->findNodeByIndex(row);
    TPMXTreeNode *parent = node ? node->parentNode() : nullptr;
    if (!parent)
        return nullptr;
    // The parent passed is the current one; the destination parent is that of the node before
    // which the row goes.
    return repositionChild(parent, node, beforeRow == -1 ? nullptr : tree->findNodeByIndex(beforeRow));
}

std::unique_ptr<TPMXOperation> moveColumn(TPMXTreeGrid *tree, int column, int beforeColumn)
{
    PMX_TREE_ASSERT(tree && tree->RootNode() != nullptr, "pmxTreeGrid");
    if (!tree->header())
        return nullptr;
    // moveCell does the range checks for both parts, so the cells' operation is built only for a
    // move the header accepts.
    auto headerOp = moveCell(tree->header(), column, beforeColumn);
    if (!headerOp)
        return nullptr;
    // Without the cells' move the rows would no longer match the header.
    auto cellsOp = std::make_unique<TPMXMoveCellsOperation>(tree->RootNode(), column, beforeColumn);
    auto group = std::make_unique<TPMXMultipleOperations>(nullptr);
    group->addOperation(std::move(headerOp));
    group->addOperation(std::move(cellsOp));
    return group;
}

std::unique_ptr<TPMXOperation> moveCell(TPMXTreeHeader *header, int cell, int beforeCell)
{
    // beforeCell may not equal the count: with 4 columns, 3 is the highest value and the end is
    // asked for with a negative one.
    if (!header || cell < 0 || cell >= header->countCells() || beforeCell >= header->countCells() ||
        cell == beforeCell)
        return nullptr;
    return std::make_unique<TPMXMoveHeaderCellOperation>(
        header, header->getHeaderCell(cell), beforeCell < 0 ? nullptr : header->getHeaderCell(beforeCell));
}

std::unique_ptr<TPMXOperation> repositionChild(TPMXTreeNode *parent, TPMXTreeNode *node, TPMXTreeNode *beforeNode)
{
    return std::make_unique<TPMXRowMoveOperation>(parent, node, beforeNode);
}

void sortByClick(TPMXTreeHeader *header, int x)
{
    const int clicked = header->clickedColumn(x);
    if (clicked < 0)
        return;
    TPMXTreeGrid *tree = header->treeGrid();
    if (!tree)
        return;
    // The three orders form a cycle by value: descending is 2, and (2 + 1) % 3 gives 0, which is
    // sortNone and brings back the unsorted order.
    const auto next = TPMXSortOrder((int(header->getSortOrder(clicked)) + 1) % 3);
    if (auto op = sortRows(tree, clicked, next))
        performAndRecord(header->document(), std::move(op));
}

namespace {

// The operation for what a handle asks; a sort is performed and recorded at
// once, as a header click is.
std::unique_ptr<TPMXOperation> operationFor(const TPMXHandleRequest &request)
{
    // std::visit needs a call for every alternative, so a new kind of request needs its own
    // overload here.
    struct Maker {
        std::unique_ptr<TPMXOperation> operator()(std::monostate) const { return nullptr; }
        std::unique_ptr<TPMXOperation> operator()(const pmxhandle::SortColumn &r) const
        {
            // The sort has already been performed and recorded, so null keeps the caller from
            // doing it a second time.
            sortByClick(r.header, r.x);
            return nullptr;
        }
        std::unique_ptr<TPMXOperation> operator()(const pmxhandle::MoveColumn &r) const
        {
            return moveColumn(r.tree, r.from, r.to);
        }
        std::unique_ptr<TPMXOperation> operator()(const pmxhandle::ResizeColumn &r) const
        {
            return std::make_unique<TPMXTreeCellResizeOperation>(pmxDocumentOf(r.cell), r.cell, r.width);
        }
        std::unique_ptr<TPMXOperation> operator()(const pmxhandle::ResizeRow &r) const
        {
            return std::make_unique<TPMXRowResizeOperation>(pmxDocumentOf(r.element), r.row, r.height);
        }
        std::unique_ptr<TPMXOperation> operator()(const pmxhandle::MoveRow &r) const
        {
            return repositionRow(r.tree, r.from, r.to);
        }
        std::unique_ptr<TPMXOperation> operator()(const pmxhandle::Collapse &r) const
        {
            // The operation toggles the node's state and does not use the flag, so the same
            // request also expands.
            return std::make_unique<TPMXNodeCollapseOperation>(r.node->document(), r.node, true);
        }
    };
    return std::visit(Maker{}, request);
}

} // namespace

std::unique_ptr<TPMXOperation> handleClick(TPMXHaloEntity *handle, int x, int y, int keys)
{
    return handle ? operationFor(handle->clickRequest(x, y, keys)) : nullptr;
}

std::unique_ptr<TPMXOperation> handleMove(TPMXHaloEntity *handle, int changeX, int changeY, int keys, int x, int y)
{
    return handle ? operationFor(handle->moveRequest(changeX, changeY, keys, x, y)) : nullptr;
}

bool performAndRecord(TPMXDocumentSetup *doc, std::unique_ptr<TPMXOperation> op)
{
    if (!op)
        return false;
    // The stack takes over the operation, and its answer is passed on as the result.
    if (TPMXUndoRedoStack *stack = doc ? doc->undoRedoStack() : nullptr)
        return stack->doOperation(std::move(op));
    // Without a stack the operation is destroyed on return, so the change cannot be undone.
    return op->perform();
}

} // namespace pmxops
