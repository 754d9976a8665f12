#pragma once

#include "tarveno_export.h"
// The view of the PERT (network) chart. It keeps the Gantt view's outline
// machinery, scrolling and row-drag mark, but draws the document through its
// PERT drawer (table background, grid, nodes, PERT connections, tree grid),
// works in plain pixels instead of date columns and rows, accepts every
// drop, and performs a node move itself through the data source's undo/redo
// stack.
//
// Positions: getColRow answers x relative to the chart area's left edge
// (getColStartX(0)) and y as given, both in pixels; yoffset is left 0.

#include "pmxGanttView.h"

class TARVENO_EXPORT TPMXPertView : public TPMXGanttView {
    Q_OBJECT
public:
    // The Gantt view's state with vtPertGraph.
    explicit TPMXPertView(QObject *parent = nullptr);
    ~TPMXPertView() override;

    // False.
    bool GetIsGantt() override;
    using TPMXGanttView::Draw;
    // Nothing without a data source. The document's PERT drawer draws (the
    // document's dates are not touched); when printing a legend the plan
    // prints, it goes under the network from getColStartX(0) to the print
    // range's right, top at PertHeight. lastVC := &vc.
    void Draw(TPMXVisualContext &vc, bool PrintPreview) override;
    // The element under the point as the document's PERT drawer finds it.
    TPMXGanttObject *locateDraggingObject(int x, int y) override;
    // A dragging handle: as in the Gantt view. A node (TPMXPertBar): its
    // PERT rectangle grown by shiftOutline, framed dotted black.
    void showOutline(TPMXGanttObject *obj) override;
    // Restores the area and performs the node's moveTo(x, y) of the point
    // one pixel inside the node's top-left corner through the undo/redo
    // stack (recorded as one entry when performed). Always none: the caller
    // records nothing more. The screen cursor is left as it is.
    std::unique_ptr<TPMXOperation> hideOutlineAndMove() override;
    // x := x - getColStartX(0), y := y (pixels).
    TPMXColRow getColRow(int x, int y, bool strict) override;
    using TPMXView::getColRow;
    // True: any place can take a node.
    bool acceptOutline() override;
    // Left: 0 without tree width, else the indicator pane's width; Top 0;
    // Right: PertWidth (at least the legend's MinWidth when the legend is
    // printed; grown by it when printed beside); Bottom: PertHeight (grown by
    // the legend's height when printed under).
    tarveno::TRect GetPrintRange() override;

    // The largest right edge of the rows' nodes' PERT rectangles; 0 without
    // nodes.
    int GetPertWidth();
    // The larger of the table's height and the nodes' largest bottom edge.
    int GetPertHeight();
    int PertWidth() { return GetPertWidth(); }
    int PertHeight() { return GetPertHeight(); }
};
