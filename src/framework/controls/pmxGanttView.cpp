/*
 * Turns the data source's plan into pixels, pointer positions back into dates and rows, and a
 * dragged outline into a move of a bar. The document, table and grid are fetched anew in each
 * call, so a changed plan or start date is seen at once. Draw leaves its context in lastVC, which
 * the outline methods need. showOutline sets outlinedRect and firstOutline; moving and resizing
 * change outlinedRect and go through displayOutline, which judges the place by acceptOutline. At
 * the end hideOutlineAndMove reads the row and date off outlinedRect before it forgets the object.
 */
#include "pmxGanttView.h"

#include "pmxBarOperations.h"
#include "pmxControllerSupport.h"

#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxHaloEntity.h"
#include "pmxLegend.h"
#include "pmxLegendRow.h"
#include "pmxUndoRedoStack.h"
#include "pmxVisualContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tarveno;

using pmxcontroller::barOf;
using pmxcontroller::handleOf;

// The outline is grown by this value when shown and shrunk by it when its corners are read, so a
// change while an outline is up would shift the place it is read at.
std::int32_t shiftOutline = 2;

namespace {

// What the bar alignment remembers of one bar.
struct TAlignInfo {
    // The bar's index as GetBarInRow takes it. Skipped bars leave gaps, so it is not the position
    // in the sorted list.
    std::int32_t TagVal = 0;
    double distanceToStart = 0.0;
};

// Exclusive upper limit of distanceToStart: a bar this far or further after its row's start stays
// out of the chain.
constexpr double kTaken = 1000000.0;
constexpr TColor kRefusedHandleFill = 0x9090ff;
constexpr TColor kAcceptedHandleFill = 0x90ff90;

// A handle that is not being dragged gives none here, so showOutline goes on and tries the object
// as a bar.
TPMXHaloEntity *asDraggingHandle(TPMXGanttObject *obj)
{
    auto *h = handleOf(obj);
    return h && h->processDragging() ? h : nullptr;
}

// A negative by shrinks, which is how getOutline takes the margin off again: (10, 10, 50, 30)
// grown by 2 is (8, 8, 52, 32), and by -2 from there the first again.
TRect grown(const TRect &r, int by) { return TRect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by); }

// Does a bar of row `row` other than `exclude` (shadow bars aside) meet
// [start, end) there? Every bar kind answers the overlap test for the row it
// stands in only, so the target row's bars decide and a drag costs one row,
// not the whole plan. Each bar's row number is refreshed first, so a bar
// whose test reads its stored row (summary bars) answers for its real row.
bool placeTaken(TPMXGanttTable &t, TDateTime start, TDateTime end, int row, TPMXGanttBar *exclude)
{
    TPMXGanttRow *r = t.getRow(row);
    // A row that does not exist counts as free; acceptOutline checks the row number against the
    // table before it asks.
    if (!r)
        return false;
    for (TPMXGanttBar *b : r->BarList()) {
        if (b == exclude || pmxIsShadowBar(b))
            continue;
        b->getRow();
        if (b->overlap(start, end, row, exclude))
            return true;
    }
    return false;
}

} // namespace

TPMXGanttView::TPMXGanttView(QObject *parent) : TPMXView(parent) {}

TPMXGanttView::~TPMXGanttView() = default;

bool TPMXGanttView::GetIsGantt() { return true; }

// None both without a data source and for a source without a root, so callers test this one answer
// for both cases.
TPMXGanttDocument *TPMXGanttView::document() const { return dataSource ? dataSource->root() : nullptr; }

TPMXGanttTable *TPMXGanttView::table() const
{
    TPMXGanttDocument *doc = document();
    return doc ? doc->table() : nullptr;
}

// ---- drawing -------------------------------------------------------------------

void TPMXGanttView::Draw(TPMXDataSource *ds, TPMXVisualContext &vc, bool PrintPreview)
{
    // The data source stays set after the draw, and later position and outline calls read the plan
    // through it.
    setDataSource(ds);
    Draw(vc, PrintPreview);
}

