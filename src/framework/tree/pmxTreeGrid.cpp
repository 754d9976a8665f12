/*
 * Puts a tree of rows beside the chart: it answers questions about rows by index, keeps selection
 * and focus, sorts, filters, searches, loads, saves, draws and hit tests. Rows live in nodes below
 * a root node and are addressed by their pre-order index, so a change of structure or order has to
 * be followed by updateNodes, which renumbers them. Columns come from the header, while vertical
 * positions come from the chart table, whose rows are paired with the tree's by index. Sorting
 * therefore goes ahead only while both sides have equally many rows. Drawing passes the current
 * width and visible area to the resizer, which uses them for later hits and drags.
 */
#include "pmxTreeGrid.h"

#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxTextSettings.h"
#include "pmxTreeCell.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxVisualContext.h"

#include <QSet>

#include <algorithm>
#include <unordered_set>

using namespace tarveno;

// ---------------------------------------------------------------------------
// Finding the grid, the data source and the undo/redo stack of an element

TPMXTreeGrid *pmxTreeGridOf(TPMXGanttObject *obj)
{
    // The nearest grid among the element and its parents wins. An element that has no grid above
    // it falls back to the tree of its document, and the result is null when there is no document
    // either.
    for (TPMXGanttObject *o = obj; o; o = o->Parent())
        if (auto *t = o->asTreeGrid())
            return t;
    TPMXDocumentSetup *doc = pmxDocumentOf(obj);
    return doc ? doc->GetTree() : nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeGridResizer

PMX_PUBLISHED(TPMXTreeGridResizer, TPMXHorizontalResizer)

TPMXTreeGridResizer::TPMXTreeGridResizer(TPMXTreeGrid *tree) : targetTreeGrid(tree)
{
    setDrawer(std::make_unique<TPMXTreeGridResizerDrawer>(this));
    setParent(tree);
}

TPMXTreeGridResizer::~TPMXTreeGridResizer() = default;

// Only the horizontal change counts. The new width is kept between 10 and the visible width less
// 10: with a width of 200 and a visible area of 800, a move of -500 is cut to -190 and gives 10,
// and a move of 900 is cut to 590 and gives 790.
void TPMXTreeGridResizer::handleMove(int changeX, int, int, int, int)
{
    if (!targetTreeGrid)
        return;
    const int W = targetTreeGrid->width();
    int dx = std::max(changeX, 10 - W);
    // The upper limit is applied last, so it wins when the area is too narrow for both. If that
    // makes the target negative, setWidth ignores it and the width stays as it was.
    dx = std::min(dx, FVisibleAreaWidth - 10 - W);
    targetTreeGrid->setWidth(W + dx);
}

bool TPMXTreeGridResizer::handleDoubleClick()
{
    ResizerhandleClick();
    return true;
}

// Switches between a narrow grid of 20 pixels and the width it had before. The width is stored
// only on the way to narrow, so a grid of 340 goes to 20 and the next call brings back 340.
void TPMXTreeGridResizer::ResizerhandleClick()
{
    if (!targetTreeGrid)
        return;
    if (!LeftAligned) {
        StoredPosition = targetTreeGrid->width();
        targetTreeGrid->setWidth(20);
        LeftAligned = true;
    } else {
        targetTreeGrid->setWidth(StoredPosition);
        LeftAligned = false;
    }
}

bool TPMXTreeGridResizerDrawer::Draw(TPMXVisualContext &vc)
{
    const TPMXHorizontalResizer *r = element();
    if (!r)
        return true;
    const int X = r->topX(), Y = r->topY(), H = r->height();
    vc.setDrawingColor(clBlack);
    // The white band reaches 3 pixels further right than the outline drawn over it, so the strip
    // stands out from the chart next to it.
    vc.FillArea(TRect(X - kTreeGridResizerBand, Y, X + 4, Y + H), clWhite, bsSolid);
    vc.drawRect(TRect(X - kTreeGridResizerBand, Y, X + 1, Y + H), psSolid, 0xC0C0C0);
    // Four small marks around the middle serve as a grip. For a strip from 0 with height 100 they
    // start at y 46, 50, 54 and 58.
    const int M = Y + H / 2;
    for (int y : {M - 4, M, M + 4, M + 8})
        vc.FillArea(TRect(X - 3, y, X - 1, y + 2), 0xC0C0C0, bsSolid);
    return true;
}

TPMXGanttObject *TPMXTreeGridResizerDrawer::locateObject(int x, int y)
{
    const TPMXHorizontalResizer *r = element();
    // The strip can be hit up to 4 pixels on either side of its position, wider than the line
    // itself, but not in its lowest pixels.
    if (r && r->topX() - 4 <= x && x <= r->topX() + 4 && r->topY() <= y && y <= r->topY() + r->height() - 3)
        return target;
    return nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeGrid

PMX_PUBLISHED(TPMXTreeGrid, TPMXGanttObject,
              pmxProperty("DrawReadOnlyColumnsDarker", &TPMXTreeGrid::DrawReadOnlyColumnsDarker,
                          &TPMXTreeGrid::setDrawReadOnlyColumnsDarker),
              pmxProperty("DrawReadOnlyColumnsTextColor", &TPMXTreeGrid::DrawReadOnlyColumnsTextColor,
                          &TPMXTreeGrid::setDrawReadOnlyColumnsTextColor),
              pmxProperty("width", &TPMXTreeGrid::width, &TPMXTreeGrid::setWidth),
              pmxProperty("bkColor", &TPMXTreeGrid::bkColor, &TPMXTreeGrid::setBkColor),
              pmxProperty("GridLineColor", &TPMXTreeGrid::GridLineColor, &TPMXTreeGrid::setGridLineColor),
              pmxProperty("upperPaneColor", &TPMXTreeGrid::upperPaneColor, &TPMXTreeGrid::setUpperPaneColor),
              pmxProperty("DrawIndicatorRow", &TPMXTreeGrid::DrawIndicatorRow, &TPMXTreeGrid::setDrawIndicatorRow),
              pmxProperty("DrawTreeNodeLines", &TPMXTreeGrid::DrawTreeNodeLines, &TPMXTreeGrid::setDrawTreeNodeLines),
              pmxProperty("selectedRowColor", &TPMXTreeGrid::selectedRowColor, &TPMXTreeGrid::setSelectedRowColor),
              pmxProperty("selectedRowFontColor", &TPMXTreeGrid::selectedRowFontColor,
                          &TPMXTreeGrid::setSelectedRowFontColor),
              pmxProperty("focusedRowColor", &TPMXTreeGrid::focusedRowColor, &TPMXTreeGrid::setFocusedRowColor),
              pmxProperty("focusedCellColor", &TPMXTreeGrid::focusedCellColor, &TPMXTreeGrid::setFocusedCellColor),
              pmxProperty("CellFocusing", &TPMXTreeGrid::CellFocusing, &TPMXTreeGrid::setCellFocusing),
              pmxProperty("focusedRowFontColor", &TPMXTreeGrid::focusedRowFontColor,
                          &TPMXTreeGrid::setFocusedRowFontColor),
              pmxProperty("continuousNumbering", &TPMXTreeGrid::continuousNumbering,
                          &TPMXTreeGrid::setContinuousNumbering),
              pmxProperty("focusedRow", &TPMXTreeGrid::focusedRow),
              pmxProperty("groupRowColor", &TPMXTreeGrid::groupRowColor, &TPMXTreeGrid::setGroupRowColor),
              pmxProperty("Draw3D", &TPMXTreeGrid::Draw3D, &TPMXTreeGrid::setDraw3D))

TPMXTreeGrid::TPMXTreeGrid()
{
    // The drawer and the resizer both keep a pointer back to this grid. The resizer also gets the
    // grid as its parent, which is how a lookup that starts at the resizer finds the grid.
    setDrawer(std::make_unique<TPMXTreeGridDrawer>(this));
    setPersistence(std::make_unique<TPMXTreeGridPersistence>());
    FResizer = std::make_unique<TPMXTreeGridResizer>(this);
}

TPMXTreeGrid::~TPMXTreeGrid() = default;

TPMXDocumentSetup *TPMXTreeGrid::document() const
{
    // The lookup walks up from a non-const element, hence the cast; this method itself changes
    // nothing.
    return pmxDocumentOf(const_cast<TPMXTreeGrid *>(this));
}

TPMXGanttTable *TPMXTreeGrid::table() const
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->GetTable() : nullptr;
}

void TPMXTreeGrid::setHeader(TPMXTreeHeader *h)
{
    // The header needs two links back: the parent for general lookups up the tree, and FTreeGrid
    // for direct access to the grid. A null header is allowed and leaves a grid with no columns.
    FHeader = h;
    if (h) {
        h->setParent(this);
        h->FTreeGrid = this;
    }
}

void TPMXTreeGrid::setRootNode(TPMXTreeNode *n)
{
    FRootNode = n;
    if (n)
        n->setParent(this);
}

void TPMXTreeGrid::setRowsResizePane(TPMXTreeRowsResizePane *p)
{
    FRowsResizePane = p;
    if (p)
        p->setParent(this);
}

void TPMXTreeGrid::setDefaultRowSettings(TPMXTreeRowSettings *s)
{
    FDefaultRowSettings = s;
}

void TPMXTreeGrid::setDefaultColSettings(TPMXTreeColSettings *s)
{
    FDefaultColSettings = s;
}

int TPMXTreeGrid::actualWidth() const
{
    return FHeader ? FHeader->actualWidth() : 0;
}

void TPMXTreeGrid::setWidth(int a)
{
    // A negative width is dropped rather than cut to 0, so the last valid width stays in force.
    if (a >= 0)
        FWidth = a;
}

// ---- rows and structure -------------------------------------------------------

int TPMXTreeGrid::rowsCount() const
{
    // Rows are numbered from 0 and the root is not one of them, so the last index below the root
    // plus one is the count. A last index of 9 means 10 rows.
    return FRootNode ? FRootNode->getLastIndex() + 1 : 0;
}

int TPMXTreeGrid::colsCount() const
{
    return FHeader ? FHeader->countCells() : 0;
}

TPMXTreeRow *TPMXTreeGrid::getRow(int i) const
{
    if (!FRootNode || i < 0 || i >= rowsCount())
        return nullptr;
    return FRootNode->getRow(i);
}

TPMXTreeNode *TPMXTreeGrid::findNodeByIndex(int i) const
{
    if (!FRootNode)
        return nullptr;
    // Index -1 stands for the root, which has no row of its own. Callers that want real rows only
    // must rule out negative indexes first, as the methods below do.
    if (i == -1)
        return FRootNode;
    if (i < 0 || i >= rowsCount())
        return nullptr;
    return FRootNode->findNodeByIndex(i);
}

int TPMXTreeGrid::getRowLevel(int i) const
{
    if (!FRootNode || i < 0 || i >= rowsCount())
        return -1;
    return FRootNode->getRowLevel(i);
}

// Counts all rows below the given one, at every depth. Since the numbering is pre-order, a subtree
// is one unbroken range: row 3 whose last descendant is row 7 has 7 - 3 = 4. A negative index
// gives -1, although the node lookup would accept -1 as the root.
int TPMXTreeGrid::DescendantsCount(int Row) const
{
    if (Row < 0)
        return -1;
    TPMXTreeNode *node = findNodeByIndex(Row);
    if (!node)
        return -1;
    // A summary refresh asks this for every group row: no walk down.
    return (FRootNode->indexesCurrent() ? node->numberedLastIndex() : node->getLastIndex()) - Row;
}

int TPMXTreeGrid::childrenCount(int i) const
{
    // The count covers the whole subtree, not just the direct children. A row that does not exist
    // gives -1, so 0 always means a row with nothing below it.
    return getRow(i) ? DescendantsCount(i) : -1;
}

std::unique_ptr<TPMXTreeRowPtrList> TPMXTreeGrid::childrenOf(int i) const
{
    // Null means that there is no such row, including index -1. The caller owns the list.
    TPMXTreeNode *node = i >= 0 ? findNodeByIndex(i) : nullptr;
    if (!node)
        return nullptr;
    auto list = std::make_unique<TPMXTreeRowPtrList>();
    node->collectChildren(*list);
    return list;
}

bool TPMXTreeGrid::IsChildrenOf(int row, int row2) const
{
    if (!getRow(row) || !getRow(row2))
        return false;
    // A subtree's rows are the contiguous pre-order range row2 .. L(row2).
    return row2 <= row && row <= row2 + DescendantsCount(row2);
}

TPMXTreeCell *TPMXTreeGrid::getCell(int row, int col) const
{
    TPMXTreeRow *r = getRow(row);
    return r ? r->getCell(col) : nullptr;
}

QString TPMXTreeGrid::getCellStringValue(int row, int col) const
{
    TPMXTreeCell *c = getCell(row, col);
    return c ? c->Text() : QString();
}

int TPMXTreeGrid::getCellWidth(int index) const
{
    return FHeader ? FHeader->getCellWidth(index) : 0;
}

int TPMXTreeGrid::cellStart(int cell) const
{
    // The column positions are read from the first row, so the grid must have at least one row
    // when this is called.
    TPMXTreeRow *first = getRow(0);
    PMX_TREE_ASSERT(first != nullptr, "pmxTreeGrid");
    return first->cellStart(cell);
}

std::unique_ptr<TPMXTreeRow> TPMXTreeGrid::makeBlankRow()
{
    // The row belongs to the caller and has no node yet; it takes the grid's columns and default
    // settings.
    return std::make_unique<TPMXTreeRow>(FHeader, FDefaultRowSettings, nullptr);
}

void TPMXTreeGrid::updateNodes()
{
    if (!FRootNode)
        return;
    // Numbering comes first, because the loop below fetches the rows by index and would meet wrong
    // or missing ones with old numbers. Heights are fitted only for rows that ask for it and have
    // cells to measure.
    FRootNode->setIndexes(0);
    const int n = rowsCount();
    for (int i = 0; i < n; ++i) {
        TPMXTreeRow *row = getRow(i);
        if (row && row->settings() && row->settings()->autoHeight() && row->getRow() && row->cellsCount() > 0)
            row->setFitHeight();
    }
}

// ---- IPMXTreeRows -------------------------------------------------------------------

bool TPMXTreeGrid::treeRowIsGroup(int index)
{
    TPMXTreeNode *node = index >= 0 ? findNodeByIndex(index) : nullptr;
    return node && node->hasChildren();
}

bool TPMXTreeGrid::treeRowHidden(int index)
{
    TPMXTreeRow *row = getRow(index);
    return row && row->Hidden();
}

bool TPMXTreeGrid::treeRowColors(int index, TPMXTreeRowColors &colors)
{
    TPMXTreeRow *row = getRow(index);
    if (!row || !row->settings())
        return false;
    // The row's own settings give the normal and group colors, while the selection and focus
    // colors are shared by the whole grid. When the row or its settings are missing, the result is
    // false and colors is left untouched.
    colors.Color = row->settings()->Color();
    colors.groupColor = row->settings()->groupColor();
    colors.selectedRowColor = selectedRowColor();
    colors.focusedRowColor = focusedRowColor();
    return true;
}

int TPMXTreeGrid::treeRowParent(int index)
{
    TPMXTreeNode *node = index >= 0 ? findNodeByIndex(index) : nullptr;
    TPMXTreeNode *parent = node ? node->parentNode() : nullptr;
    // A top-level row has the root as its parent node. A parent without a row yields -1, the same
    // answer as for an index that does not exist.
    return parent && parent->row() ? parent->row()->rowIndex() : -1;
}

void TPMXTreeGrid::updateRows()
{
    resort();
    updateNodes();
}

// Cheaper than updateRows when one row has changed: without an active sort only that row and its
// ancestors get new heights, and nothing is renumbered. An index without a node falls back to the
// full update.
void TPMXTreeGrid::updateBranch(int index)
{
    // A changed value can move the row under an active sort, so no single branch would be enough.
    // The full update is called here as well because resort also reports true when applySort
    // declined to reorder.
    if (resort()) {
        updateNodes();
        return;
    }
    TPMXTreeNode *node = index >= 0 ? findNodeByIndex(index) : nullptr;
    if (!node) {
        updateNodes();
        return;
    }
    for (; node && node != FRootNode; node = node->parentNode()) {
        TPMXTreeRow *row = node->row();
        if (row && row->settings() && row->settings()->autoHeight() && row->getRow() && row->cellsCount() > 0)
            row->setFitHeight();
    }
}

void TPMXTreeGrid::swapRows(int row1, int row2)
{
    TPMXTreeNode *a = getRow(row1) ? findNodeByIndex(row1) : nullptr;
    TPMXTreeNode *b = getRow(row2) ? findNodeByIndex(row2) : nullptr;
    // Only siblings may change places. Swapping across parents would alter the structure and not
    // just the order.
    if (!a || !b || a->parentNode() != b->parentNode() || !a->parentNode())
        return;
    a->parentNode()->swapChildren(a, b);
}

void TPMXTreeGrid::collapse(int row)
{
    // The test with getRow keeps -1 out, which the node lookup would take as the root, so the root
    // can't be collapsed this way. The same holds in expand.
    if (TPMXTreeNode *n = getRow(row) ? findNodeByIndex(row) : nullptr)
        n->setCollapsed(true);
}

void TPMXTreeGrid::expand(int row)
{
    if (TPMXTreeNode *n = getRow(row) ? findNodeByIndex(row) : nullptr)
        n->setCollapsed(false);
}

// ---- selection and focus ------------------------------------------------------------

void TPMXTreeGrid::select(int Index, bool State)
{
    TPMXTreeRow *row = getRow(Index);
    // Leaving early when the state is already right keeps each row at most once in FSelectedRows
    // and raises the event only for real changes.
    if (!row || row->selected() == State)
        return;
    row->select(State);
    // New rows go to the end, so the list is in the order of selection and its last entry is the
    // starting point for a range in handleRowSelect.
    if (State)
        FSelectedRows.push_back(row);
    else
        FSelectedRows.erase(std::remove(FSelectedRows.begin(), FSelectedRows.end(), row), FSelectedRows.end());
    if (FCellFocusing)
        FocusCell(-1, -1);
    if (OnSelectedRowsChanged)
        OnSelectedRowsChanged(FSelectedRows);
}

void TPMXTreeGrid::deselectAll()
{
    // The rows are reset directly and not through select, which would remove entries from the list
    // while this loop runs over it. As a result no selection event is raised here.
    for (TPMXTreeRow *row : FSelectedRows)
        row->select(false);
    FSelectedRows.clear();
}

void TPMXTreeGrid::selectAll()
{
    const bool saved = FCellFocusing;
    // With cell focusing on, every select would also clear the focused cell. It is switched off
    // for the loop and put back afterwards; the selection event still comes once for each newly
    // selected row.
    FCellFocusing = false;
    const int n = rowsCount();
    for (int i = 0; i < n; ++i)
        select(i, true);
    FCellFocusing = saved;
}

TPMXTreeRow *TPMXTreeGrid::getSelectedRow(int i) const
{
    return (i >= 0 && i < int(FSelectedRows.size())) ? FSelectedRows[std::size_t(i)] : nullptr;
}

TPMXTreeRow *TPMXTreeGrid::findRowAt(int yFromTableStart) const
{
    TPMXGanttTable *t = table();
    if (!t || yFromTableStart <= 0)
        return nullptr;
    // The table's bands are [start, start + h); the tree's are (start,
    // start + h] measured from the table's start: one pixel apart.
    const int r = t->rowAtY(t->tableStartY() + yFromTableStart - 1);
    return r >= 0 ? getRow(r) : nullptr;
}

// Bits 1 and 2 of keyState choose the mode. With neither set, the clicked row replaces the
// selection. With bit 1 alone, it is toggled and the others stay. With bit 2, the rows from the
// last selected one to the clicked one are toggled.
void TPMXTreeGrid::handleRowSelect(int y, int keyState)
{
    unFocus();
    TPMXDocumentSetup *doc = document();
    TPMXTreeRow *row = findRowAt(y - (doc ? doc->GetTableStartY() : 0));
    if (!row)
        return;
    const int clicked = row->rowIndex();
    // This must be read before deselectAll empties the list. With nothing selected it is -1, so a
    // range starts at row 0.
    const int last = FSelectedRows.empty() ? -1 : FSelectedRows.back()->rowIndex();
    if ((keyState & 3) == 0)
        deselectAll();
    auto toggle = [this](int i) {
        if (TPMXTreeRow *r = getRow(i))
            select(i, !r->selected());
    };
    if ((keyState & 2) == 0) {
        toggle(clicked);
        return;
    }
    // The starting row is left out, since toggling it would deselect it. From 2 to a click on 5,
    // rows 3, 4 and 5 are toggled; from 5 to a click on 2, rows 4, 3 and 2. A click on the
    // starting row itself changes nothing in this mode.
    if (last < clicked) {
        for (int i = last + 1; i <= clicked; ++i)
            toggle(i);
    } else {
        for (int i = last - 1; i >= clicked; --i)
            toggle(i);
    }
}

// Moves the focus to a row and empties the selection. The result tells whether the row differs
// from the one focused before, so it has to be worked out before unFocus. An index without a row
// still clears focus and selection.
bool TPMXTreeGrid::focus(int row)
{
    const bool result = !(FFocusedRow && FFocusedRow->rowIndex() == row);
    unFocus();
    deselectAll();
    TPMXTreeRow *r = getRow(row);
    if (!r)
        return result;
    r->focus(true);
    // The cell focus goes with the row, with cell focusing off too (where it
    // is not drawn): Enter edits a cell of the row drawn as focused, never
    // one that a row focused before kept.
    if (const int focusedCol = focusedCellColumn(); focusedCol >= 0)
        FocusCell(row, focusedCol);
    FFocusedRow = r;
    return result;
}

// Calls f with the row and column of every place where the marked cell is found in this grid, and
// returns whether there was one. A row whose index leads to a different row here is not part of
// the grid and is skipped.
template <class F>
bool TPMXTreeGrid::placesOf(const TMarkedCell &m, F &&f) const
{
    // The row's place first: only a row of this grid is asked for its cells.
    const int i = m.row->rowIndex();
    if (getRow(i) != m.row)
        return false;
    bool found = false;
    const int cols = colsCount();
    for (int c = 0; c < cols; ++c)
        if (m.row->getCell(c) == m.cell) {
            found = true;
            f(i, c);
        }
    return found;
}

int TPMXTreeGrid::focusedCellColumn() const
{
    // If several cells are marked as focused, the one furthest down wins, and within a row the one
    // furthest right. Marks at row 2, column 4 and row 5, column 1 give column 1. Without any the
    // result is -1.
    int lastRow = -1, lastCol = -1;
    for (const TMarkedCell &m : FMarkedCells)
        placesOf(m, [&](int i, int c) {
            if (m.cell->Focused() && (i > lastRow || (i == lastRow && c > lastCol))) {
                lastRow = i;
                lastCol = c;
            }
        });
    return lastCol;
}

void TPMXTreeGrid::noteCellFocused(TPMXTreeCell *cell)
{
    TPMXTreeRow *row = cell ? cell->row() : nullptr;
    if (!row)
        return;
    // FocusCell clears marks only on cells in this list, so a focused cell that is not noted here
    // would keep its mark. Each pair of row and cell is entered once.
    for (const TMarkedCell &m : FMarkedCells)
        if (m.row == row && m.cell == cell)
            return;
    FMarkedCells.push_back({row, cell});
}

void TPMXTreeGrid::unFocus()
{
    if (FFocusedRow)
        FFocusedRow->focus(false);
    FFocusedRow = nullptr;
}

bool TPMXTreeGrid::focusAt(int x, int y)
{
    TPMXDocumentSetup *doc = document();
    if (!doc)
        return false;
    // Points up to and including the resize pane at the left edge are not on a row, so a click
    // there leaves the focus alone.
    if (x <= doc->getDocStartX() + doc->getVerticalResizePaneSize())
        return false;
    TPMXTreeRow *row = findRowAt(y - doc->GetTableStartY());
    if (!row)
        return false;
    return focus(row->rowIndex());
}

// Clears the old cell focus and then marks the given cell. Indexes out of range, such as -1 and
// -1, only clear. A read-only column also gets no mark, but the old one is gone by then. An empty
// grid returns before anything is cleared.
bool TPMXTreeGrid::FocusCell(int ARow, int ACell)
{
    const int cols = colsCount();
    const int n = rowsCount();
    if (cols == 0 || n == 0)
        return false;
    // Only cells the grid was told of can hold a mark; those outside its
    // rows keep theirs.
    std::vector<TMarkedCell> marked;
    // The list is emptied into a local one so that marks to be kept can be put back into
    // FMarkedCells while the loop runs over the old entries.
    marked.swap(FMarkedCells);
    for (const TMarkedCell &m : marked) {
        if (placesOf(m, [](int, int) {}))
            m.cell->FocusCell(false);
        else
            FMarkedCells.push_back(m);
    }
    if (ACell >= 0 && ACell < cols && ARow >= 0 && ARow < n) {
        TPMXTreeHeaderCell *column = FHeader->getHeaderCell(ACell);
        TPMXTreeCellType *type = column ? column->DataType() : nullptr;
        if (!(type && type->ReadOnly()))
            if (TPMXTreeCell *cell = getCell(ARow, ACell))
                cell->FocusCell(true);
    }
    return false;
}

// ---- sorting, moving, filtering, searching ---------------------------------------------

bool TPMXTreeGrid::canSortBy(int column) const
{
    // This also covers a missing header, as the column count is then 0 and no column passes; the
    // header can be used freely below.
    if (column < 0 || column >= colsCount())
        return false;
    TPMXTreeCellType *type = FHeader->getHeaderCell(column)->DataType();
    return type && type->canSort();
}

bool TPMXTreeGrid::canReorder() const
{
    TPMXTreeNode *root = RootNode();
    TPMXGanttTable *t = table();
    // Tree and chart rows belong together by position, so reordering is refused while their counts
    // differ. If the root or the table is missing there is nothing to compare, and the answer is
    // yes.
    return !(root && t && t->countRows() != root->rowsCount());
}

void TPMXTreeGrid::applySort(int column, TPMXSortOrder order)
{
    TPMXTreeNode *root = RootNode();
    if (!root || !FHeader || !canReorder())
        return;
    TPMXGanttTable *t = table();
    // The order is saved just before an unsorted column becomes sorted. Sorting that column again,
    // or turning its direction round, saves nothing, as it would replace the unsorted order with a
    // sorted one and sortNone could no longer bring it back.
    if (FHeader->getSortOrder(column) == sortNone && order != sortNone) {
        root->saveOrder();
        if (t)
            t->saveOrder();
    }
    FHeader->setSortOrder(column, order);
    root->sort(column, order);
    if (order == sortNone)
        root->restoreOrder();
    // Sorting and restoring both move nodes, so the row indexes have to be assigned anew before
    // anyone looks up a row.
    updateNodes();
}

// Applies the header's current sort once more, for instance after values have changed. True means
// that a sortable column is set, not that rows have moved.
bool TPMXTreeGrid::resort()
{
    if (!FHeader)
        return false;
    const int column = FHeader->getSortColumn();
    if (!canSortBy(column))
        return false;
    applySort(column, FHeader->getSortOrder());
    return true;
}

namespace {

// The nodes of a tree in pre-order with the parent of each.
class TPMXTreeRowOrder final : public TPMXRowOrder {
public:
    explicit TPMXTreeRowOrder(TPMXTreeGrid *tree) : FTree(tree)
    {
        // The snapshot holds the nodes in their present order, and FParents runs parallel to it:
        // entry i is the parent of node i.
        FTree->RootNode()->flatten(FNodes);
        FParents.reserve(FNodes.size());
        for (TPMXTreeNode *n : FNodes)
            FParents.push_back(n->parentNode());
    }

    bool restore() override
    {
        TPMXTreeNode *root = FTree->RootNode();
        if (!root || !FTree->canReorder())
            return false;
        // The same nodes under the same parents: then each parent has the
        // children it had, and the list gives their order. A noted node
        // that the tree no longer holds is not asked for its parent.
        TPMXTreeNodeList now;
        root->flatten(now);
        if (now.size() != FNodes.size())
            return false;
        // With equal counts, finding every noted node in the tree means that none was added or
        // removed. The membership test stands first in the condition so that a node no longer in
        // the tree is never dereferenced. All checks come before the first change, so a refused
        // restore leaves the tree as it is.
        const std::unordered_set<TPMXTreeNode *> held(now.begin(), now.end());
        for (std::size_t i = 0; i < FNodes.size(); ++i)
            if (!held.count(FNodes[i]) || FNodes[i]->parentNode() != FParents[i])
                return false;
        int position = 0;
        root->applyOrder(FNodes, position);
        FTree->updateNodes();
        return true;
    }

private:
    TPMXTreeGrid *FTree;
    TPMXTreeNodeList FNodes;
    std::vector<TPMXTreeNode *> FParents;
};

} // namespace

std::unique_ptr<TPMXRowOrder> TPMXTreeGrid::rowOrder()
{
    // A null result means that there is no order to note: no sortable column is set, or tree and
    // chart do not match in their rows at present.
    if (!FRootNode || !FHeader || !canSortBy(FHeader->getSortColumn()) || !canReorder())
        return nullptr;
    return std::make_unique<TPMXTreeRowOrder>(this);
}

// Works out anew which rows are hidden, from TreeFilter. All rows are shown first, so nothing
// remains of an earlier filter, and a ColID of -1 stops there and leaves everything visible.
void TPMXTreeGrid::ApplyFilter()
{
    TreeFilter.FilterDescription.clear();
    const int n = rowsCount();
    for (int i = 0; i < n; ++i)
        if (TPMXTreeRow *r = getRow(i))
            r->setHidden(false);
    if (TreeFilter.ColID != -1) {
        TPMXTreeHeaderCell *column = FHeader ? FHeader->getHeaderCell(TreeFilter.ColID) : nullptr;
        TreeFilter.FilterDescription = QStringLiteral("Spalte ") + QLatin1Char('"') +
                                       (column ? column->title() : QString()) + QLatin1Char('"') +
                                       QStringLiteral(" = (") + TreeFilter.Values.join(QStringLiteral(", ")) +
                                       QStringLiteral(")");
        // Both sides are compared in upper case, and the cell text without outer spaces: the value
        // "Open" accepts a cell holding " open ". The set keeps the test quick when there are many
        // values.
        QSet<QString> accepted;
        for (const QString &v : TreeFilter.Values)
            accepted.insert(v.toUpper());
        for (int i = 0; i < n; ++i)
            if (TPMXTreeRow *r = getRow(i))
                r->setHidden(!accepted.contains(getCellStringValue(i, TreeFilter.ColID).trimmed().toUpper()));
        // The path to every shown row stays visible. Rows come in pre-order,
        // so an ancestor that is shown already has its own path shown.
        for (int i = 0; i < n; ++i) {
            TPMXTreeRow *r = getRow(i);
            if (!r || r->Hidden())
                continue;
            // The climb ends at the first ancestor that is already shown. If only row 7 matches,
            // with parent 5 and grandparent 2, then 5 and 2 are shown again and their other
            // children stay hidden.
            for (TPMXTreeRow *p = r->getParentRow(); p && p->Hidden(); p = p->getParentRow())
                p->setHidden(false);
        }
    }
    // The table is told last, when the hidden state of every row is final.
    if (TPMXGanttTable *t = table())
        t->rowsChanged();
}

// Resets the settings only. Rows hidden by the filter stay hidden until ApplyFilter runs again.
void TPMXTreeGrid::ClearFilter(bool ARaiseEvent)
{
    TreeFilter.Active = false;
    TreeFilter.ColID = -1;
    TreeFilter.Values.clear();
    if (ARaiseEvent && OnFilterSettingsChanged)
        OnFilterSettingsChanged(-1);
}

void TPMXTreeGrid::TreeFilterChanged()
{
    if (OnFilterSettingsChanged)
        OnFilterSettingsChanged(TreeFilter.ColID);
}

TPMXTreeCell *TPMXTreeGrid::findTextInColumn(const QString &searchString, TPMXSearchSettings, int col) const
{
    const int n = rowsCount();
    TPMXTreeRow *first = getRow(0);
    if (n == 0 || !first || col < 0 || col >= first->cellsCount())
        return nullptr;
    // The whole cell text has to match, including case. The topmost matching row is returned.
    for (int i = 0; i < n; ++i)
        if (TPMXTreeCell *c = getCell(i, col); c && c->Text() == searchString)
            return c;
    return nullptr;
}

TPMXTreeCell *TPMXTreeGrid::findText(const QString &searchString, TPMXSearchSettings searchOptions) const
{
    TPMXTreeRow *first = getRow(0);
    if (!first)
        return nullptr;
    // The search goes column by column, so a match in column 0 of the last row is found before one
    // in column 1 of the first row.
    for (int c = 0; c < first->cellsCount(); ++c)
        if (TPMXTreeCell *hit = findTextInColumn(searchString, searchOptions, c))
            return hit;
    return nullptr;
}

// ---- persistence ---------------------------------------------------------------------------

void TPMXTreeGrid::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    const QString id = getUID();
    // The parent object gets a reference to this grid under "tree"; everything after that is
    // stored under the grid's own id.
    ds.setStrProperty(objID, QStringLiteral("tree"), id);
    ds.setStrProperty(id, QStringLiteral("TypeID"), TPMXTreeGridPersistence::typeId());
    ds.setIntProperty(id, QStringLiteral("width"), FWidth);
    if (FHeader)
        FHeader->doSave(id, ds, factory);
    if (FRootNode) {
        // Children are stored in two steps: their id as a property of the grid, then the object
        // itself under that id. Loading follows the same property names, so a name changed here
        // must be changed in doLoad too.
        const QString rid = FRootNode->getUID();
        ds.setStrProperty(id, QStringLiteral("root node"), rid);
        factory.saveObject(rid, ds, FRootNode);
    }
    ds.setStrProperty(id, QStringLiteral("background color"), ColorToString(FbkColor));
    ds.setStrProperty(id, QStringLiteral("upper pane color"), ColorToString(FUpperPaneColor));
    ds.setStrProperty(id, QStringLiteral("row selected color"), ColorToString(FSelectedRowColor));
    ds.setStrProperty(id, QStringLiteral("row selected font color"), ColorToString(FSelectedRowFontColor));
    ds.setStrProperty(id, QStringLiteral("row focused color"), ColorToString(FFocusedRowColor));
    ds.setStrProperty(id, QStringLiteral("row focused font color"), ColorToString(FFocusedRowFontColor));
    if (FRowsResizePane)
        FRowsResizePane->doSave(id, ds, factory);
    if (FDefaultRowSettings) {
        const QString sid = FDefaultRowSettings->getUID();
        ds.setStrProperty(id, QStringLiteral("default row settings"), sid);
        factory.saveObject(sid, ds, FDefaultRowSettings);
    }
    if (FDefaultColSettings) {
        const QString sid = FDefaultColSettings->getUID();
        ds.setStrProperty(id, QStringLiteral("default col settings"), sid);
        factory.saveObject(sid, ds, FDefaultColSettings);
    }
    ds.setBoolProperty(id, QStringLiteral("continuous numbering"), FContinuousNumbering);
}

