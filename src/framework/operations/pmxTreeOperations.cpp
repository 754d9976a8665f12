#include "pmxTreeOperations.h"

#include <algorithm>
#include <unordered_map>

#include "pmxBarOperations.h"
#include "Dialogs.h"
#include "pmxCommon.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxOperationSupport.h"
#include "pmxSummaryBar.h"
#include "pmxTableOperations.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxUndoRedoStack.h"

using namespace pmxops;

namespace {

// The store that takes elements an operation makes at run time for the plan
// of `Document`: the document's run-time store, else the data source's; nullptr
// without a data source.
TPMXObjectStore *runtimeStoreOf(TPMXDocumentSetup *Document)
{
    return Document ? runtimeStore(Document, tableOf(Document)) : nullptr;
}

// Moves `cell` just before `before` (to the end for none) in `list`, both
// found by identity.
void moveBefore(std::vector<TPMXTreeHeaderCell *> &list, TPMXTreeHeaderCell *cell, TPMXTreeHeaderCell *before)
{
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
    if (b < c) {
        list.erase(list.begin() + c);
        list.insert(list.begin() + b, cell);
    } else if (b > c) {
        list.insert(list.begin() + b, cell);
        list.erase(list.begin() + c);
    }
}

} // namespace

// ===========================================================================
// Row and column operations

