#include "QiBPreparePreview.h"

#include "QiBPrintContext.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxLegend.h"
#include "pmxPertView.h"
#include "pmxTextualHaloSettings.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRowsResizePane.h"

#include <algorithm>

namespace {

enum : unsigned {
    sTree = 1u << 0,        // tree width, treeStartX, docStartX
    sDateLines = 1u << 1,
    sLegend = 1u << 2,
    sScroll = 1u << 3,
    sHalo = 1u << 4,
    sDates = 1u << 5,
    sCellWidth = 1u << 6,
    sScaleUnder = 1u << 7,
    sConnections = 1u << 8,
    sPertGrid = 1u << 9,
    sPertOrigin = 1u << 10,
};

template <class F>
void quietly(F &&f) noexcept
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

TQiBPreparePreview::TQiBPreparePreview(TQiBPrintContext *printPreview) : PrintPreview(printPreview)
{
    try {
        enter();
    } catch (...) {
        restore();
        throw;
    }
}

TQiBPreparePreview::~TQiBPreparePreview()
{
    restore();
}

void TQiBPreparePreview::enter()
{
    TQiBPrintContext &pp = *PrintPreview;
    const TQiBPrintOptions &o = pp.PrintOptions();
    TPMXGanttDocument *doc = pp.document();
    TPMXGanttTable *table = pp.table();
    TPMXTreeGrid *tree = pp.tree();
    m_isGantt = pp.isGantt();

    // Set again below when the legend does not fit.
    pp.SetLegendTooLarge(false);
    if (!doc)
        return;
    // The tree's width and horizontal scroll.
    SavedTreeWidth = tree ? tree->width() : 0;
    SavedTreeStartX = doc->getTreeStartX();
    SavedDocStartX = doc->getDocStartX();
    m_saved |= sTree;
    // The date lines are not printed.
    if (table) {
        if (TPMXUserDefinedDateLine *l = table->DateLine())
            SavedVisibleDateLine = l->Visible;
        if (TPMXUserDefinedDateLine *l = table->DateLine2())
            SavedVisibleDateLine2 = l->Visible;
        if (TPMXCurrentDateLine *l = table->CurrentDateLine())
            SavedVisibleCurDateLine = l->Visible;
        m_saved |= sDateLines;
        if (TPMXUserDefinedDateLine *l = table->DateLine())
            l->Visible = false;
        if (TPMXUserDefinedDateLine *l = table->DateLine2())
            l->Visible = false;
        if (TPMXCurrentDateLine *l = table->CurrentDateLine())
            l->Visible = false;
    }
    // No tree scroll; no selection and no focus, which are not restored.
    doc->setTreeStartX(0);
    // The print ranges begin at the table's left edge at x 0.
    doc->setDocStartX(0);
    if (tree) {
        tree->deselectAll();
        tree->unFocus();
    }
    if (table)
        table->unFocusBar();
    // The legend only with the chart.
    SavedPrintLegend = doc->PrintLegend();
    m_saved |= sLegend;
    doc->setPrintLegend(o.PrintLegend() && o.PrintGraph());
    // The dates, for either view: measuring a network print sets the end
    // date too.
    SavedStartDate = doc->getStartDate();
    SavedEndDate = doc->getEndDate();
    m_saved |= sDates;
    // A table that is not printed takes no width.
    if (!o.PrintTable() && tree)
        tree->setWidth(0);

    if (m_isGantt && table) {
        // From the first row.
        SavedScrolledLines = table->scrolledLines();
        m_saved |= sScroll;
        table->SetScrolledLines(0);
        // The bar texts the options ask for, or none.
        if (TPMXTextHaloSettings *h = doc->textHaloSettings()) {
            SavedPrintTextLeft = h->PrintTextLeft();
            SavedPrintTextRight = h->PrintTextRight();
            SavedPrintTextTop = h->PrintTextTop();
            SavedPrintTextBottom = h->PrintTextBottom();
            SavedPrintTextCenter = h->PrintTextCenter();
            m_saved |= sHalo;
            const bool on = o.PrintBarText();
            h->setPrintTextLeft(on && o.PrintBarTextLeft());
            h->setPrintTextRight(on && o.PrintBarTextRight());
            h->setPrintTextTop(on && o.PrintBarTextTop());
            h->setPrintTextBottom(on && o.PrintBarTextBottom());
            h->setPrintTextCenter(on && o.PrintBarTextCenter());
        }
        // The printed time range (the dates were saved above).
        pp.SetStartEndDate();
        // Fitting may change the column width.
        SavedCellWidth = table->GetColumnWidth();
        m_saved |= sCellWidth;
        // The time scales under the chart only with the chart.
        SavedPrintTimeScaleUnder = doc->TimeScaleUnder();
        m_saved |= sScaleUnder;
        doc->setTimeScaleUnder(o.PrintTimeScaleUnder() && o.PrintGraph());
        // The connections as the options ask.
        SavedDrawConnections = doc->DrawConnections();
        m_saved |= sConnections;
        doc->setDrawConnections(o.PrintConnections());
    } else if (!m_isGantt && table) {
        // No grid behind the network.
        SavedDrawPertGrid = table->DrawPertGrid();
        m_saved |= sPertGrid;
        table->setDrawPertGrid(false);
        // The network from its origin.
        SavedPertStartX = table->pertStartX();
        SavedPertStartY = table->pertStartY();
        m_saved |= sPertOrigin;
        table->setPertStartX(0);
        table->setPertStartY(0);
        // A network wider than the legend's least width.
        if (TPMXPertView *pert = pp.pertView())
            if (TPMXLegend *legend = doc->legend())
                if (pert->GetPertWidth() > legend->GetMinWidth())
                    pp.SetLegendTooLarge(true);
    }
    // The table as wide as its visible columns.
    if (o.PrintTable() && tree) {
        treeColumnsVisible.clear();
        treeWidth = tree->width();
        tree->setWidth(printedTreeWidth(*tree));
    }
}

int TQiBPreparePreview::printedTreeWidth(const TPMXTreeGrid &tree)
{
    int width = tree.rowsResizePane() ? std::max(0, tree.rowsResizePane()->size()) : 0;
    int columns = 0;
    if (TPMXTreeHeader *h = tree.header())
        for (int i = 0; i < h->countCells(); ++i)
            if (TPMXTreeHeaderCell *c = h->getHeaderCell(i); c && c->visible()) {
                width += std::max(0, c->getWidth() - 1);
                ++columns;
            }
    // The last column's right grid line, and the grip beside it.
    return width + (columns > 0 ? 1 : 0) + kTreeGridResizerBand;
}

void TQiBPreparePreview::restore() noexcept
{
    TQiBPrintContext &pp = *PrintPreview;
    TPMXGanttDocument *doc = nullptr;
    TPMXGanttTable *table = nullptr;
    TPMXTreeGrid *tree = nullptr;
    quietly([&] {
        doc = pp.document();
        table = pp.table();
        tree = pp.tree();
    });
    if (!doc)
        return;
    // The tree's width and scroll, the legend flag, the dates.
    if (m_saved & sTree) {
        quietly([&] {
            if (tree)
                tree->setWidth(SavedTreeWidth);
        });
        quietly([&] { doc->setTreeStartX(SavedTreeStartX); });
        quietly([&] { doc->setDocStartX(SavedDocStartX); });
    }
    if (m_saved & sLegend)
        quietly([&] { doc->setPrintLegend(SavedPrintLegend); });
    if (m_saved & sDates) {
        quietly([&] { doc->setStartDate(SavedStartDate); });
        quietly([&] { doc->setEndDate(SavedEndDate); });
    }
    // The date lines.
    if ((m_saved & sDateLines) && table)
        quietly([&] {
            if (TPMXUserDefinedDateLine *l = table->DateLine())
                l->Visible = SavedVisibleDateLine;
            if (TPMXUserDefinedDateLine *l = table->DateLine2())
                l->Visible = SavedVisibleDateLine2;
            if (TPMXCurrentDateLine *l = table->CurrentDateLine())
                l->Visible = SavedVisibleCurDateLine;
        });
    // The Gantt chart's settings.
    if (table) {
        if (m_saved & sScroll)
            quietly([&] { table->SetScrolledLines(SavedScrolledLines); });
        if (m_saved & sHalo)
            quietly([&] {
                if (TPMXTextHaloSettings *h = doc->textHaloSettings()) {
                    h->setPrintTextLeft(SavedPrintTextLeft);
                    h->setPrintTextRight(SavedPrintTextRight);
                    h->setPrintTextTop(SavedPrintTextTop);
                    h->setPrintTextBottom(SavedPrintTextBottom);
                    h->setPrintTextCenter(SavedPrintTextCenter);
                }
            });
        if (m_saved & sCellWidth)
            quietly([&] { table->SetColumnWidth(SavedCellWidth); });
        if (m_saved & sScaleUnder)
            quietly([&] { doc->setTimeScaleUnder(SavedPrintTimeScaleUnder); });
        if (m_saved & sConnections)
            quietly([&] { doc->setDrawConnections(SavedDrawConnections); });
        // The network's.
        if (m_saved & sPertGrid)
            quietly([&] { table->setDrawPertGrid(SavedDrawPertGrid); });
        if (m_saved & sPertOrigin) {
            quietly([&] { table->setPertStartX(SavedPertStartX); });
            quietly([&] { table->setPertStartY(SavedPertStartY); });
        }
    }
    m_saved = 0;
}
