/*
 * Paints the date columns, row bands, grid, date lines and row contents of a Gantt chart, and
 * answers hit tests against the rows it painted. Draw first stores the document, context,
 * calendar, grid and chart area in members, because the column and line helpers read them from
 * there instead of taking them as arguments. Rows are walked by index and columns by calendar
 * period, both cut down to what meets the visible area. locateObject depends on an earlier Draw,
 * since it searches no further than the lastVisible row which that call left behind.
 */
#include "pmxGanttTableDrawer.h"

#include "pmxCalendar.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxVisualContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tarveno;

namespace {


bool treeRowHidden(TPMXDocumentSetup &doc, int i)
{
    // A document without tree rows hides nothing, so visibility then rests on the row alone.
    IPMXTreeRows *tree = doc.treeRows();
    return tree && tree->treeRowHidden(i);
}

bool treeRowColors(TPMXDocumentSetup &doc, int i, TPMXTreeRowColors &colors)
{
    // On false, colors may be left unfilled, so callers test the result before reading it.
    IPMXTreeRows *tree = doc.treeRows();
    return tree && tree->treeRowColors(i, colors);
}

} // namespace

TPMXGanttTableDrawer::TPMXGanttTableDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXGanttTableDrawer::rowShown(TPMXDocumentSetup &doc, int i) const
{
    // The null check lets loops pass an index that has no row. After a true result, callers use
    // getRow(i) without testing it again.
    TPMXGanttRow *row = element()->getRow(i);
    return row && row->IsVisible() && !treeRowHidden(doc, i);
}

int TPMXGanttTableDrawer::firstCandidateRow() const
{
    // A negative index becomes 0, so the result can be used directly as a loop start.
    const int first = element()->GetFirstVisibleRowIndex();
    return first < 0 ? 0 : first;
}

TRect TPMXGanttTableDrawer::columnRect(TDateTime date) const
{
    const int x = Fgrid.periodX(date);
    return TRect(x, tableArea.Top, x + Fgrid.columnWidth(), tableArea.Bottom);
}

int TPMXGanttTableDrawer::firstColumn() const
{
    // One column early: the column holding the edge begins left of it.
    return std::max(0, Fgrid.columnsIn(FFromX - Fgrid.chartLeft()) - 1);
}

template <class Fn>
void TPMXGanttTableDrawer::walkCategories(Fn fn)
{
    const TDateTime endDate = FDoc->getEndDate();
    const int skipped = firstColumn();
    // When columns are skipped, the walk starts at the date of the first useful column; otherwise
    // it starts at the document's start date. The end date itself is still included.
    for (TDateTime d = skipped > 0 ? Fgrid.startOfColumn(skipped) : FDoc->getStartDate(); d <= endDate;) {
        const TRect col = columnRect(d);
        // Columns lie left to right from the start date: the rest is off the area.
        if (col.Left >= tableArea.Right)
            break;
        if (IPMXDateCategory *cat = Fcalendar->matchCategory(d, -1, tmNone))
            if (cat->getVisible())
                fn(d, cat->getColor(), Fcalendar->getDateLabel(d, tmNone));
        // The walk ends if the calendar does not move forward; without this test the same date
        // would repeat forever.
        const TDateTime next = Fcalendar->Next(d);
        if (!(next > d))
            break;
        d = next;
    }
}

void TPMXGanttTableDrawer::emphasizeDay(TDateTime date, TColor color, const QString &)
{
    vc->FillArea(columnRect(date), color, bsSolid);
}

void TPMXGanttTableDrawer::showDayName(TDateTime date, TColor, const QString &name)
{
    // The category colour is ignored here: names are written in white over the column that
    // emphasizeDay filled.
    vc->setFont(QStringLiteral("Arial"), 14, TColor(0xFFFFFF), true, true, false, 0);
    vc->centerTextVertical(columnRect(date), name);
}

void TPMXGanttTableDrawer::showDateExceptionColors()
{
    walkCategories([this](TDateTime d, TColor color, const QString &label) { emphasizeDay(d, color, label); });
}

void TPMXGanttTableDrawer::showDateExceptionNames()
{
    walkCategories([this](TDateTime d, TColor color, const QString &label) { showDayName(d, color, label); });
}