void TPMXGanttView::Draw(TPMXVisualContext &vc, bool PrintPreview)
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return;
    if (!PrintPreview) {
        // The chart ends at the right edge of what is shown.
        const TPMXChartGrid g = grid();
        // With 700 visible pixels, the chart starting at 100 and columns of 20, 600 pixels hold 30
        // columns and the end date becomes the start of column 31. An invalid grid leaves the end
        // date alone, and so does printing, where GetPrintRange takes its width from the
        // document's own end date.
        if (g.valid()) {
            const int w = vc.getVisibleArea().Width();
            doc->setEndDate(g.startOfColumn(g.columnsIn(w - g.chartLeft()) + 1));
        }
    }
    if (TPMXDrawer *d = doc->getDrawer(vtGanttGraph))
        d->Draw(vc);
    if (PrintPreview && doc->PrintLegend() && doc->legend()) {
        TPMXLegend *legend = doc->legend();
        const TRect pr = GetPrintRange();
        if (doc->PrintLegendUnder()) {
            drawLegend(vc, legendUnderRect());
        } else {
            // GetPrintRange has already added the legend's minimum width to Right, so this strip
            // lies past the chart's columns: a Right of 900 and a width of 150 give 750 to 899.
            drawLegend(vc, TRect(pr.Right - legend->GetMinWidth(), pr.Top, pr.Right - 1, pr.Bottom));
        }
    }
    // Print contexts are remembered as well as the screen's, so the outline methods draw on
    // whichever context came last.
    lastVC = &vc;
}

void TPMXGanttView::drawLegend(TPMXVisualContext &vc, const TRect &rect)
{
    TPMXGanttDocument *doc = document();
    TPMXLegend *legend = doc ? doc->legend() : nullptr;
    if (!legend)
        return;
    if (TPMXLegendDrawer *d = legend->legendDrawer()) {
        // The layout goes first because Draw is given no rectangle of its own.
        d->SetLayout(rect);
        d->Draw(vc);
    }
}

TRect TPMXGanttView::legendUnderRect()
{
    TPMXGanttDocument *doc = document();
    TPMXLegend *legend = doc ? doc->legend() : nullptr;
    if (!legend)
        return TRect(0, 0, 0, 0);
    const int top = doc->legendStartY();
    // A left that is not below right, as in the initial (0, 0), means that no other box is set and
    // the legend spans the chart up to the print range's right edge.
    const auto [left, right] = FLegendAcross.first < FLegendAcross.second
                                   ? FLegendAcross
                                   : std::pair<int, int>(grid().chartLeft(), GetPrintRange().Right);
    return TRect(left, top, right, top + legend->GetHeight());
}

// Leaves FLegendAcross out of account, so the answer stays the same while a page painter has
// another box set.
std::pair<int, int> TPMXGanttView::printedLegendBox()
{
    TPMXGanttDocument *doc = document();
    if (!doc || !doc->legend() || !doc->PrintLegend() || !doc->PrintLegendUnder())
        return {0, 0};
    return {grid().chartLeft(), GetPrintRange().Right};
}

// Asking has a side effect: the drawer keeps this layout until the next SetLayout, which
// drawLegend calls before it draws. The pairs come row by row and are not merged, so cells
// standing one above the other can give repeated or overlapping pairs.
std::vector<std::pair<int, int>> TPMXGanttView::printedLegendCells(int left, int right)
{
    std::vector<std::pair<int, int>> cells;
    TPMXGanttDocument *doc = document();
    TPMXLegend *legend = doc ? doc->legend() : nullptr;
    if (!legend)
        return cells;
    // Laid out as Draw lays it out in that box; each cell with the frame's
    // line at its left (the one at its right is the next cell's left line).
    if (TPMXLegendDrawer *d = legend->legendDrawer())
        d->SetLayout(TRect(left, doc->legendStartY(), right, doc->legendStartY() + legend->GetHeight()));
    const int t = std::max(0, legend->borderThickness());
    for (int r = 0; r < legend->rowsCount(); ++r) {
        TpmxLegendRow *row = legend->getRow(r);
        if (!row)
            continue;
        for (int c = 0; c < row->cellsCount(); ++c)
            if (row->getCell(c)) {
                const TRect rect = row->getCellRect(c);
                // With a border of 1, a cell from 100 to 180 gives (99, 180).
                cells.emplace_back(rect.Left - t, rect.Right);
            }
    }
    return cells;
}

