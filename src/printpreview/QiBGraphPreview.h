#pragma once

#include "tarveno_export.h"
// The page engine: splits the printed chart of a print context's current
// view (QiBPrintContext: a print-preview component) into pages and draws
// any page onto any canvas (a printer page, a preview page, a thumbnail) at
// the engine's zoom factor f: the page background, the repeated table columns, the title, the header
// and footer boxes, the chart (the view drawn with its printing flag) and
// the frame around the whole chart. It also lays out the preview's page
// grid, finds the page under the pointer and lets the user drag the margin
// lines of the selected page.
//
// UNITS. The chart draws in chart units, 3.2 a millimetre on paper at
// 100 % zoom. Paper measures are whole millimetres. A device has its pixels
// per millimetre (QiBCommonDefs); "tp" below are target pixels: device
// pixels times f.
//
// SPAN. startPagesPreview enters print state (TQiBPreparePreview) and
// computes the geometry and the paging tables for one device; pages are
// drawn with GetSinglePagePreview on a canvas of that device; endPagesPreview
// leaves print state (the destructor too). Drawing a page costs the page:
// the view is asked to draw only the part of the chart that falls on it.
//
// The engine reads the title, the header and footer boxes and the
// background from the print options of its context, never from a form:
// its own title painter and boxes draw them. User-interface thread only.

#include "Cursors.h"
#include "Geometry.h"
#include "Graphics.h"
#include "QiBCommonDefs.h"
#include "QiBHdrFtrBoxes.h"
#include "QiBPageTitlePreview.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TQiBPreparePreview;
class TQiBPrintContext;

// The metrics of the screen the preview is shown on: 96 pixels an inch.
TARVENO_EXPORT TQiBDeviceMetrics QiBScreenMetrics();

// What a page grid is built into: the grid's picture (replaced by every
// CreatePreview) and the size of the area the picture is shown in.
struct TARVENO_EXPORT TQiBPreviewImage {
    std::unique_ptr<TBitmap> Picture = std::make_unique<TBitmap>();
    int ParentWidth = 0;
    int ParentHeight = 0;
};

class TARVENO_EXPORT TQiBGraphPreview {
public:
    explicit TQiBGraphPreview(TQiBPrintContext *PrintPreview);
    // Gives the image the picture it had before the first CreatePreview (so
    // the image must outlive the engine); leaves print state when a span is
    // open.
    ~TQiBGraphPreview();
    TQiBGraphPreview(const TQiBGraphPreview &) = delete;
    TQiBGraphPreview &operator=(const TQiBGraphPreview &) = delete;

    // Enters print state and computes geometry, paging tables and the page
    // count for the canvas's device (or for the given metrics).
    void startPagesPreview(TCanvas &Canvas);
    void startPagesPreview(const TQiBDeviceMetrics &device);
    // Leaves print state; nothing without a span.
    void endPagesPreview();
    bool inPagesPreview() const { return PreparePreview != nullptr; }

    // One page when the options fit the chart to a page and it fits there
    // (the fitted zoom is at least the smallest); otherwise as many pages
    // across and down as the chart takes at the print zoom.
    void CalcPagesCount();
    int GetPagesCount() const { return PagesH * PagesV; }
    int pagesCount() const { return GetPagesCount(); }
    double zoomFactor() const { return FZoomFactor; }
    void setZoomFactor(double f) { FZoomFactor = f; }

    // Draws page `page` (from 1) with its top-left corner at (TargetX,
    // TargetY) of the canvas, which must be of the span's device. The
    // canvas's mapping and clip are reset afterwards.
    void GetSinglePagePreview(int page, TCanvas &Canvas, int TargetX, int TargetY);

    // ---- the preview's page grid -------------------------------------------
    // The grid's cells: W x H (sourceRect) pages, pagesOnRow to a row with
    // centerOffs between them and GridTop above the first row.
    static constexpr int GridTop = 15;
    // Builds the grid of pages into image.Picture: a page view, or with
    // thumbNails the strip of every page from firstShown on, all drawn into
    // the one picture (for a few pages: the preview window shows its
    // thumbnails through TQiBThumbnailStrip, which draws only those in
    // view). Pages are drawn at f; the selected page is framed red and, in a
    // page view, carries its margin lines. Calls OnProgress(position, max)
    // after each page and processes pending events. numberShown counts the
    // pages laid out.
    void CreatePreview(TQiBPreviewImage &image, bool thumbNails);
    // Lays out the strip of every page for an area parentWidth wide, as
    // CreatePreview with thumbNails does, and draws nothing.
    void layOutStrip(int parentWidth);
    // The page's number, right-aligned beside the top-left corner of its
    // cell and above it.
    void drawPageNumber(TCanvas &canvas, int page, const TRect &cell);
    // A 1-pixel frame just outside the cell.
    void highlight(TCanvas &canvas, const TRect &cell, TColor color);
    // The zoom in per cent at which PagesH pages fit side by side into rect.
    double getBestZoomFactor(const TQiBDeviceMetrics &device, const TRect &rect) const;
    // The cell of a page laid out in the grid (empty for any other page).
    TRect pageCell(int page) const;
    int pagePointed(int x, int y) const;
    int pageClick(int x, int y) const;
    bool focusOnPage(TCanvas &canvas, int page);
    void changeSelected(TCanvas &canvas, int page);
    void selectPage(TQiBPreviewImage &image, int page);

