#pragma once

#include "tarveno_export.h"
// Handles of the tree grid: plan elements that are never stored, that the
// chart control's controller finds under the pointer like any other element
// and whose click or drop after a drag becomes an undoable operation or a
// direct change (no operation). The operation is made in operations/
// (pmxTreeOperations.h); a handle itself makes only the direct changes.
//
//  * TPMXHaloEntity: the base; its answers are those of a handle that does
//    nothing (no click, no drag, default cursors).
//  * TPMXHorizontalResizer: a vertical line that is dragged sideways (the
//    column width handle and the tree/chart splitter derive from it), with
//    its drawer TPMXHorizontalResizerDrawer.
//
// CONTROLLER CONTRACT. While the pointer is over a handle the cursor becomes
// cursorOver. A drag shows getOutline when processDragging is true (and the
// cursor cursorDragging when changeCursorDragging is true); every pointer
// move replaces the outline by nextOutline(current, shiftX, shiftY). At the
// release: pmxops::handleClick(handle, x, y, keys) when processMouseClick is
// true and the pointer did not move, otherwise pmxops::handleMove(handle,
// total shift x, total shift y, keys, x, y). `keys` has bit 0 set when Ctrl
// is held at the release. Those ask the handle what the gesture asks of the
// plan (clickRequest, moveRequest: a TPMXHandleRequest) and make the
// operation for it. An operation answered belongs to the caller, who
// performs and records it through the plan's undo/redo stack; none means
// nothing is to be recorded (the handle changed nothing, or changed the plan
// directly through its own handleClick or handleMove).
// While a drag runs the controller moves the outline when outlineFollowsDrag
// is true, and scrolls the chart at its edges when dragScrollsChart is true;
// a release without movement is a click when clickNeedsCtrl is false or
// Ctrl is held. A Ctrl+press on a handle whose takesCtrlPress is true is left
// to the handle; a double click goes to handleDoubleClick before any editor.
// After a handle whose IsTreeGridResizer is true the control fires its
// splitter-moved event.

#include "Cursors.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"

#include <variant>

class TPMXGanttRow;
class TPMXTreeGrid;
class TPMXTreeHeader;
class TPMXTreeHeaderCell;
class TPMXTreeNode;
class TPMXVisualContext;

// What a handle's click or drop asks of the plan, each with what the
// operation needs; std::monostate asks nothing.
namespace pmxhandle {
// Sort by the header's column under x (the next sort order).
struct SortColumn {
    TPMXTreeHeader *header;
    int x;
};
// Move column `from` before column `to` (-1: past the last).
struct MoveColumn {
    TPMXTreeGrid *tree;
    int from;
    int to;
};
// Give the header cell `width` pixels.
struct ResizeColumn {
    TPMXTreeHeaderCell *cell;
    int width;
};
// Give the chart row `height` pixels, in the plan of `element`.
struct ResizeRow {
    TPMXGanttObject *element;
    TPMXGanttRow *row;
    int height;
};
// Move row `from` with its subtree before row `to` (-1: below the last).
struct MoveRow {
    TPMXTreeGrid *tree;
    int from;
    int to;
};
// Collapse or expand the node.
struct Collapse {
    TPMXTreeNode *node;
};
} // namespace pmxhandle

using TPMXHandleRequest = std::variant<std::monostate, pmxhandle::SortColumn, pmxhandle::MoveColumn,
                                       pmxhandle::ResizeColumn, pmxhandle::ResizeRow, pmxhandle::MoveRow,
                                       pmxhandle::Collapse>;

class TARVENO_EXPORT TPMXHaloEntity : public TPMXGanttObject {
    PMX_CLASS(TPMXHaloEntity)
public:
    TPMXHaloEntity();
    ~TPMXHaloEntity() override;
    TPMXHaloEntity *asHandle() override { return this; }