void TPMXGanttView::forgetVC(TPMXVisualContext *vc)
{
    if (!vc || vc != lastVC)
        return;
    lastVC = nullptr;
    // The outline goes with the context, since the area to put back was saved there. The cursor is
    // left as it is.
    outlinedObject = nullptr;
}

// ---- scrolling -----------------------------------------------------------------

void TPMXGanttView::scroll(int offset)
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return;
    TPMXGanttTable *t = doc->table();
    TPMXDocumentCalendar *cal = doc->calendar();
    if (!t || !cal)
        return;
    const TPMXChartGrid g = grid();
    const bool active = outlinedObject && lastVC;
    // The area must be put back before the chart is redrawn, because the saved pixels show the
    // chart at its old start. Both rectangles move by the same amount, 40 pixels for an offset of
    // 2 with columns of 20, so the distance between them, which dropStart turns into columns,
    // survives the scroll.
    if (active) {
        putBackArea();
        const int shift = g.pixelsOf(offset);
        outlinedRect.Left -= shift;
        outlinedRect.Right -= shift;
        firstOutline.Left -= shift;
        firstOutline.Right -= shift;
    }
    TDateTime start = cal->Add(doc->getStartDate(), offset);
    if (start < 0.0)
        start = 0.0;
    if (dataSource->UseLeftScrollLimit())
        start = std::max(start, dataSource->LeftScrollLimit());
    // Applied last, so the right limit decides where both limits cannot hold. With a limit of 100
    // and 30 columns in the table the start is at most 71, and the last column is then 100.
    if (dataSource->UseRightScrollLimit()) {
        // The column count is taken as days, whatever the time mode.
        const TDateTime last = dataSource->RightScrollLimit() - g.columnsIn(t->width()) + 1.0;
        start = std::min(start, last);
    }
    doc->setStartDate(start);
    if (active) {
        // The chart is drawn into the buffer and shown in one step. Only then is the outline
        // drawn, so that the area saved under it comes from the new picture. The whole visible
        // area is reported because all of it has changed.
        lastVC->startBuffering();
        Draw(*lastVC, false);
        lastVC->displayBuffer();
        outlineAreaChanged(lastVC->getVisibleArea());
        displayOutline(true);
        dataSource->notifyViewChanged(this);
    }
}

TPMXGanttObject *TPMXGanttView::locateDraggingObject(int x, int y)
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return nullptr;
    TPMXDrawer *d = doc->getDrawer(vtGanttGraph);
    return d ? d->locateObject(x, y) : nullptr;
}

// ---- positions --------------------------------------------------------------------

TPMXChartGrid TPMXGanttView::grid() const { return pmxChartGridOf(document()); }

TDateTime TPMXGanttView::getTime(int x)
{
    const TPMXChartGrid g = grid();
    return g.valid() ? g.dateAt(x) : 0.0;
}

TPMXColRow TPMXGanttView::getColRow(int x, int y, bool)
{
    return colRowAt(x, y, FSnapToCell);
}

TPMXColRow TPMXGanttView::colRowAt(int x, int y, bool snapToCell) const
{
    TPMXColRow res;
    TPMXGanttDocument *doc = document();
    TPMXGanttTable *t = table();
    if (!doc || !t)
        return res;
    if (y - doc->TableStartY() < 0)
        return res;
    int row = t->rowAtY(y);
    if (row < 0) {
        // The bottom edge of the last counted row still belongs to it; any
        // point further down lies on no row.
        if (y != t->getTableHeight())
            return res;
        // Searches upward for a row that takes up height and stops at the first row scrolled into
        // view. If rows 3, 4 and 5 start at 80, 100 and 100, row 4 is hidden and the edge at 100
        // belongs to row 3.
        for (int i = t->countRows() - 1; i >= std::max(t->scrolledLines(), 0); --i) {
            if (t->getRowStartY(i + 1) > t->getRowStartY(i)) {
                row = i;
                break;
            }
        }
        if (row < 0)
            return res;
    }
    res.y = row;
    res.yoffset = y - t->getRowStartY(row);
    res.x = grid().columnAt(x, snapToCell);
    return res;
}

