#include "QiBPagePainter.h"

#include "Canvas.h"
#include "Cursors.h"
#include "QiBPageLayout.h"
#include "QiBPrintContext.h"
#include "pmxCanvasVC.h"
#include "pmxGanttDocument.h"
#include "pmxGanttView.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxView.h"

#include <algorithm>
#include <cmath>

using namespace tarveno;

namespace {

int R(double v)
{
    return std::isfinite(v) ? int(std::nearbyint(v)) : 0;
}

// Saves a canvas's mapping and clip and puts them back, also when drawing
// raises.
class MappingGuard {
public:
    explicit MappingGuard(TCanvas &c)
        : m_canvas(c), m_mode(c.GetMapMode()), m_wOrg(c.WindowOrg()), m_vOrg(c.ViewportOrg()),
          m_wExt(c.WindowExt()), m_vExt(c.ViewportExt())
    {
    }
    ~MappingGuard()
    {
        m_canvas.SetMapMode(m_mode);
        m_canvas.SetWindowExt(m_wExt.cx, m_wExt.cy);
        m_canvas.SetViewportExt(m_vExt.cx, m_vExt.cy);
        m_canvas.SetWindowOrg(m_wOrg.X, m_wOrg.Y);
        m_canvas.SetViewportOrg(m_vOrg.X, m_vOrg.Y);
        m_canvas.SelectNoClip();
        pmxSetScreenCursor(crDefault);
    }

private:
    TCanvas &m_canvas;
    int m_mode;
    TPoint m_wOrg, m_vOrg;
    TSize m_wExt, m_vExt;
};

// The largest logical rectangle whose device rectangle lies inside `device`.
TRect logicalInside(const TCanvas &c, const TRect &device)
{
    TRect l = c.DPtoLP(device);
    for (int i = 0; i < 4 && c.LPtoDP(TPoint(l.Left, l.Top)).X < device.Left; ++i)
        ++l.Left;
    for (int i = 0; i < 4 && c.LPtoDP(TPoint(l.Left, l.Top)).Y < device.Top; ++i)
        ++l.Top;
    for (int i = 0; i < 4 && c.LPtoDP(TPoint(l.Right, l.Bottom)).X > device.Right; ++i)
        --l.Right;
    for (int i = 0; i < 4 && c.LPtoDP(TPoint(l.Right, l.Bottom)).Y > device.Bottom; ++i)
        --l.Bottom;
    return l;
}

// The view, drawn with its printing flag, clipped to a device rectangle. It
// is asked to draw only what lies inside, so a page costs its own content.
void drawViewClipped(TPMXView &view, TCanvas &canvas, const TRect &deviceClip)
{
    if (deviceClip.IsEmpty())
        return;
    const TRect logical = logicalInside(canvas, deviceClip);
    TRect visible;
    if (logical.IsEmpty() || !IntersectRect(visible, logical, view.GetPrintRange()))
        return;
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(visible);
    vc.SetClipRect(logical);
    struct Forget {
        TPMXView &view;
        TPMXCanvasVC &vc;
        ~Forget()
        {
            vc.ResetClipRect();
            if (auto *g = view.asGanttView())
                g->forgetVC(&vc);
        }
    } forget{view, vc};
    view.Draw(vc, true);
}

} // namespace

TQiBPagePainter::TQiBPagePainter(TQiBPrintContext *context) : FContext(context), FTitle(context) {}

TQiBPagePainter::~TQiBPagePainter() = default;

void TQiBPagePainter::take(const TQiBPrintOptions &options)
{
    FBoxes.take(options, [this](const QString &problem) { FContext->reportPictureProblem(problem); });
}

