/*
 * Builds, draws and hit-tests the strip at the left of the tree where rows are selected, dragged
 * to a new place or given a new height. A drawing calls update, which discards the old handles and
 * makes a selector and a resizer for each row it walks over; hit tests then search those same
 * lists, so they answer for the last update. When a handle is dropped, its moveRequest returns a
 * request that describes the change. The handles keep plain pointers to the pane and the chart
 * row, and a pointer to a handle is valid only until the next update.
 */
#include "pmxTreeRowsResizePane.h"

#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"
#include "pmxVisualContext.h"

#include <algorithm>

using namespace tarveno;

namespace {

TPMXGanttTable *tableOf(TPMXDocumentSetup *doc)
{
    // A missing document gives a missing table, so callers that have tested the table may use the
    // document without a test of its own.
    return doc ? doc->GetTable() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXRowResizer

PMX_PUBLISHED(TPMXRowResizer, TPMXHaloEntity)

TPMXRowResizer::TPMXRowResizer(TPMXTreeRowsResizePane *p, TPMXGanttRow *row) : pane(p), targetRow(row)
{
    setDrawer(std::make_unique<TPMXRowResizerDrawer>(this));
    setParent(p);
}

TPMXRowResizer::~TPMXRowResizer() = default;

TPMXHandleRequest TPMXRowResizer::moveRequest(int, int changeY, int, int, int)
{
    if (!targetRow)
        return {};
    // changeY is the whole distance of the drag, negative upwards. With a height of 20, a change
    // of -14 gives 6 and is accepted, while -15 gives 5 and the empty request, which leaves the
    // row as it is.
    const int h = targetRow->Height() + changeY;
    if (h < 6)
        return {};
    return pmxhandle::ResizeRow{pane, targetRow, h};
}

void TPMXRowResizer::setPosition(int x, int y, int len)
{
    startX = x;
    startY = y;
    length = len;
}

TRect TPMXRowResizer::getOutline()
{
    return TRect(startX, startY - 1, startX + length, startY + 1);
}

TRect TPMXRowResizer::nextOutline(const TRect &oldRect, int, int shiftY)
{
    // shiftY is added to the previous outline, not to startY, so successive calls add up: 59 to 61
    // shifted by 5 gives 64 to 66. The sideways shift is ignored because the handle moves only
    // vertically.
    return TRect(startX, oldRect.Top + shiftY, startX + length, oldRect.Bottom + shiftY);
}

TPMXRowResizerDrawer::TPMXRowResizerDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXRowResizerDrawer::Draw(TPMXVisualContext &vc)
{
    if (const TPMXRowResizer *r = element())
        vc.drawLine(r->startX, r->startY, r->startX + r->length, r->startY);
    return true;
}

TPMXGanttObject *TPMXRowResizerDrawer::locateObject(int x, int y)
{
    const TPMXRowResizer *r = element();
    // The line is one pixel high, too thin to grab, so three pixels on either side count as well:
    // a handle at y = 60 is hit from 57 to 63.
    if (r && r->startX <= x && x <= r->startX + r->length && r->startY - 3 <= y && y <= r->startY + 3)
        return target;
    return nullptr;
}

// ---------------------------------------------------------------------------
// TPMXRowSelector

PMX_PUBLISHED(TPMXRowSelector, TPMXHaloEntity)

TPMXRowSelector::TPMXRowSelector(TPMXTreeRowsResizePane *p, const TRect &r, int rowIndex)
    : pane(p), myRect(r), row(rowIndex)
{
    // The default arguments allow a selector without a pane, which is why the methods below test
    // pane before they use it.
    setDrawer(std::make_unique<TPMXRowSelectorDrawer>(this));
    setParent(p);
}

TPMXRowSelector::~TPMXRowSelector() = default;

void TPMXRowSelector::handleClick(int, int y, int keys)
{
    if (TPMXTreeGrid *tree = pane ? pane->treeGrid() : nullptr)
        tree->handleRowSelect(y, keys);
}

TPMXRowSelector *TPMXRowSelector::dropTarget(int y) const
{
    // The selector's own left edge stands in for the mouse x, so a drag that drifts sideways out
    // of the pane still finds the row at its height.
    return pane ? pane->locateSelector(myRect.Left, y) : nullptr;
}

TPMXHandleRequest TPMXRowSelector::moveRequest(int, int, int keys, int x, int y)
{
    if (!pane)
        return {};
    TPMXRowSelector *under = dropTarget(y);
    // Row indexes are compared, not selector pointers, because a drawing during the drag may have
    // replaced the selectors.
    if (under && under->row == row)
        return clickRequest(x, y, keys);
    TPMXTreeGrid *tree = pane->treeGrid();
    if (!tree)
        return {};
    // The target row comes from the selectors of the last update. Row 7 dropped over the selector
    // of row 3 asks for a move to 3; with no selector under y the target is -1.
    return pmxhandle::MoveRow{tree, row, under ? under->row : -1};
}

TRect TPMXRowSelector::nextOutline(const TRect &oldRect, int, int shiftY)
{
    return TRect(oldRect.Left, oldRect.Top + shiftY, oldRect.Right, oldRect.Bottom + shiftY);
}

TPMXGanttObject *TPMXRowSelectorDrawer::locateObject(int x, int y)
{
    TPMXRowSelector *s = element();
    if (s && PtInRect(s->myRect, TPoint(x, y)))
        return target;
    return nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeRowsResizePane

PMX_PUBLISHED(TPMXTreeRowsResizePane, TPMXGanttObject)

TPMXTreeRowsResizePane::TPMXTreeRowsResizePane()
{
    setDrawer(std::make_unique<TPMXTreeRowsResizePaneDrawer>(this));
    setPersistence(std::make_unique<TPMXTreeRowsResizePanePersistence>());
}

TPMXTreeRowsResizePane::~TPMXTreeRowsResizePane() = default;

TPMXTreeGrid *TPMXTreeRowsResizePane::treeGrid() const
{
    // The cast is needed only because pmxTreeGridOf takes a non-const object.
    return pmxTreeGridOf(const_cast<TPMXTreeRowsResizePane *>(this));
}

TPMXDocumentSetup *TPMXTreeRowsResizePane::document() const
{
    return pmxTopDocument(this);
}

void TPMXTreeRowsResizePane::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    // objID is the section of the parent here, and the pane's own values go under its uid. In
    // doLoad objID is already the pane's own section.
    const QString id = getUID();
    ds.setStrProperty(objID, QStringLiteral("vertical pane"), id);
    ds.setStrProperty(id, QStringLiteral("typeID"), TPMXTreeRowsResizePanePersistence::typeId());
    ds.setIntProperty(id, QStringLiteral("width"), FWidth);
    ds.setStrProperty(id, QStringLiteral("color"), ColorToString(FColor));
}

void TPMXTreeRowsResizePane::update(int bottom, int top)
{
    // Cleared before the table is looked up, so that a pane without a table is left with no
    // handles instead of those of an earlier table.
    FResizingHalo.clear();
    FRowSelectors.clear();
    TPMXDocumentSetup *doc = document();
    TPMXGanttTable *table = tableOf(doc);
    if (!table)
        return;
    TPMXTreeGrid *tree = treeGrid();
    const int x = doc->getDocStartX();
    // Rows before the first shown one add nothing, so the walk starts there,
    // or at the row above the one at `top`.
    int first = table->GetFirstVisibleRowIndex();
    if (first < 0)
        return;
    // One row further up is included because its height handle lies on the top edge of the row
    // found. If that row is 12, the walk starts at 11, but not before the first visible row.
    if (top >= 0)
        first = std::max(first, table->firstRowReaching(top) - 1);
    // The table is asked for a position only once; from here y grows by the height of each row
    // that gets handles. Skipped rows add nothing, so the next row takes their place.
    int y = table->getRowStartY(first);
    const int n = table->countRows();
    for (int i = first; i < n; ++i) {
        // A row that starts exactly at the bottom still gets its handles; the first one to start
        // below it ends the walk.
        if (bottom >= 0 && y > bottom)
            break;
        TPMXGanttRow *row = table->getRow(i);
        if (!row || !row->IsVisible())
            continue;
        // Without a tree grid, or without a tree row at this index, the chart row's own visibility
        // alone decides.
        TPMXTreeRow *treeRow = tree ? tree->getRow(i) : nullptr;
        if (treeRow && treeRow->Hidden())
            continue;
        const int h = row->Height();
        // The selector stores the table index i, not its place in the list. The indexes therefore
        // rise but may have gaps, and GetRowSelector relies on that order.
        FRowSelectors.push_back(std::make_unique<TPMXRowSelector>(this, TRect(x, y, x + FWidth, y + h), i));
        // Advanced before the resizer is placed, which puts the handle on the row's bottom edge: a
        // row at 40 with height 20 gets a selector from 40 to 60 and a handle at 60.
        y += h;
        auto resizer = std::make_unique<TPMXRowResizer>(this, row);
        resizer->setPosition(x, y, FWidth);
        FResizingHalo.push_back(std::move(resizer));
    }
}

TPMXRowSelector *TPMXTreeRowsResizePane::locateSelector(int x, int y) const
{
    // Selectors are in row order and top to bottom: a binary search.
    auto it = std::upper_bound(FRowSelectors.begin(), FRowSelectors.end(), y,
                               [](int yy, const std::unique_ptr<TPMXRowSelector> &s) { return yy < s->myRect.Top; });
    // The search stops at the first selector whose top is below y, so the candidate is the one
    // before it. With selectors at 40 to 60 and 60 to 80, y = 60 finds the second, as a bottom
    // edge is outside its rectangle.
    while (it != FRowSelectors.begin()) {
        --it;
        const TRect &r = (*it)->myRect;
        if (PtInRect(r, TPoint(x, y)))
            return it->get();
        if (r.Bottom > r.Top)
            break; // a selector with a height lies above y: none further up holds it
    }
    return nullptr;
}

TPMXRowSelector *TPMXTreeRowsResizePane::GetRowSelector(int ARow) const
{
    // Finds the first selector whose row is not less than ARow, which need not be ARow itself:
    // with rows 3, 5 and 6 shown, asking for 4 lands on 5, and the comparison below turns that
    // into nullptr.
    auto it = std::lower_bound(FRowSelectors.begin(), FRowSelectors.end(), ARow,
                               [](const std::unique_ptr<TPMXRowSelector> &s, int r) { return s->row < r; });
    return (it != FRowSelectors.end() && (*it)->row == ARow) ? it->get() : nullptr;
}

std::unique_ptr<TPMXGanttObject> TPMXTreeRowsResizePanePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                           TPMXEntityFactory &)
{
    auto pane = std::make_unique<TPMXTreeRowsResizePane>();
    // A pane stored without a width comes back 15 wide, not with the 30 of a newly made one.
    pane->setSize(ds.readBoundedInt(objID, QStringLiteral("width"), 15, 0, 32767));
    pane->setColor(ds.readColor(objID, QStringLiteral("color"), TColor(0xC0C0C0)));
    return pane;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeRowsResizePanePersistence)

// ---- drawing ------------------------------------------------------------------

TPMXTreeRowsResizePaneDrawer::TPMXTreeRowsResizePaneDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXTreeRowsResizePaneDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXTreeRowsResizePane *p = element();
    TPMXDocumentSetup *doc = p ? p->document() : nullptr;
    TPMXGanttTable *table = tableOf(doc);
    if (!table)
        return true;
    TPMXTreeGrid *tree = p->treeGrid();
    // Without a tree grid the pane is still painted, but flat.
    const bool indicator = tree ? tree->DrawIndicatorRow() : true;
    const bool draw3D = tree ? tree->Draw3D() : false;
    const TRect V = vc.getVisibleArea();
    const TRect R(doc->getDocStartX(), 0, doc->getDocStartX() + p->size(), V.Bottom);
    const int Y0 = table->getRowStartY(0);
    if (indicator)
        vc.FillArea(R, p->color(), bsSolid);
    if (indicator && draw3D) {
        const TColor headerColor = (tree && tree->header()) ? tree->header()->bkColor() : p->color();
        vc.FillArea(TRect(R.Left, 0, R.Right, Y0), headerColor, bsSolid);
        // The light band covers the upper third of the header part: with Y0 = 60 it runs from 0 to
        // 20 over the plain fill just made.
        vc.gradientFill(TRect(R.Left, 0, R.Right, Y0 / 3), clWhite, headerColor, false);
        vc.gradientFill(TRect(R.Left, Y0, R.Right, R.Bottom), p->color(), table->GetBaseColor(), true);
    }
    if (indicator) {
        vc.drawRect(R, psSolid, clBlack);
        vc.setDrawingColor(clBlack);
        vc.setPenStyle(psSolid);
        vc.drawLine(R.Left, Y0, R.Right, Y0);
    }
    // Done even when the indicator is switched off, so that the invisible pane can still be hit.
    // It must come before the loop below, which draws the handles made here, and after the fills,
    // which would otherwise cover their lines.
    p->update(V.Bottom, V.Top);
    if (indicator) {
        vc.setDrawingColor(clBlack);
        for (const auto &h : p->resizingHalo())
            if (TPMXDrawer *d = h->getDrawer(vtGanttGraph))
                d->Draw(vc);
    }
    return true;
}

TPMXGanttObject *TPMXTreeRowsResizePaneDrawer::locateObject(int x, int y)
{
    TPMXTreeRowsResizePane *p = element();
    TPMXDocumentSetup *doc = p ? p->document() : nullptr;
    if (!doc)
        return nullptr;
    // The resizers go first because their grab zones reach three pixels into the rows on both
    // sides; if the selectors were asked first, they would take most of those points.
    for (const auto &h : p->resizingHalo())
        if (TPMXDrawer *d = h->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    if (x < doc->getDocStartX())
        return nullptr;
    if (x < doc->getDocStartX() + p->size())
        return p->locateSelector(x, y);
    return nullptr;
}
