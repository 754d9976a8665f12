#pragma once

#include "tarveno_export.h"
// The pages of a printed chart as a value: where the bands of a page lie
// (header, title, chart area, footer), how many pages go across and down,
// and the paging tables that say which rows and which table and time
// columns each page row and page column shows. Computed from the print
// options, a device's metrics and the chart's measures alone: no painter,
// no widget, no plan. The page painter (QiBPagePainter) draws its pages; the
// page engine (QiBGraphPreview) computes one for each span.
//
// UNITS. The chart draws in chart units, 3.2 a millimetre on paper at
// 100 % zoom. Paper measures are whole millimetres. A device has its pixels
// per millimetre (QiBCommonDefs); "tp" below are target pixels: device
// pixels times the zoom factor f.
//
// PAGES are numbered from 1, row by row: page n lies in page column
// (n - 1) mod PagesH and page row (n - 1) div PagesH.
//
// PAGING TABLES (chart units, one entry a page row or column and one more):
// PageSumRowOffsets[q] is how far the content of page row q is moved up so
// that no table row straddles a break, PageVClipCuts[q] how much is cut off
// the bottom of its chart area; PageSumColumnOffsets and PageHClipCuts do
// the same across for table and time columns. Without breaks each is {0}.

#include "Geometry.h"
#include "QiBCommonDefs.h"

#include <utility>
#include <vector>

class TQiBPrintOptions;

// The metrics of the screen the preview is shown on: 96 pixels an inch.
TARVENO_EXPORT TQiBDeviceMetrics QiBScreenMetrics();

// What the page layout needs to know of the chart being printed, in chart
// units. The print-preview component answers for its current view; a test
// answers with numbers.
class TARVENO_EXPORT TQiBChartMeasures {
public:
    virtual ~TQiBChartMeasures();
    // The view is a Gantt view: its table's rows and columns can be kept
    // whole by page breaks.
    virtual bool isGantt() const = 0;
    // The view's whole print range, and the part of it the chart takes (the
    // table lies to its left); empty without a view.
    virtual tarveno::TRect printRange() const = 0;
    virtual tarveno::TRect graphPrintRange() const = 0;
    // There is a view and a table whose rows and columns can be asked.
    virtual bool hasTable() const = 0;
    virtual int rowCount() const = 0;
    // Where a row starts; rowStart(rowCount()) is where the last one ends.
    // Asked in rising order, a row at a time.
    virtual int rowStart(int row) const = 0;
    // The width of one time column.
    virtual int columnWidth() const = 0;
    // The height of the tallest text of the header's (or footer's) boxes,
    // each word-wrapped at its third of a band `width` wide, both at 100 %;
    // 0 when no box holds a text.
    virtual int boxTextHeight(bool header, int width) const = 0;
    // The height of the page title's text word-wrapped at `width`, both at
    // 100 %; 0 when the title holds no text.
    virtual int titleHeight(int width) const = 0;
    // The legend the chart prints under itself, across in the print range's
    // units: the box the chart draws it in (left, right; equal without such
    // a legend), and its cells' left and right edges (their frames' lines
    // at the left included) when it is drawn in the box from `left` to
    // `right` instead.
    virtual std::pair<int, int> legendBox() const = 0;
    virtual std::vector<std::pair<int, int>> legendCells(int left, int right) const = 0;
};

// How high the header's, the footer's and the title's text is, chart units
// at 100 % (0 for a band without text, or a title that is not printed).
struct TQiBBandText {
    int header = 0;
    int footer = 0;
    int title = 0;
};

// The margins that place a page's bands, millimetres from the paper's
// edges (the print options' PageMarginHeader, Title, Top, Bottom, Footer).
struct TQiBBandMargins {
    int header = 0;
    int title = 0;
    int top = 0;
    int bottom = 0;
    int footer = 0;
};

// The bands of a page from the top down, in millimetres from the paper's
// top edge (TQiBPageLayout::bandsMM).
struct TQiBPageBands {
    double headerTop = 0, headerBottom = 0;
    double titleTop = 0, titleBottom = 0;
    double chartTop = 0, chartBottom = 0;
    double footerTop = 0, footerBottom = 0;
};

class TARVENO_EXPORT TQiBPageLayout {
public:
    // No pages.
    TQiBPageLayout() = default;

    // The layout of the chart's pages on a device at zoom factor f (1.0 on
    // a printer). Zoom and printable area out of range are used clamped
    // (and logged, QiBPrintZoomPercent, QiBPrintableSizeMM).
    static TQiBPageLayout compute(const TQiBPrintOptions &options, const TQiBDeviceMetrics &device, double f,
                                  const TQiBChartMeasures &chart);