    // A press released without movement is a click for this handle. False.
    virtual bool processMouseClick();
    // The direct change of a click. Nothing.
    virtual void handleClick(int x, int y, int keys);
    // The handle can be dragged (an outline is shown). False.
    virtual bool processDragging();
    // The direct change of a drop after a drag by (changeX, changeY),
    // ending at (x, y). Nothing.
    virtual void handleMove(int changeX, int changeY, int keys, int x, int y);
    // What a click at (x, y) asks of the plan. Here: the direct change
    // (handleClick), and nothing more.
    virtual TPMXHandleRequest clickRequest(int x, int y, int keys);
    // What a drop after a drag by (changeX, changeY), ending at (x, y),
    // asks of the plan. Here: the direct change (handleMove), and nothing
    // more.
    virtual TPMXHandleRequest moveRequest(int changeX, int changeY, int keys, int x, int y);
    // The outline at the start of a drag. (0, 0, 0, 0).
    virtual tarveno::TRect getOutline();
    // The outline after a further pointer shift. getOutline().
    virtual tarveno::TRect nextOutline(const tarveno::TRect &oldRect, int shiftX, int shiftY);
    // The cursor changes while dragging. False.
    virtual bool changeCursorDragging();
    // crDefault.
    virtual tarveno::TCursor cursorDragging();
    // crDefault.
    virtual tarveno::TCursor cursorOver();
    // True only for the tree/chart splitter.
    virtual bool IsTreeGridResizer();
    // A drag near the chart's edges scrolls the chart. True; false for the
    // tree's own handles, which stay inside the tree.
    virtual bool dragScrollsChart() { return true; }
    // The controller moves the outline with the pointer while the handle is
    // dragged. True; false for a column handle.
    virtual bool outlineFollowsDrag() { return true; }
    // A release without movement is the handle's click only with Ctrl held.
    // False; true for a column handle.
    virtual bool clickNeedsCtrl() { return false; }
    // A Ctrl+press on the handle is the handle's own click, not the chart's
    // toggling of the pointed row's selection. False; true for the column
    // handle and the row selector.
    virtual bool takesCtrlPress() { return false; }
    // The direct change of a double click; answers whether the handle took
    // it (no editor opens then). False, changing nothing.
    virtual bool handleDoubleClick() { return false; }
};

// ---------------------------------------------------------------------------
// A vertical line handle. Draggable, cursor crHSplit over it and while
// dragging. It keeps its place; its Gantt drawer is a
// TPMXHorizontalResizerDrawer (derived resizers may replace it with a
// subclass), which draws the line there. A drop changes nothing.
class TARVENO_EXPORT TPMXHorizontalResizer : public TPMXHaloEntity {
    PMX_CLASS(TPMXHorizontalResizer)
public:
    TPMXHorizontalResizer();
    ~TPMXHorizontalResizer() override;

    bool processDragging() override { return true; }
    // (topX - 1, topY, topX + 1, topY + height).
    tarveno::TRect getOutline() override;
    // Left and right of oldRect moved by shiftX; top and bottom from the
    // current position.
    tarveno::TRect nextOutline(const tarveno::TRect &oldRect, int shiftX, int shiftY) override;
    bool changeCursorDragging() override { return true; }
    tarveno::TCursor cursorDragging() override { return tarveno::crHSplit; }
    tarveno::TCursor cursorOver() override { return tarveno::crHSplit; }

    // Places the line: x, its top and its height (0, 0, 0 at first).
    void setPosition(int topX, int topY, int height);
    int topX() const { return FTopX; }
    int topY() const { return FTopY; }
    int height() const { return FHeight; }

private:
    std::int32_t FTopX = 0;
    std::int32_t FTopY = 0;
    std::int32_t FHeight = 0;
};

// Draws a line in the tree header's lineColor (black without a tree grid or
// header) from (topX - 1, topY) to (topX - 1, topY + height), the resizer's
// place. Hit test: topX - 3 <= x <= topX + 3 and topY <= y <= topY + height.
// Nothing is drawn or hit without a target.
class TARVENO_EXPORT TPMXHorizontalResizerDrawer : public TPMXDrawerOf<TPMXHorizontalResizer> {
public:
    explicit TPMXHorizontalResizerDrawer(TPMXGanttObject *Target = nullptr);

    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};
