#pragma once

#include "tarveno_export.h"
// The undoable changes of the tree grid's columns: inserting and deleting a
// column with one cell a row, moving the cells of every row and the
// header's columns, and resizing a column. Each is given the plan's
// document (TPMXOperation) and fires the plan's events through its route.
//
// OWNERSHIP: new columns and cells go into the document's run-time store
// (held by the operation without a document); removed ones are not freed,
// so an undo can put them back.

#include "pmxUndoRedoStack.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPMXDocumentSetup;
class TPMXTreeCell;
class TPMXTreeCellType;
class TPMXTreeGrid;
class TPMXTreeHeader;
class TPMXTreeHeaderCell;
class TPMXTreeNode;
class TPMXTreeRow;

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
