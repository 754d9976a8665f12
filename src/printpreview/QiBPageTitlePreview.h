#pragma once

#include "tarveno_export.h"
// The page title painter: the title of the print options word-wrapped to the
// width of one page, or of the whole first row of pages, and drawn centred
// vertically on the title's background colour. Sizes are chart units at
// 100 % (the page engine maps them onto the page).
//
// Each page engine has its own painter; each print-preview component has one
// more for the application, named by the module variable PageTitlePreview.

#include "Canvas.h"
#include "Geometry.h"
#include "QiBTextArranger.h"

namespace tarveno { class TCanvas; }
class TQiBPageTitleOptions;
class TQiBPrintContext;

class TARVENO_EXPORT TQiBPageTitlePreview {
public:
    // Its arranger centres vertically.
    explicit TQiBPageTitlePreview(TQiBPrintContext *PrintPreview);
    ~TQiBPageTitlePreview();
    TQiBPageTitlePreview(const TQiBPageTitlePreview &) = delete;
    TQiBPageTitlePreview &operator=(const TQiBPageTitlePreview &) = delete;

    // Paints the title into (0, 0) - (w, Size.Y), w = Size.X, times PagesH
    // when PagesH > 0.
    void Paint(tarveno::TCanvas &Canvas, const tarveno::TPoint &Size, int PagesH);
    // For PagesH > 0: Width := PagesH band widths (the printable width at the
    // print zoom, chart units) and Height := the wrapped title's height at
    // that width. Answers Height (the last one for PagesH <= 0).
    int CalcHeight(int PagesH);
    // The height of a title's text word-wrapped at `width` (chart units at
    // 100 %); 0 when it holds no text.
    static int textHeight(const TQiBPageTitleOptions &title, int width);

    TQiBPrintContext *PrintPreview = nullptr;
    TQiBTextArranger TextArranger;
    int Width = 0;
    int Height = 0;

private:
    // The arranger takes the title's colour, font and alignment.
    void populate();
    // Wraps the title to `width` unless the arranger holds that already:
    // every page of a print paints the same title.
    void wrap(const QString &text, int width);

    QString FWrappedText;
    int FWrappedWidth = -1;
    tarveno::TFont FWrappedFont;
    bool FWrapped = false;
};

// The painter of the newest print-preview component alive, for the
// application; nullptr without one. The print preview never reads it.
extern TARVENO_EXPORT TQiBPageTitlePreview *PageTitlePreview;