void TPMXGanttTableDrawer::showLines(int from, int count)
{
    TPMXGanttTable *t = element();
    vc->setPenStyle(psSolid);
    vc->setPenWidth(1);
    vc->setDrawingColor(t->GetGridColor());
    // The rows before `from` are hidden or end above it: its start is the
    // sum of their displayed heights.
    int y = t->getRowStartY(from);
    // Here y is the top of row i until its height is added, then its bottom edge, where the line
    // goes. With a start of 100 and heights 20 and 30, lines fall at 120 and 150; a hidden row
    // between them adds neither height nor line.
    for (int i = from; i <= count; ++i) {
        if (y >= tableArea.Bottom)
            break;
        if (!rowShown(*FDoc, i))
            continue;
        y += t->getRow(i)->Height();
        vc->drawLine(tableArea.Left, y, tableArea.Right, y);
    }
    if (t->ShowDateLines()) {
        const int w = Fgrid.columnWidth();
        for (int x = Fgrid.columnX(firstColumn()); x < tableArea.Right; x += w)
            vc->drawLine(x, tableArea.Top, x, tableArea.Bottom);
    }
}

void TPMXGanttTableDrawer::drawDateLine(TDateTime date, TPenStyle style, int width, TColor color,
                                        const QString *caption)
{
    vc->setPenWidth(1);
    vc->setPenStyle(style);
    vc->setDrawingColor(color);
    const int x = Fgrid.edgeX(date);
    // Lines left or right of the chart area are clipped away; skip them.
    const int from = std::max(1, tableArea.Left - x + 1);
    const int to = std::min(width, tableArea.Right - x);
    // A wide line is made of one-pixel lines side by side. With x = 100 and width = 3 they stand
    // at 100, 101 and 102; if the area starts at 102, from becomes 3 and only the last is drawn.
    for (int i = from; i <= to; ++i)
        vc->drawLine(x + i - 1, tableArea.Top, x + i - 1, tableArea.Bottom);
    // Restores the solid style so that later drawing does not inherit this line's pattern.
    vc->setPenStyle(psSolid);
    if (caption && !caption->isEmpty()) {
        vc->setFont(QStringLiteral("Arial"), 7, color, false, false, false, 0);
        vc->centerTextVertical(TRect(x + width, tableArea.Top, x + width + 21, tableArea.Bottom), *caption);
    }
}

