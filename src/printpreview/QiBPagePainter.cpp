#include "QiBPagePainter.h"

#include "Canvas.h"
#include "Cursors.h"
#include "QiBPageLayout.h"
#include "QiBPrintContext.h"
#include "pmxCanvasVC.h"
#include "pmxGanttView.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxView.h"

#include <algorithm>
#include <cmath>

namespace {

int R(double v)
{
    return std::isfinite(v) ? int(std::nearbyint(v)) : 0;
}

int T(double v)
{
    return std::isfinite(v) ? int(std::trunc(v)) : 0;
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
            if (auto *g = dynamic_cast<TPMXGanttView *>(&view))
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

int TQiBPagePainter::boxLineHeight(bool header) const
{
    return FBoxes.lineHeight(header);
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
    const double z = l.PrintZoom(), f = l.zoomFactor();
    const TQiBDoublePoint g = l.graphRatio();
    auto toTpX = [&](double units) { return g.X > 0 ? R(units * z * f / g.X) : 0; };
    auto toTpY = [&](double units) { return g.Y > 0 ? R(units * z * f / g.Y) : 0; };
    const TPoint &GraphSize = l.GraphSize(), &PageSize = l.PageSize(), &PrintAreaSize = l.PrintAreaSize();
    const int GraphFirstPage = l.GraphFirstPage(), RepeatedOffset = l.RepeatedOffset();

    TRect PA = l.PrintArea(), HA = l.HeaderPrintArea(), FA = l.FooterPrintArea(), TA = l.PageTitlePrintArea();
    OffsetRect(PA, TargetX, TargetY);
    OffsetRect(HA, TargetX, TargetY);
    OffsetRect(FA, TargetX, TargetY);
    OffsetRect(TA, TargetX, TargetY);
    const int p = l.pageColumn(n);
    const int q = l.pageRow(n);
    TPoint po = l.PageOffset(), os = l.Offset();
    if (l.rowBreaks()) {
        const int s = toTpY(l.rowShift(q));
        po.Y += s;
        os.Y += s;
        PA.Bottom -= toTpY(l.rowCut(q));
    }
    int hcut = 0;
    if (l.columnBreaks()) {
        const int s = toTpX(l.columnShift(p));
        po.X += s;
        os.X += s;
        hcut = toTpX(l.columnCut(p));
    }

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

    // Repeated table columns at the left of the later page columns.
    if (view && o.PrintTable() && p > GraphFirstPage && (q + 1) * PrintAreaSize.Y >= os.Y) {
        const int h = toTpY(view->GetPrintRange().Height());
        if (os.Y >= PrintAreaSize.Y * q - h) {
            TPMXTreeGrid *tree = FContext->tree();
            const int pane = tree && tree->rowsResizePane() ? toTpX(tree->rowsResizePane()->size()) : 0;
            const std::vector<int> &widths = l.DeviceColumnWidths();
            int x = 0;
            std::vector<int> selected = o.selectedColumns;
            std::sort(selected.begin(), selected.end());
            for (int k : selected) {
                if (k < 0 || k >= int(widths.size()))
                    continue;
                // The column's left edge: the whole widths of those before
                // it (DeviceColumnWidths leave out their grid lines).
                int srcUnits = 0;
                for (int j = 0; j < k; ++j)
                    srcUnits += o.TableColumnWidths[std::size_t(j)] + 1;
                const int src = g.X > 0 ? T(srcUnits * f * z / g.X) : 0;
                const int w = widths[std::size_t(k)];
                const TRect clip(PA.Left + x, PA.Top, std::min(PA.Left + x + w, PA.Right - hcut),
                                 std::min(PA.Bottom, PA.Top + os.Y + h - PrintAreaSize.Y * q));
                Canvas.SetWindowOrg(0, 0);
                Canvas.SetViewportOrg(PA.Left + x - pane - src, PA.Top + os.Y - PrintAreaSize.Y * q);
                drawViewClipped(*view, Canvas, clip);
                x += w;
            }
        }
    }

    // Title, header and footer are not scaled by the print zoom.
    const TPoint &notZoomed = l.GraphSizeNotZoomed();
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
    if (view && (p + 1) * PrintAreaSize.X >= os.X && (q + 1) * PrintAreaSize.Y >= os.Y) {
        const TPoint &range = l.printedExtent();
        const TPoint Rtp(toTpX(range.X), toTpY(range.Y));
        const TRect pr = view->GetPrintRange();
        const int t = std::max(0, p - GraphFirstPage);
        Canvas.SetWindowOrg(pr.Left, pr.Top);
        Canvas.SetViewportOrg(t * RepeatedOffset + os.X + PA.Left - PrintAreaSize.X * p,
                              PA.Top + os.Y - PrintAreaSize.Y * q);
        TRect clip;
        clip.Left = std::max(os.X - PrintAreaSize.X * p, 0) + PA.Left + (p > GraphFirstPage ? RepeatedOffset : 0);
        clip.Top = std::max(os.Y - PrintAreaSize.Y * q, 0) + PA.Top;
        clip.Right = std::min(PA.Right - hcut, t * RepeatedOffset + os.X + PA.Left + Rtp.X - PrintAreaSize.X * p);
        clip.Bottom = std::min(PA.Bottom, PA.Top + os.Y + Rtp.Y - PrintAreaSize.Y * q);
        drawViewClipped(*view, Canvas, clip);
        Canvas.SetWindowOrg(0, 0);
    }

    // The frame: one rectangle around the whole chart; each page shows its
    // part of it.
    if (o.BorderShow() && o.BorderSize() > 0) {
        Canvas.SelectClipRect(TRect(PA.Left, PA.Top - 1, PA.Right - hcut, PA.Bottom + 1));
        Canvas.SetWindowOrg(0, 0);
        Canvas.SetViewportOrg(PA.Left + po.X - PrintAreaSize.X * p, PA.Top + po.Y - PrintAreaSize.Y * q);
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
