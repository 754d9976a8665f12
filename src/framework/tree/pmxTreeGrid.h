#pragma once

#include "tarveno_export.h"
// The tree grid: the task table left of the chart. It holds the column
// header, the root of the row hierarchy, the indicator pane and the
// tree/chart splitter, and owns the row selection, the focused row, the cell
// focus, the column filter and the colours of selected and focused rows.
// Type id "Tree Grid"; one per document (TPMXDocumentSetup::GetTree).
//
// Tree row i goes with the Gantt table's row i (pmxTreeNode.h). Lookups by
// index go through the root node's index list (O(1)); the row under a point
// is found through the table's cumulative row offsets (logarithmic), with
// the same answers as the node walk.
//
// OWNERSHIP: header, root node, pane and the two default settings objects
// are plain pointers (loaded ones belong to the loader's store; a grid made
// at run time gets them through the setters from whoever made them). The
// grid owns its splitter and its drawers. The selection list names rows
// with plain pointers.
//
// The grid answers the chart's questions about tree rows (IPMXTreeRows);
// its document hands it out. Changes it makes itself (a header click that
// sorts, a column drag) are recorded on the undo/redo stack of its
// document's owner.
//
// Programming errors raise EPMXTreeAssertion naming "pmxTreeGrid" and the
// line: repositionRow with a beforeRow that names no row, moveColumn
// without a root node, cellStart on a tree without rows.

#include "Color.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"
#include "pmxGanttRow.h"
#include "pmxHaloEntity.h"
#include "pmxTreeHeader.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TPMXGanttTable;
class TPMXTreeCell;
class TPMXTreeColSettings;
class TPMXTreeGrid;
class TPMXTreeNode;
class TPMXTreeRow;
class TPMXTreeRowSettings;
class TPMXTreeRowsResizePane;
class TPMXTreeHeaderCell;

// The column filter.
struct TARVENO_EXPORT TTreeFilterItem {
    bool Active = false;
    // The filtered column, or -1.
    std::int32_t ColID = -1;
    // The accepted texts.
    QStringList Values;
    // Built by ApplyFilter.
    QString FilterDescription;
};

enum TPMXSearchOptions { soBackwords, soWholeWords, soMatchCase };
using TPMXSearchSettings = unsigned; // bit (1 << TPMXSearchOptions)

using TPMXTreeRowPtrList = std::vector<TPMXTreeRow *>;
using TPMXSelectedRowsChangedEvent = std::function<void(const TPMXTreeRowPtrList &SelectedRows)>;
using TPMXFilterSettingsChangedEvent = std::function<void(int colIndex)>;

// The tree grid of the document above `obj`; nullptr when none.
TARVENO_EXPORT TPMXTreeGrid *pmxTreeGridOf(TPMXGanttObject *obj);

// ---------------------------------------------------------------------------
// The splitter between tree and chart. A drag changes the tree width
// directly (no operation) and keeps at least 10 pixels of tree and of chart;
// a double click (ResizerhandleClick) collapses the tree to 20 pixels and
// the next one restores the width it had.
class TARVENO_EXPORT TPMXTreeGridResizer : public TPMXHorizontalResizer {
    PMX_CLASS(TPMXTreeGridResizer)
public:
    explicit TPMXTreeGridResizer(TPMXTreeGrid *tree = nullptr);
    ~TPMXTreeGridResizer() override;

    // Width becomes W + changeX with changeX limited to
    // [10 - W, VisibleAreaWidth - 10 - W] (a direct change).
    void handleMove(int changeX, int changeY, int keys, int x, int y) override;
    bool IsTreeGridResizer() override { return true; }
    bool dragScrollsChart() override { return false; }
    // ResizerhandleClick; true.
    bool handleDoubleClick() override;
    void ResizerhandleClick();

    int VisibleAreaWidth() const { return FVisibleAreaWidth; }
    void setVisibleAreaWidth(int w) { FVisibleAreaWidth = w; }

    TPMXTreeGrid *targetTreeGrid = nullptr;
    std::int32_t FVisibleAreaWidth = 0;
    bool LeftAligned = false;
    std::int32_t StoredPosition = 0;
};

// How far the tree grid's grip reaches left of the tree's right edge X.
inline constexpr int kTreeGridResizerBand = 5;

// White band (X-5, Y, X+4, Y+H) framed in $C0C0C0 around (X-5, Y, X+1, Y+H)
// with four grip dots. Hit test: X-4 <= x <= X+4 and Y <= y <= Y+H-3.
class TARVENO_EXPORT TPMXTreeGridResizerDrawer : public TPMXHorizontalResizerDrawer {
public:
    using TPMXHorizontalResizerDrawer::TPMXHorizontalResizerDrawer;
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};