namespace {

// Gives every node below the root whose row did not load a blank row of the
// grid's columns, so that each tree row keeps its place beside its chart row.
void giveBlankRows(TPMXTreeGrid &grid, TPMXTreeNode &root, TPMXObjectStore &store)
{
    // Starting from the root's children leaves out the root, which needs no row. A list of pending
    // nodes takes the place of recursion, so a deep tree does not use up the call stack; the order
    // of the visits does not matter.
    std::vector<TPMXTreeNode *> pending(root.children().begin(), root.children().end());
    while (!pending.empty()) {
        TPMXTreeNode *n = pending.back();
        pending.pop_back();
        if (n->rowLost() && !n->row()) {
            // The new row is made in the object store of the load, and clearing the mark
            // afterwards records that the node has a row again.
            n->setRow(store.make<TPMXTreeRow>(grid.header(), grid.defaultRowSettings(), n));
            n->setRowLost(false);
        }
        pending.insert(pending.end(), n->children().begin(), n->children().end());
    }
}

} // namespace

std::unique_ptr<TPMXGanttObject> TPMXTreeGridPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                 TPMXEntityFactory &factory)
{
    auto tree = std::make_unique<TPMXTreeGrid>();
    TPMXTreeGrid *t = tree.get();
    // A stored width outside 0 to 32767 can't reach the grid, and a document without one gets 300.
    t->setWidth(ds.readBoundedInt(objID, QStringLiteral("width"), 300, 0, 32767));
    // The header is set before the rows are dealt with, because blank rows are built from its
    // columns.
    t->setHeader(loadChildAs<TPMXTreeHeader>(QStringLiteral("header"), ds, factory, t));
    t->FRootNode = loadChildAs<TPMXTreeNode>(QStringLiteral("root node"), ds, factory, t);
    t->FbkColor = ds.readColor(objID, QStringLiteral("background color"), TColor(0xFFEAD5));
    t->FUpperPaneColor = ds.readColor(objID, QStringLiteral("upper pane color"), TColor(0x02C56A31));
    t->FSelectedRowColor = ds.readColor(objID, QStringLiteral("row selected color"), TColor(0xC56AC5));
    t->FSelectedRowFontColor = ds.readColor(objID, QStringLiteral("row selected font color"), clWhite);
    t->FFocusedRowColor = ds.readColor(objID, QStringLiteral("row focused color"), TColor(0x808080));
    t->FFocusedCellColor = 0x800000;
    t->FCellFocusing = false;
    t->FFocusedRowFontColor = ds.readColor(objID, QStringLiteral("row focused font color"), TColor(0xFFFFFF));
    t->FGroupRowColor = ds.readColor(objID, QStringLiteral("row group color"), TColor(0x808080));
    t->FRowsResizePane = loadChildAs<TPMXTreeRowsResizePane>(QStringLiteral("vertical pane"), ds, factory, t);
    t->FDefaultRowSettings = loadChildAs<TPMXTreeRowSettings>(QStringLiteral("default row settings"), ds, factory, t);
    t->FDefaultColSettings = loadChildAs<TPMXTreeColSettings>(QStringLiteral("default col settings"), ds, factory, t);
    t->FContinuousNumbering = ds.readBool(objID, QStringLiteral("continuous numbering"), false);
    if (t->FRootNode) {
        // This has to wait until the default row settings are loaded, since the blank rows use
        // them. Numbering follows once each lost row has its replacement, and rows can be looked
        // up by index from then on.
        giveBlankRows(*t, *t->FRootNode, factory.objects());
        t->FRootNode->setIndexes(0);
    }
    return tree;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeGridPersistence)