TPMXColRow TPMXGanttView::getColRowExtended(int x, int y, bool strict)
{
    TPMXColRow res;
    TPMXGanttDocument *doc = document();
    TPMXGanttTable *t = table();
    if (!doc || !t || t->countRows() == 0)
        return res;
    if (y - doc->TableStartY() < 0)
        return res;
    const int n = t->countRows();
    const int bottom = t->getTableHeight();
    if (y < bottom) {
        res = getColRow(x, y, strict);
        // The last row answers offset 0 like the rows made up below it, so crossing the table's
        // bottom edge causes no jump in yoffset.
        if (res.y >= n - 1)
            res.yoffset = 0;
        return res;
    }
    // Below the table the rows go on with the last row's height.
    const int h = t->getRowHeight(n - 1);
    // With 5 rows ending at 100 and a last row 20 high, y = 145 gives 5 + 45 / 20 = row 7. The
    // bottom edge itself gives row 5, where getColRow gives row 4. A last row without height puts
    // every such point on row 5 instead of dividing by zero.
    res.y = h > 0 ? n + (y - bottom) / h : n;
    res.yoffset = 0;
    res.x = grid().columnAt(x, FSnapToCell);
    return res;
}

// ---- the drag outline ------------------------------------------------------------------

void TPMXGanttView::outlineAreaChanged(const TRect &rect)
{
    // Rectangles without width or height are not reported.
    if (OnOutlineArea && rect.Left < rect.Right && rect.Top < rect.Bottom)
        OnOutlineArea(rect);
}

// Callers make sure lastVC is set. It has to run before the next keepArea, which overwrites both
// the saved pixels and FKeptArea.
void TPMXGanttView::putBackArea()
{
    lastVC->restoreArea();
    outlineAreaChanged(FKeptArea);
}

void TPMXGanttView::keepArea(const TRect &rect)
{
    lastVC->saveArea(rect);
    // What the context keeps (it takes a few pixels more on the right),
    // and a pixel round it for a pen that strays.
    FKeptArea = TRect(rect.Left - 1, rect.Top - 1, rect.Right + 11, rect.Bottom + 1);
    outlineAreaChanged(FKeptArea);
}

void TPMXGanttView::showOutlineAgain()
{
    if (outlinedObject && lastVC)
        displayOutline(true);
}

void TPMXGanttView::startOutline(TPMXGanttObject *obj, const TRect &rect, TColor color)
{
    outlinedRect = rect;
    firstOutline = rect;
    outlinedObject = obj;
    // Saved before the frame is drawn; otherwise the frame would be part of the saved pixels and
    // come back with them.
    keepArea(rect);
    lastVC->drawRect(rect, psDot, color);
}

void TPMXGanttView::showOutline(TPMXGanttObject *obj)
{
    if (!lastVC)
        return;
    if (TPMXHaloEntity *h = asDraggingHandle(obj)) {
        startOutline(h, h->getOutline(), clGreen);
        return;
    }
    auto *bar = barOf(obj);
    TPMXGanttDocument *doc = document();
    if (bar && doc) {
        startOutline(bar, grown(bar->getRect(doc->getStartDate()), shiftOutline), clBlack);
        return;
    }
    outlinedObject = nullptr;
}

