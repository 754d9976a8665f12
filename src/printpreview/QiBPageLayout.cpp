#include "QiBPageLayout.h"

#include "Conversions.h"
#include "QiBPrintContext.h"
#include "QiBPrintOptions.h"

#include <algorithm>
#include <cmath>

using namespace tarveno;

namespace {

TRect scaled(const TRect &r, double f)
{
    return TRect(RoundToInt(r.Left * f), RoundToInt(r.Top * f), RoundToInt(r.Right * f), RoundToInt(r.Bottom * f));
}

TPoint sizeOf(const TRect &r)
{
    return TPoint(r.Right - r.Left, r.Bottom - r.Top);
}

// One calendar week per page needs the breaks between time columns, which
// the page-setup dialog turns on with it.
bool columnBreaksOf(const TQiBPrintOptions &o)
{
    return o.ColumnBreak() || o.FitWeeks();
}

int entry(const std::vector<int> &table, int i)
{
    return i >= 0 && i < int(table.size()) ? table[std::size_t(i)] : table.back();
}

// Where the margins put the lines of a page's bands, from the paper's top,
// in one unit (millimetres, or a device's pixels).
struct BandLines {
    double header, title, top, bottom, footerTop, footerBottom;
};

// How high each band's text is, in the same unit; 0 for no text.
struct BandNeeds {
    double header, title, footer;
};

// A band lower than its text would cut the text: the header and the footer
// grow towards the chart from the line nearer the paper's edge, which their
// text never passes; the title, below the header, grows downwards. The chart
// area gives way to every band that holds text, so no text is drawn under
// the chart. The same for any unit, so a page holds as much of the chart on
// a printer as in the preview.
TQiBPageBands stackBands(const BandLines &m, const BandNeeds &n, double least)
{
    TQiBPageBands b;
    b.headerTop = m.header;
    b.headerBottom = n.header > 0 ? std::max(m.title, m.header + n.header) : m.title;
    b.titleTop = n.header > 0 ? std::max(m.title, b.headerBottom) : m.title;
    b.titleBottom = std::max(m.top, b.titleTop);
    if (n.title > 0 && b.titleBottom - b.titleTop < n.title)
        b.titleBottom = b.titleTop + n.title;
    b.footerBottom = m.footerBottom;
    b.footerTop = n.footer > 0 ? std::min(m.footerTop, m.footerBottom - n.footer) : m.footerTop;
    b.chartTop = m.top;
    if (n.header > 0)
        b.chartTop = std::max(b.chartTop, b.headerBottom);
    if (n.title > 0)
        b.chartTop = std::max(b.chartTop, b.titleBottom);
    b.chartBottom = n.footer > 0 ? std::min(m.bottom, b.footerTop) : m.bottom;
    // Bands that leave the chart no room: the chart keeps the least there is.
    b.chartBottom = std::max(b.chartBottom, b.chartTop + least);
    return b;
}

BandLines linesMM(const TQiBBandMargins &m, double hp)
{
    return {double(m.header), double(m.title), double(m.top), hp - m.bottom, hp - std::max(m.bottom, m.footer),
            hp - std::min(m.bottom, m.footer)};
}

} // namespace

TQiBDeviceMetrics QiBScreenMetrics()
{
    // 96 dots an inch: 9600 pixels on 2540 mm.
    TQiBDeviceMetrics m;
    m.HORZRES = m.VERTRES = m.PHYSICALWIDTH = m.PHYSICALHEIGHT = 9600;
    m.HORZSIZE = m.VERTSIZE = 2540;
    return m;
}

TQiBChartMeasures::~TQiBChartMeasures() = default;