// ---- drawing and hit testing ---------------------------------------------------------------

TPMXTreeGridDrawer::TPMXTreeGridDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXTreeGridDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXTreeGrid *g = element();
    TPMXDocumentSetup *doc = g ? g->document() : nullptr;
    if (!doc)
        return true;
    const TRect V = vc.getVisibleArea();
    const int x0 = doc->getDocStartX() + doc->getVerticalResizePaneSize();
    vc.FillArea(TRect(0, 0, g->width(), V.Bottom), g->bkColor(), bsSolid);
    // Columns can be wider in total than the grid. The clip keeps header and rows from running
    // into the chart on the right or the resize pane on the left.
    vc.SetClipRect(TRect(x0, 0, g->width(), V.Bottom));
    if (g->header())
        if (TPMXDrawer *d = g->header()->getDrawer(vtGanttGraph))
            d->Draw(vc);
    if (g->RootNode())
        if (TPMXDrawer *d = g->RootNode()->getDrawer(vtGanttGraph))
            d->Draw(vc);
    // The clip has to go before the resizer is drawn, as its strip reaches a few pixels past the
    // grid's right edge.
    vc.ResetClipRect();
    TPMXGanttTable *t = g->table();
    const int rowTop = t ? t->getRowStartY(0) : doc->GetTableStartY();
    const int headerHeight = g->header() ? g->header()->height() : 0;
    // Fills the space above the header after the rows are drawn, so it covers whatever they left
    // there. With the first row at 100 and a header height of 40, the filled area ends at 61.
    vc.FillArea(TRect(x0, 0, g->width(), rowTop - headerHeight + 1), g->upperPaneColor(), bsSolid);
    if (g->rowsResizePane())
        if (TPMXDrawer *d = g->rowsResizePane()->getDrawer(vtGanttGraph))
            d->Draw(vc);
    TPMXTreeGridResizer *r = g->resizer();
    // The resizer learns its place and the visible width at each drawing. Hit testing relies on
    // the first and the drag limit in handleMove on the second, so both are as of the last
    // drawing.
    r->setPosition(g->width(), 0, V.Bottom);
    r->setVisibleAreaWidth(V.Width());
    if (TPMXDrawer *d = r->getDrawer(vtGanttGraph))
        d->Draw(vc);
    return true;
}

TPMXGanttObject *TPMXTreeGridDrawer::locateObject(int x, int y)
{
    TPMXTreeGrid *g = element();
    if (!g)
        return nullptr;
    // The resizer is asked first because its strip lies on the grid's edge: half of it is beyond
    // the width and would fail the next test, and the other half overlaps header and rows.
    if (TPMXDrawer *d = g->resizer()->getDrawer(vtGanttGraph))
        if (TPMXGanttObject *o = d->locateObject(x, y))
            return o;
    if (x > g->width())
        return nullptr;
    // The header and the resize pane come before the rows, so where they overlap the rows do not
    // take the hit. The first part that reports an object ends the search.
    if (g->header())
        if (TPMXDrawer *d = g->header()->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    if (g->rowsResizePane())
        if (TPMXDrawer *d = g->rowsResizePane()->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    if (g->RootNode())
        if (TPMXDrawer *d = g->RootNode()->getDrawer(vtGanttGraph))
            return d->locateObject(x, y);
    return nullptr;
}
