#pragma once

#include "tarveno_export.h"
// The column header of the tree grid and the column filter.
//
//  * TPMXTreeHeader (type id "Tree Header"): the columns in order, height,
//    colours, and the column handles rebuilt at each drawing.
//  * TPMXTreeHeaderCell (type id "Tree Header Cell"): one column: title,
//    font, cell type (shared by the column's cells), column settings, sort
//    order, visibility, its width handle and its filter button.
//  * TPMXHeaderHalo: the column handle (click: sort; drag: move column).
//  * TPMXTreeHeaderCellResizer: the width handle on a column's right edge.
//  * TPMXTreeHeaderFilterArea: the filter button of a column, with its
//    drawer; the check list it opens is made through the editor factory by
//    the filter editor (pmxTreeHeaderFilterEditor.h).
//
// OWNERSHIP: the column list names columns with plain pointers (loaded ones
// belong to the loader's store, inserted ones to the column operation that
// made them). A column owns its width handle and its filter area; a filter
// area owns its check list until the list is given a parent widget (Qt
// parent ownership then; the area frees it only while it still exists).
// The header owns its column handles.
//
// The operations that sort, move and resize columns are made in operations/
// (pmxTreeOperations.h): a click on a column handle sorts, a drop moves the
// column, a drop of a width handle resizes it.
//
// Programming errors raise EPMXTreeAssertion naming "pmxTreeHeader" and the
// line (getSortOrder(column) and visibleIndex out of range, clickedColumn on
// a header without parent).

#include "Color.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"
#include "pmxHaloEntity.h"

#include <QStringList>

#include <memory>
#include <vector>

class QObject;
class TPMXEditorControl;
class TPMXTreeCell;
class TPMXTreeCellType;
class TPMXTreeColSettings;
class TPMXTreeGrid;
class TPMXTreeHeader;
class TPMXTreeHeaderCell;

enum TPMXSortOrder { sortNone = 0, sortAscending = 1, sortDescending = 2 };
using TStringArr = QStringList;

// The text of the first check list item: checking it shows every row.
inline QString pmxFilterAllText() { return QStringLiteral("Alles"); }

// ---------------------------------------------------------------------------
// The column handle: a click sorts by the column clicked, a drag moves the
// column (pmxops::handleClick and handleMove). Its drawer draws nothing; its hit
// test is myRect with the right and bottom edges excluded.
class TARVENO_EXPORT TPMXHeaderHalo : public TPMXHaloEntity {
    PMX_CLASS(TPMXHeaderHalo)
public:
    explicit TPMXHeaderHalo(TPMXTreeHeader *header = nullptr);
    ~TPMXHeaderHalo() override;

    bool processMouseClick() override { return true; }
    // Clears skipShift; true.
    bool processDragging() override;
    bool dragScrollsChart() override { return false; }
    bool outlineFollowsDrag() override { return false; }
    bool clickNeedsCtrl() override { return true; }
    bool takesCtrlPress() override { return true; }
    // The column handle under (x, myRect.Top + 1), where a drag of this
    // handle ends; nullptr when there is none.
    TPMXHeaderHalo *dropTarget(int x) const;
    tarveno::TRect getOutline() override { return myRect; }
    // Horizontal only; the outline stays inside the tree (between the
    // indicator pane and the tree width) and catches up when the pointer
    // comes back.
    tarveno::TRect nextOutline(const tarveno::TRect &oldRect, int shiftX, int shiftY) override;
    // Sort by the column under x; nothing without a header.
    TPMXHandleRequest clickRequest(int x, int y, int keys) override;
    // Dropped on its own column, a click; otherwise move the column before
    // the one under x (past the last when there is none).
    TPMXHandleRequest moveRequest(int changeX, int changeY, int keys, int x, int y) override;

    void setRect(const tarveno::TRect &r) { myRect = r; }
    void setCell(int c) { myCell = c; }

    TPMXTreeHeader *header = nullptr;
    tarveno::TRect myRect;
    std::int32_t myCell = 0;
    std::int32_t skipShift = 0;
};

