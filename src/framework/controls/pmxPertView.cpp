/*
 * Draws a document as a network and finds the element under the pointer, both through the
 * document's PERT drawer, and turns a dragged node's outline into a move. Draw has to run before a
 * drag, because it keeps the context without which showOutline and hideOutlineAndMove return at
 * once. The print range and the legend's place rest on extents measured afresh from the node
 * rectangles at each call.
 */
#include "pmxPertView.h"

#include "pmxBarOperations.h"
#include "pmxControllerSupport.h"
#include "pmxDataSource.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxHaloEntity.h"
#include "pmxLegend.h"
#include "pmxUndoRedoStack.h"
#include "pmxVisualContext.h"

#include <algorithm>

using namespace tarveno;

using pmxcontroller::barOf;
using pmxcontroller::handleOf;

namespace {

// The node's rectangle as its PERT drawer places it.
TRect nodeRect(TPMXGanttObject *node)
{
    TPMXDrawer *d = node ? node->getDrawer(vtPertGraph) : nullptr;
    // A missing node or drawer gives an all-zero rectangle, which cannot raise the maxima in
    // GetPertWidth and GetPertHeight.
    return d ? d->getRect() : TRect(0, 0, 0, 0);
}

} // namespace

TPMXPertView::TPMXPertView(QObject *parent) : TPMXGanttView(parent) { FViewType = vtPertGraph; }

TPMXPertView::~TPMXPertView() = default;

bool TPMXPertView::GetIsGantt() { return false; }

void TPMXPertView::Draw(TPMXVisualContext &vc, bool PrintPreview)
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return;
    if (TPMXDrawer *d = doc->getDrawer(vtPertGraph))
        d->Draw(vc);
    if (PrintPreview && doc->PrintLegend() && doc->legend()) {
        // Under the network, also when the print range made room beside it.
        const int top = GetPertHeight();
        // The top equals the Bottom that GetPrintRange starts from, so a legend printed under the
        // network fits the height added there.
        drawLegend(vc, TRect(grid().chartLeft(), top, GetPrintRange().Right, top + doc->legend()->GetHeight()));
    }
    // Only the address is kept, so the context must outlive the outline calls that follow.
    lastVC = &vc;
}

TPMXGanttObject *TPMXPertView::locateDraggingObject(int x, int y)
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return nullptr;
    TPMXDrawer *d = doc->getDrawer(vtPertGraph);
    return d ? d->locateObject(x, y) : nullptr;
}

void TPMXPertView::showOutline(TPMXGanttObject *obj)
{
    if (!lastVC)
        return;
    if (auto *h = handleOf(obj); h && h->processDragging()) {
        startOutline(h, h->getOutline(), clGreen);
        return;
    }
    if (pmxIsPertNode(obj)) {
        const TRect r = nodeRect(obj);
        startOutline(obj, TRect(r.Left - shiftOutline, r.Top - shiftOutline, r.Right + shiftOutline,
                                r.Bottom + shiftOutline),
                     clBlack);
        return;
    }
    // Clearing the object makes a later hideOutlineAndMove return early instead of moving an
    // element outlined before.
    outlinedObject = nullptr;
}

std::unique_ptr<TPMXOperation> TPMXPertView::hideOutlineAndMove()
{
    if (!outlinedObject || !lastVC)
        return nullptr;
    putBackArea();
    // The control finishes handle drags itself; the outline stays registered.
    if (handleOf(outlinedObject))
        return nullptr;
    if (auto *node = barOf(outlinedObject)) {
        // Takes back the growth added by showOutline: with chartLeft 40 and shiftOutline 2, a node
        // at Left 100 has its outline at 98, and 98 + 2 + 1 - 40 gives x = 61.
        const TPMXColRow c =
            getColRow(outlinedRect.Left + shiftOutline + 1, outlinedRect.Top + shiftOutline + 1, false);
        // A node's moveTo takes pixels: the "date" is x, the "row" y.
        std::unique_ptr<TPMXOperation> op = pmxops::moveTo(node, c.x, c.y);
        // The stack takes ownership and performs the move, so returning the operation as well
        // would let the caller run it twice.
        if (op && dataSource)
            dataSource->UndoRedoStack().doOperation(std::move(op));
    }
    outlinedObject = nullptr;
    return nullptr;
}

TPMXColRow TPMXPertView::getColRow(int x, int y, bool)
{
    TPMXColRow res;
    res.x = double(x - grid().chartLeft());
    res.y = y;
    return res;
}

bool TPMXPertView::acceptOutline() { return true; }

int TPMXPertView::GetPertWidth()
{
    TPMXGanttTable *t = table();
    if (!t)
        return 0;
    int w = 0;
    for (TPMXGanttRow *row : t->rowList())
        if (row && row->pertNode())
            w = std::max(w, nodeRect(row->pertNode()).Right);
    return w;
}

int TPMXPertView::GetPertHeight()
{
    TPMXGanttTable *t = table();
    if (!t)
        return 0;
    int h = t->getTableHeight();
    for (TPMXGanttRow *row : t->rowList())
        if (row && row->pertNode())
            h = std::max(h, nodeRect(row->pertNode()).Bottom);
    return h;
}

TRect TPMXPertView::GetPrintRange()
{
    TRect r(0, 0, 0, 0);
    TPMXGanttDocument *doc = document();
    if (!doc)
        return r;
    r.Left = doc->getTreeWidth() <= 0 ? 0 : doc->getVerticalResizePaneSize();
    r.Top = 0;
    const int pertW = GetPertWidth();
    r.Right = pertW;
    r.Bottom = GetPertHeight();
    TPMXLegend *legend = doc->legend();
    if (doc->PrintLegend() && legend) {
        // With pertW 80 and MinWidth 120, Right becomes 120, then 240 when the legend goes beside
        // the network.
        r.Right = std::max(pertW, legend->GetMinWidth());
        if (doc->PrintLegendUnder())
            r.Bottom += legend->GetHeight();
        else
            r.Right += legend->GetMinWidth();
    }
    return r;
}
