#include "QiBPagePainter.h"

#include "Canvas.h"
#include "Conversions.h"
#include "QiBPageLayout.h"
#include "QiBPrintContext.h"
#include "pmxCanvasVC.h"
#include "pmxGanttDocument.h"
#include "pmxGanttView.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRowsResizePane.h"

#include <algorithm>
#include <cmath>

using namespace tarveno;

namespace {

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
void drawViewClipped(TPMXGanttView &view, TCanvas &canvas, const TRect &deviceClip)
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
        TPMXGanttView &view;
        TPMXCanvasVC &vc;
        ~Forget()
        {
            vc.ResetClipRect();
            view.forgetVC(&vc);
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

// Where a page lies on the target and which part of the printed chart it
// shows: target pixels, unless said to be chart units.
struct TQiBPagePainter::Place {
    explicit Place(const TQiBPageLayout &l) : layout(l) {}

    const TQiBPageLayout &layout;
    int page = 0;   // from 1
    int column = 0; // the page's column and row of pages, from 0
    int row = 0;
    // The layout's areas, moved to the target.
    TRect printArea, headerArea, footerArea, titleArea;
    // Target pixels a chart unit, as the canvas maps them.
    double scaleX = 1.0, scaleY = 1.0;
    // Where the page begins in the printed chart (chart units), and where in
    // the chart itself once the repeated columns of the page columns before
    // are left out.
    int pageX = 0, pageY = 0, chartX = 0;
    // The page's part of the chart area, short of what the breaks cut.
    int chartRight = 0, chartBottom = 0;
    // The chart's rows on this page.
    int rowsTop = 0, rowsBottom = 0;
    // The view's print range (logical units of the view).
    TRect printRange;

    // A position of the printed chart, in chart units from where the page
    // begins, on the target.
    int onPageX(long long units) const { return printArea.Left + RoundToInt(double(units) * scaleX); }
    int onPageY(long long units) const { return printArea.Top + RoundToInt(double(units) * scaleY); }
    bool laterPageColumn() const { return column > layout.GraphFirstPage(); }
};

TQiBPagePainter::Place TQiBPagePainter::place(const TQiBPageLayout &l, int n, int targetX, int targetY) const
{
    Place at(l);
    at.page = n;
    at.column = l.pageColumn(n);
    at.row = l.pageRow(n);
    at.printArea = l.PrintArea();
    at.headerArea = l.HeaderPrintArea();
    at.footerArea = l.FooterPrintArea();
    at.titleArea = l.PageTitlePrintArea();
    for (TRect *area : {&at.printArea, &at.headerArea, &at.footerArea, &at.titleArea})
        OffsetRect(*area, targetX, targetY);

    const TPoint &graphSize = l.GraphSize(), &pageSize = l.PageSize();
    at.scaleX = double(std::max(1, pageSize.X)) / std::max(1, graphSize.X);
    at.scaleY = double(std::max(1, pageSize.Y)) / std::max(1, graphSize.Y);
    // Page columns and rows follow each other a page's capacity apart, less
    // what the breaks moved on to them. The frame is laid over the pages so;
    // the chart also gives each later page column's repeated columns their
    // room. Every page is placed from there at the drawing scale, so a page
    // far down or across a long chart begins on a row's top edge and a
    // column's left edge as the first ones do: placed from the page area's
    // size in pixels, the rounding of each page added up.
    const TPoint &capacity = l.GraphPrintAreaSize();
    const int shiftX = l.columnBreaks() ? l.columnShift(at.column) : 0;
    const int cutX = l.columnBreaks() ? l.columnCut(at.column) : 0;
    const int shiftY = l.rowBreaks() ? l.rowShift(at.row) : 0;
    const int cutY = l.rowBreaks() ? l.rowCut(at.row) : 0;
    const int repeatedColumnsBefore = std::max(0, at.column - l.GraphFirstPage());
    at.pageX = at.column * capacity.X - shiftX;
    at.pageY = at.row * capacity.Y - shiftY;
    at.chartX = at.pageX - repeatedColumnsBefore * l.RepeatedWidth();
    at.chartRight = std::min(at.printArea.Right, at.onPageX(capacity.X - cutX));
    at.chartBottom = std::min(at.printArea.Bottom, at.onPageY(capacity.Y - cutY));

    TPMXGanttView *view = FContext->View();
    at.printRange = view ? view->GetPrintRange() : TRect();
    const TPoint &graphOffset = l.GraphOffset();
    at.rowsTop = std::max(at.printArea.Top, at.onPageY(graphOffset.Y - at.pageY));
    at.rowsBottom = std::min(at.chartBottom, at.onPageY(graphOffset.Y + l.printedExtent().Y - at.pageY));
    return at;
}

void TQiBPagePainter::paint(const TQiBPageLayout &l, int n, TCanvas &Canvas, int TargetX, int TargetY)
{
    if (l.PagesH() <= 0 || n < 1)
        return;
    // The page may be of another size than the one before (the canvas keeps
    // the size it was told).
    Canvas.ForgetDeviceSize();
    MappingGuard guard(Canvas);
    // A print draws the table from the left edge of its range. A chart
    // control that painted since the span began (the PERT control puts the
    // table beside its scroller) moved it.
    if (TPMXGanttDocument *doc = FContext->document())
        doc->setDocStartX(0);
    TPMXGanttView *view = FContext->View();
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
    } legendPlace(view, l.legendAcross());

    const Place at = place(l, n, TargetX, TargetY);
    const TPoint &graphSize = l.GraphSize(), &pageSize = l.PageSize();
    Canvas.SetMapMode(MM_ANISOTROPIC);
    Canvas.SetWindowOrg(0, 0);
    Canvas.SetWindowExt(std::max(1, graphSize.X), std::max(1, graphSize.Y));
    Canvas.SetViewportExt(std::max(1, pageSize.X), std::max(1, pageSize.Y));
    Canvas.SetViewportOrg(TargetX, TargetY);
    Canvas.SelectNoClip();

    paintBackground(at, Canvas);
    paintRepeatedColumns(at, Canvas);
    paintBands(at, Canvas);
    paintChart(at, Canvas);
    paintFrame(at, Canvas);
}

void TQiBPagePainter::paintBackground(const Place &at, TCanvas &Canvas)
{
    const TPoint &graphSize = at.layout.GraphSize();
    const TRect page(0, 0, graphSize.X, graphSize.Y);
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWhite;
    Canvas.FillRect(page);
    FBoxes.DisplayBackground(Canvas, page);
}

// Repeated table columns at the left of the later page columns, each from
// its left grid line; each strip shows the rows the chart shows beside it.
void TQiBPagePainter::paintRepeatedColumns(const Place &at, TCanvas &Canvas)
{
    const TQiBPrintOptions &o = FContext->PrintOptions();
    TPMXGanttView *view = FContext->View();
    const int repeatedOffset = at.layout.RepeatedOffset();
    if (!view || !o.PrintTable() || !at.laterPageColumn() || repeatedOffset <= 0 || at.rowsTop >= at.rowsBottom)
        return;
    TPMXTreeGrid *tree = FContext->tree();
    const int pane = tree && tree->rowsResizePane() ? tree->rowsResizePane()->size() : 0;
    const std::vector<int> &widths = o.TableColumnWidths;
    std::vector<int> selected = o.selectedColumns;
    std::sort(selected.begin(), selected.end());
    const int rowsInView = at.printRange.Top + at.pageY - at.layout.GraphOffset().Y;
    long long x = 0; // chart units from the page's left edge
    for (int k : selected) {
        if (k < 0 || k >= int(widths.size()))
            continue;
        // The column's left grid line: the table's columns share their grid
        // lines, each the width less one after the one before
        // (TableColumnWidths).
        int columnLeft = 0;
        for (int j = 0; j < k; ++j)
            columnLeft += widths[std::size_t(j)];
        const int w = widths[std::size_t(k)];
        const int left = at.onPageX(x);
        // To its right grid line, which the next strip begins on.
        const int right = std::min({at.onPageX(x + w + 1), at.printArea.Left + repeatedOffset + 1, at.chartRight});
        Canvas.SetWindowOrg(pane + columnLeft, rowsInView);
        Canvas.SetViewportOrg(left, at.printArea.Top);
        drawViewClipped(*view, Canvas, TRect(left, at.rowsTop, right, at.rowsBottom));
        x += w;
    }
    Canvas.SetWindowOrg(0, 0);
}

// The title, the header and the footer, which the print zoom does not scale.
void TQiBPagePainter::paintBands(const Place &at, TCanvas &Canvas)
{
    const TQiBPrintOptions &o = FContext->PrintOptions();
    const TQiBPageLayout &l = at.layout;
    const TPoint &notZoomed = l.GraphSizeNotZoomed();
    Canvas.SetWindowOrg(0, 0);
    Canvas.SetWindowExt(std::max(1, notZoomed.X), std::max(1, notZoomed.Y));
    if (o.TitleShow() && (o.TitleEachPage() || at.row == 0)) {
        const TRect &title = at.titleArea;
        Canvas.SelectClipRect(title);
        if (o.TitleEachPage()) {
            Canvas.SetViewportOrg(title.Left, title.Top);
            FTitle.Paint(Canvas, l.PageTitlePrintSize(), 0);
        } else {
            // One title across the first row of pages.
            Canvas.SetViewportOrg(title.Left - l.PrintAreaSize().X * at.column, title.Top);
            FTitle.Paint(Canvas, l.PageTitlePrintSize(), l.PagesH());
        }
    }
    const TPoint &headerSize = l.HeaderPrintSize(), &footerSize = l.FooterPrintSize();
    Canvas.SelectClipRect(at.headerArea);
    Canvas.SetViewportOrg(at.headerArea.Left, at.headerArea.Top);
    FBoxes.HdrFtrDisplayOn(Canvas, TRect(0, 0, headerSize.X, headerSize.Y), true, at.page, l.pagesCount());
    Canvas.SelectClipRect(at.footerArea);
    Canvas.SetViewportOrg(at.footerArea.Left, at.footerArea.Top);
    FBoxes.HdrFtrDisplayOn(Canvas, TRect(0, 0, footerSize.X, footerSize.Y), false, at.page, l.pagesCount());
    Canvas.SelectNoClip();
    const TPoint &graphSize = l.GraphSize();
    Canvas.SetWindowExt(std::max(1, graphSize.X), std::max(1, graphSize.Y));
}

void TQiBPagePainter::paintChart(const Place &at, TCanvas &Canvas)
{
    TPMXGanttView *view = FContext->View();
    if (!view || at.rowsTop >= at.rowsBottom)
        return;
    const TQiBPageLayout &l = at.layout;
    const TPoint &graphOffset = l.GraphOffset();
    TRect clip;
    clip.Left = std::max(at.onPageX(graphOffset.X - at.chartX),
                         at.printArea.Left + (at.laterPageColumn() ? l.RepeatedOffset() : 0));
    clip.Top = at.rowsTop;
    clip.Right = std::min(at.chartRight, at.onPageX(graphOffset.X + l.printedExtent().X - at.chartX));
    clip.Bottom = at.rowsBottom;
    Canvas.SetWindowOrg(at.printRange.Left + at.chartX - graphOffset.X, at.printRange.Top + at.pageY - graphOffset.Y);
    Canvas.SetViewportOrg(at.printArea.Left, at.printArea.Top);
    drawViewClipped(*view, Canvas, clip);
    Canvas.SetWindowOrg(0, 0);
}

// One rectangle around the whole chart; each page shows its part of it.
void TQiBPagePainter::paintFrame(const Place &at, TCanvas &Canvas)
{
    const TQiBPrintOptions &o = FContext->PrintOptions();
    if (!o.BorderShow() || o.BorderSize() <= 0)
        return;
    const TRect &area = at.printArea;
    Canvas.SelectClipRect(TRect(area.Left, area.Top - 1, at.chartRight, at.chartBottom + 1));
    const TPoint &frame = at.layout.GraphPageOffset();
    Canvas.SetWindowOrg(at.pageX - frame.X, at.pageY - frame.Y);
    Canvas.SetViewportOrg(area.Left, area.Top);
    const TPoint range = FContext->GetGraphRange();
    const int half = o.BorderSize() / 2;
    const TPen oldPen = Canvas.Pen;
    const TBrush oldBrush = Canvas.Brush;
    Canvas.Pen = TPen{o.BorderColor(), psSolid, o.BorderSize(), pecSquare};
    Canvas.Brush.Style = bsClear;
    Canvas.Polygon({TPoint(-half, -half), TPoint(range.X + half, -half), TPoint(range.X + half, range.Y + half),
                    TPoint(-half, range.Y + half)});
    Canvas.Pen = oldPen;
    Canvas.Brush = oldBrush;
}
