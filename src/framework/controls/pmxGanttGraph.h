#pragma once

#include "tarveno_export.h"
// TPMXGanttGraph: the Gantt chart control an application places on its
// window. A TPMXController (pmxController.h) with a TPMXGanttView and a
// TPMXCanvasVC on the control's buffer canvas; everything else (input, the
// state machine, scrolling, painting, the published properties and events)
// is the controller's.
//
// Typical use: a TPMXDataSource parented to the window, a TPMXGanttGraph
// placed on the same window, setDataSource(ds). The data source then
// repaints the control after each load (IPMXDataSourceView).
//
// OWNERSHIP: the control owns its view and drawing context (the controller
// holds them); the data source is not owned.
//
// The component palette (ComponentPalette.h): each control unit's Register
// puts its class there (page "Tarveno").

#include "ComponentPalette.h"
#include "pmxController.h"

class QWidget;
class TPMXGanttView;

class TARVENO_EXPORT TPMXGanttGraph : public TPMXController {
    Q_OBJECT
public:
    // The controller's construction, then the drawing context on the
    // buffer canvas and a Gantt view (vtGanttGraph).
    explicit TPMXGanttGraph(QWidget *AOwner = nullptr);
    ~TPMXGanttGraph() override;

    // The view the constructor made.
    TPMXGanttView *ganttView() const { return view.get(); }
};

namespace pmxGanttGraph {
// Puts TPMXGanttGraph on the palette page "Tarveno".
TARVENO_EXPORT void Register();
} // namespace pmxGanttGraph