// ---------------------------------------------------------------------------
// Published: "DrawReadOnlyColumnsDarker", "DrawReadOnlyColumnsTextColor",
// "width", "bkColor", "GridLineColor", "upperPaneColor", "DrawIndicatorRow",
// "DrawTreeNodeLines", "selectedRowColor", "selectedRowFontColor",
// "focusedRowColor", "focusedCellColor", "CellFocusing",
// "focusedRowFontColor", "continuousNumbering", "focusedRow" (read only),
// "groupRowColor", "Draw3D".
class TARVENO_EXPORT TPMXTreeGrid : public TPMXGanttObject, public IPMXTreeRows {
    PMX_CLASS(TPMXTreeGrid)
public:
    TPMXTreeGrid *asTreeGrid() override { return this; }
    // ---- IPMXTreeRows -------------------------------------------------------------
    bool treeRowIsGroup(int index) override;
    bool treeRowHidden(int index) override;
    bool treeRowColors(int index, TPMXTreeRowColors &colors) override;
    int treeRowDescendants(int index) override { return DescendantsCount(index); }
    int treeRowParent(int index) override;
    // (updateRows below)

    // Drawer, persistence, splitter; Draw3D False, DrawIndicatorRow True,
    // DrawTreeNodeLines True, filter inactive, read-only text colour
    // $C0C0C0; no header, root, pane or default settings; width and colours
    // 0.
    TPMXTreeGrid();
    ~TPMXTreeGrid() override;

    // "tree" = own id into the parent's section, then "TypeID", "width",
    // the header, "root node", the six colours, the pane, "default row
    // settings", "default col settings", "continuous numbering".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // ---- rows and structure ------------------------------------------------
    int rowsCount() const;
    int colsCount() const;
    TPMXTreeRow *getRow(int i) const;
    // -1: the root; none when no row has that index.
    TPMXTreeNode *findNodeByIndex(int i) const;
    int getRowLevel(int i) const;
    int DescendantsCount(int Row) const;
    int childrenCount(int i) const;
    // Row i followed by its subtree in pre-order (the caller owns the
    // list); none (nullptr) when there is no row i.
    std::unique_ptr<TPMXTreeRowPtrList> childrenOf(int i) const;
    bool IsChildrenOf(int row, int row2) const;
    TPMXTreeCell *getCell(int row, int col) const;
    QString getCellStringValue(int row, int col) const;
    int getCellWidth(int index) const;
    int cellStart(int cell) const;
    // A new row with one cell per column and a copy of the default row
    // settings, without a parent. The caller owns it (a row operation hands
    // it to the plan's store).
    std::unique_ptr<TPMXTreeRow> makeBlankRow();
    void updateNodes();
    void updateRows() override;
    // Sorted by a column: as updateRows (the order may change). Otherwise
    // the fitted heights of the row and its ancestors, the numbering kept.
    void updateBranch(int index) override;
    void swapRows(int row1, int row2);
    void collapse(int row);
    void expand(int row);

    // ---- selection and focus ---------------------------------------------------
    void select(int Index, bool State);
    void deselectAll();
    void selectAll();
    TPMXTreeRow *getSelectedRow(int i) const;
    int getSelectedRowsCount() const { return int(FSelectedRows.size()); }
    int countSelectedRows() const { return getSelectedRowsCount(); }
    const TPMXTreeRowPtrList &selectedRows() const { return FSelectedRows; }
    tarveno::TColor getSelectedRowColor() const { return FSelectedRowColor; }
    tarveno::TColor getSelectedRowFontColor() const { return FSelectedRowFontColor; }
    void handleRowSelect(int y, int keyState);
    // Focuses `row` (the selection is cleared); the cell focus moves to the
    // same column of that row, whether or not CellFocusing draws it. True
    // unless `row` was the focused row already.
    bool focus(int row);
    void unFocus();
    bool focusAt(int x, int y);
    // Clears the focus mark of every cell of the rows, then marks the cell
    // at (ARow, ACell) unless its column is read-only; nothing while the
    // grid has no rows or columns. False.
    bool FocusCell(int ARow, int ACell);
    // The column of the focused cell of the rows (the last in row order,
    // then column order, where several are); -1 for none.
    int focusedCellColumn() const;
    // A cell of this grid's plan tells that its focus mark was set
    // (TPMXTreeCell::FocusCell). The grid looks for focused cells only
    // among those it was told of, so that focusing a row costs the same on
    // a plan of any size: a mark set on a cell while it was in no plan is
    // not seen.
    void noteCellFocused(TPMXTreeCell *cell);
    // The row whose band holds y measured from the table's start y
    // (y in (start, start + height]); none for y <= 0 or past the last
    // shown row.
    TPMXTreeRow *findRowAt(int yFromTableStart) const;

