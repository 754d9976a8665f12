#pragma once

#include "tarveno_export.h"
// The indicator pane left of the tree rows (type id "Vertical resize
// pane"): a selector and a height handle per shown row, rebuilt at each
// drawing. A drop of a height handle becomes a TPMXRowResizeOperation
// (pmxTreeOperations.h).
//
// OWNERSHIP: the pane owns its handles.

#include "Color.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"
#include "pmxHaloEntity.h"

#include <memory>
#include <vector>

class TPMXGanttRow;
class TPMXTreeGrid;
class TPMXTreeHeaderCell;
class TPMXTreeRowsResizePane;

// ---------------------------------------------------------------------------
// The height handle on a row's bottom edge: drag vertically, cursor
// crVSplit. Its parent is the pane. It keeps its place, the line (startX,
// startY) - (startX + length, startY); its drawer draws it there.
class TARVENO_EXPORT TPMXRowResizer : public TPMXHaloEntity {
    PMX_CLASS(TPMXRowResizer)
public:
    TPMXRowResizer(TPMXTreeRowsResizePane *pane = nullptr, TPMXGanttRow *targetRow = nullptr);
    ~TPMXRowResizer() override;

    bool processDragging() override { return true; }
    bool dragScrollsChart() override { return false; }
    // A drop makes the chart row's height + changeY; nothing below 6.
    TPMXHandleRequest moveRequest(int changeX, int changeY, int keys, int x, int y) override;
    // (startX, startY - 1, startX + length, startY + 1).
    tarveno::TRect getOutline() override;
    // Top and bottom of oldRect moved by shiftY; left and right current.
    tarveno::TRect nextOutline(const tarveno::TRect &oldRect, int shiftX, int shiftY) override;
    bool changeCursorDragging() override { return true; }
    tarveno::TCursor cursorDragging() override { return tarveno::crVSplit; }
    tarveno::TCursor cursorOver() override { return tarveno::crVSplit; }

    void setPosition(int startX, int startY, int length);

    TPMXTreeRowsResizePane *pane = nullptr;
    TPMXGanttRow *targetRow = nullptr;
    std::int32_t startX = 0;
    std::int32_t startY = 0;
    std::int32_t length = 0;
};

// The resizer's line (startX, startY) - (startX + length, startY) in the
// current drawing colour. Hit test: startX <= x <= startX + length and
// startY - 3 <= y <= startY + 3. Nothing is drawn or hit without a target.
class TARVENO_EXPORT TPMXRowResizerDrawer : public TPMXDrawerOf<TPMXRowResizer> {
public:
    explicit TPMXRowResizerDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};

// ---------------------------------------------------------------------------
// The row selector: click selects (the tree grid's handleRowSelect), drag
// moves the row with its subtree (pmxops::repositionRow).
class TARVENO_EXPORT TPMXRowSelector : public TPMXHaloEntity {
    PMX_CLASS(TPMXRowSelector)
public:
    TPMXRowSelector(TPMXTreeRowsResizePane *pane = nullptr, const tarveno::TRect &r = tarveno::TRect(), int row = -1);
    ~TPMXRowSelector() override;

    bool processMouseClick() override { return true; }
    // The tree grid's handleRowSelect(y, keys) (a direct change).
    void handleClick(int x, int y, int keys) override;
    bool processDragging() override { return true; }
    bool dragScrollsChart() override { return false; }
    bool takesCtrlPress() override { return true; }
    // The selector under (myRect.Left, y), where a drag of this selector
    // ends; nullptr below the last row.
    TPMXRowSelector *dropTarget(int y) const;
    tarveno::TRect getOutline() override { return myRect; }
    // Top and bottom of oldRect moved by shiftY.
    tarveno::TRect nextOutline(const tarveno::TRect &oldRect, int shiftX, int shiftY) override;
    // Dropped on its own row, a click; otherwise move the row before the
    // one under y (below the last when there is none).
    TPMXHandleRequest moveRequest(int changeX, int changeY, int keys, int x, int y) override;

    TPMXTreeRowsResizePane *pane = nullptr;
    tarveno::TRect myRect;
    std::int32_t row = -1;
};

// Draws nothing; hit test myRect (right and bottom edges excluded).
class TARVENO_EXPORT TPMXRowSelectorDrawer : public TPMXDrawerOf<TPMXRowSelector> {
public:
    explicit TPMXRowSelectorDrawer(TPMXGanttObject *Target = nullptr) : TPMXDrawerOf(Target) {}
    bool Draw(TPMXVisualContext &) override { return true; }
    TPMXGanttObject *locateObject(int x, int y) override;
};

// ---------------------------------------------------------------------------
class TARVENO_EXPORT TPMXTreeRowsResizePane : public TPMXGanttObject {
    PMX_CLASS(TPMXTreeRowsResizePane)
public:
    // Width 30, colour 0, empty handle lists.
    TPMXTreeRowsResizePane();
    ~TPMXTreeRowsResizePane() override;

    // "vertical pane" = own id into the parent's section (the tree grid's),
    // then "typeID", "width", "color".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    int size() const { return FWidth; }
    void setSize(int w) { FWidth = w; }
    tarveno::TColor color() const { return FColor; }
    void setColor(tarveno::TColor c) { FColor = c; }

    // Rebuilds the handles for the shown, unfiltered rows: only the rows
    // between the table's top and the visible area's bottom `bottom` get
    // handles (all rows when bottom < 0), so a drawing costs the rows on
    // screen. With a `top` below the table's top (a printed page far down
    // the chart) the rows from the one above the row at `top` get them.
    void update(int bottom = -1, int top = -1);
    TPMXRowSelector *locateSelector(int x, int y) const;
    // The selector of row ARow from the last update, or none.
    TPMXRowSelector *GetRowSelector(int ARow) const;
    const std::vector<std::unique_ptr<TPMXRowResizer>> &resizingHalo() const { return FResizingHalo; }
    const std::vector<std::unique_ptr<TPMXRowSelector>> &rowSelectors() const { return FRowSelectors; }

    // The tree grid above the pane (pmxTreeGridOf), or nullptr.
    TPMXTreeGrid *treeGrid() const;
    TPMXDocumentSetup *document() const;

private:
    std::int32_t FWidth = 30;
    tarveno::TColor FColor = 0;
    std::vector<std::unique_ptr<TPMXRowResizer>> FResizingHalo;
    std::vector<std::unique_ptr<TPMXRowSelector>> FRowSelectors;
};

// Fill, 3D gradients, frame, the header line, the handles. Hit test: the
// height handles, then the selectors inside the pane.
class TARVENO_EXPORT TPMXTreeRowsResizePaneDrawer : public TPMXDrawerOf<TPMXTreeRowsResizePane> {
public:
    explicit TPMXTreeRowsResizePaneDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};

// Reads "width" (15) and "color" ("$C0C0C0").
class TARVENO_EXPORT TPMXTreeRowsResizePanePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Vertical resize pane")
};
