#include "QiBGraphPreview.h"

#include "Canvas.h"
#include "QiBPreparePreview.h"
#include "QiBPrintContext.h"
#include "pmxCanvasVC.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kGridSide = 10;  // gap beside a single page column
constexpr int kGridTop = TQiBGraphPreview::GridTop;
constexpr int kGridMinGap = 5; // least gap between pages when counting

int R(double v)
{
    return std::isfinite(v) ? int(std::nearbyint(v)) : 0;
}

int T(double v)
{
    return std::isfinite(v) ? int(std::trunc(v)) : 0;
}

TRect scaled(const TRect &r, double f)
{
    return TRect(R(r.Left * f), R(r.Top * f), R(r.Right * f), R(r.Bottom * f));
}

TPoint sizeOf(const TRect &r)
{
    return TPoint(r.Right - r.Left, r.Bottom - r.Top);
}

// One calendar week per page needs the breaks between time columns, which
// the page-setup dialog turns on with it.
bool columnBreaks(const TQiBPrintOptions &o)
{
    return o.ColumnBreak() || o.FitWeeks();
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

TQiBDeviceMetrics QiBScreenMetrics()
{
    // 96 dots an inch: 9600 pixels on 2540 mm.
    TQiBDeviceMetrics m;
    m.HORZRES = m.VERTRES = m.PHYSICALWIDTH = m.PHYSICALHEIGHT = 9600;
    m.HORZSIZE = m.VERTSIZE = 2540;
    return m;
}

TQiBGraphPreview::TQiBGraphPreview(TQiBPrintContext *printPreview)
    : PrintPreview(printPreview), FScreen(QiBScreenMetrics()), FTitle(printPreview)
{
}

TQiBGraphPreview::~TQiBGraphPreview()
{
    endPagesPreview();
    if (destImage && firstBitmap)
        destImage->Picture = std::move(firstBitmap);
}

// ---- geometry and paging -------------------------------------------------------

void TQiBGraphPreview::startPagesPreview(TCanvas &Canvas)
{
    startPagesPreview(Canvas.Device() ? QiBCommonDefs::DeviceMetrics(*Canvas.Device()) : TQiBDeviceMetrics());
}

void TQiBGraphPreview::startPagesPreview(const TQiBDeviceMetrics &device)
{
    pmxSetScreenCursor(crHourGlass);
    endPagesPreview();
    PreparePreview = std::make_unique<TQiBPreparePreview>(PrintPreview);
    try {
        TQiBPrintOptions &o = PrintPreview->PrintOptions();
        const bool gantt = PrintPreview->isGantt();
        // The boxes and the background as the options hold them now: the
        // options do not change while the span lasts.
        FBoxes.take(o, [this](const QString &problem) { PrintPreview->reportPictureProblem(problem); });
        FDevice = device;
        FGraphRatio = QiBCommonDefs::GetGraphRatio(device);
        const TQiBDoublePoint g = FGraphRatio;
        const double f = FZoomFactor;
        const double z = QiBPrintZoomPercent(o) / 100.0;
        PrintZoom = z;
        using namespace QiBCommonDefs;

        FullPageSize = PrintPreview->GetPageDimensions(device);
        PageSize = MultPoint(FullPageSize, f);
        GraphSizeNotZoomed = MultPoint(FullPageSize, g);
        GraphSize = DivPoint(GraphSizeNotZoomed, z);

        const int left = MMtoPixelsX(device, o.PageMarginLeft());
        const int right = MMtoPixelsX(device, o.PageWidth() - o.PageMarginRight());
        auto band = [&](int topMM, int bottomMM) {
            return TRect(left, MMtoPixelsY(device, topMM), right, MMtoPixelsY(device, bottomMM));
        };
        TRect header = band(o.PageMarginHeader(), o.PageMarginTitle());
        const TRect title = band(o.PageMarginTitle(), o.PageMarginTop());
        const TRect chart = band(o.PageMarginTop(), o.PageHeight() - o.PageMarginBottom());
        // The footer lies between the bottom margin's line and the footer's,
        // whichever of the two is nearer the paper's edge.
        TRect footer = band(o.PageHeight() - std::max(o.PageMarginBottom(), o.PageMarginFooter()),
                            o.PageHeight() - std::min(o.PageMarginBottom(), o.PageMarginFooter()));
        // A band lower than one line of its boxes' font would cut the text:
        // it grows towards the paper's edge (where the margin has room, and
        // away from the title and the chart), as far as the edge allows.
        const int paperBottom = FullPageSize.Y;
        auto fitLine = [&](TRect &r, bool Header) {
            const int need = g.Y > 0 ? int(std::ceil(FBoxes.lineHeight(Header) / g.Y)) : 0;
            if (r.Bottom - r.Top >= need)
                return;
            if (Header) {
                r.Top = std::max(0, r.Bottom - need);
                r.Bottom = std::max(r.Bottom, r.Top + need);
            } else {
                r.Bottom = std::min(paperBottom, r.Top + need);
                r.Top = std::min(r.Top, r.Bottom - need);
            }
        };
        fitLine(header, true);
        fitLine(footer, false);
        HeaderPrintSize = MultPoint(sizeOf(header), g);
        FooterPrintSize = MultPoint(sizeOf(footer), g);
        PageTitlePrintSize = MultPoint(sizeOf(title), g);
        PrintArea = scaled(chart, f);
        HeaderPrintArea = scaled(header, f);
        FooterPrintArea = scaled(footer, f);
        PageTitlePrintArea = scaled(title, f);
        PrintAreaSize = sizeOf(PrintArea);

        const TPoint area = QiBPrintableSizeMM(o);
        GraphPrintAreaSize = TPoint(std::max(1, R(area.X / z * GRAPH_PXMMRATIO.X)),
                                    std::max(1, R(area.Y / z * GRAPH_PXMMRATIO.Y)));

        PageOffset = MMtoPixels(device, TPoint(o.PageOffsetX(), o.PageOffsetY()));
        if (o.BorderShow()) {
            PageOffset.X += g.X > 0 ? R(o.BorderSize() * z / g.X) : 0;
            PageOffset.Y += g.Y > 0 ? R(o.BorderSize() * z / g.Y) : 0;
        }
        Offset = PageOffset;
        if (o.FitWeeks() && gantt)
            Offset.X += MMtoPixelsX(device, o.FitWeeksOffset());
        GraphOffset = TPoint(R(Offset.X * g.X / z), R(Offset.Y * g.Y / z));
        Offset = MultPoint(Offset, f);
        PageOffset = MultPoint(PageOffset, f);

        const int Bx = GraphPrintAreaSize.X;
        GraphFirstPage = T(double(GraphOffset.X + Bx - 1) / Bx) - 1;

        DeviceColumnWidths.clear();
        for (int w : o.TableColumnWidths)
            DeviceColumnWidths.push_back(g.X > 0 ? T(w * f * z / g.X) : 0);

        PageSumRowOffsets.assign(1, 0);
        PageVClipCuts.assign(1, 0);
        PageSumColumnOffsets.assign(1, 0);
        PageHClipCuts.assign(1, 0);
        if (o.PageBreak() && gantt)
            computeRowPaging();
        if (columnBreaks(o) && gantt)
            computeColumnPaging();
        CalcPagesCount();

        const int dcw = o.DisplayColumnsWidth();
        RepeatedOffset = dcw > 0 && dcw < Bx && g.X > 0 ? R(dcw * f * z / g.X) : 0;
        // No repeated columns, no room kept for them in the frame.
        o.DisplayColumnsPagesCount = RepeatedOffset > 0 ? std::max(PagesH - GraphFirstPage - 1, 0) : 0;
    } catch (...) {
        PreparePreview.reset();
        pmxSetScreenCursor(crDefault);
        throw;
    }
    pmxSetScreenCursor(crDefault);
}

void TQiBGraphPreview::endPagesPreview()
{
    PreparePreview.reset();
}

int TQiBGraphPreview::repeatedColumnsWidth() const
{
    const int dcw = PrintPreview->PrintOptions().DisplayColumnsWidth();
    // Repeated columns as wide as a page leave no room for the chart: they
    // are not repeated (as page drawing does).
    return dcw > 0 && dcw < GraphPrintAreaSize.X ? dcw : 0;
}

void TQiBGraphPreview::computeRowPaging()
{
    TPMXView *view = PrintPreview->View();
    TPMXGanttTable *table = PrintPreview->table();
    if (!view || !table)
        return;
    const int By = GraphPrintAreaSize.Y;
    const int count = table->countRows();
    // Rows are passed in order: one row-offset lookup a row.
    int nextStart = table->getRowStartY(0);
    int heightRow = -1, height = 0;
    auto rowHeight = [&](int r) {
        if (r != heightRow) {
            const int start = r == heightRow + 1 && heightRow >= 0 ? nextStart : table->getRowStartY(r);
            nextStart = table->getRowStartY(r + 1);
            height = nextStart - start;
            heightRow = r;
        }
        return height;
    };
    const int H = table->GetRowsTotalHeight();
    const TRect printRange = view->GetPrintRange();
    const TRect graphRange = view->GetGraphPrintRange();
    int rest = H;
    int row = 0;
    int shift = 0;
    int O = graphRange.Height() + GraphOffset.Y;
    while (O > 0) {
        O -= By;
        if (O <= 0) {
            // Below the rows: time scales under the chart, legend.
            O += printRange.Height() - graphRange.Height();
            while (O > 0) {
                O -= By;
                PageSumRowOffsets.push_back(shift);
                PageVClipCuts.push_back(0);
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
        PageVClipCuts.back() = std::max(cut, 0);
        PageSumRowOffsets.push_back(shift);
        PageVClipCuts.push_back(0);
    }
}

void TQiBGraphPreview::computeColumnPaging()
{
    TPMXView *view = PrintPreview->View();
    TPMXGanttTable *table = PrintPreview->table();
    if (!view || !table)
        return;
    const TQiBPrintOptions &o = PrintPreview->PrintOptions();
    const int Bx = GraphPrintAreaSize.X;
    const int dcw = repeatedColumnsWidth();
    const int cw = std::max(1, table->GetColumnWidth());
    const int G = view->GetGraphPrintRange().Width();
    int TW = 0;
    std::vector<int> cols;
    if (o.PrintTable()) {
        // The table as the view prints it: its row-indicator pane, then the
        // columns. TableColumnWidths leave out each column's right grid
        // line; the columns' edges lie at the sums of their whole widths, and
        // breaks placed by the short ones, or without the pane, would fall
        // inside the columns' text and the chart's days.
        const int printed = view->GetGraphPrintRange().Left - view->GetPrintRange().Left;
        TW = std::max(o.TableWidth, printed);
        int sum = 0;
        if (TW > o.TableWidth) {
            cols.push_back(TW - o.TableWidth);
            sum = TW - o.TableWidth;
        }
        for (int w : o.TableColumnWidths) {
            const int c = std::clamp(w + 1, 0, std::max(0, TW - sum));
            cols.push_back(c);
            sum += c;
        }
    }
    const int ncols = int(cols.size());
    int P = G + GraphOffset.X + TW;
    int i = 0, shift = 0, col = 0, used = 0;
    while (P > 0) {
        // With one week per page the chart is placed to begin just before a
        // page's edge, and the column break moves that sliver of its first
        // day on: the page it then begins on counts as a later page, which
        // carries the repeated columns and seven days like the rest.
        if (P > G || (P == G && !(o.FitWeeks() && i > 0)))
            GraphFirstPage = i;
        const int step = i > GraphFirstPage ? Bx - dcw : Bx;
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
        PageHClipCuts.back() = std::max(cut, 0);
        PageSumColumnOffsets.push_back(shift);
        PageHClipCuts.push_back(0);
        ++i;
    }
}

void TQiBGraphPreview::CalcPagesCount()
{
    const TQiBPrintOptions &o = PrintPreview->PrintOptions();
    TPoint r = PrintPreview->GetPrintRange();
    const int Bx = std::max(1, GraphPrintAreaSize.X);
    const int By = std::max(1, GraphPrintAreaSize.Y);
    FPaged = true;
    if (o.FitToPage()) {
        // The fitted zoom makes the chart as large as the page, to a unit.
        // At the smallest zoom a tall or wide chart is still larger: it then
        // takes as many pages as it needs, and nothing of it is cut off.
        if (r.X <= Bx + 1 && r.Y <= By + 1) {
            FPaged = false;
            PagesH = PagesV = 1;
            return;
        }
    }
    const bool gantt = o.GraphKind() == qibgkGantt && PrintPreview->isGantt();
    const int dcw = repeatedColumnsWidth();
    if (dcw <= 0 || !gantt) {
        if (columnBreaks(o) && gantt)
            r.X += PageSumColumnOffsets.back();
        PagesH = (r.X + Bx - 1) / Bx;
    } else {
        const int w = Bx - dcw;
        PagesH = (r.X + w - Bx * (GraphFirstPage + 1) - 1) / w + GraphFirstPage + 1;
        if (columnBreaks(o)) {
            while (PagesH >= 1 && int(PageSumColumnOffsets.size()) >= PagesH
                   && PagesH * Bx < PageSumColumnOffsets[std::size_t(PagesH - 1)] + r.X
                                        + (PagesH - GraphFirstPage - 1) * dcw)
                ++PagesH;
        }
    }
    if (o.PageBreak() && PrintPreview->isGantt())
        r.Y += PageSumRowOffsets.back();
    PagesV = (r.Y + By - 1) / By;
    PagesH = std::max(PagesH, 1);
    PagesV = std::max(PagesV, 1);
}

// ---- one page --------------------------------------------------------------------

void TQiBGraphPreview::GetSinglePagePreview(int n, TCanvas &Canvas, int TargetX, int TargetY)
{
    if (PagesH <= 0 || n < 1)
        return;
    pmxSetScreenCursor(crHourGlass);
    // The page may be of another size than the one before (the canvas keeps
    // the size it was told).
    Canvas.ForgetDeviceSize();
    MappingGuard guard(Canvas);
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    TPMXView *view = PrintPreview->View();
    const bool gantt = PrintPreview->isGantt();
    const double z = PrintZoom, f = FZoomFactor;
    const TQiBDoublePoint g = FGraphRatio;
    auto toTpX = [&](double units) { return g.X > 0 ? R(units * z * f / g.X) : 0; };
    auto toTpY = [&](double units) { return g.Y > 0 ? R(units * z * f / g.Y) : 0; };

    TRect PA = PrintArea, HA = HeaderPrintArea, FA = FooterPrintArea, TA = PageTitlePrintArea;
    OffsetRect(PA, TargetX, TargetY);
    OffsetRect(HA, TargetX, TargetY);
    OffsetRect(FA, TargetX, TargetY);
    OffsetRect(TA, TargetX, TargetY);
    const int p = (n - 1) % PagesH;
    const int q = (n - 1) / PagesH;
    TPoint po = PageOffset, os = Offset;
    if (o.PageBreak() && gantt) {
        const int s = toTpY(q < int(PageSumRowOffsets.size()) ? PageSumRowOffsets[std::size_t(q)] : PageSumRowOffsets.back());
        po.Y += s;
        os.Y += s;
        if (q < int(PageVClipCuts.size()))
            PA.Bottom -= toTpY(PageVClipCuts[std::size_t(q)]);
    }
    int hcut = 0;
    if (FPaged && columnBreaks(o) && gantt) {
        const int s = toTpX(p < int(PageSumColumnOffsets.size()) ? PageSumColumnOffsets[std::size_t(p)]
                                                                 : PageSumColumnOffsets.back());
        po.X += s;
        os.X += s;
        if (p < int(PageHClipCuts.size()))
            hcut = toTpX(PageHClipCuts[std::size_t(p)]);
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
            TPMXTreeGrid *tree = PrintPreview->tree();
            const int pane = tree && tree->rowsResizePane() ? toTpX(tree->rowsResizePane()->size()) : 0;
            int x = 0;
            std::vector<int> selected = o.selectedColumns;
            std::sort(selected.begin(), selected.end());
            for (int k : selected) {
                if (k < 0 || k >= int(DeviceColumnWidths.size()))
                    continue;
                // The column's left edge: the whole widths of those before
                // it (DeviceColumnWidths leave out their grid lines).
                int srcUnits = 0;
                for (int j = 0; j < k; ++j)
                    srcUnits += o.TableColumnWidths[std::size_t(j)] + 1;
                const int src = g.X > 0 ? T(srcUnits * f * z / g.X) : 0;
                const int w = DeviceColumnWidths[std::size_t(k)];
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
    Canvas.SetWindowOrg(0, 0);
    Canvas.SetWindowExt(std::max(1, GraphSizeNotZoomed.X), std::max(1, GraphSizeNotZoomed.Y));
    if (o.TitleShow() && (o.TitleEachPage() || q == 0)) {
        Canvas.SelectClipRect(TA);
        if (o.TitleEachPage()) {
            Canvas.SetViewportOrg(TA.Left, TA.Top);
            FTitle.Paint(Canvas, PageTitlePrintSize, 0);
        } else {
            Canvas.SetViewportOrg(TA.Left - PrintAreaSize.X * p, TA.Top);
            FTitle.Paint(Canvas, PageTitlePrintSize, PagesH);
        }
    }
    Canvas.SelectClipRect(HA);
    Canvas.SetViewportOrg(HA.Left, HA.Top);
    FBoxes.HdrFtrDisplayOn(Canvas, TRect(0, 0, HeaderPrintSize.X, HeaderPrintSize.Y), true, n, GetPagesCount());
    Canvas.SelectClipRect(FA);
    Canvas.SetViewportOrg(FA.Left, FA.Top);
    FBoxes.HdrFtrDisplayOn(Canvas, TRect(0, 0, FooterPrintSize.X, FooterPrintSize.Y), false, n, GetPagesCount());
    Canvas.SelectNoClip();
    Canvas.SetWindowExt(std::max(1, GraphSize.X), std::max(1, GraphSize.Y));

    // The chart.
    if (view && (p + 1) * PrintAreaSize.X >= os.X && (q + 1) * PrintAreaSize.Y >= os.Y) {
        const TPoint range = PrintPreview->GetPrintRange();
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
        const TPoint gr = PrintPreview->GetGraphRange();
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

// ---- the page grid ---------------------------------------------------------------

TRect TQiBGraphPreview::getBoundingRect(int k) const
{
    const int W = sourceRect.Right, H = sourceRect.Bottom;
    const int left = centerOffs + ((k - 1) % pagesOnRow) * (W + centerOffs);
    const int top = ((k - 1) / pagesOnRow) * (H + centerOffs) + kGridTop;
    return TRect(left, top, left + W, top + H);
}

TRect TQiBGraphPreview::selectedCell() const
{
    return getBoundingRect(selectedPage - firstShown + 1);
}

void TQiBGraphPreview::highlight(TCanvas &canvas, const TRect &cell, TColor color)
{
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = color;
    canvas.FrameRect(TRect(cell.Left - 1, cell.Top - 1, cell.Right + 1, cell.Bottom + 1));
}

void TQiBGraphPreview::layOutGrid(int parentWidth, int parentHeight, bool thumbNails)
{
    const TPoint paper = PrintPreview->GetPageDimensions(FScreen);
    const int W = T(paper.X * FZoomFactor), H = T(paper.Y * FZoomFactor);
    sourceRect = TRect(0, 0, W, H);
    const int count = GetPagesCount();
    if (count < firstShown) {
        firstShown = 1;
        selectedPage = 1;
    }
    if (count < selectedPage)
        selectedPage = 1;

    int bw = 0;
    if (parentWidth < W + 2 * kGridSide) {
        bw = W + 2 * kGridSide;
        pagesOnRow = 1;
    } else {
        bw = parentWidth - 2;
        pagesOnRow = std::max(1, (bw - 2 * kGridSide) / (W + kGridMinGap));
    }
    centerOffs = (bw - pagesOnRow * W) / (pagesOnRow + 1);
    qint64 bh = 0;
    if (thumbNails) {
        rows = std::max(1, (count - firstShown + pagesOnRow) / pagesOnRow);
        bh = qint64(H + centerOffs) * rows + kGridTop;
    } else {
        bh = std::max(parentHeight - 2, centerOffs + H + kGridTop);
        rows = std::max(1, int((bh - kGridTop) / (H + centerOffs)));
        firstShown = pagesOnRow * ((selectedPage - 1) / pagesOnRow) + 1;
    }
    allRect = TRect(0, 0, bw, int(std::min<qint64>(bh, std::numeric_limits<int>::max())));
    const int last = int(std::min<qint64>(count, qint64(firstShown) + qint64(rows) * pagesOnRow - 1));
    numberShown = std::max(0, last - firstShown + 1);
}

void TQiBGraphPreview::layOutStrip(int parentWidth)
{
    startPagesPreview(FScreen);
    struct End {
        TQiBGraphPreview &e;
        ~End() { e.endPagesPreview(); }
    } end{*this};
    layOutGrid(parentWidth, 0, true);
}

void TQiBGraphPreview::CreatePreview(TQiBPreviewImage &image, bool thumbNails)
{
    pmxSetScreenCursor(crHourGlass);
    QCoreApplication::processEvents();
    if (destImage != &image) {
        destImage = &image;
        firstBitmap = std::make_unique<TBitmap>(*image.Picture);
    }
    auto bitmap = std::make_unique<TBitmap>(1, 1, PrintPreview->PrintOptions().PixelFormat());
    startPagesPreview(FScreen);
    struct End {
        TQiBGraphPreview &e;
        ~End()
        {
            e.endPagesPreview();
            if (e.OnProgress)
                e.OnProgress(0, 0);
            pmxSetScreenCursor(crDefault);
        }
    } end{*this};
    layOutGrid(image.ParentWidth, image.ParentHeight, thumbNails);
    bitmap->SetSize(allRect.Right, allRect.Bottom);
    TCanvas &canvas = bitmap->Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clGray;
    canvas.FillRect(allRect);

    const int last = firstShown + numberShown - 1;
    for (int i = firstShown; i <= last; ++i) {
        drawGridPage(canvas, i, i - firstShown + 1);
        if (OnProgress)
            OnProgress(i - firstShown + 1, numberShown);
        QCoreApplication::processEvents();
    }
    if (!thumbNails && selectedPage >= firstShown && selectedPage <= last) {
        initMarginLines(canvas);
        saveMarginsUnderlying(canvas);
        displayMarginLines(canvas);
    } else {
        for (auto &r : savedAreaRects)
            r = TRect();
    }
    canvas.Release();
    image.Picture = std::move(bitmap);
}

void TQiBGraphPreview::drawPageNumber(TCanvas &canvas, int page, const TRect &cell)
{
    const QString number = QString::number(page);
    canvas.SetBkMode(TRANSPARENT);
    canvas.Font.Color = clBlack;
    canvas.TextOut(cell.Left - 2 - canvas.TextWidth(number), cell.Top - 10 - canvas.TextHeight(number) / 2, number);
}

void TQiBGraphPreview::drawGridPage(TCanvas &canvas, int page, int k)
{
    destRect = getBoundingRect(k);
    drawPageNumber(canvas, page, destRect);
    GetSinglePagePreview(page, canvas, destRect.Left, destRect.Top);
    if (page == selectedPage)
        highlight(canvas, destRect, clRed);
}

double TQiBGraphPreview::getBestZoomFactor(const TQiBDeviceMetrics &device, const TRect &rect) const
{
    const int W = PrintPreview->GetPageDimensions(device).X;
    const int pages = std::max(PagesH, 1);
    const double room = double(rect.Right - (pages + 1) * kGridSide) / pages;
    if (W <= 0 || room <= 0)
        return 100.0;
    return 100.0 / (W / room);
}

TRect TQiBGraphPreview::pageCell(int page) const
{
    if (page < firstShown || page > firstShown + numberShown - 1)
        return TRect();
    return getBoundingRect(page - firstShown + 1);
}

int TQiBGraphPreview::pagePointed(int x, int y) const
{
    const int W = sourceRect.Right, H = sourceRect.Bottom;
    if (x < centerOffs || y < kGridTop)
        return -1;
    const int column = (x - centerOffs) / (W + centerOffs);
    const int row = (y - kGridTop) / (H + centerOffs);
    if (column >= pagesOnRow)
        return -1;
    const int page = firstShown + row * pagesOnRow + column;
    // Only a point on the page itself, not in the gap beside it.
    if (!PtInRect(getBoundingRect(page - firstShown + 1), TPoint(x, y)))
        return -1;
    return page <= firstShown + numberShown - 1 ? page : -1;
}

int TQiBGraphPreview::pageClick(int x, int y) const
{
    const int page = pagePointed(x, y);
    return page == -1 ? selectedPage : page;
}

bool TQiBGraphPreview::focusOnPage(TCanvas &canvas, int page)
{
    if (page < firstShown || page > firstShown + numberShown - 1) {
        selectedPage = page;
        firstShown = pagesOnRow * ((page - 1) / pagesOnRow) + 1;
        return false;
    }
    changeSelected(canvas, page);
    return true;
}

void TQiBGraphPreview::selectPage(TQiBPreviewImage &image, int page)
{
    TCanvas &canvas = image.Picture->Canvas();
    const bool shown = focusOnPage(canvas, page);
    canvas.Release();
    if (!shown)
        CreatePreview(image, false);
}

void TQiBGraphPreview::changeSelected(TCanvas &canvas, int page)
{
    restoreUnderlying(canvas);
    highlight(canvas, selectedCell(), clGray);
    selectedPage = page;
    highlight(canvas, selectedCell(), clRed);
    initMarginLines(canvas);
    saveMarginsUnderlying(canvas);
    displayMarginLines(canvas);
}

// ---- margin lines ------------------------------------------------------------------

void TQiBGraphPreview::initMarginLines(TCanvas &canvas)
{
    initMarginLines(canvas, selectedCell());
}

void TQiBGraphPreview::initMarginLines(TCanvas &, const TRect &c)
{
    const TQiBPrintOptions &o = PrintPreview->PrintOptions();
    using namespace QiBCommonDefs;
    const double f = FZoomFactor;
    marginLines[1] = T(MMtoPixelsY(FScreen, o.PageMarginTop()) * f);
    marginLines[2] = T(MMtoPixelsX(FScreen, o.PageMarginRight()) * f);
    marginLines[3] = T(MMtoPixelsY(FScreen, o.PageMarginBottom()) * f);
    marginLines[4] = T(MMtoPixelsX(FScreen, o.PageMarginLeft()) * f);
    marginLines[5] = T(MMtoPixelsY(FScreen, o.PageMarginHeader()) * f);
    marginLines[6] = T(MMtoPixelsY(FScreen, o.PageMarginFooter()) * f);
    marginLines[7] = T(MMtoPixelsY(FScreen, o.PageMarginTitle()) * f);
    const int W = c.Width(), H = c.Height();
    for (int line = 1; line <= 7; ++line) {
        const int v = marginLines[std::size_t(line)];
        TRect r;
        switch (line) {
        case 1: case 5: case 7: r = Bounds(c.Left, c.Top + v - 1, W, 3); break;
        case 3: case 6: r = Bounds(c.Left, c.Top + H - v - 1, W, 3); break;
        case 4: r = Bounds(c.Left + v - 1, c.Top, 3, H); break;
        default: r = Bounds(c.Left + W - v - 1, c.Top, 3, H); break;
        }
        savedAreaRects[std::size_t(line)] = r;
        copyRects[std::size_t(line)] = TRect(0, 0, r.Width(), r.Height());
        savedAreas[std::size_t(line)] = std::make_unique<TBitmap>(r.Width(), r.Height(), pf24bit);
    }
}

void TQiBGraphPreview::saveMarginUnderlying(TCanvas &canvas, int line)
{
    if (auto &b = savedAreas[std::size_t(line)]) {
        b->Canvas().CopyRect(copyRects[std::size_t(line)], canvas, savedAreaRects[std::size_t(line)]);
        b->Canvas().Release();
    }
}

void TQiBGraphPreview::saveMarginsUnderlying(TCanvas &canvas)
{
    for (int line = 1; line <= 7; ++line)
        saveMarginUnderlying(canvas, line);
}

void TQiBGraphPreview::restoreUnderlying(TCanvas &canvas, int line)
{
    if (auto &b = savedAreas[std::size_t(line)])
        canvas.CopyRect(savedAreaRects[std::size_t(line)], b->Canvas(), copyRects[std::size_t(line)]);
}

void TQiBGraphPreview::restoreUnderlying(TCanvas &canvas)
{
    // In reverse: where two strips cross, the first saved holds the page.
    for (int line = 7; line >= 1; --line)
        restoreUnderlying(canvas, line);
}

void TQiBGraphPreview::displayMarginLine(TCanvas &canvas, int line)
{
    if (!savedAreas[std::size_t(line)])
        return;
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    const TRect r = canvas.LPtoDP(savedAreaRects[std::size_t(line)]);
    const bool dragged = line == currentlyDragged;
    QPen pen(dragged ? QColor(255, 0, 0) : QColor(255, 255, 255));
    pen.setWidth(1);
    pen.setDashPattern({18, 6});
    p->setPen(pen);
    p->setCompositionMode(dragged ? QPainter::RasterOp_SourceXorDestination : QPainter::RasterOp_NotDestination);
    if (horizontalLine(line))
        p->drawLine(r.Left, r.Top + 1, r.Right - 1, r.Top + 1);
    else
        p->drawLine(r.Left + 1, r.Top, r.Left + 1, r.Bottom - 1);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQiBGraphPreview::displayMarginLines(TCanvas &canvas)
{
    for (int line = 1; line <= 7; ++line)
        displayMarginLine(canvas, line);
}

int TQiBGraphPreview::whichMargin(int x, int y) const
{
    for (int line = 1; line <= 7; ++line) {
        const TRect &r = savedAreaRects[std::size_t(line)];
        if (!r.IsEmpty() && QiBCommonDefs::inRect(r, x, y))
            return line;
    }
    return -1;
}

TCursor TQiBGraphPreview::getCursor(int x, int y) const
{
    const int line = whichMargin(x, y);
    if (line == -1)
        return crDefault;
    return horizontalLine(line) ? crSizeNS : crSizeWE;
}

bool TQiBGraphPreview::startDragMargin(int x, int y)
{
    const int line = whichMargin(x, y);
    if (line == -1)
        return false;
    currentlyDragged = line;
    auto at = [&](int l) {
        const TRect &r = savedAreaRects[std::size_t(l)];
        return horizontalLine(l) ? r.Top + 1 : r.Left + 1;
    };
    TRect a = selectedCell();
    InflateRect(a, -3, -3);
    switch (line) {
    case 1: a.Top = std::max(a.Top, at(7) + 3); a.Bottom = std::min(a.Bottom, at(3) - 3); break;
    case 2: a.Left = std::max(a.Left, at(4) + 3); break;
    case 3: a.Top = std::max(a.Top, at(1) + 3); a.Bottom = std::min(a.Bottom, at(6) - 3); break;
    case 4: a.Right = std::min(a.Right, at(2) - 3); break;
    case 5: a.Bottom = std::min(a.Bottom, at(7) - 3); break;
    case 6: a.Top = std::max(a.Top, at(3) + 3); break;
    default: a.Top = std::max(a.Top, at(5) + 3); a.Bottom = std::min(a.Bottom, at(1) - 3); break;
    }
    marginAllowedArea = a;
    oldx = x;
    oldy = y;
    firstMove = true;
    return true;
}

void TQiBGraphPreview::doDragMargin(TCanvas &canvas, int x, int y)
{
    const int line = currentlyDragged;
    if (line < 1)
        return;
    const TRect &a = marginAllowedArea;
    x = std::clamp(x, a.Left, std::max(a.Left, a.Right));
    y = std::clamp(y, a.Top, std::max(a.Top, a.Bottom));
    const bool horizontal = horizontalLine(line);
    restoreUnderlying(canvas, line);
    for (int other = 1; other <= 7; ++other)
        if (other != line && horizontalLine(other) != horizontal)
            restoreUnderlying(canvas, other);
    const int d = horizontal ? y - oldy : x - oldx;
    const bool fromFarEdge = line == 3 || line == 6 || line == 2;
    marginLines[std::size_t(line)] += fromFarEdge ? -d : d;
    TRect &r = savedAreaRects[std::size_t(line)];
    if (horizontal)
        OffsetRect(r, 0, d);
    else
        OffsetRect(r, d, 0);
    for (int other = 1; other <= 7; ++other)
        if (other != line && horizontalLine(other) != horizontal)
            displayMarginLine(canvas, other);
    saveMarginUnderlying(canvas, line);
    displayMarginLine(canvas, line);
    oldx = x;
    oldy = y;
    firstMove = false;
}

void TQiBGraphPreview::stopDragMargin(TCanvas &canvas)
{
    const int line = currentlyDragged;
    if (line < 1)
        return;
    restoreUnderlying(canvas, line);
    currentlyDragged = -1;
    displayMarginLine(canvas, line);
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    using namespace QiBCommonDefs;
    const double f = FZoomFactor > 0 ? FZoomFactor : 1.0;
    auto mmY = [&](int line) { return PixelsToMMY(FScreen, T(marginLines[std::size_t(line)] / f)); };
    auto mmX = [&](int line) { return PixelsToMMX(FScreen, T(marginLines[std::size_t(line)] / f)); };
    o.SetPageMarginTop(mmY(1));
    o.SetPageMarginRight(mmX(2));
    o.SetPageMarginBottom(mmY(3));
    o.SetPageMarginLeft(mmX(4));
    o.SetPageMarginHeader(mmY(5));
    o.SetPageMarginFooter(mmY(6));
    o.SetPageMarginTitle(mmY(7));
}