TQiBPageLayout TQiBPageLayout::compute(const TQiBPrintOptions &o, const TQiBDeviceMetrics &device, double f,
                                       const TQiBChartMeasures &chart)
{
    using namespace QiBCommonDefs;
    TQiBPageLayout l;
    const bool gantt = chart.isGantt();
    l.FGantt = gantt;
    l.FDevice = device;
    l.FZoomFactor = f;
    l.FGraphRatio = GetGraphRatio(device);
    const TQiBDoublePoint g = l.FGraphRatio;
    const double z = QiBPrintZoomPercent(o) / 100.0;
    l.FPrintZoom = z;

    l.FFullPageSize = MMtoPixels(device, TPoint(o.PageWidth(), o.PageHeight()));
    l.FPageSize = MultPoint(l.FFullPageSize, f);
    l.FGraphSizeNotZoomed = MultPoint(l.FFullPageSize, g);
    l.FGraphSize = DivPoint(l.FGraphSizeNotZoomed, z);

    const int left = MMtoPixelsX(device, o.PageMarginLeft());
    const int right = MMtoPixelsX(device, o.PageWidth() - o.PageMarginRight());
    // The bands in device pixels: the margins' lines, and the text's heights
    // rounded up to whole pixels, so no text is cut.
    const TQiBBandText text = bandText(o, chart);
    auto px = [&](int units) { return g.Y > 0 && units > 0 ? std::ceil(units / g.Y) : 0.0; };
    const BandLines mm = linesMM(bandMargins(o), o.PageHeight());
    auto line = [&](double v) { return double(MMtoPixelsY(device, int(v))); };
    const TQiBPageBands b = stackBands({line(mm.header), line(mm.title), line(mm.top), line(mm.bottom),
                                        line(mm.footerTop), line(mm.footerBottom)},
                                       {px(text.header), px(text.title), px(text.footer)}, 1.0);
    auto band = [&](double top, double bottom) { return TRect(left, int(top), right, int(bottom)); };
    const TRect header = band(b.headerTop, b.headerBottom);
    const TRect title = band(b.titleTop, b.titleBottom);
    const TRect area = band(b.chartTop, b.chartBottom);
    const TRect footer = band(b.footerTop, b.footerBottom);
    l.FHeaderPrintSize = MultPoint(sizeOf(header), g);
    l.FFooterPrintSize = MultPoint(sizeOf(footer), g);
    l.FPageTitlePrintSize = MultPoint(sizeOf(title), g);
    l.FPrintArea = scaled(area, f);
    l.FHeaderPrintArea = scaled(header, f);
    l.FFooterPrintArea = scaled(footer, f);
    l.FPageTitlePrintArea = scaled(title, f);
    l.FPrintAreaSize = sizeOf(l.FPrintArea);

    // The capacity from millimetres, the same on every device.
    const TPoint printable = QiBPrintableSizeMM(o);
    l.FGraphPrintAreaSize = TPoint(std::max(1, RoundToInt(printable.X / z * GRAPH_PXMMRATIO.X)),
                                   std::max(1, RoundToInt(chartHeightMM(o, text) / z * GRAPH_PXMMRATIO.Y)));

    TPoint pageOffset = MMtoPixels(device, TPoint(o.PageOffsetX(), o.PageOffsetY()));
    if (o.BorderShow()) {
        pageOffset.X += g.X > 0 ? RoundToInt(o.BorderSize() * z / g.X) : 0;
        pageOffset.Y += g.Y > 0 ? RoundToInt(o.BorderSize() * z / g.Y) : 0;
    }
    TPoint offset = pageOffset;
    if (o.FitWeeks() && gantt)
        offset.X += MMtoPixelsX(device, o.FitWeeksOffset());
    l.FGraphOffset = TPoint(RoundToInt(offset.X * g.X / z), RoundToInt(offset.Y * g.Y / z));
    l.FGraphPageOffset = TPoint(RoundToInt(pageOffset.X * g.X / z), RoundToInt(pageOffset.Y * g.Y / z));
    l.FOffset = MultPoint(offset, f);
    l.FPageOffset = MultPoint(pageOffset, f);

    const int Bx = l.FGraphPrintAreaSize.X;
    l.FGraphFirstPage = TruncToInt(double(l.FGraphOffset.X + Bx - 1) / Bx) - 1;

    for (int w : o.TableColumnWidths)
        l.FDeviceColumnWidths.push_back(g.X > 0 ? TruncToInt(w * f * z / g.X) : 0);

    l.FRowBreaks = o.PageBreak() && gantt;
    l.FColumnBreaks = columnBreaksOf(o) && gantt;
    if (l.FRowBreaks)
        l.computeRowPaging(chart);
    if (l.FColumnBreaks)
        l.computeColumnPaging(o, chart);
    l.countPages(o, QiBPrintedExtent(o, chart.printRange(), gantt));

    // Paging gives repeated columns room on a Gantt chart only.
    l.FRepeatedWidth = gantt ? l.repeatedColumnsWidth(o) : 0;
    l.FRepeatedOffset = l.FRepeatedWidth > 0 && g.X > 0 ? RoundToInt(l.FRepeatedWidth * f * z / g.X) : 0;
    // No repeated columns, no room kept for them in the frame.
    l.FDisplayColumnsPagesCount = l.FRepeatedOffset > 0 ? std::max(l.FPagesH - l.FGraphFirstPage - 1, 0) : 0;
    l.FPrintRangeLeft = chart.printRange().Left;
    if (gantt && l.FPaged)
        l.placeLegend(chart);
    return l;
}