void TPMXGanttView::displayOutline(bool fromScroll)
{
    // After a scroll or a fresh paint the saved pixels belong to the old picture, and putting them
    // back would spoil the new one.
    if (!fromScroll)
        putBackArea();
    // The whole outline is saved even where a bar's frame is cut to the chart below, so the saved
    // area covers whatever gets drawn.
    keepArea(outlinedRect);
    TRect r = outlinedRect;
    const bool isBar = barOf(outlinedObject) != nullptr;
    if (isBar) {
        // A bar's outline stays inside the chart area.
        if (TPMXGanttDocument *doc = document())
            r.Left = std::max(r.Left, doc->getTreeWidth());
        // An outline wholly over the tree would end up reversed: with a tree width of 100, an
        // outline from 40 to 90 gets Left 100 and Right 90, and the next step folds it to no width
        // at 90.
        r.Right = std::min(r.Right, lastVC->getVisibleArea().Right);
        if (r.Right < r.Left)
            r.Left = r.Right;
    }
    const bool handle = handleOf(outlinedObject) != nullptr;
    TPMXGanttTable *t = table();
    // acceptOutline stands first so that it runs on each display, as it also sets the cursor. A
    // table that snaps bars together shows no refusal, since a drop on a taken place still moves
    // the bar there.
    const bool refused = !acceptOutline() && !(t && t->SnapBarsTogether());
    if (handle)
        lastVC->FillArea(r, refused ? kRefusedHandleFill : kAcceptedHandleFill, bsSolid);
    else
        lastVC->drawRect(r, psDot, refused ? clRed : clBlack);
}

bool TPMXGanttView::moveOutline(int shiftX, int shiftY, bool relative)
{
    if (!outlinedObject || !lastVC)
        return false;
    // The handle works out its own next rectangle from the two values; relative is not passed on
    // to it.
    if (auto *h = handleOf(outlinedObject)) {
        outlinedRect = h->nextOutline(outlinedRect, shiftX, shiftY);
    } else if (relative) {
        outlinedRect = TRect(outlinedRect.Left + shiftX, outlinedRect.Top + shiftY, outlinedRect.Right + shiftX,
                             outlinedRect.Bottom + shiftY);
    } else {
        const int w = outlinedRect.Width(), hgt = outlinedRect.Height();
        outlinedRect = TRect(shiftX, shiftY, shiftX + w, shiftY + hgt);
    }
    displayOutline(false);
    return true;
}

// Changes add up on the current outline, and what the limit cuts off is lost: from 0 to 60, a
// change of -100 gives width 0 and a following +100 gives 100. setOutline measures from
// firstOutline instead, so sizes of -100 and then 0 give 60 again.
bool TPMXGanttView::resizeOutline(int changeX, int changeY, bool &right)
{
    if (!outlinedObject || !lastVC)
        return false;
    if (right)
        outlinedRect.Right = std::max(outlinedRect.Right + changeX, outlinedRect.Left);
    else
        outlinedRect.Left = std::min(outlinedRect.Left + changeX, outlinedRect.Right);
    outlinedRect.Bottom += changeY;
    displayOutline(false);
    return true;
}

bool TPMXGanttView::setOutline(int sizeX, int sizeY, bool &right)
{
    if (!outlinedObject || !lastVC)
        return false;
    TRect r = firstOutline;
    if (right)
        r.Right = std::max(firstOutline.Right + sizeX, firstOutline.Left);
    else
        r.Left = std::min(firstOutline.Left + sizeX, firstOutline.Right);
    r.Top = firstOutline.Top;
    // The outline keeps at least 10 pixels of height: with a first Top of 40 and Bottom of 60, a
    // sizeY of -15 gives 50, not 45.
    r.Bottom = std::max(firstOutline.Top + 10, firstOutline.Bottom + sizeY);
    outlinedRect = r;
    displayOutline(false);
    return true;
}

TRect TPMXGanttView::getOutline() { return grown(outlinedRect, -shiftOutline); }

void TPMXGanttView::restoreOutline() { outlinedRect = firstOutline; }

void TPMXGanttView::hideOutline()
{
    if (!outlinedObject)
        return;
    if (lastVC)
        putBackArea();
    outlinedObject = nullptr;
    // acceptOutline may have left the no-drop cursor behind.
    setScreenCursor(crDefault);
}

