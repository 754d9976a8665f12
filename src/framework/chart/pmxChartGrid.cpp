/*
 * Converts between dates, columns and pixels by letting the calendar count periods from the start
 * date and scaling them by the column width. edgeX and cutX share offsetOf and differ in rounding,
 * while dateAt goes back through columnAt and dateOfColumn. Results in pixels are summed as
 * doubles and limited by pixels() before they become int.
 */
#include "pmxChartGrid.h"

#include "Conversions.h"
#include "pmxCalendar.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tarveno;

namespace {

constexpr double kPixelLimit = double(std::numeric_limits<int>::max() / 4);

// A whole number of pixels as an int: NaN counts 0, far-off values stop at
// the limit.
int pixels(double v)
{
    // Tested first because clamp would pass NaN through, and converting NaN to int is undefined.
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -kPixelLimit, kPixelLimit));
}


} // namespace

TPMXChartGrid::TPMXChartGrid(int chartLeft, int columnWidth, TDateTime startDate,
                             const TPMXTimeModeObjectIntf *calendar)
    : FChartLeft(chartLeft), FColumnWidth(columnWidth), FStartDate(startDate), FCalendar(calendar)
{
}

TPMXChartGrid TPMXChartGrid::startingAt(TDateTime startDate) const
{
    TPMXChartGrid g = *this;
    g.FStartDate = startDate;
    return g;
}

double TPMXChartGrid::columnOf(TDateTime date) const
{
    return FCalendar->RealDiff(date, FStartDate);
}

double TPMXChartGrid::offsetOf(TDateTime date) const
{
    return FColumnWidth * columnOf(date);
}

double TPMXChartGrid::widthOf(TDateTime from, TDateTime to) const
{
    return FColumnWidth * FCalendar->RealDiff(to, from);
}

int TPMXChartGrid::edgeX(TDateTime date) const
{
    return pixels(double(FChartLeft) + RoundToInt(offsetOf(date)));
}

TPMXPixelSpan TPMXChartGrid::spanOf(TDateTime from, TDateTime to) const
{
    TPMXPixelSpan s;
    s.Left = edgeX(from);
    // With chartLeft 0, a start at 10.4 and a width of 10.4 give 10 and 20; rounding the end,
    // 20.8, by itself would give 21.
    s.Right = pixels(double(s.Left) + RoundToInt(widthOf(from, to)));
    return s;
}

int TPMXChartGrid::cutX(TDateTime date) const
{
    // Cut before chartLeft is added: an offset of -3.7 lands at chartLeft - 3, where edgeX gives
    // chartLeft - 4.
    return pixels(double(FChartLeft) + TruncToInt(offsetOf(date)));
}

int TPMXChartGrid::periodX(TDateTime date) const
{
    return pixels(double(FChartLeft) + double(FCalendar->Diff(date, FStartDate)) * FColumnWidth);
}

int TPMXChartGrid::columnX(int column) const
{
    return pixels(double(FChartLeft) + double(column) * FColumnWidth);
}

int TPMXChartGrid::pixelsOf(int columns) const
{
    return pixels(double(columns) * FColumnWidth);
}

int TPMXChartGrid::columnsIn(int width) const
{
    return FColumnWidth > 0 ? width / FColumnWidth : 0;
}

double TPMXChartGrid::columnAt(int x, bool snap) const
{
    const double col = double(x - FChartLeft) / FColumnWidth;
    // Halves go to even under the default rounding mode: 2.5 becomes 2, 3.5 becomes 4.
    return snap ? std::nearbyint(col) : col;
}

TDateTime TPMXChartGrid::dateOfColumn(double column) const
{
    return FCalendar->RealAdd(FStartDate, column);
}

TDateTime TPMXChartGrid::startOfColumn(int column) const
{
    return FCalendar->Add(FStartDate, column);
}

TDateTime TPMXChartGrid::dateAt(int x) const
{
    return dateOfColumn(columnAt(x));
}
