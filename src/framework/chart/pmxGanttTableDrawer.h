#pragma once

#include "tarveno_export.h"
// The Gantt drawer of the table: paints the chart area of the Gantt view and
// answers which row object lies under a point.
//
// Drawing order: the table's base colour, the row colours, the colours of the
// visible date categories, selected and focused rows, the grid, the names of
// the date exceptions, the current-date line and the two user date lines,
// then (clipped to the chart area) every row's blocked dates, every row with
// its labels and bars, last the highlighted resource-label frame. Rows are
// painted from the last to the first, so where a row's content reaches into
// the row above, the upper row paints over it.
//
// Only what meets the visible area is walked: the rows from the first shown
// row to the first row starting at or below the area's bottom, and the
// date columns from the one at the area's left edge to its right edge (a
// page far along a long chart costs its own columns).
//
// Every table has this drawer as its Gantt drawer.
//
// Tree-row questions (hidden rows, row colours, the selected and focused
// colours) go through the document's IPMXTreeRows; a row that the tree does
// not know gets no row colour and no selection colour.

#include "Canvas.h"
#include "Color.h"
#include "DateTime.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxChartGrid.h"
#include "pmxGanttEntities.h"

#include <cstdint>

class IPMXCalendar;
class TPMXDocumentSetup;
class TPMXGanttTable;
class TPMXVisualContext;

class TARVENO_EXPORT TPMXGanttTableDrawer : public TPMXDrawerOf<TPMXGanttTable> {
public:
    explicit TPMXGanttTableDrawer(TPMXGanttObject *Target = nullptr);

    // False (nothing drawn) when the table is not in a document with a
    // calendar; True otherwise.
    bool Draw(TPMXVisualContext &vc) override;
    // The first object that a shown row's Gantt drawer answers, rows from
    // the first to lastVisible (of the last Draw); none before any Draw.
    TPMXGanttObject *locateObject(int x, int y) override;

    // The drawing context of the current Draw (nullptr outside it).
    TPMXVisualContext *vc = nullptr;
    // The chart area of the current Draw.
    tarveno::TRect tableArea;
    // The document calendar, taken at each Draw.
    IPMXCalendar *Fcalendar = nullptr;
    // The chart grid of the current Draw: date columns and date lines.
    TPMXChartGrid Fgrid;
    // The last row index the last Draw considered (-1: none).
    std::int32_t lastVisible = -1;

protected:
    // Fills the column of `date` over the whole chart area.
    void emphasizeDay(tarveno::TDateTime date, tarveno::TColor color, const QString &name);
    // Writes the label vertically centred in the column of `date`.
    void showDayName(tarveno::TDateTime date, tarveno::TColor color, const QString &name);
    void showDateExceptionColors();
    void showDateExceptionNames();
    // Row lines of rows from .. count, then the column lines.
    void showLines(int from, int count);

private:
    // True when row i is visible and its tree row is not hidden.
    bool rowShown(TPMXDocumentSetup &doc, int i) const;
    // The column of `date`.
    tarveno::TRect columnRect(tarveno::TDateTime date) const;
    // Walks the periods from the start date that meet the chart area and
    // calls fn(date, category colour, label) for each visible category.
    template <class Fn>
    void walkCategories(Fn fn);
    void drawDateLine(tarveno::TDateTime date, tarveno::TPenStyle style, int width, tarveno::TColor color,
                      const QString *caption);
    // The lowest row index worth walking (rows before the first visible
    // row are not shown).
    int firstCandidateRow() const;

    // The first column worth walking: the one at the visible area's left
    // edge, or column 0.
    int firstColumn() const;

    TPMXDocumentSetup *FDoc = nullptr;
    // The visible area's left edge, at least the chart's.
    int FFromX = 0;
};