std::pair<int, int> TQiBPageLayout::chartAcross(int p) const
{
    // As the page painter places page column p: its left edge at chartX of
    // the printed chart, the repeated columns over the left of later ones.
    const int B = FGraphPrintAreaSize.X;
    const int shift = columnBreaks() ? columnShift(p) : 0;
    const int cut = columnBreaks() ? columnCut(p) : 0;
    const int chartX = p * B - shift - std::max(0, p - FGraphFirstPage) * FRepeatedWidth;
    const int left = FPrintRangeLeft + chartX - FGraphOffset.X;
    return {left + (p > FGraphFirstPage ? FRepeatedWidth : 0), left + B - cut};
}

void TQiBPageLayout::placeLegend(const TQiBChartMeasures &chart)
{
    const auto [boxLeft, boxRight] = chart.legendBox();
    if (boxLeft >= boxRight)
        return;
    std::vector<std::pair<int, int>> pages;
    for (int p = 0; p < FPagesH; ++p)
        pages.push_back(chartAcross(p));
    // Every cell lies whole within one page column.
    auto whole = [&](const std::vector<std::pair<int, int>> &cells) {
        return std::all_of(cells.begin(), cells.end(), [&](const std::pair<int, int> &c) {
            return std::any_of(pages.begin(), pages.end(), [&](const std::pair<int, int> &page) {
                return page.first <= c.first && c.second <= page.second;
            });
        });
    };
    if (whole(chart.legendCells(boxLeft, boxRight)))
        return;
    for (const auto &[pageLeft, pageRight] : pages) {
        // The box within the page, its right line and shadow on it.
        const int left = std::max(pageLeft, boxLeft);
        const int right = std::min(pageRight, boxRight) - 1;
        if (right <= left)
            continue;
        const std::vector<std::pair<int, int>> cells = chart.legendCells(left, right);
        if (std::all_of(cells.begin(), cells.end(), [&](const std::pair<int, int> &c) {
                return left <= c.first && c.second <= right + 1;
            })) {
            FLegendAcross = {left, right};
            return;
        }
    }
}

TQiBBandText TQiBPageLayout::bandText(const TQiBPrintOptions &o, const TQiBChartMeasures &chart)
{
    // The band of one page, at 100 %.
    const int width = std::max(1, RoundToInt(QiBPrintableSizeMM(o).X * QiBCommonDefs::GRAPH_PXMMRATIO.X));
    TQiBBandText t;
    t.header = std::max(0, chart.boxTextHeight(true, width));
    t.footer = std::max(0, chart.boxTextHeight(false, width));
    if (o.TitleShow())
        t.title = std::max(0, chart.titleHeight(width));
    return t;
}

TQiBBandMargins TQiBPageLayout::bandMargins(const TQiBPrintOptions &o)
{
    return {o.PageMarginHeader(), o.PageMarginTitle(), o.PageMarginTop(), o.PageMarginBottom(), o.PageMarginFooter()};
}

TQiBPageBands TQiBPageLayout::bandsMM(const TQiBBandMargins &margins, double paperHeight, const TQiBBandText &text)
{
    const double ratio = QiBCommonDefs::GRAPH_PXMMRATIO.Y;
    return stackBands(linesMM(margins, paperHeight), {text.header / ratio, text.title / ratio, text.footer / ratio},
                      0.0);
}

