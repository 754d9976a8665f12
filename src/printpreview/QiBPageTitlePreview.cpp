/*
 * Lays out the page title with one shared text arranger and draws or measures it. Paint and, for a
 * positive page count, CalcHeight pass the current options through populate and then wrap, which
 * skips the layout when text, font and width are unchanged. textHeight measures a given title with
 * an arranger of its own and leaves that state alone.
 */
#include "QiBPageTitlePreview.h"

#include "Canvas.h"
#include "Conversions.h"
#include "QiBPrintContext.h"

#include <cmath>

using namespace tarveno;

TQiBPageTitlePreview *PageTitlePreview = nullptr;

TQiBPageTitlePreview::TQiBPageTitlePreview(TQiBPrintContext *printPreview) : PrintPreview(printPreview)
{
    TextArranger.setValign(2);
}

TQiBPageTitlePreview::~TQiBPageTitlePreview() = default;

void TQiBPageTitlePreview::populate()
{
    const TQiBPageTitleOptions &t = PrintPreview->PrintOptions().titleOptions();
    TextArranger.setColor(t.color);
    TextArranger.setFont(&t.font);
    TextArranger.setHalign(t.halign);
}

void TQiBPageTitlePreview::wrap(const QString &text, int width)
{
    const TFont *font = TextArranger.font();
    // The font is compared by value with a stored copy, since the pointer set by populate would
    // not show that the font behind it was edited.
    if (FWrapped && font && width == FWrappedWidth && *font == FWrappedFont && text == FWrappedText)
        return;
    TextArranger.wordWrapText(text, width);
    FWrapped = font != nullptr;
    if (font)
        FWrappedFont = *font;
    FWrappedWidth = width;
    FWrappedText = text;
}

void TQiBPageTitlePreview::Paint(TCanvas &Canvas, const TPoint &Size, int PagesH)
{
    populate();
    const int width = PagesH > 0 ? Size.X * PagesH : Size.X;
    wrap(PrintPreview->PrintOptions().titleOptions().contents, width);
    TextArranger.drawText(Canvas, TRect(0, 0, width, Size.Y));
}

int TQiBPageTitlePreview::CalcHeight(int PagesH)
{
    populate();
    if (PagesH > 0) {
        const TQiBPrintOptions &o = PrintPreview->PrintOptions();
        // A smaller zoom widens the band: at 50 the factor 100 / 50 doubles it.
        const double band = (o.PageWidth() - o.PageMarginLeft() - o.PageMarginRight())
            * QiBCommonDefs::GRAPH_PXMMRATIO.X * 100.0 / QiBPrintZoomPercent(o);
        // Rounded per page before multiplying: a band of 680.4 over 3 pages gives 3 * 680 = 2040,
        // not 2041.
        Width = PagesH * RoundToInt(band);
        wrap(o.titleOptions().contents, Width);
        Height = TextArranger.getTextHeight();
    }
    return Height;
}

int TQiBPageTitlePreview::textHeight(const TQiBPageTitleOptions &title, int width)
{
    if (title.contents.trimmed().isEmpty())
        return 0;
    TQiBTextArranger arranger;
    arranger.setFont(&title.font);
    arranger.wordWrapText(title.contents, width);
    return arranger.getTextHeight();
}