bool TPMXGanttTableDrawer::Draw(TPMXVisualContext &context)
{
    TPMXGanttTable *t = element();
    if (!t)
        return false;
    // The bars are drawn as the last changes left them, path included.
    t->settleCriticalPath();
    TPMXDocumentSetup *doc = t->document();
    IPMXCalendar *calendar = doc ? doc->getCalendar() : nullptr;
    // Leaving here keeps the members of the previous Draw, lastVisible included, as they were.
    if (!calendar)
        return false;
    FDoc = doc;
    vc = &context;
    Fcalendar = calendar;
    Fgrid = t->chartGrid(*doc, *calendar);

    // 1-2. The chart area and its background.
    const TRect visible = context.getVisibleArea();
    // The left edge becomes the chart's own, which can lie left of the visible area, while FFromX
    // keeps the visible edge. With a chart left of 300 and a visible left of 1000, fills start at
    // 300 but firstColumn measures from 700 pixels into the chart.
    tableArea = visible;
    tableArea.Left = Fgrid.chartLeft();
    tableArea.Top = std::max(tableArea.Top, doc->GetTableStartY());
    FFromX = std::max(tableArea.Left, visible.Left);
    context.FillArea(tableArea, t->GetBaseColor(), bsSolid);

    // 3. The rows worth walking: from the row above the one at the visible
    // area's top (a printed page starts far down the chart), to the one at
    // its bottom.
    lastVisible = t->firstRowStartingAtOrBelow(visible.Bottom);
    // The maximum also absorbs the step back by one: if the first row reached is 0, the -1 gives
    // way to the candidate row, which is at least 0.
    const int first = std::max(firstCandidateRow(), t->firstRowReaching(visible.Top) - 1);

    // 4. Row colours.
    for (int i = lastVisible; i >= first; --i) {
        TPMXTreeRowColors colors;
        if (!rowShown(*doc, i) || !treeRowColors(*doc, i, colors))
            continue;
        TPMXGanttRow *row = t->getRow(i);
        const TColor c = row->IsGroup() ? colors.groupColor : colors.Color;
        // clNone means no fill, so the table's base colour stays visible.
        if (c == clNone)
            continue;
        const int y = t->getRowStartY(i);
        context.FillArea(TRect(tableArea.Left, y, tableArea.Right, y + row->Height()), c, bsSolid);
    }

    // 5. Date-category colours.
    if (t->ShowDateExceptions())
        showDateExceptionColors();

    // 6. Selected and focused rows (the focused colour covers the selected one).
    for (int i = lastVisible; i >= first; --i) {
        // Selection needs its own pass after the date categories, whose columns fill the full
        // chart height and would cover it.
        if (!rowShown(*doc, i))
            continue;
        TPMXGanttRow *row = t->getRow(i);
        if (!row->selected() && !row->focused())
            continue;
        TPMXTreeRowColors colors;
        if (!treeRowColors(*doc, i, colors))
            continue;
        const int y = t->getRowStartY(i);
        const TRect band(tableArea.Left, y, tableArea.Right, y + row->Height());
        if (row->selected())
            context.FillArea(band, colors.selectedRowColor, bsSolid);
        if (row->focused())
            context.FillArea(band, colors.focusedRowColor, bsSolid);
    }

    // 7-8. Grid and exception names.
    showLines(first, lastVisible);
    // The names need a second walk over the categories, after the grid, so that neither column
    // fills nor grid lines cover the text.
    if (t->ShowDateExceptions())
        showDateExceptionNames();

    // 9-10. Date lines.
    if (TPMXCurrentDateLine *line = t->CurrentDateLine(); line && line->Visible)
        drawDateLine(Now(), line->PenStyle, line->PenWidth, line->Color, nullptr);
    for (TPMXUserDefinedDateLine *line : {t->DateLine(), t->DateLine2()})
        if (line && line->Visible)
            drawDateLine(line->Date, line->PenStyle, line->PenWidth, line->Color, &line->Caption);

    // 11-13. Rows, clipped to the chart area.
    context.SetClipRect(tableArea);
    // All row backgrounds are finished before any row content starts; in a single loop, the
    // background of an upper row could cover bars reaching up from the row below.
    for (int i = lastVisible; i >= first; --i)
        if (rowShown(*doc, i))
            t->getRow(i)->rowDrawer()->DrawBack(context);
    for (int i = lastVisible; i >= first; --i)
        if (rowShown(*doc, i))
            if (TPMXDrawer *d = t->getRow(i)->getDrawer(vtGanttGraph))
                d->Draw(context);

    // 14. The resource-label frame.
    if (t->HightlightRessourceLabels())
        if (TPMXRessourceLabelSelector *sel = t->RessourceLabelSelector())
            if (TPMXDrawer *d = sel->getDrawer(vtGanttGraph))
                d->Draw(context);

    // 15.
    context.ResetClipRect();
    // The context belongs to the caller, so the pointer is dropped; lastVisible stays for
    // locateObject.
    vc = nullptr;
    return true;
}

TPMXGanttObject *TPMXGanttTableDrawer::locateObject(int x, int y)
{
    TPMXGanttTable *t = element();
    if (!t || lastVisible < 0)
        return nullptr;
    TPMXDocumentSetup *doc = t->document();
    if (!doc)
        return nullptr;
    // Rows may have been removed since the last Draw, so the index is capped by the current count.
    // With no rows, last is -1 and the loop does not run.
    const int last = std::min(lastVisible, t->countRows() - 1);
    // The search runs from top to bottom, the reverse of the painting order, so where rows overlap
    // the upper one, painted last, answers first.
    for (int i = firstCandidateRow(); i <= last; ++i) {
        if (!rowShown(*doc, i))
            continue;
        if (TPMXDrawer *d = t->getRow(i)->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    }
    return nullptr;
}