bool TPMXGanttView::acceptOutline()
{
    // Handles have no place rule: their drop is theirs to judge.
    if (handleOf(outlinedObject))
        return true;
    TPMXGanttTable *t = table();
    const TPMXChartGrid g = grid();
    if (!t || !g.valid())
        return false;
    auto *bar = barOf(outlinedObject);
    // Adding shiftOutline leads from the outline back to the bar's own corner: with a margin of 2,
    // an outline at 118 stands for a bar at 120.
    const TPMXColRow c1 = getColRow(outlinedRect.Left + shiftOutline, outlinedRect.Top + shiftOutline, false);
    // The end column is read off the corner's x even when the corner lies
    // below the rows, so a bar hanging past the last row still tests the
    // dates it covers.
    const double endCol = g.columnAt(outlinedRect.Right - shiftOutline, FSnapToCell);
    bool accepted = false;
    // A corner above or below the rows is refused without asking any bar.
    if (c1.y >= 0 && c1.y < t->countRows()) {
        const TDateTime start = g.dateOfColumn(c1.x);
        const TDateTime end = g.dateOfColumn(endCol);
        accepted = !placeTaken(*t, start, end, c1.y, bar);
    }
    // The question also sets the cursor, which is how the pointer changes during a drag. Snapping
    // tables leave it alone because their refused places still take the bar.
    if (!t->SnapBarsTogether())
        setScreenCursor(accepted ? crDefault : crNoDrop);
    return accepted;
}

TPMXColRow TPMXGanttView::dropPlace(bool snapToCell) const
{
    return colRowAt(outlinedRect.Left + shiftOutline + 1, outlinedRect.Top + shiftOutline + 1, snapToCell);
}

// Without a bar the view's own setting decides.
bool TPMXGanttView::dropSnaps(const TPMXGanttBar *bar) const
{
    // A kind may land where it is dropped, not on a whole column.
    return FSnapToCell && (!bar || bar->snapsToCell());
}

// Rounding follows the default floating-point mode, halves to even: with columns of 20, both 30
// pixels (1.5) and 50 pixels (2.5) give 2. A bar that does not snap gets 1.5 and 2.5.
double TPMXGanttView::columnsMoved(int pixels, const TPMXGanttBar *bar) const
{
    const TPMXChartGrid g = grid();
    if (g.columnWidth() <= 0)
        return 0.0;
    const double columns = double(pixels) / g.columnWidth();
    return bar && !bar->snapsToCell() ? columns : std::nearbyint(columns);
}

// Needs a bar and a valid grid; hideOutlineAndMove and refusedSnapMove test both before they call.
TDateTime TPMXGanttView::dropStart(TPMXGanttBar *bar, const TPMXColRow &place) const
{
    const TPMXChartGrid g = grid();
    if (FSnapToCell && bar->snapsToCell())
        return g.dateOfColumn(place.x);
    // place.x is not used here because dropPlace reads one pixel inside the corner, which would
    // add 1/20 of a column with columns of 20.
    const double moved = columnsMoved(outlinedRect.Left - firstOutline.Left, bar);
    const TPMXTimeModeObjectIntf *cal = g.calendar();
    // Whole moves go through the calendar's period count, and only a fraction needs RealAdd. A
    // freely placed bar dragged 40 pixels over columns of 20 also takes the first way.
    if (moved == std::trunc(moved))
        return cal->Add(bar->getStartDate(), int(moved));
    return cal->RealAdd(bar->getStartDate(), moved);
}

std::unique_ptr<TPMXOperation> TPMXGanttView::refusedSnapMove()
{
    auto *bar = barOf(outlinedObject);
    TPMXGanttTable *t = table();
    const TPMXChartGrid g = grid();
    if (!bar || !lastVC || !t || !g.valid() || !t->SnapBarsTogether() || acceptOutline())
        return nullptr;
    const TPMXColRow c = dropPlace(dropSnaps(bar));
    // A place can be refused for lying off the table too, and there is no row to snap into then.
    // The row and date are found as in hideOutlineAndMove, so both put the bar in the same place.
    if (c.y < 0 || c.y >= t->countRows())
        return nullptr;
    return pmxops::moveTo(bar, dropStart(bar, c), c.y);
}