void TQiBPagePainter::paint(const TQiBPageLayout &l, int n, TCanvas &Canvas, int TargetX, int TargetY)
{
    if (l.PagesH() <= 0 || n < 1)
        return;
    pmxSetScreenCursor(crHourGlass);
    // The page may be of another size than the one before (the canvas keeps
    // the size it was told).
    Canvas.ForgetDeviceSize();
    MappingGuard guard(Canvas);
    const TQiBPrintOptions &o = FContext->PrintOptions();
    TPMXView *view = FContext->View();
    // A print draws the table from the left edge of its range. A chart
    // control that painted since the span began (the PERT control puts the
    // table beside its scroller) moved it.
    if (TPMXGanttDocument *doc = FContext->document())
        doc->setDocStartX(0);
    // The legend under the chart where the layout puts it, for this page.
    struct LegendPlace {
        TPMXGanttView *view;
        std::pair<int, int> before;
        LegendPlace(TPMXGanttView *v, const std::pair<int, int> &across)
            : view(v), before(v ? v->printedLegendAcross() : across)
        {
            if (view)
                view->setPrintedLegendAcross(across.first, across.second);
        }
        ~LegendPlace()
        {
            if (view)
                view->setPrintedLegendAcross(before.first, before.second);
        }
    } legendPlace(view ? view->asGanttView() : nullptr, l.legendAcross());
    const TPoint &GraphSize = l.GraphSize(), &PageSize = l.PageSize();
    const int GraphFirstPage = l.GraphFirstPage(), RepeatedOffset = l.RepeatedOffset();

    TRect PA = l.PrintArea(), HA = l.HeaderPrintArea(), FA = l.FooterPrintArea(), TA = l.PageTitlePrintArea();
    OffsetRect(PA, TargetX, TargetY);
    OffsetRect(HA, TargetX, TargetY);
    OffsetRect(FA, TargetX, TargetY);
    OffsetRect(TA, TargetX, TargetY);
    const int p = l.pageColumn(n);
    const int q = l.pageRow(n);

    // The drawing scale: target pixels a chart unit, as the canvas maps
    // them below.
    const double sx = double(std::max(1, PageSize.X)) / std::max(1, GraphSize.X);
    const double sy = double(std::max(1, PageSize.Y)) / std::max(1, GraphSize.Y);
    // Where the page begins in the printed chart (chart units): page columns
    // and rows follow each other a page's capacity apart, less what the
    // breaks moved on to them. The frame is laid over the pages so; the
    // chart also gives each later page column's repeated columns their
    // room. Every page is placed from there at the drawing scale, so a page
    // far down or across a long chart begins on a row's top edge and a
    // column's left edge as the first ones do: placed from the page area's
    // size in pixels, the rounding of each page added up.
    const TPoint &B = l.GraphPrintAreaSize();
    const int shiftX = l.columnBreaks() ? l.columnShift(p) : 0, cutX = l.columnBreaks() ? l.columnCut(p) : 0;
    const int shiftY = l.rowBreaks() ? l.rowShift(q) : 0, cutY = l.rowBreaks() ? l.rowCut(q) : 0;
    const int t = std::max(0, p - GraphFirstPage);
    const int pageX = p * B.X - shiftX, pageY = q * B.Y - shiftY;
    const int chartX = pageX - t * l.RepeatedWidth();
    // A position of the printed chart, in chart units from where the page
    // begins, on the target.
    auto onPageX = [&](long long units) { return PA.Left + R(double(units) * sx); };
    auto onPageY = [&](long long units) { return PA.Top + R(double(units) * sy); };
    // The page's part of the chart area, short of what the breaks cut.
    const int pageRight = std::min(PA.Right, onPageX(B.X - cutX));
    const int pageBottom = std::min(PA.Bottom, onPageY(B.Y - cutY));
    const TPoint &GO = l.GraphOffset();
    const TPoint &extent = l.printedExtent();

    Canvas.SetMapMode(MM_ANISOTROPIC);
    Canvas.SetWindowOrg(0, 0);
    Canvas.SetWindowExt(std::max(1, GraphSize.X), std::max(1, GraphSize.Y));
    Canvas.SetViewportExt(std::max(1, PageSize.X), std::max(1, PageSize.Y));
    Canvas.SetViewportOrg(TargetX, TargetY);
    Canvas.SelectNoClip();

    // Background.
    const TRect page(0, 0, GraphSize.X, GraphSize.Y);
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWhite;
    Canvas.FillRect(page);
    FBoxes.DisplayBackground(Canvas, page);

    // The chart's rows on this page, in target pixels.
    const TRect pr = view ? view->GetPrintRange() : TRect();
    const int rowsTop = std::max(PA.Top, onPageY(GO.Y - pageY));
    const int rowsBottom = std::min(pageBottom, onPageY(GO.Y + extent.Y - pageY));

    // Repeated table columns at the left of the later page columns, each
    // from its left grid line; each strip shows the rows the chart shows
    // beside it.
    if (view && o.PrintTable() && p > GraphFirstPage && RepeatedOffset > 0 && rowsTop < rowsBottom) {
        TPMXTreeGrid *tree = FContext->tree();
        const int pane = tree && tree->rowsResizePane() ? tree->rowsResizePane()->size() : 0;
        const std::vector<int> &widths = o.TableColumnWidths;
        std::vector<int> selected = o.selectedColumns;
        std::sort(selected.begin(), selected.end());
        long long x = 0; // chart units from the page's left edge
        for (int k : selected) {
            if (k < 0 || k >= int(widths.size()))
                continue;
            // The column's left grid line: the table's columns share their
            // grid lines, each the width less one after the one before
            // (TableColumnWidths).
            int src = 0;
            for (int j = 0; j < k; ++j)
                src += widths[std::size_t(j)];
            const int w = widths[std::size_t(k)];
            const int left = onPageX(x);
            // To its right grid line, which the next strip begins on.
            const TRect clip(left, rowsTop, std::min({onPageX(x + w + 1), PA.Left + RepeatedOffset + 1, pageRight}),
                             rowsBottom);
            Canvas.SetWindowOrg(pane + src, pr.Top + pageY - GO.Y);
            Canvas.SetViewportOrg(left, PA.Top);
            drawViewClipped(*view, Canvas, clip);
            x += w;
        }
        Canvas.SetWindowOrg(0, 0);
    }

    // Title, header and footer are not scaled by the print zoom.
    const TPoint &notZoomed = l.GraphSizeNotZoomed();
    const TPoint &PrintAreaSize = l.PrintAreaSize();
    Canvas.SetWindowOrg(0, 0);
    Canvas.SetWindowExt(std::max(1, notZoomed.X), std::max(1, notZoomed.Y));
    if (o.TitleShow() && (o.TitleEachPage() || q == 0)) {
        Canvas.SelectClipRect(TA);
        if (o.TitleEachPage()) {
            Canvas.SetViewportOrg(TA.Left, TA.Top);
            FTitle.Paint(Canvas, l.PageTitlePrintSize(), 0);
        } else {
            Canvas.SetViewportOrg(TA.Left - PrintAreaSize.X * p, TA.Top);
            FTitle.Paint(Canvas, l.PageTitlePrintSize(), l.PagesH());
        }
    }
    const TPoint &hs = l.HeaderPrintSize(), &fs = l.FooterPrintSize();
    Canvas.SelectClipRect(HA);
    Canvas.SetViewportOrg(HA.Left, HA.Top);
    FBoxes.HdrFtrDisplayOn(Canvas, TRect(0, 0, hs.X, hs.Y), true, n, l.pagesCount());
    Canvas.SelectClipRect(FA);
    Canvas.SetViewportOrg(FA.Left, FA.Top);
    FBoxes.HdrFtrDisplayOn(Canvas, TRect(0, 0, fs.X, fs.Y), false, n, l.pagesCount());
    Canvas.SelectNoClip();
    Canvas.SetWindowExt(std::max(1, GraphSize.X), std::max(1, GraphSize.Y));

    // The chart.
    if (view && rowsTop < rowsBottom) {
        TRect clip;
        clip.Left = std::max(onPageX(GO.X - chartX), PA.Left + (p > GraphFirstPage ? RepeatedOffset : 0));
        clip.Top = rowsTop;
        clip.Right = std::min(pageRight, onPageX(GO.X + extent.X - chartX));
        clip.Bottom = rowsBottom;
        Canvas.SetWindowOrg(pr.Left + chartX - GO.X, pr.Top + pageY - GO.Y);
        Canvas.SetViewportOrg(PA.Left, PA.Top);
        drawViewClipped(*view, Canvas, clip);
        Canvas.SetWindowOrg(0, 0);
    }

    // The frame: one rectangle around the whole chart; each page shows its
    // part of it.
    if (o.BorderShow() && o.BorderSize() > 0) {
        Canvas.SelectClipRect(TRect(PA.Left, PA.Top - 1, pageRight, pageBottom + 1));
        const TPoint &frame = l.GraphPageOffset();
        Canvas.SetWindowOrg(pageX - frame.X, pageY - frame.Y);
        Canvas.SetViewportOrg(PA.Left, PA.Top);
        const TPoint gr = FContext->GetGraphRange();
        const int half = o.BorderSize() / 2;
        const TPen oldPen = Canvas.Pen;
        const TBrush oldBrush = Canvas.Brush;
        Canvas.Pen = TPen{o.BorderColor(), psSolid, o.BorderSize(), pecSquare};
        Canvas.Brush.Style = bsClear;
        Canvas.Polygon({TPoint(-half, -half), TPoint(gr.X + half, -half), TPoint(gr.X + half, gr.Y + half),
                        TPoint(-half, gr.Y + half)});
        Canvas.Pen = oldPen;
        Canvas.Brush = oldBrush;
    }
}
