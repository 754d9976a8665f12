/*
 * Derives the dates of a group row's bar from the rows below it and draws that bar. UpdateRange
 * asks the tree how far the group reaches, joins the date ranges of those rows and reports a
 * change only when the result differs. FEndRow and FHasDates, set there, steer the overlap test,
 * the child list and the drawer, so they are only as current as the last UpdateRange. The drawer
 * uses two rectangles: the whole group for the highlight, and the summary row's own band for the
 * body and for hits.
 */
#include "pmxSummaryBar.h"

#include <algorithm>

#include "pmxCalendar.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTextualHalo.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXSummaryBarPersistence)

// ---------------------------------------------------------------------------
// TPMXSummaryBar

PMX_PUBLISHED(TPMXSummaryBar, TPMXGanttBar,
              pmxProperty("rdOnly", &TPMXSummaryBar::rdOnly, &TPMXSummaryBar::setRdOnly),
              pmxProperty("Color", &TPMXSummaryBar::Color, &TPMXSummaryBar::setColor))

TPMXSummaryBar::TPMXSummaryBar() : TPMXGanttBar(0.0, 0.0, 0)
{
    setDrawer(std::make_unique<TPMXSummaryBarDrawer>(this));
    setPersistence(std::make_unique<TPMXSummaryBarPersistence>());
    FColor = clBlack;
}

// The arguments are left unnamed because the range comes from the rows below.
TPMXSummaryBar::TPMXSummaryBar(TDateTime, TDateTime, int) : TPMXSummaryBar() {}

TPMXSummaryBar::~TPMXSummaryBar() = default;

void TPMXSummaryBar::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXSummaryBarPersistence::typeId());
    ds.setBoolProperty(objID, QStringLiteral("read only"), FReadOnly);
}

bool TPMXSummaryBar::Resize(double, int, bool)
{
    return true;
}

bool TPMXSummaryBar::inRow(int row)
{
    return row == FRow;
}

bool TPMXSummaryBar::overlap(TDateTime startDate, TDateTime endDate, int row, TPMXGanttBar *candidate)
{
    TPMXDocumentSetup *doc = document();
    const bool barsOnSummaryRows = doc && doc->events().canCreateBarsOnSummaryRows();
    if (!candidate || !barsOnSummaryRows)
        return row == FRow;
    // Start and end of an empty group are 0 and are no dates, so baseOverlap may only see them
    // when FHasDates is set.
    if (FHasDates)
        return baseOverlap(startDate, endDate, row);
    return false;
}

bool TPMXSummaryBar::acceptConnections()
{
    TPMXGanttTable *t = table();
    return t && t->SummaryBarConnectable();
}

void TPMXSummaryBar::UpdateRange()
{
    // Taken before the call, since updateRangeFromRows first sets both dates to 0. Comparing
    // afterwards hides that passing state from whoever listens for date changes.
    const TDateTime wasStart = FstartDate, wasEnd = FendDate;
    updateRangeFromRows();
    // Most refreshes leave a summary bar where it was.
    if (FstartDate != wasStart || FendDate != wasEnd)
        noteDatesChanged();
}

void TPMXSummaryBar::updateRangeFromRows()
{
    FstartDate = 0.0;
    FendDate = 0.0;
    FHasDates = false;
    const int r0 = getRow();
    TPMXDocumentSetup *doc = document();
    IPMXTreeRows *tree = doc ? doc->treeRows() : nullptr;
    // No tree, or a row the tree does not know: no rows below (-1).
    const int descendants = tree ? tree->treeRowDescendants(r0) : -1;
    // In row 5 with 3 descendants this is 8, and rows 6 to 8 are read. With -1 it is 4, so the
    // loop below does not run.
    FEndRow = r0 + descendants;
    TPMXGanttTable *t = table();
    if (!t)
        return;
    // Keeps the loop inside the table when the tree reports more rows than the table has.
    const int last = std::min(int(FEndRow), t->countRows() - 1);
    for (int r = FRow + 1; r <= last; ++r) {
        TPMXGanttRow *row = t->getRow(r);
        if (!row)
            continue;
        TDateTime s = 0.0, e = 0.0;
        if (row->summarizedRange(s, e)) {
            // The first range found is taken as it is. Without the FHasDates test the start would
            // stay at 0, as ordinary dates are not below it.
            if (!FHasDates || s < FstartDate)
                FstartDate = s;
            if (!FHasDates || e > FendDate)
                FendDate = e;
            FHasDates = true;
        }
        // The table refreshes from the last row up, so a nested group's
        // summary bar (counted in its row's dates just now) already spans
        // the rows of its group: skip them. This keeps a refresh of the
        // whole table linear in the rows, however deep the tree.
        for (TPMXGanttBar *b : row->BarList())
            if (b->lastSpannedRow() > r && b->storedRow() == r) {
                // A nested group in row 6 that reaches row 8 sets r to 8, and the loop's ++r goes
                // on with row 9. The limit to last stops a nested bar from leading past this
                // group.
                r = std::min(b->lastSpannedRow(), last);
                break;
            }
    }
}