namespace {

TPMXGanttRow *chartRowAt(TPMXGanttTable *t, int i)
{
    return (t && i >= 0 && i < t->countRows()) ? t->getRow(i) : nullptr;
}

// A row with bars of its own cannot become a group: bars but no summary
// bar among them.
bool holdsPlainBars(TPMXGanttRow *row)
{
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
    TPMXTreeNode *n = (tree && i >= 0) ? tree->findNodeByIndex(i) : nullptr;
    return n ? n->getLastIndex() : -1;
}

// Every row of first..last is the root of a subtree inside the range.
bool wholeSubtrees(TPMXTreeGrid *tree, int first, int last)
{
    for (int r = first; r <= last; ++r)
        if (lastIndexOf(tree, r) > last)
            return false;
    return true;
}

// A new bare chart row, owned by the plan's store.
TPMXGanttRow *newChartRow(TPMXDocumentSetup *Document)
{
    TPMXObjectStore *store = runtimeStoreOf(Document);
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
    if (!events().inUpdateMode())
        refresh();
    FAfterOrder.reset();
    TPMXTreeGrid *t = tree();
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
    const int at = t->rowsCount();
    addOperation(std::make_unique<TPMXTreeRowChildInsertOperation>(Document, -1, t->makeBlankRow(), -1));
    addOperation(std::make_unique<TPMXGanttRowInsertOperation>(Document, chartRow, at));
}

TPMXRowInsertOperation::TPMXRowInsertOperation(TPMXDocumentSetup *Document, int Index, int ParentIndex) : TPMXRowOperation(Document)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttTable *table = ganttTable();
    const int n = t ? t->rowsCount() : 0;
    if (!t || !table || Index < 0 || Index > n || ParentIndex < -1) {
        Disable();
        return;
    }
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
    if (!parent || (ParentIndex >= 0 && holdsPlainBars(chartRowAt(table, ParentIndex)))) {
        Disable();
        return;
    }
    int childPosition = -1;
    TPMXTreeNode *at = Index < n ? t->findNodeByIndex(Index) : nullptr;
    if (at && at->parentNode() == parent) {
        childPosition = parent->childIndex(at);
    } else {
        const int after = ParentIndex < 0 ? n : lastIndexOf(t, ParentIndex) + 1;
        if (Index != after) {
            Disable();
            return;
        }
    }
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
    const int p = parent->childIndex(node);
    const int P = node->GetParentIndex();
    // The children, last first, each right after the row: they end up in
    // their old order where the row stood, one level up.
    for (int c = node->GetChildrenCount() - 1; c >= 0; --c) {
        TPMXTreeRow *cr = node->GetChild(c)->row();
        addOperation(std::make_unique<TPMXTreeRowSetParentOperation>(Document, cr ? cr->rowIndex() : -1, P, p + 1));
    }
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
        Disable();
        return;
    }
    addOperation(std::make_unique<TPMXTreeRowDeleteOperation>(Document, Index));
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
    for (int i = StartIndex; i <= EndIndex; ++i)
        moves.push_back(std::make_unique<TPMXTreeRowSetParentOperation>(Document, i, StartIndex, i - StartIndex));
    auto insert = std::make_unique<TPMXRowInsertOperation>(Document, StartIndex, StartIndex);
    if (insert->isDisabled()) {
        Disable();
        return;
    }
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
    if (!t || ParentIndex < -1 || ParentIndex >= StartIndex || StartIndex >= n) {
        Disable();
        return;
    }
    EndIndex = std::min(EndIndex, n - 1);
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
    int i = parent->GetChildrenCount();
    for (int k = 0; k < parent->GetChildrenCount(); ++k) {
        TPMXTreeRow *r = parent->GetChild(k)->row();
        if (r && r->rowIndex() >= StartIndex) {
            i = k;
            break;
        }
    }
    for (int Index = StartIndex; Index <= EndIndex; ++Index)
        addOperation(std::make_unique<TPMXTreeRowSetParentOperation>(Document, Index, ParentIndex, i + Index - StartIndex));
}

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
    TPMXTreeHeader *header = c.Tree ? c.Tree->header() : nullptr;
    if (!header)
        return false;
    TPMXHeaderOperation h{header->getHeaderCellIndex(c.HeaderCell), header, c.HeaderCell};
    if (h.Index < 0 || !h.DeleteHeaderCell())
        return false;
    std::vector<int> taken;
    for (std::size_t k = 0; k < c.Rows.size(); ++k) {
        TPMXCellOperation op{c.Rows[k]->getCellIndex(c.Cells[k]), c.Rows[k], c.Cells[k]};
        if (op.Index < 0 || !op.DeleteCell()) {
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
    TPMXHeaderOperation h{c.Index, header, c.HeaderCell};
    if (!h.AddHeaderCell())
        return false;
    for (std::size_t k = 0; k < c.Rows.size(); ++k) {
        TPMXCellOperation op{c.Index, c.Rows[k], c.Cells[k]};
        if (!op.AddCell()) {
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
    TPMXObjectStore *store = runtimeStoreOf(Document);
    return store ? store->adopt(std::move(obj)) : nullptr;
}

} // namespace

TPMXColumnInsertOperation::TPMXColumnInsertOperation(TPMXDocumentSetup *Document, int index, TPMXTreeCellType *DataType)
    : TPMXMultipleOperations(Document)
{
    TPMXTreeGrid *tree = treeOf(Document);
    TPMXTreeHeader *header = tree ? tree->header() : nullptr;
    if (!header || !DataType || index < 0 || index > header->countCells() || !runtimeStoreOf(Document))
        return;
    auto c = std::make_unique<TPMXColumnOperation>();
    c->Index = index;
    c->DataType = DataType;
    c->Tree = tree;
    TPMXTreeHeaderCell *hc = keepNew(Document, std::make_unique<TPMXTreeHeaderCell>());
    TPMXTreeColSettings *settings = keepNew(Document, std::make_unique<TPMXTreeColSettings>());
    settings->Assign(tree->defaultColSettings());
    settings->setParent(hc);
    hc->setSettings(settings);
    hc->setParent(header);
    // What a stored column without these keys reads.
    hc->setFontName(QStringLiteral("Arial"));
    hc->setFontSize(10);
    hc->SetDataType(DataType);
    c->HeaderCell = hc;
    const int rows = tree->rowsCount();
    for (int i = 0; i < rows; ++i) {
        TPMXTreeRow *row = tree->getRow(i);
        if (!row)
            continue;
        TPMXTreeCell *cell = keepNew(Document, TPMXTreeCell::Create(DataType->TreeCellClass(), tree->defaultRowSettings(),
                                                              tree->defaultColSettings(), DataType, row));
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
        if (ni < c) {
            row->deleteCell(c);
            row->insertCell(ni, cell);
        } else if (ni > c + 1) {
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


// ===========================================================================
// Node operations


namespace {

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
    TPMXGanttBar *raw = bar.get();
    if (TPMXObjectStore *store = runtimeStoreOf(Document))
        store->adopt(std::move(bar));
    else
        held.push_back(std::move(bar));
    return raw;
}

void renumber(TPMXTreeNode *anyNode)
{
    if (anyNode)
        anyNode->treeRoot()->setIndexes(0);
}

// False, after telling why, when `node` cannot hang below `parent`: the tree
// would be deeper than a plan can be read back.
bool roomBelow(const TPMXTreeNode *parent, const TPMXTreeNode *node)
{
    if (!parent || parent->hasRoomFor(node))
        return true;
    ShowMessage(QStringLiteral("The tree cannot be more than %1 levels deep").arg(TPMXTreeNode::maxDepth));
    return false;
}

// True when `n` is `ancestor` or lies below it.
bool isWithin(const TPMXTreeNode *n, const TPMXTreeNode *ancestor)
{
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
    if (TPMXTreeRow *r = ChildNode->row()) {
        Focused = r->focused();
        Selected = r->selected();
    }
    FSelectedBelow.clear();
    FFocusedBelow = nullptr;
    if (tree) {
        TPMXTreeRowList rows;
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
    return Node->deleteChild(ChildNode);
}

bool TPMXTreeRowOperation::InsertChildRow()
{
    if (!Node || !ChildNode)
        return false;
    if (!Node->addChild(ChildNode, Index))
        return false;
    renumber(Node);
    TPMXTreeGrid *tree = gridOf(Document, Node);
    TPMXTreeRow *r = ChildNode->row();
    if (!tree || !r)
        return true;
    TPMXTreeRow *focusRow = Focused ? r : FFocusedBelow;
    if (focusRow) {
        // Focusing deselects every row: the others get their selection back.
        const TPMXTreeRowPtrList others = tree->selectedRows();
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
    if (!parent->hasChildren() && parent->row()) {
        if (!FBarOpBuilt) {
            FBarOpBuilt = true;
            if (TPMXGanttBar *sb = summaryBarIn(parent->ganttRow()))
                BarOp = std::make_unique<TPMXBarRemoveOperation>(FDocument, sb);
        }
        if (BarOp) {
            if (!BarOp->perform()) {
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
    TPMXTreeRow *raw = TreeRow.get();
    if (TreeRow) {
        if (TPMXObjectStore *store = runtimeStoreOf(Document))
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
    TPMXTreeNode *parent = Index < 0 ? tree->RootNode() : tree->findNodeByIndex(Index);
    if (!parent)
        return;
    if (ChildIndex < 0)
        ChildIndex = parent->GetChildrenCount();
    auto node = std::make_unique<TPMXTreeNode>(TreeRow);
    TPMXTreeNode *raw = node.get();
    if (TPMXObjectStore *store = runtimeStoreOf(FDocument))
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
    const bool firstChild = !parent->hasChildren() && parent->row();
    if (firstChild && !FBarOpBuilt) {
        FBarOpBuilt = true;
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
    NewParent = ParentIndex < 0 ? tree->RootNode() : tree->findNodeByIndex(ParentIndex);
    // Where the node is now (earlier parts of a composite may have moved
    // it), so that undo puts it back exactly there. A node cannot go below
    // itself.
    OriginalParent = Node->parentNode();
    if (!NewParent || !OriginalParent || isWithin(NewParent, Node))
        return false;
    if (NewParent != OriginalParent && !roomBelow(NewParent, Node))
        return false;
    OriginalChildIndex = OriginalParent->childIndex(Node);

    FBarDelDone = false;
    FBarAddDone = false;
    // Within the same parent the group keeps its child and its summary bar.
    const bool sameParent = OriginalParent == NewParent;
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
    NewParent->addChild(Node, NewChildIndex);
    renumber(Node);

    if (!sameParent && NewParent->GetChildrenCount() == 1 && NewParent->row() &&
        !summaryBarIn(NewParent->ganttRow())) {
        if (!BarAddOp)
            BarAddOp = std::make_unique<TPMXBarInsertOperation>(FDocument, newSummaryBar(FDocument, FHeld),
                                                                NewParent->row()->rowIndex());
        if (!BarAddOp->perform()) {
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
    return relocate(nodeBefore ? nodeBeforeParent : parent, previousAfter, previousAfterParent, parent);
}

bool TPMXRowMoveOperation::relocate(TPMXTreeNode *from, TPMXTreeNode *before, TPMXTreeNode *target,
                                    TPMXTreeNode *defaultParent)
{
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
        const int s2 = before ? (before->row() ? before->row()->rowIndex() : -1) : defaultParent->getLastIndex() + 1;
        if (s2 >= 0)
            moveRowBlock(t, s1, e1, std::min(s2, t->countRows()));
    }

    // 3. The node itself (B's place is looked up after the removal, which
    // is what both orders of the steps come to).
    from->deleteChild(node);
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
            if (gr && ni && !ni->hasChildren() && summaryBarCount(gr) == 1) {
                gr->RemoveBar(summaryBarIn(gr));
            }
        }
        for (int i = 0; i < n; ++i) {
            TPMXGanttRow *gr = t->getRow(i);
            TPMXTreeNode *ni = root->findNodeByIndex(i);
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
        prevOrder.reset();
        ganttOrder.reset();
        return true;
    }
    TPMXGanttTable *t = tree->table();
    prevHeaderColumn = header->getSortColumn();
    prevHeaderOrder = header->getSortOrder();
    prevOrder = std::make_unique<TPMXTreeNodeList>();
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

// ---------------------------------------------------------------------------
// TPMXMoveHeaderCellOperation

TPMXMoveHeaderCellOperation::TPMXMoveHeaderCellOperation(TPMXTreeHeader *h, TPMXTreeHeaderCell *c,
                                                         TPMXTreeHeaderCell *before)
    : TPMXOperation(nullptr), header(h), cell(c), insertBefore(before), previousSuccessor(nullptr)
{
    if (header) {
        const int i = header->getHeaderCellIndex(cell);
        if (i >= 0)
            previousSuccessor = header->getHeaderCell(i + 1);
    }
}

bool TPMXMoveHeaderCellOperation::perform()
{
    if (header) {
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

// ---------------------------------------------------------------------------
// Operations

TPMXRowResizeOperation::TPMXRowResizeOperation(TPMXDocumentSetup *Document, TPMXGanttRow *obj, int newSize)
    : TPMXOperation(Document), target(obj), originalHeight(obj ? obj->Height() : 0), newHeight(newSize)
{
}

void TPMXRowResizeOperation::apply(int h)
{
    if (!target)
        return;
    target->setHeight(h);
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
    apply(originalHeight);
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
