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
    if (beforeRow != -1) {
        PMX_TREE_ASSERT(tree->getRow(beforeRow) != nullptr, "pmxTreeGrid");
        if (tree->IsChildrenOf(beforeRow, row))
            return nullptr;
    } else if (tree->getRowLevel(row) != 1) {
        return nullptr;
    }
    TPMXTreeNode *node = tree->findNodeByIndex(row);
    TPMXTreeNode *parent = node ? node->parentNode() : nullptr;
    if (!parent)
        return nullptr;
    return repositionChild(parent, node, beforeRow == -1 ? nullptr : tree->findNodeByIndex(beforeRow));
}

std::unique_ptr<TPMXOperation> moveColumn(TPMXTreeGrid *tree, int column, int beforeColumn)
{
    PMX_TREE_ASSERT(tree && tree->RootNode() != nullptr, "pmxTreeGrid");
    if (!tree->header())
        return nullptr;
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
    const auto next = TPMXSortOrder((int(header->getSortOrder(clicked)) + 1) % 3);
    if (auto op = sortRows(tree, clicked, next))
        performAndRecord(header->document(), std::move(op));
}

namespace {

std::unique_ptr<TPMXOperation> collapseOf(TPMXNodeExpander *box)
{
    if (!box->targetNode)
        return nullptr;
    return std::make_unique<TPMXNodeCollapseOperation>(box->targetNode->document(), box->targetNode, true);
}

} // namespace

std::unique_ptr<TPMXOperation> handleClick(TPMXHaloEntity *handle, int x, int y, int keys)
{
    if (!handle)
        return nullptr;
    if (auto *column = dynamic_cast<TPMXHeaderHalo *>(handle)) {
        if (column->header)
            sortByClick(column->header, x);
        return nullptr;
    }
    if (auto *box = dynamic_cast<TPMXNodeExpander *>(handle))
        return collapseOf(box);
    handle->handleClick(x, y, keys);
    return nullptr;
}

std::unique_ptr<TPMXOperation> handleMove(TPMXHaloEntity *handle, int changeX, int changeY, int keys, int x, int y)
{
    if (!handle)
        return nullptr;
    if (auto *column = dynamic_cast<TPMXHeaderHalo *>(handle)) {
        if (!column->header)
            return nullptr;
        TPMXHeaderHalo *under = column->dropTarget(x);
        if (under && under->myCell == column->myCell)
            return handleClick(handle, x, y, keys);
        TPMXTreeGrid *tree = column->header->treeGrid();
        if (!tree)
            return nullptr;
        return moveColumn(tree, column->myCell, under ? under->myCell : -1);
    }
    if (auto *width = dynamic_cast<TPMXTreeHeaderCellResizer *>(handle)) {
        TPMXTreeHeaderCell *cell = width->targetCell;
        if (!cell)
            return nullptr;
        const int w = cell->getWidth() + changeX;
        if (w < 6)
            return nullptr;
        return std::make_unique<TPMXTreeCellResizeOperation>(pmxDocumentOf(cell), cell, w);
    }
    if (auto *height = dynamic_cast<TPMXRowResizer *>(handle)) {
        TPMXGanttRow *row = height->targetRow;
        if (!row)
            return nullptr;
        const int h = row->Height() + changeY;
        if (h < 6)
            return nullptr;
        return std::make_unique<TPMXRowResizeOperation>(pmxDocumentOf(height->pane), row, h);
    }
    if (auto *selector = dynamic_cast<TPMXRowSelector *>(handle)) {
        if (!selector->pane)
            return nullptr;
        TPMXRowSelector *under = selector->dropTarget(y);
        if (under && under->row == selector->row)
            return handleClick(handle, x, y, keys);
        TPMXTreeGrid *tree = selector->pane->treeGrid();
        if (!tree)
            return nullptr;
        return repositionRow(tree, selector->row, under ? under->row : -1);
    }
    if (auto *box = dynamic_cast<TPMXNodeExpander *>(handle))
        return collapseOf(box);
    handle->handleMove(changeX, changeY, keys, x, y);
    return nullptr;
}

bool performAndRecord(TPMXDocumentSetup *doc, std::unique_ptr<TPMXOperation> op)
{
    if (!op)
        return false;
    if (TPMXUndoRedoStack *stack = doc ? doc->undoRedoStack() : nullptr)
        return stack->doOperation(std::move(op));
    return op->perform();
}

} // namespace pmxops
