/*
 * Changes the tree grid's columns in a way that can be undone. A column lives in two places, as a
 * cell of the header and as a cell in the rows, so the insert and delete operations collect these
 * objects when they are built and afterwards only link and unlink them. Insert's perform and
 * delete's undo go through putColumnIn, their counterparts through takeColumnOut, and both helpers
 * roll back when a step fails so that no column stays half in place. Moving row cells and moving
 * header columns are separate operations, and resizing replays one of two stored widths.
 */
#include "pmxTreeColumnOperations.h"

#include <algorithm>

#include "pmxGanttDocument.h"
#include "pmxOperationSupport.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

using namespace pmxops;

namespace {

// Moves `cell` just before `before` (to the end for none) in `list`, both
// found by identity.
void moveBefore(std::vector<TPMXTreeHeaderCell *> &list, TPMXTreeHeaderCell *cell, TPMXTreeHeaderCell *before)
{
    // A cell that is not in the list, or a `before` that is not, leaves the list as it was.
    auto itC = std::find(list.begin(), list.end(), cell);
    if (itC == list.end())
        return;
    const auto c = itC - list.begin();
    if (!before) {
        list.erase(itC);
        list.push_back(cell);
        return;
    }
    auto itB = std::find(list.begin(), list.end(), before);
    if (itB == list.end())
        return;
    const auto b = itB - list.begin();
    // Both indexes were taken before any change. Moving left, the erase at c comes first and does
    // not shift b: in A B C D, D before B has c = 3 and b = 1 and gives A D B C.
    if (b < c) {
        list.erase(list.begin() + c);
        list.insert(list.begin() + b, cell);
    } else if (b > c) {
        // Moving right, inserting at b leaves c valid because c is smaller: in A B C D, A before D
        // has c = 0 and b = 3, passes through A B C A D and ends as B C A D. When b equals c the
        // cell is its own target and nothing happens.
        list.insert(list.begin() + b, cell);
        list.erase(list.begin() + c);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Cells and columns

bool TPMXCellOperation::AddCell()
{
    return Row && Row->insertCell(Index, Cell);
}

bool TPMXCellOperation::DeleteCell()
{
    return Row && Row->deleteCell(Index);
}

bool TPMXHeaderOperation::AddHeaderCell()
{
    return Header && Header->insertHeaderCell(Index, HeaderCell);
}

bool TPMXHeaderOperation::DeleteHeaderCell()
{
    return Header && Header->deleteHeaderCell(Index);
}

namespace {

// Takes the column's header cell and each row's cell out (by identity);
// at the first that is missing, what was taken out goes back and the answer
// is false.
bool takeColumnOut(TPMXColumnOperation &c)
{
    // Cells are looked up by identity, so the column is found even if other columns have shifted
    // it since c.Index was recorded. c.Index itself is not changed here.
    TPMXTreeHeader *header = c.Tree ? c.Tree->header() : nullptr;
    if (!header)
        return false;
    TPMXHeaderOperation h{header->getHeaderCellIndex(c.HeaderCell), header, c.HeaderCell};
    if (h.Index < 0 || !h.DeleteHeaderCell())
        return false;
    // The place each cell had in its own row, in step with c.Rows, so that a rollback restores
    // every row exactly even where the places differ.
    std::vector<int> taken;
    for (std::size_t k = 0; k < c.Rows.size(); ++k) {
        TPMXCellOperation op{c.Rows[k]->getCellIndex(c.Cells[k]), c.Rows[k], c.Cells[k]};
        if (op.Index < 0 || !op.DeleteCell()) {
            // Row k failed and still has its cell, so only rows k-1 down to 0 are refilled; the
            // loop does nothing when k is 0.
            for (std::size_t j = k; j-- > 0;)
                TPMXCellOperation{taken[j], c.Rows[j], c.Cells[j]}.AddCell();
            h.AddHeaderCell();
            return false;
        }
        taken.push_back(op.Index);
    }
    return true;
}

// Puts the column back at c.Index, header cell first; on a step that does
// not act, what was put in goes out again.
bool putColumnIn(TPMXColumnOperation &c)
{
    TPMXTreeHeader *header = c.Tree ? c.Tree->header() : nullptr;
    if (!header)
        return false;
    // One index serves the header and all the rows, so they must agree on the column order when
    // this runs.
    TPMXHeaderOperation h{c.Index, header, c.HeaderCell};
    if (!h.AddHeaderCell())
        return false;
    for (std::size_t k = 0; k < c.Rows.size(); ++k) {
        TPMXCellOperation op{c.Index, c.Rows[k], c.Cells[k]};
        if (!op.AddCell()) {
            // Only the rows before k received a cell; row k refused its own and must not lose
            // whatever stands at that index.
            for (std::size_t j = k; j-- > 0;)
                TPMXCellOperation{c.Index, c.Rows[j], c.Cells[j]}.DeleteCell();
            h.DeleteHeaderCell();
            return false;
        }
    }
    return true;
}

template <class T>
T *keepNew(TPMXDocumentSetup *Document, std::unique_ptr<T> obj)
{
    // Without a store the new object is destroyed on return and the caller gets null, which is why
    // the insert constructor checks for a store before it creates anything.
    TPMXObjectStore *store = runtimeStore(Document, tableOf(Document));
    return store ? store->adopt(std::move(obj)) : nullptr;
}

} // namespace

TPMXColumnInsertOperation::TPMXColumnInsertOperation(TPMXDocumentSetup *Document, int index, TPMXTreeCellType *DataType)
    : TPMXMultipleOperations(Document)
{
    TPMXTreeGrid *tree = treeOf(Document);
    TPMXTreeHeader *header = tree ? tree->header() : nullptr;
    // Any failed check leaves ColumnOperation empty, and perform and undo then answer false. An
    // index equal to the cell count is allowed and appends the column.
    if (!header || !DataType || index < 0 || index > header->countCells() ||
        !runtimeStore(Document, tableOf(Document)))
        return;
    auto c = std::make_unique<TPMXColumnOperation>();
    c->Index = index;
    c->DataType = DataType;
    c->Tree = tree;
    TPMXTreeHeaderCell *hc = keepNew(Document, std::make_unique<TPMXTreeHeaderCell>());
    TPMXTreeColSettings *settings = keepNew(Document, std::make_unique<TPMXTreeColSettings>());
    // The column gets its own settings object filled from the grid's defaults, so that later
    // changes to this column do not go to the defaults.
    settings->Assign(tree->defaultColSettings());
    settings->setParent(hc);
    hc->setSettings(settings);
    hc->setParent(header);
    // What a stored column without these keys reads.
    hc->setFontName(QStringLiteral("Arial"));
    hc->setFontSize(10);
    hc->SetDataType(DataType);
    c->HeaderCell = hc;
    // The cells are made once, for the rows present now. Redo puts the same objects in again, so
    // anything that refers to them stays valid across undo and redo.
    const int rows = tree->rowsCount();
    for (int i = 0; i < rows; ++i) {
        TPMXTreeRow *row = tree->getRow(i);
        if (!row)
            continue;
        TPMXTreeCell *cell = keepNew(Document, TPMXTreeCell::Create(DataType->TreeCellClass(), tree->defaultRowSettings(),
                                                              tree->defaultColSettings(), DataType, row));
        // Rows and Cells are filled in pairs; both helpers rely on entry k of one belonging to
        // entry k of the other.
        c->Rows.push_back(row);
        c->Cells.push_back(cell);
    }
    ColumnOperation = std::move(c);
}

TPMXColumnInsertOperation::~TPMXColumnInsertOperation() = default;

bool TPMXColumnInsertOperation::perform()
{
    return ColumnOperation && putColumnIn(*ColumnOperation);
}

bool TPMXColumnInsertOperation::undo()
{
    return ColumnOperation && takeColumnOut(*ColumnOperation);
}

TPMXColumnDeleteOperation::TPMXColumnDeleteOperation(TPMXDocumentSetup *Document, int index) : TPMXMultipleOperations(Document)
{
    TPMXTreeGrid *tree = treeOf(Document);
    TPMXTreeHeader *header = tree ? tree->header() : nullptr;
    TPMXTreeHeaderCell *hc = header ? header->getHeaderCell(index) : nullptr;
    if (!hc)
        return;
    auto c = std::make_unique<TPMXColumnOperation>();
    c->Index = index;
    c->DataType = hc->DataType();
    c->Tree = tree;
    c->HeaderCell = hc;
    const int rows = tree->rowsCount();
    for (int i = 0; i < rows; ++i) {
        TPMXTreeRow *row = tree->getRow(i);
        TPMXTreeCell *cell = row ? row->getCell(index) : nullptr;
        // A row without a cell at this index is left out of both lists, so perform does not fail
        // on it and undo gives it none.
        if (!cell)
            continue;
        c->Rows.push_back(row);
        c->Cells.push_back(cell);
    }
    ColumnOperation = std::move(c);
}

TPMXColumnDeleteOperation::~TPMXColumnDeleteOperation() = default;

bool TPMXColumnDeleteOperation::perform()
{
    if (!ColumnOperation)
        return false;
    TPMXColumnOperation &c = *ColumnOperation;
    // Recorded where they stand now, so that undo puts each back there.
    TPMXTreeHeader *header = c.Tree->header();
    if (!header || header->getHeaderCellIndex(c.HeaderCell) < 0)
        return false;
    c.Index = header->getHeaderCellIndex(c.HeaderCell);
    return takeColumnOut(c);
}

bool TPMXColumnDeleteOperation::undo()
{
    return ColumnOperation && putColumnIn(*ColumnOperation);
}

// ---------------------------------------------------------------------------
// TPMXMoveCellsOperation

TPMXMoveCellsOperation::TPMXMoveCellsOperation(TPMXTreeNode *ARootNode, int ACellIndex, int ANewIndex)
    : TPMXOperation(nullptr), rootNode(ARootNode), cellIndex(ACellIndex), newIndex(ANewIndex)
{
}

namespace {

// From and to of one row: the cell's place before the move (c) and the
// place it is moved before (ni), both resolved against the row's cells.
void resolveMove(TPMXTreeRow *row, int cellIndex, int newIndex, int &c, int &ni)
{
    // Resolved per row because -1 depends on the row's length: with 4 cells, cellIndex -1 becomes
    // 3 and newIndex -1 becomes 4. A move keeps the length, so undo resolves to the same pair as
    // perform.
    const int count = row->cellsCount();
    PMX_TREE_ASSERT(cellIndex >= -1 && cellIndex < count, "pmxTreeRow");
    PMX_TREE_ASSERT(newIndex >= -1 && newIndex <= count, "pmxTreeRow");
    c = cellIndex == -1 ? count - 1 : cellIndex;
    ni = newIndex == -1 ? count : newIndex;
}

} // namespace

bool TPMXMoveCellsOperation::perform()
{
    if (!rootNode)
        return true;
    TPMXTreeRowList rows;
    rootNode->collectChildren(rows);
    for (TPMXTreeRow *row : rows) {
        int c = 0;
        int ni = 0;
        resolveMove(row, cellIndex, newIndex, c, ni);
        TPMXTreeCell *cell = row->getCell(c);
        if (!cell)
            continue;
        // With ni equal to c or c + 1 the cell already stands where it should, and neither branch
        // runs.
        if (ni < c) {
            row->deleteCell(c);
            row->insertCell(ni, cell);
        } else if (ni > c + 1) {
            // The cell goes in before it is taken out, since ni counts the row with the cell still
            // in it. For A B C D with c = 0 and ni = 3 the row ends as B C A D, the cell standing
            // at ni - 1.
            row->insertCell(ni, cell);
            row->deleteCell(c);
        }
    }
    return true;
}

bool TPMXMoveCellsOperation::undo()
{
    if (!rootNode)
        return true;
    TPMXTreeRowList rows;
    rootNode->collectChildren(rows);
    for (TPMXTreeRow *row : rows) {
        int c = 0;
        int ni = 0;
        resolveMove(row, cellIndex, newIndex, c, ni);
        if (ni == c || ni == c + 1)
            continue;
        // Where perform put the cell; taking it out there and putting it in
        // at c gives the order before perform.
        const int now = ni < c ? ni : ni - 1;
        TPMXTreeCell *cell = row->getCell(now);
        if (!cell)
            continue;
        row->deleteCell(now);
        row->insertCell(c, cell);
    }
    return true;
}

// ---------------------------------------------------------------------------
// TPMXMoveHeaderCellOperation

TPMXMoveHeaderCellOperation::TPMXMoveHeaderCellOperation(TPMXTreeHeader *h, TPMXTreeHeaderCell *c,
                                                         TPMXTreeHeaderCell *before)
    : TPMXOperation(nullptr), header(h), cell(c), insertBefore(before), previousSuccessor(nullptr)
{
    if (header) {
        // Must be read before perform, while the column still has its old neighbour; for a column
        // that is not in the header the successor stays null.
        const int i = header->getHeaderCellIndex(cell);
        if (i >= 0)
            previousSuccessor = header->getHeaderCell(i + 1);
    }
}

bool TPMXMoveHeaderCellOperation::perform()
{
    if (header) {
        // The reordering is done on a copy, and the header changes only when setCells hands the
        // whole list back.
        auto cells = header->cells();
        moveBefore(cells, cell, insertBefore);
        header->setCells(cells);
    }
    return true;
}

bool TPMXMoveHeaderCellOperation::undo()
{
    if (header) {
        auto cells = header->cells();
        moveBefore(cells, cell, previousSuccessor);
        header->setCells(cells);
    }
    return true;
}

TPMXTreeCellResizeOperation::TPMXTreeCellResizeOperation(TPMXDocumentSetup *Document, TPMXTreeHeaderCell *obj,
                                                         int newSize)
    : TPMXOperation(Document), target(obj), originalWidth(obj ? obj->getWidth() : 0), newWidth(newSize)
{
}

void TPMXTreeCellResizeOperation::apply(int w)
{
    if (!target)
        return;
    // The width is set before the grid refreshes and the event fires, so both find the new value.
    // Perform and undo share this path, so an undo fires the event too, with the old width.
    target->setWidth(w);
    if (TPMXTreeGrid *tree = pmxTreeGridOf(target))
        tree->updateNodes();
    events().treeColumnResize(target, w);
}

bool TPMXTreeCellResizeOperation::perform()
{
    apply(newWidth);
    return true;
}

bool TPMXTreeCellResizeOperation::undo()
{
    apply(originalWidth);
    return true;
}