    // The height of the chart area in millimetres, on any device: the
    // printable height (at least 1 mm, QiBPrintableSizeMM) less what the
    // header, the title and the footer take of it where their text needs
    // more room than their margins give (see PrintArea). Fitting the chart
    // to a page fits it into this height; a page holds this much of it.
    static double chartHeightMM(const TQiBPrintOptions &options, const TQiBBandText &text);
    // The chart's band text: its boxes' and its title's (when printed),
    // wrapped at the width of one page's band.
    static TQiBBandText bandText(const TQiBPrintOptions &options, const TQiBChartMeasures &chart);
    // Where the bands lie on paper `paperHeight` millimetres high, with
    // the margins and text heights given (see PrintArea).
    static TQiBPageBands bandsMM(const TQiBBandMargins &margins, double paperHeight, const TQiBBandText &text);
    // The options' margins for bandsMM.
    static TQiBBandMargins bandMargins(const TQiBPrintOptions &options);

    // Counts the pages again from the options and the chart's printed
    // extent (QiBPrintedExtent): one page when the options fit the chart to
    // a page and it fits there (the fitted zoom is at least the smallest);
    // otherwise as many pages across and down as the chart takes at the
    // print zoom.
    void countPages(const TQiBPrintOptions &options, const tarveno::TPoint &printedExtent);

    int PagesH() const { return FPagesH; }
    int PagesV() const { return FPagesV; }
    int pagesCount() const { return FPagesH * FPagesV; }
    // The chart is split into pages (false: fitted onto one page).
    bool paged() const { return FPaged; }
    // The page column and page row of page n (from 1).
    int pageColumn(int n) const { return FPagesH > 0 ? (n - 1) % FPagesH : 0; }
    int pageRow(int n) const { return FPagesH > 0 ? (n - 1) / FPagesH : 0; }

    const TQiBDeviceMetrics &device() const { return FDevice; }
    // f, z (the print zoom as a fraction) and g (chart units per device
    // pixel at 100 %).
    double zoomFactor() const { return FZoomFactor; }
    double PrintZoom() const { return FPrintZoom; }
    const TQiBDoublePoint &graphRatio() const { return FGraphRatio; }

    // The paper in device pixels, in tp, in chart units at the print zoom
    // and at 100 %.
    const tarveno::TPoint &FullPageSize() const { return FFullPageSize; }
    const tarveno::TPoint &PageSize() const { return FPageSize; }
    const tarveno::TPoint &GraphSize() const { return FGraphSize; }
    const tarveno::TPoint &GraphSizeNotZoomed() const { return FGraphSizeNotZoomed; }
    // A page's capacity in chart units at the print zoom: the printable
    // area (its height that of chartHeightMM), at least 1 each way. Page
    // column p begins p capacities across the printed chart, less what the
    // column breaks moved on and the room the repeated columns took; page
    // row q begins q capacities down, less what the row breaks moved on.
    const tarveno::TPoint &GraphPrintAreaSize() const { return FGraphPrintAreaSize; }

    // The bands in tp, and the sizes of header, footer and title in chart
    // units at 100 %. The header band lies between the header and title
    // margins' lines, the footer band between the footer and bottom
    // margins' lines, from the one nearer the paper's edge; each is at least
    // as high as its tallest box's wrapped text and grows towards the chart
    // for it, never past that line towards the paper's edge (a printer may
    // not print there). The title band lies below the header band and is at
    // least as high as the printed title's text (grown downwards). A band
    // that holds text never lies under the chart area: where it reaches into
    // the area the margins give the chart, the chart area gives way.
    const tarveno::TRect &PrintArea() const { return FPrintArea; }
    const tarveno::TPoint &PrintAreaSize() const { return FPrintAreaSize; }
    const tarveno::TRect &HeaderPrintArea() const { return FHeaderPrintArea; }
    const tarveno::TRect &FooterPrintArea() const { return FFooterPrintArea; }
    const tarveno::TRect &PageTitlePrintArea() const { return FPageTitlePrintArea; }
    const tarveno::TPoint &HeaderPrintSize() const { return FHeaderPrintSize; }
    const tarveno::TPoint &FooterPrintSize() const { return FFooterPrintSize; }
    const tarveno::TPoint &PageTitlePrintSize() const { return FPageTitlePrintSize; }

    // Where the framed area (PageOffset) and the chart drawing (Offset)
    // begin inside the chart area, tp; both in chart units at the print
    // zoom too.
    const tarveno::TPoint &PageOffset() const { return FPageOffset; }
    const tarveno::TPoint &Offset() const { return FOffset; }
    const tarveno::TPoint &GraphOffset() const { return FGraphOffset; }
    const tarveno::TPoint &GraphPageOffset() const { return FGraphPageOffset; }

