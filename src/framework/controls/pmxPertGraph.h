#pragma once

#include "tarveno_export.h"
// TPMXPertGraph: the PERT (network) chart control. A TPMXController
// (pmxController.h) with a TPMXPertView, a TPMXCanvasVC on the buffer canvas
// and a fourth scrollbar, treeGridScroller, at the left edge that scrolls
// the tree grid's rows: the right-hand vertical scrollbar scrolls the
// network instead, and the time scrollbar scrolls it horizontally.
//
// The PERT control replaces the controller's handlers for dragging (a node
// moves on the table's PERT grid, no automatic scrolling), connections
// (between nodes; one PERT connection add per link, which mirrors a task
// connection between the rows), creating (one node per Ctrl press or drag
// on empty space, in the first row without a node) and deleting (nodes and
// connections only, never rows). Resizing does not exist: a press near a
// node's edge drags nothing.
//
// PAINT has no re-entry guard (unlike the Gantt control's). When no row has
// a node, two hint texts (localization keys "insertnewpertbarmsg1" and
// "insertnewpertbarmsg2") are drawn over the network area.
//
// The placeholder node (the loose end of a connection being drawn) is a
// TPMXFakePertBar owned by the control, made anew each time a data source is
// set. The connection being drawn and the connections the user adds are
// adopted by the data source's object store.

#include "pmxController.h"

class TPMXFakePertBar;
class TPMXPertBar;
class TPMXPertView;

class TARVENO_EXPORT TPMXPertGraph : public TPMXController {
    Q_OBJECT
public:
    // The controller's construction; a PERT view (vtPertGraph), the drawing
    // context, the time scrollbar at position 0, and treeGridScroller
    // (vertical, at the left edge, hidden until a data source is set).
    explicit TPMXPertGraph(QWidget *AOwner = nullptr);
    ~TPMXPertGraph() override;

    // ---- overrides ------------------------------------------------------------------
    void Paint() override;
    // The controller's handling, then Paint (after every key).
    void KeyDown(int &Key, tarveno::TShiftState Shift) override;
    // treeGridScroller shown with a data source, hidden without; the
    // controller's binding; a new placeholder node at (0, 0) without
    // settings.
    void setDataSource(TPMXDataSource *Value) override;
    // MousePos in client pixels. Right of the chart area's left edge the
    // network scrolls (the controller's wheel handling, which runs the
    // vertical scrollbar's handler below); elsewhere the rows scroll one
    // line and treeGridScroller takes the new position. Always true.
    bool mouseWheelUp(tarveno::TShiftState Shift, tarveno::TPoint MousePos) override;
    bool mouseWheelDown(tarveno::TShiftState Shift, tarveno::TPoint MousePos) override;
    // Horizontal scrolling of the network (the table's pertStartX): a line
    // step by one grid cell, other codes to ScrollPos percent of the
    // network's largest x (maxPertCoords). The end-of-scroll code does
    // nothing; ScrollPos becomes the thumb's new position.
    void docScrollerChanged(QObject *Sender, TScrollCode ScrollCode, int &ScrollPos) override;
    // Vertical scrolling of the network (pertStartY) by a grid cell, or to
    // the scrollbar's position before the event in percent of max(control
    // height, the largest y), logged as "pert height = <b>".
    void verticalScrollerChanged(QObject *Sender, TScrollCode ScrollCode, int &ScrollPos) override;
    // The controller's layout, then treeGridScroller's height := control
    // height - time scrollbar height.
    void updateScrollers() override;
    // A node: its move through the undo stack (one entry), the node's row
    // focused, Paint. Anything else: the controller's.
    void stopDragging(int x, int y, int keyState) override;
    // The outline moves by the grid-snapped pointer movement; the remainder
    // below one grid step is carried to the next move.
    void drag(int x, int y, int keyState) override;
    void startMakingConnection(int x, int y, int keyState) override;
    void endMakingConnection(int x, int y, int keyState) override;
    void moveConnectionTarget(int x, int y, int keyState) override;
    void linkToObject(int x, int y, int keyState) override;
    void disconnectLink(int x, int y, int keyState) override;
    // Nothing.
    void startResizing(int x, int y, int keyState) override;
    // Back to simplyMoving (the outline shown by the press is dropped).
    void doResizing(int x, int y, int keyState) override;
    // A new node in the first row without one, through the undo stack;
    // nothing when every row has a node.
    void startNewOutline(int x, int y, int keyState) override;
    // The pointed node or connection, through the undo stack; nothing else.
    void deletePointed(int x, int y, int keyState) override;
    // Nothing.
    void setResizingCursor(int x, int y, int keyState) override;
    // 0 <= pos <= 100: treeGridScroller's position, without scrolling.
    void SetVerticalScrollerPosition(int pos) override;

    // treeGridScroller's handler: the controller's row scrolling.
    void treeGridScrollerChanged(QObject *Sender, TScrollCode ScrollCode, int &ScrollPos);

    // ---- parts ------------------------------------------------------------------------
    TPMXScrollBar *TreeGridScroller() const { return treeGridScroller; }
    // The view the constructor made.
    TPMXPertView *pertView() const { return FPertView; }
    // The placeholder node (never none).
    TPMXFakePertBar *placeholder();

protected:
    TPMXScrollBar *treeGridScroller = nullptr;

private:
    // The controller's view, as the PERT view it is.
    TPMXPertView *FPertView = nullptr;
};

namespace pmxPertGraph {
// Puts TPMXPertGraph on the palette page "Tarveno".
TARVENO_EXPORT void Register();
} // namespace pmxPertGraph