std::vector<TPMXGanttBar *> TPMXSummaryBar::getChildList()
{
    // Uses the end row of the last UpdateRange; the tree is not asked again.
    TPMXGanttTable *t = table();
    return t ? t->allBarsIn(GetStartRow(), FEndRow) : std::vector<TPMXGanttBar *>{};
}

// ---------------------------------------------------------------------------
// TPMXSummaryBarDrawer

TPMXSummaryBarDrawer::TPMXSummaryBarDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

TRect TPMXSummaryBarDrawer::getRect(TDateTime relativeStart)
{
    TRect r = TPMXGanttBarDrawer::getRect(relativeStart);
    TPMXSummaryBar *s = element();
    TPMXGanttTable *t = s ? s->table() : nullptr;
    if (!s || !t)
        return r;
    // A group the tree does not know reaches no row below its own.
    const int endRow = std::max(int(s->FEndRow), s->getRow());
    TPMXGanttRow *last = t->getRow(endRow);
    // When the table has no such row, only its start position counts and no height is added.
    r.Bottom = t->getRowStartY(endRow) + (last ? last->GetVisibleHeight() : 0);
    return r;
}

void TPMXSummaryBarDrawer::highlight(TPMXVisualContext &vc, const TRect &rect)
{
    // The base part comes first, so the white hatching lies over it.
    TPMXGanttBarDrawer::highlight(vc, rect);
    if (highlightedMode)
        vc.FillArea(rect, clWhite, bsDiagCross);
}

bool TPMXSummaryBarDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXSummaryBar *s = element();
    TPMXGanttRow *row = s ? s->parentRow() : nullptr;
    TPMXDocumentSetup *doc = s ? s->document() : nullptr;
    if (!row || !doc || !s->table() || !s->calendar()) {
        clearLastRect();
        return false;
    }
    const TDateTime D = doc->getStartDate();
    const TDateTime E = doc->getEndDate();
    // A group without dates draws nothing, wherever the chart starts.
    if (!s->hasDates() || s->getEndDate() < D || s->getStartDate() > E || !row->IsVisible()) {
        clearLastRect();
        return false;
    }

    // Painted before the body and the triangles, which would otherwise disappear under the
    // hatching.
    highlight(vc, getRect(D));

    // Only the summary row's own band can be hit.
    const TRect B = TPMXGanttBarDrawer::getRect(D);
    lastRect = B;

    TRect body = B;
    // A quarter of the band, at most 6 pixels: a band from 100 to 120 gives a body down to 105,
    // one from 100 to 140 stops at 106.
    body.Bottom = std::min(B.Top + (B.Bottom - B.Top) / 4, B.Top + 6);
    vc.FillArea(body, s->FColor, bsSolid);
    if (s->focused())
        vc.FillArea(body, TColor(0xFFFFFF), bsDiagCross);

    // Twice the body height, so that the end triangles reach below the body: a body of 5 pixels
    // gives triangles 10 wide and 10 high.
    const int size = 2 * (body.Bottom - body.Top);
    vc.drawPolygon(TPointArray{TPoint(B.Left, B.Top), TPoint(B.Left, B.Top + size), TPoint(B.Left + size, B.Top)},
                   s->FColor);
    vc.drawPolygon(
        TPointArray{TPoint(B.Right, B.Top), TPoint(B.Right, B.Top + size), TPoint(B.Right - size, B.Top)},
        s->FColor);

    if (TPMXTextHalo *halo = s->textHalo())
        if (TPMXDrawer *hd = halo->getDrawer(vtGanttGraph))
            hd->Draw(vc);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXSummaryBarPersistence

std::unique_ptr<TPMXGanttObject> TPMXSummaryBarPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                   TPMXEntityFactory &)
{
    auto s = std::make_unique<TPMXSummaryBar>();
    // Nothing else is read: the colour stays as constructed, and the range waits for the next
    // UpdateRange.
    s->FReadOnly = ds.readBool(objID, QStringLiteral("read only"), false);
    return s;
}