// The drawer of the header's handles: finds the handle under the pointer,
// paints nothing itself.
class TARVENO_EXPORT TPMXHeaderHaloDrawer : public TPMXDrawerOf<TPMXHeaderHalo> {
public:
    explicit TPMXHeaderHaloDrawer(TPMXGanttObject *Target = nullptr) : TPMXDrawerOf(Target) {}
    bool Draw(TPMXVisualContext &) override { return true; }
    TPMXGanttObject *locateObject(int x, int y) override;
};

// ---------------------------------------------------------------------------
// The width handle of a column; its parent is the column.
class TARVENO_EXPORT TPMXTreeHeaderCellResizer : public TPMXHorizontalResizer {
    PMX_CLASS(TPMXTreeHeaderCellResizer)
public:
    explicit TPMXTreeHeaderCellResizer(TPMXTreeHeaderCell *cell = nullptr);
    ~TPMXTreeHeaderCellResizer() override;

    bool dragScrollsChart() override { return false; }
    // A drop resizes the column to its width plus changeX; nothing below 6.
    TPMXHandleRequest moveRequest(int changeX, int changeY, int keys, int x, int y) override;

    TPMXTreeHeaderCell *targetCell = nullptr;
};

// The drawer of a header cell's width handle.
class TARVENO_EXPORT TPMXTreeHeaderCellResizerDrawer : public TPMXHorizontalResizerDrawer {
public:
    using TPMXHorizontalResizerDrawer::TPMXHorizontalResizerDrawer;
};

// ---------------------------------------------------------------------------
// The filter button of a column. VisibleState: 0 hidden (default), 1 shown,
// 2 hot, 3 open. Published: "VisibleState".
class TARVENO_EXPORT TPMXTreeHeaderFilterArea : public TPMXGanttObject {
    PMX_CLASS(TPMXTreeHeaderFilterArea)
public:
    explicit TPMXTreeHeaderFilterArea(TPMXTreeHeaderCell *target = nullptr);
    // Frees the check list while it exists.
    ~TPMXTreeHeaderFilterArea() override;

    // The filter area's drawer for both views.
    TPMXDrawer *getDrawer(TPMXViewType drawerType) const override;
    // A new TPMXTreeHeaderFilterAreaEditor (pmxTreeHeaderFilterEditor.h).
    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;

    int VisibleState() const { return FVisibleState; }
    void setVisibleState(int v) { FVisibleState = v; }
    const tarveno::TRect &rect() const { return FRect; }
    void setRect(const tarveno::TRect &r) { FRect = r; }
    TPMXTreeHeaderCell *target() const { return FTarget; }

    // The column's distinct texts: for each row in index order the trimmed
    // cell text of this column, unless an entry equal to it ignoring case is
    // already there (the first occurrence's case is kept). Empty when the
    // column has no header.
    TStringArr GetContentStrings() const;
    // The check list's items: "Alles" followed by the distinct texts.
    TStringArr checkListItems() const;
    // Which of `items` carry a check mark when the list opens: those equal
    // (trimmed, upper-cased) to a value of the tree's filter when the tree
    // filters this column.
    std::vector<bool> initialChecks(const TStringArr &items) const;
    // Rebuilds the tree's filter from the check list (items and their check
    // marks, in list order): ClearFilter(False); a checked first item
    // "Alles" clears it and ends the walk; every other checked item (also a
    // cell text "Alles" further down) makes the filter
    // active on this column and adds its text. Then ApplyFilter and
    // TreeFilterChanged. Nothing when the column has no header.
    void OnClickContent(const TStringArr &items, const std::vector<bool> &checked);

    // The check list's widget (made by the filter editor), or none.
    QObject *filterBox() const;
    // The check list's control, or none.
    TPMXEditorControl *filterList() const { return FFilterList.get(); }
    // Takes the list (one set before is freed).
    void setFilterList(std::unique_ptr<TPMXEditorControl> list);

private:
    std::int32_t FVisibleState = 0;
    tarveno::TRect FRect{-1, -1, -1, -1};
    TPMXTreeHeaderCell *FTarget = nullptr;
    std::unique_ptr<TPMXEditorControl> FFilterList;
};

// Hit test: the button rectangle (right and bottom edges excluded).
// Supports highlighting: highlighted sets the state to 2, otherwise 1.
class TARVENO_EXPORT TPMXTreeHeaderFilterAreaDrawer : public TPMXDrawer {
public:
    explicit TPMXTreeHeaderFilterAreaDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &) override { return true; }
    TPMXGanttObject *locateObject(int x, int y) override;
    bool supportsHighlighting() override { return true; }
    void setHighlighted(bool highlighted) override;

    TPMXTreeHeaderFilterArea *FTarget = nullptr;
};