double TQiBPageLayout::chartHeightMM(const TQiBPrintOptions &o, const TQiBBandText &text)
{
    const TQiBBandMargins margins = bandMargins(o);
    const BandLines mm = linesMM(margins, o.PageHeight());
    const TQiBPageBands b = bandsMM(margins, o.PageHeight(), text);
    // What the bands took from the margins' chart area, off the printable
    // height (which is at least 1 mm).
    const double taken = (b.chartTop - mm.top) + (mm.bottom - b.chartBottom);
    return std::max(1.0, QiBPrintableSizeMM(o).Y - std::max(0.0, taken));
}

int TQiBPageLayout::rowShift(int q) const
{
    return entry(FPageSumRowOffsets, q);
}

int TQiBPageLayout::rowCut(int q) const
{
    return q >= 0 && q < int(FPageVClipCuts.size()) ? FPageVClipCuts[std::size_t(q)] : 0;
}

int TQiBPageLayout::columnShift(int p) const
{
    return entry(FPageSumColumnOffsets, p);
}

int TQiBPageLayout::columnCut(int p) const
{
    return p >= 0 && p < int(FPageHClipCuts.size()) ? FPageHClipCuts[std::size_t(p)] : 0;
}

int TQiBPageLayout::repeatedColumnsWidth(const TQiBPrintOptions &o) const
{
    const int dcw = o.DisplayColumnsWidth();
    // Repeated columns as wide as a page leave no room for the chart: they
    // are not repeated (as page drawing does).
    return dcw > 0 && dcw < FGraphPrintAreaSize.X ? dcw : 0;
}

void TQiBPageLayout::computeRowPaging(const TQiBChartMeasures &chart)
{
    if (!chart.hasTable())
        return;
    const int By = FGraphPrintAreaSize.Y;
    const int count = chart.rowCount();
    // Rows are passed in order: one row-start lookup a row.
    int nextStart = chart.rowStart(0);
    int heightRow = -1, height = 0;
    auto rowHeight = [&](int r) {
        if (r != heightRow) {
            const int start = r == heightRow + 1 && heightRow >= 0 ? nextStart : chart.rowStart(r);
            nextStart = chart.rowStart(r + 1);
            height = nextStart - start;
            heightRow = r;
        }
        return height;
    };
    const int H = chart.rowStart(count) - chart.rowStart(0);
    const TRect printRange = chart.printRange();
    const TRect graphRange = chart.graphPrintRange();
    int rest = H;
    int row = 0;
    int shift = 0;
    int O = graphRange.Height() + FGraphOffset.Y;
    while (O > 0) {
        O -= By;
        if (O <= 0) {
            // Below the rows: time scales under the chart, legend.
            O += printRange.Height() - graphRange.Height();
            while (O > 0) {
                O -= By;
                FPageSumRowOffsets.push_back(shift);
                FPageVClipCuts.push_back(0);
            }
            break;
        }
        int cut = 0;
        if (O < H) {
            while (row < count && rest - rowHeight(row) >= O) {
                rest -= rowHeight(row);
                ++row;
            }
            cut = rest - O;
            if (cut >= By && row < count) {
                // A row taller than a page: the rest of it is not printed.
                cut -= rowHeight(row);
                rest -= rowHeight(row);
                ++row;
            }
            shift += cut;
            O += cut;
        }
        FPageVClipCuts.back() = std::max(cut, 0);
        FPageSumRowOffsets.push_back(shift);
        FPageVClipCuts.push_back(0);
    }
}

