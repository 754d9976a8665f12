/*
 * Keeps a palette of widget factories keyed by class name, and implements the chart widget that is
 * entered there. The constructor gives the widget a drawing context on its canvas and a view.
 * Painting and resizing both compare the buffer with the widget's size before the base class acts.
 */
#include "pmxGanttGraph.h"

#include <algorithm>

#include "pmxCanvasVC.h"
#include "pmxGanttView.h"

std::vector<TPMXPaletteEntry> &pmxComponentPalette()
{
    static std::vector<TPMXPaletteEntry> palette;
    return palette;
}

void pmxRegisterComponent(const QString &page, const QString &className,
                          std::function<QWidget *(QWidget *parent)> create)
{
    std::vector<TPMXPaletteEntry> &palette = pmxComponentPalette();
    auto it = std::find_if(palette.begin(), palette.end(),
                           [&](const TPMXPaletteEntry &e) { return e.className == className; });
    TPMXPaletteEntry entry{page, className, std::move(create)};
    // A known class name keeps its place in the list and gets the new page and factory, so
    // registering twice leaves one entry.
    if (it != palette.end())
        *it = std::move(entry);
    else
        palette.push_back(std::move(entry));
}

TPMXGanttGraph::TPMXGanttGraph(QWidget *AOwner) : TPMXController(AOwner)
{
    visualContext = std::make_unique<TPMXCanvasVC>(Canvas());
    view = std::make_unique<TPMXGanttView>();
}

TPMXGanttGraph::~TPMXGanttGraph() = default;

void pmxReleaseResizedBuffer(TPMXController &c)
{
    // The buffer is replaced by a new image of the new size; a painter still
    // open on the old one would end on freed memory.
    const QSize sz(std::max(1, c.width()), std::max(1, c.height()));
    // Sizes are at least 1, so a 0 x 40 widget compares as 1 x 40.
    if (c.bufferImage().size() != sz)
        c.Canvas()->Release();
}

void TPMXGanttGraph::Paint()
{
    pmxReleaseResizedBuffer(*this);
    TPMXController::Paint();
}

void TPMXGanttGraph::resizeEvent(QResizeEvent *e)
{
    pmxReleaseResizedBuffer(*this);
    TPMXController::resizeEvent(e);
}

// The cast is unchecked: it relies on the constructor having put a TPMXGanttView into view.
TPMXGanttView *TPMXGanttGraph::ganttView() const { return static_cast<TPMXGanttView *>(view.get()); }

namespace pmxGanttGraph {

void Register()
{
    pmxRegisterComponent(QStringLiteral("Tarveno"), QStringLiteral("TPMXGanttGraph"),
                         [](QWidget *parent) -> QWidget * { return new TPMXGanttGraph(parent); });
}

} // namespace pmxGanttGraph
