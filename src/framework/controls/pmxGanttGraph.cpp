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

TPMXGanttView *TPMXGanttGraph::ganttView() const { return static_cast<TPMXGanttView *>(view.get()); }

namespace pmxGanttGraph {

void Register()
{
    pmxRegisterComponent(QStringLiteral("Tarveno"), QStringLiteral("TPMXGanttGraph"),
                         [](QWidget *parent) -> QWidget * { return new TPMXGanttGraph(parent); });
}

} // namespace pmxGanttGraph
