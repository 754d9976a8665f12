/*
 * Ties print state, page layout and page painter together for one print context. A start enters
 * print state, hands the options to the painter and computes the layout; drawing a page then uses
 * that stored layout, so a new zoom factor shows only after another start. ContextChart answers
 * the layout's questions about view, table and text heights and lives for a single computation.
 */
#include "QiBGraphPreview.h"

#include "Canvas.h"
#include "Cursors.h"
#include "QiBHdrFtrBoxes.h"
#include "QiBPageTitlePreview.h"
#include "QiBPreparePreview.h"
#include "QiBPrintContext.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"

using namespace tarveno;

namespace {

// The context's current view and table as the page layout measures them,
// and the boxes and the title of its options. The view's ranges are asked
// once: they hold while the span lasts.
class ContextChart final : public TQiBChartMeasures {
public:
    explicit ContextChart(TQiBPrintContext &context)
        : m_options(context.PrintOptions()), m_table(context.table()), m_gantt(context.isGantt())
    {
        // Without a view the ranges stay as default-built, hasTable is false and the legend
        // answers are empty.
        if (TPMXGanttView *view = context.View()) {
            m_hasView = true;
            m_printRange = view->GetPrintRange();
            m_graphPrintRange = view->GetGraphPrintRange();
            m_ganttView = view;
        }
    }
    bool isGantt() const override { return m_gantt; }
    TRect printRange() const override { return m_printRange; }
    TRect graphPrintRange() const override { return m_graphPrintRange; }
    bool hasTable() const override { return m_hasView && m_table; }
    // The row and column questions use the table without a check, so hasTable has to be asked
    // first.
    int rowCount() const override { return m_table->countRows(); }
    int rowStart(int row) const override { return m_table->getRowStartY(row); }
    int columnWidth() const override { return m_table->GetColumnWidth(); }
    int boxTextHeight(bool header, int width) const override
    {
        return TQiBHdrFtrBoxes::textHeightOf(m_options, header, width);
    }
    int titleHeight(int width) const override
    {
        return TQiBPageTitlePreview::textHeight(m_options.titleOptions(), width);
    }
    std::pair<int, int> legendBox() const override
    {
        return m_ganttView ? m_ganttView->printedLegendBox() : std::pair<int, int>(0, 0);
    }
    std::vector<std::pair<int, int>> legendCells(int left, int right) const override
    {
        return m_ganttView ? m_ganttView->printedLegendCells(left, right) : std::vector<std::pair<int, int>>();
    }

private:
    const TQiBPrintOptions &m_options;
    const TPMXGanttTable *m_table;
    bool m_gantt;
    bool m_hasView = false;
    TRect m_printRange;
    TRect m_graphPrintRange;
    TPMXGanttView *m_ganttView = nullptr;
};

} // namespace

TQiBGraphPreview::TQiBGraphPreview(TQiBPrintContext *printPreview)
    : FPrintPreview(printPreview), FPainter(printPreview)
{
}

TQiBGraphPreview::~TQiBGraphPreview()
{
    endPagesPreview();
}

void TQiBGraphPreview::startPagesPreview(TCanvas &Canvas)
{
    // A canvas without a device is laid out with default-built metrics.
    startPagesPreview(Canvas.Device() ? QiBCommonDefs::DeviceMetrics(*Canvas.Device()) : TQiBDeviceMetrics());
}

void TQiBGraphPreview::startPagesPreview(const TQiBDeviceMetrics &device)
{
    pmxSetScreenCursor(crHourGlass);
    // An open span is closed first: make_unique builds the new state before the assignment
    // destroys the old one, so otherwise the two would overlap and the old one would be left last.
    endPagesPreview();
    FPreparePreview = std::make_unique<TQiBPreparePreview>(FPrintPreview);
    try {
        TQiBPrintOptions &o = FPrintPreview->PrintOptions();
        FPainter.take(o);
        // FLayout is assigned only after compute has returned, which is why a raise leaves the
        // earlier layout in place.
        FLayout = TQiBPageLayout::compute(o, device, FZoomFactor, ContextChart(*FPrintPreview));
        o.DisplayColumnsPagesCount = FLayout.DisplayColumnsPagesCount();
    } catch (...) {
        FPreparePreview.reset();
        pmxSetScreenCursor(crDefault);
        throw;
    }
    pmxSetScreenCursor(crDefault);
}

double TQiBGraphPreview::chartHeightMM(TQiBPrintContext &context)
{
    const TQiBPrintOptions &o = context.PrintOptions();
    // Needs neither a span nor a device; a temporary ContextChart measures the band texts.
    return TQiBPageLayout::chartHeightMM(o, TQiBPageLayout::bandText(o, ContextChart(context)));
}

void TQiBGraphPreview::endPagesPreview()
{
    FPreparePreview.reset();
}

void TQiBGraphPreview::CalcPagesCount()
{
    // The print range is asked from the context afresh, not taken from the one read at the start
    // of the span.
    FLayout.countPages(FPrintPreview->PrintOptions(), FPrintPreview->GetPrintRange());
}

void TQiBGraphPreview::GetSinglePagePreview(int n, TCanvas &Canvas, int TargetX, int TargetY)
{
    // Without laid-out pages the call ends before it touches canvas or cursor. Only the lower end
    // of n is checked here.
    if (FLayout.PagesH() <= 0 || n < 1)
        return;
    // The hourglass while the page is drawn, the default cursor after it,
    // also when drawing raises.
    struct BusyCursor {
        BusyCursor() { pmxSetScreenCursor(crHourGlass); }
        ~BusyCursor() { pmxSetScreenCursor(crDefault); }
    } busy;
    FPainter.paint(FLayout, n, Canvas, TargetX, TargetY);
}