    // ---- sorting, moving, filtering, searching -----------------------------------
    // The operations that sort, move rows and move columns are made in
    // operations/ (pmxops::sortRows, repositionRow, moveColumn); these are
    // the state changes and questions they need.
    // Whether `column` is a column of the header whose cell type can sort.
    bool canSortBy(int column) const;
    // Whether tree and table are paired (as many chart rows as tree rows),
    // so that a sort can reorder both.
    bool canReorder() const;
    // The state change of a sort: the header's order of `column` becomes
    // `order`, the unsorted order is saved when the column leaves sortNone
    // and put back when it returns to it, the nodes (and the chart rows
    // with them) are sorted and updateNodes runs. Nothing without a root
    // node or header, or while tree and table are not paired.
    void applySort(int column, TPMXSortOrder order);
    // Sorts again by the header's current sort column; false (nothing done)
    // when no column is sorted or its type cannot sort.
    bool resort();
    // The rows' order now (TPMXRowOrder: the nodes in pre-order with their
    // parents) while a column sorts them and tree and table are paired;
    // nullptr otherwise.
    std::unique_ptr<TPMXRowOrder> rowOrder();
    void ApplyFilter();
    void ClearFilter(bool ARaiseEvent);
    void TreeFilterChanged();
    TPMXTreeCell *findTextInColumn(const QString &searchString, TPMXSearchSettings searchOptions, int col) const;
    TPMXTreeCell *findText(const QString &searchString, TPMXSearchSettings searchOptions) const;

    // ---- properties ------------------------------------------------------------------
    int width() const { return FWidth; }
    // Ignores negative values.
    void setWidth(int a);
    TPMXTreeHeader *header() const { return FHeader; }
    void setHeader(TPMXTreeHeader *h);
    TPMXTreeNode *RootNode() const { return FRootNode; }
    void setRootNode(TPMXTreeNode *n);
    TPMXTreeRowsResizePane *rowsResizePane() const { return FRowsResizePane; }
    void setRowsResizePane(TPMXTreeRowsResizePane *p);
    TPMXTreeRowSettings *defaultRowSettings() const { return FDefaultRowSettings; }
    void setDefaultRowSettings(TPMXTreeRowSettings *s);
    TPMXTreeColSettings *defaultColSettings() const { return FDefaultColSettings; }
    void setDefaultColSettings(TPMXTreeColSettings *s);
    TPMXTreeGridResizer *resizer() const { return FResizer.get(); }
    int actualWidth() const;
    TPMXTreeRow *focusedRow() const { return FFocusedRow; }

    tarveno::TColor bkColor() const { return FbkColor; }
    void setBkColor(tarveno::TColor c) { FbkColor = c; }
    tarveno::TColor upperPaneColor() const { return FUpperPaneColor; }
    void setUpperPaneColor(tarveno::TColor c) { FUpperPaneColor = c; }
    tarveno::TColor GridLineColor() const { return FGridLineColor; }
    void setGridLineColor(tarveno::TColor c) { FGridLineColor = c; }
    tarveno::TColor selectedRowColor() const { return FSelectedRowColor; }
    void setSelectedRowColor(tarveno::TColor c) { FSelectedRowColor = c; }
    tarveno::TColor selectedRowFontColor() const { return FSelectedRowFontColor; }
    void setSelectedRowFontColor(tarveno::TColor c) { FSelectedRowFontColor = c; }
    tarveno::TColor focusedRowColor() const { return FFocusedRowColor; }
    void setFocusedRowColor(tarveno::TColor c) { FFocusedRowColor = c; }
    tarveno::TColor focusedCellColor() const { return FFocusedCellColor; }
    void setFocusedCellColor(tarveno::TColor c) { FFocusedCellColor = c; }
    tarveno::TColor focusedRowFontColor() const { return FFocusedRowFontColor; }
    void setFocusedRowFontColor(tarveno::TColor c) { FFocusedRowFontColor = c; }
    tarveno::TColor groupRowColor() const { return FGroupRowColor; }
    void setGroupRowColor(tarveno::TColor c) { FGroupRowColor = c; }
    bool CellFocusing() const { return FCellFocusing; }
    void setCellFocusing(bool v) { FCellFocusing = v; }
    bool Draw3D() const { return FDraw3D; }
    void setDraw3D(bool v) { FDraw3D = v; }
    bool DrawIndicatorRow() const { return FDrawIndicatorRow; }
    void setDrawIndicatorRow(bool v) { FDrawIndicatorRow = v; }
    bool DrawTreeNodeLines() const { return FDrawTreeNodeLines; }
    void setDrawTreeNodeLines(bool v) { FDrawTreeNodeLines = v; }
    bool continuousNumbering() const { return FContinuousNumbering; }
    void setContinuousNumbering(bool v) { FContinuousNumbering = v; }
    bool DrawReadOnlyColumnsDarker() const { return FDrawReadOnlyColumnsDarker; }
    void setDrawReadOnlyColumnsDarker(bool v) { FDrawReadOnlyColumnsDarker = v; }
    tarveno::TColor DrawReadOnlyColumnsTextColor() const { return FDrawReadOnlyColumnsTextColor; }
    void setDrawReadOnlyColumnsTextColor(tarveno::TColor c) { FDrawReadOnlyColumnsTextColor = c; }

