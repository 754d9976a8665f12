#pragma once

#include "tarveno_export.h"
// The page engine: splits the printed chart of a print context's current
// view (QiBPrintContext: a print-preview component) into pages and draws
// any page onto any canvas (a printer page, a preview page, a thumbnail) at
// the engine's zoom factor f. It puts together the page layout
// (QiBPageLayout: bands, page count, paging tables) and the page painter
// (QiBPagePainter); the preview window's page grid, page picking and margin
// drag are the window's (QiBPreviewGrid).
//
// SPAN. startPagesPreview enters print state (TQiBPreparePreview), takes the
// boxes and the background from the options and lays the pages out for one
// device; pages are drawn with GetSinglePagePreview on a canvas of that
// device; endPagesPreview leaves print state (the destructor too). The
// options do not change while a span lasts. The layout of the last span
// stays readable after it.
//
// The engine reads the title, the header and footer boxes and the
// background from the print options of its context, never from a form.
// User-interface thread only.

#include "QiBPageLayout.h"
#include "QiBPagePainter.h"

#include <memory>

namespace tarveno { class TCanvas; }
class TQiBPreparePreview;
class TQiBPrintContext;

class TARVENO_EXPORT TQiBGraphPreview {
public:
    // The context is not owned and must outlive the engine.
    explicit TQiBGraphPreview(TQiBPrintContext *PrintPreview);
    // Leaves print state when a span is open.
    ~TQiBGraphPreview();
    TQiBGraphPreview(const TQiBGraphPreview &) = delete;
    TQiBGraphPreview &operator=(const TQiBGraphPreview &) = delete;

    TQiBPrintContext *PrintPreview() const { return FPrintPreview; }

    // Enters print state and lays the pages out for the canvas's device (or
    // for the given metrics); the options' DisplayColumnsPagesCount follows
    // the layout. When laying out raises, print state is left again and the
    // layout before stays.
    void startPagesPreview(tarveno::TCanvas &Canvas);
    void startPagesPreview(const TQiBDeviceMetrics &device);
    // The height a page gives the chart of the context's current view, in
    // millimetres (TQiBPageLayout::chartHeightMM): what fitting the chart
    // to a page fits it into.
    static double chartHeightMM(TQiBPrintContext &context);
    // Leaves print state; nothing without a span.
    void endPagesPreview();
    bool inPagesPreview() const { return FPreparePreview != nullptr; }

    // The layout of the last span (no pages before the first).
    const TQiBPageLayout &layout() const { return FLayout; }
    // Counts the layout's pages again from the options as they are now
    // (TQiBPageLayout::countPages).
    void CalcPagesCount();
    int GetPagesCount() const { return FLayout.pagesCount(); }
    int pagesCount() const { return GetPagesCount(); }
    // f: 1.0 on a printer, the page view's zoom in the preview; used from
    // the next span on.
    double zoomFactor() const { return FZoomFactor; }
    void setZoomFactor(double f) { FZoomFactor = f; }

    // Draws page `page` (from 1) with its top-left corner at (TargetX,
    // TargetY) of the canvas, which must be of the span's device. The
    // canvas's mapping and clip are reset afterwards. The screen cursor is
    // the hourglass while the page is drawn, the default one after it.
    void GetSinglePagePreview(int page, tarveno::TCanvas &Canvas, int TargetX, int TargetY);

private:
    TQiBPrintContext *FPrintPreview;
    double FZoomFactor = 1.0;
    std::unique_ptr<TQiBPreparePreview> FPreparePreview;
    TQiBPageLayout FLayout;
    TQiBPagePainter FPainter;
};