// ---------------------------------------------------------------------------
// Published: "guid", "temp1", "temp2", "title", "width", "DataType",
// "color", "fontName", "fontSize", "sortOrder", "visible".
class TARVENO_EXPORT TPMXTreeHeaderCell : public TPMXGanttObject {
    PMX_CLASS(TPMXTreeHeaderCell)
public:
    // Drawer, persistence, width handle and filter area; visible; no
    // settings and no type (loading or the column insertion gives them).
    TPMXTreeHeaderCell();
    ~TPMXTreeHeaderCell() override;

    // "typeID", "title", "settings" (id then section, when present),
    // "fontColor", "fontName", "fontSize", "visible", "dataType" (id then
    // section). The sort order is not written.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // The settings' width (0 without settings); setWidth accepts a > 0.
    int getWidth() const;
    void setWidth(int a);
    void setSortOrder(TPMXSortOrder order) { FSortOrder = order; }
    TPMXSortOrder sortOrder() const { return FSortOrder; }
    // Nothing for the same type. Without a type yet the type is set;
    // otherwise it is set and every row's cell of this column is replaced
    // by a new, empty cell of the new type's cell class (the texts go).
    void SetDataType(TPMXTreeCellType *value);
    TPMXTreeCellType *DataType() const { return FDataType; }
    // 0 without a font name; else the width of "W" + title in the column's
    // font.
    int getMaxWidth() const;

    TPMXTreeColSettings *settings() const { return FSettings; }
    void setSettings(TPMXTreeColSettings *s) { FSettings = s; }
    const QString &title() const { return FTitle; }
    void setTitle(const QString &t) { FTitle = t; }
    tarveno::TColor color() const { return FColor; }
    void setColor(tarveno::TColor c) { FColor = c; }
    const QString &fontName() const { return FFontName; }
    void setFontName(const QString &n) { FFontName = n; }
    int fontSize() const { return FFontSize; }
    void setFontSize(int s) { FFontSize = s; }
    bool visible() const { return FVisible; }
    void setVisible(bool v) { FVisible = v; }
    // The header that took the column into its list (insertHeaderCell,
    // setCells, its loading); nullptr before one did.
    TPMXTreeHeader *header() const { return FHeader; }
    TPMXTreeHeaderCellResizer *resizer() const { return FResizer.get(); }
    // Where the column is drawn: its left x, its top and its height, given
    // by the header before each drawing (0, 0, 0 at first).
    void setOrigin(int x, int y, int h);
    int originX() const { return FOriginX; }
    int originY() const { return FOriginY; }
    int originHeight() const { return FOriginHeight; }

    QString guid;
    QString temp1;
    std::int32_t temp2 = 0;
    // The filter button (owned by the column).
    TPMXTreeHeaderFilterArea *HeaderFilterArea = nullptr;

private:
    friend class TPMXTreeHeader;

    TPMXTreeHeader *FHeader = nullptr;
    TPMXTreeColSettings *FSettings = nullptr;
    QString FTitle;
    std::unique_ptr<TPMXTreeHeaderCellResizer> FResizer;
    TPMXTreeCellType *FDataType = nullptr;
    tarveno::TColor FColor = tarveno::clBlack;
    QString FFontName;
    std::int32_t FFontSize = 0;
    TPMXSortOrder FSortOrder = sortNone;
    bool FVisible = true;
    std::int32_t FOriginX = 0;
    std::int32_t FOriginY = 0;
    std::int32_t FOriginHeight = 0;
    std::unique_ptr<TPMXTreeHeaderFilterArea> FFilterArea;
    // Cells made by SetDataType for the rows (the replaced ones belong to
    // their rows or the loader's store).
    std::vector<std::unique_ptr<TPMXTreeCell>> FMadeCells;
};

// Draws the column at its origin (TPMXTreeHeaderCell::setOrigin): frame,
// centred title, the sort triangle, the filter button and the width handle.
// Hit test: the width handle, then the filter button.
class TARVENO_EXPORT TPMXTreeHeaderCellDrawer : public TPMXDrawerOf<TPMXTreeHeaderCell> {
public:
    explicit TPMXTreeHeaderCellDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};

