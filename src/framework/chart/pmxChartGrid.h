#pragma once

#include "tarveno_export.h"
// The chart grid: where a date lies on the pixels of the Gantt chart, and
// which date or column lies under a pixel. The chart area begins at
// chartLeft (the document's getColStartX(0), the tree width); each column is
// columnWidth pixels wide and stands for one period of the calendar's time
// mode; column 0 begins at startDate, the first date shown. Columns are
// counted with the calendar's RealDiff (fractional periods) and turned back
// into dates with its RealAdd.
//
// Every drawer, hit test, view and the controller converts between dates
// and chart pixels here, and each rounding a caller needs has its own name:
//   edgeX      a date as the pixel line nearest to it: a bar's left edge, a
//              date line, the first label of a time scale;
//   spanOf     a period as a bar draws it: the left edge of its start, and
//              its right edge that far on by its own length rounded, so
//              that equal periods have equal widths wherever they lie;
//   cutX       a date cut toward zero onto a pixel: the body and the
//              working-time slices inside a task bar;
//   periodX    the left edge of the whole period a date falls in (the
//              columns of the date categories);
//   columnAt   the fractional column under a pixel, or with `snap` the
//              nearest whole one (halves to even);
//   dateAt     the date under a pixel.
// "Nearest" always takes halves to the even neighbour. Pixel results are
// kept within +/- INT_MAX / 4, so that a far-off date neither overflows nor
// wraps back onto the canvas: such a date is off every canvas.
//
// A grid is a small value, built from the plan for one draw or one gesture
// (by the plan's Gantt table: TPMXGanttTable::chartGrid, pmxChartGridOf)
// and not kept: it copies the chart's left edge, the column width and the
// start date, and points to the calendar (not owned), so it no longer
// answers for the chart once any of them changes.
//
// A grid without columns (no table) answers 0 from pixelsOf and columnsIn;
// columnAt needs a column width, and the conversions that read the
// calendar need valid().

#include "DateTime.h"

class TPMXTimeModeObjectIntf;

// A horizontal stretch of pixels, Right exclusive.
struct TARVENO_EXPORT TPMXPixelSpan {
    int Left = 0;
    int Right = 0;
};

class TARVENO_EXPORT TPMXChartGrid {
public:
    // No chart: left edge 0, no columns, no calendar.
    TPMXChartGrid() = default;
    TPMXChartGrid(int chartLeft, int columnWidth, tarveno::TDateTime startDate, const TPMXTimeModeObjectIntf *calendar);

    // This grid with another first date (a bar's rectangle for a chart
    // that starts elsewhere).
    TPMXChartGrid startingAt(tarveno::TDateTime startDate) const;

    // A column width and a calendar: every conversion can be asked.
    bool valid() const { return FColumnWidth > 0 && FCalendar != nullptr; }
    int chartLeft() const { return FChartLeft; }
    int columnWidth() const { return FColumnWidth; }
    tarveno::TDateTime startDate() const { return FStartDate; }
    const TPMXTimeModeObjectIntf *calendar() const { return FCalendar; }

    // ---- dates to pixels (need valid()) -------------------------------------
    // Columns from the start date to `date`, fractional, negative before it.
    double columnOf(tarveno::TDateTime date) const;
    // columnWidth * columnOf(date): pixels from chartLeft, unrounded.
    double offsetOf(tarveno::TDateTime date) const;
    // columnWidth * the periods from `from` to `to`: pixels, unrounded.
    double widthOf(tarveno::TDateTime from, tarveno::TDateTime to) const;
    // chartLeft + RoundToInt(offsetOf(date)).
    int edgeX(tarveno::TDateTime date) const;
    // Left = edgeX(from), Right = Left + RoundToInt(widthOf(from, to)).
    TPMXPixelSpan spanOf(tarveno::TDateTime from, tarveno::TDateTime to) const;
    // chartLeft + offsetOf(date) cut toward zero.
    int cutX(tarveno::TDateTime date) const;
    // chartLeft + the whole periods from the start date to `date` (the
    // calendar's Diff) * columnWidth.
    int periodX(tarveno::TDateTime date) const;

    // ---- columns and pixels ---------------------------------------------------
    // chartLeft + column * columnWidth.
    int columnX(int column) const;
    // columns * columnWidth.
    int pixelsOf(int columns) const;
    // The whole columns in `pixels` (div, toward zero); 0 without columns.
    int columnsIn(int pixels) const;
    // (x - chartLeft) / columnWidth, fractional; with `snap` the nearest
    // whole column. Needs a column width.
    double columnAt(int x, bool snap = false) const;

    // ---- pixels to dates (need valid()) ---------------------------------------
    // The calendar's RealAdd(startDate, column).
    tarveno::TDateTime dateOfColumn(double column) const;
    // The start of whole column `column`: the calendar's Add(startDate,
    // column).
    tarveno::TDateTime startOfColumn(int column) const;
    // dateOfColumn(columnAt(x)).
    tarveno::TDateTime dateAt(int x) const;

private:
    int FChartLeft = 0;
    int FColumnWidth = 0;
    tarveno::TDateTime FStartDate = 0.0;
    const TPMXTimeModeObjectIntf *FCalendar = nullptr;
};