    TPMXDocumentSetup *document() const;
    TPMXGanttTable *table() const;

    TPMXSelectedRowsChangedEvent OnSelectedRowsChanged;
    TPMXFilterSettingsChangedEvent OnFilterSettingsChanged;
    TTreeFilterItem TreeFilter;

private:
    friend class TPMXTreeGridPersistence;

    std::int32_t FWidth = 0;
    TPMXTreeHeader *FHeader = nullptr;
    TPMXTreeNode *FRootNode = nullptr;
    TPMXTreeRowsResizePane *FRowsResizePane = nullptr;
    tarveno::TColor FbkColor = 0;
    tarveno::TColor FUpperPaneColor = 0;
    tarveno::TColor FGridLineColor = 0;
    std::unique_ptr<TPMXTreeGridResizer> FResizer;
    tarveno::TColor FSelectedRowColor = 0;
    tarveno::TColor FSelectedRowFontColor = 0;
    tarveno::TColor FFocusedRowColor = 0;
    tarveno::TColor FFocusedCellColor = 0;
    bool FCellFocusing = false;
    bool FDraw3D = false;
    bool FDrawIndicatorRow = true;
    bool FDrawTreeNodeLines = true;
    tarveno::TColor FFocusedRowFontColor = 0;
    tarveno::TColor FGroupRowColor = 0;
    TPMXTreeRowPtrList FSelectedRows;
    TPMXTreeRow *FFocusedRow = nullptr;
    // The cells told of by noteCellFocused, each with the row it was in
    // then, until the grid clears its mark. A cell is looked at only where
    // the row still holds it among the grid's rows (a row taken out, for
    // undo, keeps its cell's mark, as it does its cells).
    struct TMarkedCell {
        TPMXTreeRow *row = nullptr;
        TPMXTreeCell *cell = nullptr;
    };
    std::vector<TMarkedCell> FMarkedCells;
    // f(row index, column) for each place of the grid's rows that holds
    // the cell of `m`; whether there is one.
    template <class F>
    bool placesOf(const TMarkedCell &m, F &&f) const;
    TPMXTreeRowSettings *FDefaultRowSettings = nullptr;
    TPMXTreeColSettings *FDefaultColSettings = nullptr;
    bool FContinuousNumbering = false;
    bool FDrawReadOnlyColumnsDarker = false;
    tarveno::TColor FDrawReadOnlyColumnsTextColor = 0xC0C0C0;
};

// Drawing: background, header and rows clipped to the tree, the band above
// the header, the indicator pane, the splitter. Hit test: the splitter;
// nothing right of the tree width; the header; the pane; the rows.
class TARVENO_EXPORT TPMXTreeGridDrawer : public TPMXDrawerOf<TPMXTreeGrid> {
public:
    explicit TPMXTreeGridDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};

// Reads "width" (300), the header, the root node, the colours (defaults
// "$FFEAD5", "$02C56A31", "$C56AC5", "clWhite", $808080, $FFFFFF; "row
// group color" $808080), focusedCellColor $800000 and CellFocusing False
// (not stored), the pane, the two default settings, "continuous numbering"
// (False); then gives each node whose row did not load (rowLost) a blank
// row of the header's columns and numbers the rows.
class TARVENO_EXPORT TPMXTreeGridPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree Grid")
};