std::unique_ptr<TPMXOperation> TPMXGanttView::hideOutlineAndMove()
{
    if (!outlinedObject || !lastVC)
        return nullptr;
    putBackArea();
    if (handleOf(outlinedObject))
        return nullptr;
    std::unique_ptr<TPMXOperation> op;
    auto *bar = barOf(outlinedObject);
    TPMXGanttTable *t = table();
    const TPMXChartGrid g = grid();
    if (bar && t && g.valid()) {
        const TPMXColRow c = dropPlace(dropSnaps(bar));
        const TDateTime start = dropStart(bar, c);
        // The height handed over is the corner's distance from the row's top, at least 0: an
        // outline Top of 98 with a margin of 2 over a row starting at 95 gives 5.
        if (acceptOutline()) {
            // The height inside the row travels with the move, so that undo
            // puts it back. It is the corner's own, not that of the pixel
            // inside it that found the row: a drop along the row keeps it.
            op = pmxops::moveTo(bar, start, c.y, std::max(0, outlinedRect.Top + shiftOutline - t->getRowStartY(c.y)));
        } else if (t->SnapBarsTogether() && c.y >= 0 && c.y < t->countRows()) {
            // Snapping bars together: the bar goes into the row at once and
            // the row is chained; nothing reaches the undo stack, and the
            // performed move is not kept.
            if (std::unique_ptr<TPMXOperation> now = pmxops::moveTo(bar, start, c.y))
                now->perform();
            // Has to follow the move, as the chain is built from the bars standing in the row now
            // and the dropped bar takes its turn by its new start date.
            LeftAlignAllBars(c.y);
        }
    }
    setScreenCursor(crDefault);
    // Cleared only here, because acceptOutline reads it to leave the dragged bar out of the
    // overlap test.
    outlinedObject = nullptr;
    return op;
}

// ---- row drag mark and bar alignment --------------------------------------------------

bool TPMXGanttView::drawRowDragTargetLine(int y, int XFrom, int XTo, bool AInit)
{
    if (!lastVC)
        return false;
    if (!AInit)
        putBackArea();
    // Encloses all that is drawn below: the bar from y to y + 3 and the arrow lines, which reach
    // from y - 4 to y + 6 and 4 pixels left of XFrom.
    outlinedRect = TRect(XFrom - 4, y - 5, XTo, y + 7);
    keepArea(outlinedRect);
    const TColor grey = RGB(77, 77, 77);
    lastVC->FillArea(TRect(XFrom, y, XTo, y + 3), clBlack, bsSolid);
    lastVC->FillArea(TRect(XFrom, y + 1, XTo, y + 2), grey, bsSolid);
    lastVC->setDrawingColor(grey);
    lastVC->setPenStyle(psSolid);
    lastVC->setPenWidth(1);
    const int x0 = XFrom - 4;
    // Three lines come down from above and three come up from below, meeting at XFrom on the bar's
    // three pixel rows.
    lastVC->drawLine(x0, y - 4, XFrom, y);
    lastVC->drawLine(x0, y - 3, XFrom, y + 1);
    lastVC->drawLine(x0, y - 2, XFrom, y + 2);
    lastVC->drawLine(x0, y + 6, XFrom, y + 2);
    lastVC->drawLine(x0, y + 5, XFrom, y + 1);
    lastVC->drawLine(x0, y + 4, XFrom, y);
    return true;
}

void TPMXGanttView::LeftAlignAllBars(int ARow)
{
    // The answered step is dropped at once, but the bars keep their new dates.
    leftAlignAllBarsRecorded(ARow, nullptr);
}