// Reads "title" (the localization text "autonumbercolumn"), the child
// "settings", "fontColor" (clBlack), "fontName" (Arial), "fontSize" (10),
// "visible" (True), "sortOrder" (0) and the child "dataType".
class TARVENO_EXPORT TPMXTreeHeaderCellPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree Header Cell")
};

// ---------------------------------------------------------------------------
// Published: "height", "bkColor", "lineColor".
class TARVENO_EXPORT TPMXTreeHeader : public TPMXGanttObject {
    PMX_CLASS(TPMXTreeHeader)
public:
    TPMXTreeHeader();
    ~TPMXTreeHeader() override;

    // Into section objID (the tree grid's) "header" = own id, then its own
    // section: "typeID", "height", "cells", "background color".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    int countCells() const { return int(FCells.size()); }
    int cellsCount() const { return countCells(); }
    // None outside 0..count-1.
    TPMXTreeHeaderCell *getHeaderCell(int i) const;
    // -1 when not a column.
    int getHeaderCellIndex(const TPMXTreeHeaderCell *cell) const;
    // The column's width; 0 outside the columns.
    int getCellWidth(int index) const;
    // -1 for a hidden column, else the number of visible columns before it.
    int visibleIndex(int i) const;

    int getSortColumn() const;
    TPMXSortOrder getSortOrder() const;
    TPMXSortOrder getSortOrder(int column) const;
    void setSortOrder(int column, TPMXSortOrder order);

    bool insertHeaderCell(int index, TPMXTreeHeaderCell *cell);
    bool deleteHeaderCell(int index);
    // The visible column under a click at x on the header: the offset from
    // the columns' start is walked through the visible columns; -1 right
    // of the last one. Asserts that the header has a parent.
    int clickedColumn(int x);

    int height() const { return FHeight; }
    // Accepts 1..199.
    void setHeight(int a);
    tarveno::TColor bkColor() const { return FbkColor; }
    void setBkColor(tarveno::TColor c) { FbkColor = c; }
    tarveno::TColor lineColor() const { return FlineColor; }
    void setLineColor(tarveno::TColor c) { FlineColor = c; }
    int actualWidth() const { return FActualWidth; }
    void setActualWidth(int w) { FActualWidth = w; }

    const std::vector<TPMXTreeHeaderCell *> &cells() const { return FCells; }
    // For the loader: the whole list (nullptr entries are dropped).
    void setCells(const std::vector<TPMXTreeHeaderCell *> &cells);
    // Column handles of the last drawing.
    const std::vector<std::unique_ptr<TPMXHeaderHalo>> &clickers() const { return FClickers; }
    // Rebuilds the column handles for columns drawn from x = startX with
    // top y and height h (the drawing does this).
    void rebuildClickers(int startX, int top, int h);

    // The tree grid that took the header as its own (TPMXTreeGrid::setHeader,
    // or its loading), or nullptr.
    TPMXTreeGrid *treeGrid() const { return FTreeGrid; }
    TPMXDocumentSetup *document() const;

private:
    friend class TPMXTreeGrid;

    TPMXTreeGrid *FTreeGrid = nullptr;
    std::int32_t FHeight = 16;
    std::vector<TPMXTreeHeaderCell *> FCells;
    tarveno::TColor FbkColor = 0;
    std::int32_t FActualWidth = 0;
    std::vector<std::unique_ptr<TPMXHeaderHalo>> FClickers;
    tarveno::TColor FlineColor = tarveno::clBlack;
};

// Draws the header band, the visible columns and rebuilds the column
// handles. Hit test: the columns (width handles, filter buttons), then the
// column handles inside the header band.
class TARVENO_EXPORT TPMXTreeHeaderDrawer : public TPMXDrawerOf<TPMXTreeHeader> {
public:
    explicit TPMXTreeHeaderDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};

// Reads "height" (16), the list "cells" (the header's own,
// TPMXEntityFactory::loadOwnedObjectList: a cell that fails or was met
// before is left out) and "background color" ("$02C56A31").
class TARVENO_EXPORT TPMXTreeHeaderPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree Header")
};
