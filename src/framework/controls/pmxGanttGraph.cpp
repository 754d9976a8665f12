/*
 * Assembles the Gantt control: the constructor gives the controller a drawing context on its
 * canvas and a view, and calls connectView once both are in place.
 */
#include "pmxGanttGraph.h"

#include "pmxCanvasVC.h"
#include "pmxGanttView.h"

using namespace tarveno;

TPMXGanttGraph::TPMXGanttGraph(QWidget *AOwner) : TPMXController(AOwner)
{
    visualContext = std::make_unique<TPMXCanvasVC>(Canvas());
    view = std::make_unique<TPMXGanttView>();
    connectView();
}

TPMXGanttGraph::~TPMXGanttGraph() = default;


namespace pmxGanttGraph {

void Register()
{
    pmxRegisterComponent<TPMXGanttGraph>(QStringLiteral("Tarveno"), QStringLiteral("TPMXGanttGraph"), QStringLiteral("pmxGanttGraph.h"));
}

} // namespace pmxGanttGraph