    // ---- margin lines on the selected page --------------------------------
    // Lines 1 top, 2 right, 3 bottom, 4 left, 5 header, 6 footer, 7 title.
    bool startDragMargin(int x, int y);
    void doDragMargin(TCanvas &canvas, int x, int y);
    // Writes the dragged margins back into the options (millimetres).
    void stopDragMargin(TCanvas &canvas);
    TCursor getCursor(int x, int y) const;
    int whichMargin(int x, int y) const;
    void displayMarginLine(TCanvas &canvas, int line);
    void displayMarginLines(TCanvas &canvas);
    void saveMarginUnderlying(TCanvas &canvas, int line);
    void saveMarginsUnderlying(TCanvas &canvas);
    void restoreUnderlying(TCanvas &canvas, int line);
    void restoreUnderlying(TCanvas &canvas);
    // The lines of the selected page's cell, or of the cell given.
    void initMarginLines(TCanvas &canvas);
    void initMarginLines(TCanvas &canvas, const TRect &cell);

    // ---- state ------------------------------------------------------------------
    TQiBPrintContext *PrintPreview = nullptr;
    int PagesH = 0;
    int PagesV = 0;
    int pagesOnRow = 1;
    int rows = 1;
    int centerOffs = 0;
    TRect sourceRect;
    TRect destRect;
    TRect allRect;
    int selectedPage = 1;
    int firstShown = 1;
    int numberShown = 0;
    std::array<int, 8> marginLines{};       // 1..7
    std::array<TRect, 8> savedAreaRects{};  // 1..7
    std::array<TRect, 8> copyRects{};       // 1..7
    TRect marginAllowedArea;
    int currentlyDragged = -1;
    int oldx = 0;
    int oldy = 0;
    bool firstMove = false;

    TPoint FullPageSize;
    TPoint PageSize;
    TPoint GraphSize;
    TPoint GraphSizeNotZoomed;
    TPoint GraphPrintAreaSize;
    TRect PrintArea;
    TPoint PrintAreaSize;
    // The header and footer bands: between their margins' lines, and at
    // least one line of their boxes' font high (grown towards the paper's
    // edge).
    TRect HeaderPrintArea;
    TRect FooterPrintArea;
    TPoint HeaderPrintSize;
    TPoint FooterPrintSize;
    TRect PageTitlePrintArea;
    TPoint PageTitlePrintSize;
    TPoint PageOffset;
    TPoint Offset;
    TPoint GraphOffset;
    double PrintZoom = 1.0;
    std::vector<int> PageSumRowOffsets{0};
    std::vector<int> PageVClipCuts{0};
    std::vector<int> PageSumColumnOffsets{0};
    std::vector<int> PageHClipCuts{0};
    int GraphFirstPage = 0;
    int RepeatedOffset = 0;
    std::vector<int> DeviceColumnWidths;

    // Told the progress of a grid build: (pages drawn, pages to draw); (0, 0)
    // when the build ends.
    std::function<void(int position, int max)> OnProgress;

private:
    void computeRowPaging();
    void computeColumnPaging();
    // The repeated-columns width that paging uses: 0 when it is not less
    // than a page.
    int repeatedColumnsWidth() const;
    void layOutGrid(int parentWidth, int parentHeight, bool thumbNails);
    TRect getBoundingRect(int k) const;
    TRect selectedCell() const;
    bool horizontalLine(int line) const { return line != 2 && line != 4; }

    double FZoomFactor = 1.0;
    // The chart is split into pages (false: fitted onto one page).
    bool FPaged = true;
    TQiBDeviceMetrics FDevice;
    TQiBDoublePoint FGraphRatio;
    std::unique_ptr<TQiBPreparePreview> PreparePreview;
    std::array<std::unique_ptr<TBitmap>, 8> savedAreas;
    // The image of the last CreatePreview and the picture it had before.
    TQiBPreviewImage *destImage = nullptr;
    std::unique_ptr<TBitmap> firstBitmap;
    TQiBDeviceMetrics FScreen;
    // What the title, the boxes and the background are drawn with.
    TQiBPageTitlePreview FTitle;
    TQiBHdrFtrBoxes FBoxes;
    void drawGridPage(TCanvas &canvas, int page, int k);
};