    // The paging tables (see the top), and whether pages apply them: row
    // breaks on a Gantt chart; column breaks (or one week a page) on a
    // Gantt chart split into pages.
    const std::vector<int> &PageSumRowOffsets() const { return FPageSumRowOffsets; }
    const std::vector<int> &PageVClipCuts() const { return FPageVClipCuts; }
    const std::vector<int> &PageSumColumnOffsets() const { return FPageSumColumnOffsets; }
    const std::vector<int> &PageHClipCuts() const { return FPageHClipCuts; }
    bool rowBreaks() const { return FRowBreaks; }
    bool columnBreaks() const { return FColumnBreaks && FPaged; }
    // The entries for page row q and page column p; past the end of a
    // table the last offset and no cut.
    int rowShift(int q) const;
    int rowCut(int q) const;
    int columnShift(int p) const;
    int columnCut(int p) const;

    // The page column (from 0) on which the chart begins; the width of the
    // repeated table columns in tp (0 when none are repeated), and how many
    // page columns repeat them: what the options' DisplayColumnsPagesCount
    // is to be.
    int GraphFirstPage() const { return FGraphFirstPage; }
    int RepeatedOffset() const { return FRepeatedOffset; }
    // The width of the repeated columns in chart units at the print zoom,
    // the room each later page column gives them; 0 when none are repeated.
    int RepeatedWidth() const { return FRepeatedWidth; }
    int DisplayColumnsPagesCount() const { return FDisplayColumnsPagesCount; }
    // The widths of the table's visible columns in tp.
    const std::vector<int> &DeviceColumnWidths() const { return FDeviceColumnWidths; }
    // Where the legend under the chart is drawn across instead of its box
    // (TQiBChartMeasures::legendBox), in the print range's units: a page's
    // edge would split one of its cells there, so it is laid out within the
    // first page column that holds every cell whole, from that page's part
    // of the box to its edge. Equal left and right when it stays in its
    // box (no cell split, or none of the pages holds the legend whole).
    const std::pair<int, int> &legendAcross() const { return FLegendAcross; }
    // Page column p's part of the chart across, in the print range's units
    // (after the repeated columns, short of what the column break cuts).
    std::pair<int, int> chartAcross(int p) const;
    // The whole printed chart in chart units (QiBPrintedExtent).
    const tarveno::TPoint &printedExtent() const { return FPrintedExtent; }

private:
    void computeRowPaging(const TQiBChartMeasures &chart);
    void computeColumnPaging(const TQiBPrintOptions &options, const TQiBChartMeasures &chart);
    void placeLegend(const TQiBChartMeasures &chart);
    // The repeated-columns width that paging uses: 0 when it is not less
    // than a page.
    int repeatedColumnsWidth(const TQiBPrintOptions &options) const;

    int FPagesH = 0;
    int FPagesV = 0;
    bool FPaged = true;
    bool FGantt = false;
    bool FRowBreaks = false;
    bool FColumnBreaks = false;
    TQiBDeviceMetrics FDevice;
    double FZoomFactor = 1.0;
    double FPrintZoom = 1.0;
    TQiBDoublePoint FGraphRatio;
    tarveno::TPoint FFullPageSize;
    tarveno::TPoint FPageSize;
    tarveno::TPoint FGraphSize;
    tarveno::TPoint FGraphSizeNotZoomed;
    tarveno::TPoint FGraphPrintAreaSize;
    tarveno::TRect FPrintArea;
    tarveno::TPoint FPrintAreaSize;
    tarveno::TRect FHeaderPrintArea;
    tarveno::TRect FFooterPrintArea;
    tarveno::TRect FPageTitlePrintArea;
    tarveno::TPoint FHeaderPrintSize;
    tarveno::TPoint FFooterPrintSize;
    tarveno::TPoint FPageTitlePrintSize;
    tarveno::TPoint FPageOffset;
    tarveno::TPoint FOffset;
    tarveno::TPoint FGraphOffset;
    tarveno::TPoint FGraphPageOffset;
    std::vector<int> FPageSumRowOffsets{0};
    std::vector<int> FPageVClipCuts{0};
    std::vector<int> FPageSumColumnOffsets{0};
    std::vector<int> FPageHClipCuts{0};
    int FGraphFirstPage = 0;
    int FRepeatedOffset = 0;
    int FRepeatedWidth = 0;
    int FDisplayColumnsPagesCount = 0;
    std::vector<int> FDeviceColumnWidths;
    tarveno::TPoint FPrintedExtent;
    int FPrintRangeLeft = 0;
    std::pair<int, int> FLegendAcross{0, 0};
};
