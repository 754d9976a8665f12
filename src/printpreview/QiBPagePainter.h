#pragma once

#include "tarveno_export.h"
// Draws one page of a page layout (QiBPageLayout) onto any canvas: a
// printer page, a preview page, a thumbnail. A page is the paper filled
// white and then with the background, the repeated table columns, the
// title, the header and footer boxes, the chart (the context's view drawn
// with its printing flag) and its part of the frame around the whole
// chart. The view is asked to draw only what falls on the page, so a page
// costs its own content, wherever it lies.
//
// The title, the boxes and the background come from the print options of
// the context, never from a form: take() holds the boxes and the background
// as the options have them then; the title and every other setting are
// read when a page is drawn. The canvas must be of the layout's device,
// and the plan in print state (TQiBPreparePreview). User-interface thread
// only.

#include "QiBHdrFtrBoxes.h"
#include "QiBPageTitlePreview.h"

namespace tarveno { class TCanvas; }
class TQiBPageLayout;
class TQiBPrintContext;
class TQiBPrintOptions;

class TARVENO_EXPORT TQiBPagePainter {
public:
    // The context is not owned and must outlive the painter.
    explicit TQiBPagePainter(TQiBPrintContext *context);
    ~TQiBPagePainter();
    TQiBPagePainter(const TQiBPagePainter &) = delete;
    TQiBPagePainter &operator=(const TQiBPagePainter &) = delete;

    // Takes the boxes and the background from the options; a picture that
    // cannot be read is told through the context (reportPictureProblem).
    void take(const TQiBPrintOptions &options);

    // Draws page `page` (from 1; nothing below 1 or without pages) with
    // its top-left corner at (targetX, targetY) of the canvas. The canvas's
    // mapping and clip are put back afterwards, also when drawing raises.
    // The screen cursor is the caller's (the preview shows the hourglass
    // while a page is drawn).
    void paint(const TQiBPageLayout &layout, int page, tarveno::TCanvas &canvas, int targetX, int targetY);

private:
    struct Place;
    Place place(const TQiBPageLayout &layout, int page, int targetX, int targetY) const;
    // The steps of a page, in the order they paint over each other.
    void paintBackground(const Place &at, tarveno::TCanvas &canvas);
    void paintRepeatedColumns(const Place &at, tarveno::TCanvas &canvas);
    void paintBands(const Place &at, tarveno::TCanvas &canvas);
    void paintChart(const Place &at, tarveno::TCanvas &canvas);
    void paintFrame(const Place &at, tarveno::TCanvas &canvas);

    TQiBPrintContext *FContext;
    TQiBPageTitlePreview FTitle;
    TQiBHdrFtrBoxes FBoxes;
};