void TQiBPageLayout::computeColumnPaging(const TQiBPrintOptions &o, const TQiBChartMeasures &chart)
{
    if (!chart.hasTable())
        return;
    const int Bx = FGraphPrintAreaSize.X;
    const int dcw = repeatedColumnsWidth(o);
    const int cw = std::max(1, chart.columnWidth());
    const TRect printRange = chart.printRange();
    const TRect graphRange = chart.graphPrintRange();
    const int G = graphRange.Width();
    int TW = 0;
    std::vector<int> cols;
    if (o.PrintTable()) {
        // The table as the view prints it: from the first column's left
        // grid line, the columns side by side, each sharing its right grid
        // line with the next (TableColumnWidths are the steps between them),
        // then the last line and the tree's grip up to the chart.
        TW = std::max(0, graphRange.Left - printRange.Left);
        int sum = 0;
        for (int w : o.TableColumnWidths) {
            const int c = std::clamp(w, 0, std::max(0, TW - sum));
            cols.push_back(c);
            sum += c;
        }
    }
    const int ncols = int(cols.size());
    int P = G + FGraphOffset.X + TW;
    int i = 0, shift = 0, col = 0, used = 0;
    while (P > 0) {
        // With one week per page the chart is placed to begin just before a
        // page's edge, and the column break moves that sliver of its first
        // day on: the page it then begins on counts as a later page, which
        // carries the repeated columns and seven days like the rest.
        if (P > G || (P == G && !(o.FitWeeks() && i > 0)))
            FGraphFirstPage = i;
        const int step = i > FGraphFirstPage ? Bx - dcw : Bx;
        P -= step;
        if (P <= 0)
            break;
        int cut = 0;
        if (P < G) {
            cut = (G - P) % cw;
            if (cut >= Bx)
                cut -= cw;
        } else if (P < G + TW) {
            cut = G + TW - P - used;
            if (col < ncols && cut <= cols[std::size_t(col)]) {
                // The column alone is wider than the page: its rest is not
                // printed.
                cut -= cols[std::size_t(col)];
                used += cols[std::size_t(col)];
                ++col;
            } else {
                while (col < ncols && cut > cols[std::size_t(col)]) {
                    cut -= cols[std::size_t(col)];
                    used += cols[std::size_t(col)];
                    ++col;
                }
                // Past the last column (the columns' widths fall a little
                // short of the table's): nothing to move.
                if (col >= ncols)
                    cut = 0;
            }
        }
        // A page must make progress, or paging would never end.
        if (cut >= step)
            cut = 0;
        shift += cut;
        P += cut;
        FPageHClipCuts.back() = std::max(cut, 0);
        FPageSumColumnOffsets.push_back(shift);
        FPageHClipCuts.push_back(0);
        ++i;
    }
}

void TQiBPageLayout::countPages(const TQiBPrintOptions &o, const TPoint &printedExtent)
{
    FPrintedExtent = printedExtent;
    TPoint r = printedExtent;
    const int Bx = std::max(1, FGraphPrintAreaSize.X);
    const int By = std::max(1, FGraphPrintAreaSize.Y);
    FPaged = true;
    if (o.FitToPage()) {
        // The fitted zoom makes the chart as large as the page, to a unit.
        // At the smallest zoom a tall or wide chart is still larger: it then
        // takes as many pages as it needs, and nothing of it is cut off.
        if (r.X <= Bx + 1 && r.Y <= By + 1) {
            FPaged = false;
            FPagesH = FPagesV = 1;
            return;
        }
    }
    const bool gantt = o.GraphKind() == qibgkGantt && FGantt;
    const int dcw = repeatedColumnsWidth(o);
    if (dcw <= 0 || !gantt) {
        if (columnBreaksOf(o) && gantt)
            r.X += FPageSumColumnOffsets.back();
        FPagesH = (r.X + Bx - 1) / Bx;
    } else {
        const int w = Bx - dcw;
        FPagesH = (r.X + w - Bx * (FGraphFirstPage + 1) - 1) / w + FGraphFirstPage + 1;
        if (columnBreaksOf(o)) {
            while (FPagesH >= 1 && int(FPageSumColumnOffsets.size()) >= FPagesH
                   && FPagesH * Bx < FPageSumColumnOffsets[std::size_t(FPagesH - 1)] + r.X
                                         + (FPagesH - FGraphFirstPage - 1) * dcw)
                ++FPagesH;
        }
    }
    if (o.PageBreak() && FGantt)
        r.Y += FPageSumRowOffsets.back();
    FPagesV = (r.Y + By - 1) / By;
    FPagesH = std::max(FPagesH, 1);
    FPagesV = std::max(FPagesV, 1);
}