std::unique_ptr<TPMXOperation> TPMXGanttView::leftAlignAllBarsRecorded(int ARow, TPMXDocumentSetup *doc)
{
    TPMXGanttTable *t = table();
    if (!t || ARow < 0 || ARow >= t->countRows())
        return nullptr;
    TPMXGanttRow *row = t->getRow(ARow);
    if (!row)
        return nullptr;
    const TDateTime rowStart = row->StartDate();
    std::vector<TAlignInfo> infos;
    for (int i = 0; i < row->GetBarCount(); ++i) {
        TPMXGanttBar *bar = row->GetBarInRow(i);
        if (bar->isPlaceholder())
            continue;
        const double d = bar->getStartDate() - rowStart;
        // Distances from the mark up are never taken.
        if (d < kTaken)
            infos.push_back(TAlignInfo{i, d});
    }
    // Smallest distance first, the lower index on ties: the order a repeated
    // selection of the minimum gives.
    std::stable_sort(infos.begin(), infos.end(),
                     [](const TAlignInfo &a, const TAlignInfo &b) { return a.distanceToStart < b.distanceToStart; });
    // A single bar has no predecessor to be chained to.
    if (infos.size() < 2)
        return nullptr;
    auto step = std::make_unique<TPMXBarPeriodsOperation>(doc);
    // Each bar reads its predecessor's end after that one was moved, so a shift runs on through
    // the row: if A ends at 3 and B starts at 5, B goes to 3 and C is then set to B's end as it
    // stands. Bars that overlap their predecessor move later in the same way. The stored indices
    // are used between moves, so setStartDate must not reorder the row's list.
    for (std::size_t k = 1; k < infos.size(); ++k) {
        TPMXGanttBar *prev = row->GetBarInRow(infos[k - 1].TagVal);
        TPMXGanttBar *bar = row->GetBarInRow(infos[k].TagVal);
        // A bar that prevents alignment stays put but still serves as predecessor of the next one.
        // A bar already in place is not recorded, so an aligned row gives an empty step and the
        // answer is none.
        if (bar->PreventLeftAlign() || bar->getStartDate() == prev->getEndDate())
            continue;
        // The old period has to be recorded before the start changes, or undo would have nothing
        // to go back to.
        step->recordBefore(bar);
        bar->setStartDate(prev->getEndDate());
        step->recordAfter(bar);
    }
    if (step->empty())
        return nullptr;
    return step;
}

// ---- print ranges ---------------------------------------------------------------------

TRect TPMXGanttView::GetPrintRange()
{
    TRect r(0, 0, 0, 0);
    TPMXGanttDocument *doc = document();
    if (!doc)
        return r;
    TPMXDocumentCalendar *cal = doc->calendar();
    const int treeW = doc->getTreeWidth();
    r.Left = treeW < 1 ? 0 : doc->getVerticalResizePaneSize();
    r.Top = 0;
    int cols = 0;
    // Both ends are widened to period borders so that the first and last periods print in full.
    // With 10 columns of 20 pixels and a tree of 200, Right becomes 400; without a calendar only
    // the tree width remains.
    if (cal)
        cols = cal->Diff(cal->StartOfNextPeriod(doc->getEndDate()), cal->StartOfPreviousPeriod(doc->getStartDate()));
    r.Right = grid().pixelsOf(cols) + treeW;
    r.Bottom = doc->Height();
    if (doc->PrintLegend() && !doc->PrintLegendUnder() && doc->legend()) {
        r.Right += doc->legend()->GetMinWidth();
        r.Bottom = std::max(r.Bottom, doc->legend()->GetHeight());
    }
    return r;
}

TRect TPMXGanttView::GetGraphPrintRange()
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return GetPrintRange();
    const bool under = doc->TimeScaleUnder();
    const bool legend = doc->PrintLegend();
    // GetPrintRange takes these settings from the document, so they are switched there for the
    // call and put back afterwards. A return in between would leave the document changed.
    doc->setTimeScaleUnder(false);
    doc->setPrintLegend(false);
    TRect r = GetPrintRange();
    // Moves Left from the indicator pane to the chart's edge: a pane of 20 and a tree of 200 give
    // 20 + 180 = 200. Without a tree Left stays 0.
    r.Left += std::max(doc->getTreeWidth() - doc->getVerticalResizePaneSize(), 0);
    doc->setTimeScaleUnder(under);
    doc->setPrintLegend(legend);
    return r;
}
