#pragma once

#include "tarveno_export.h"
// What the units of the controller share (pmxController.cpp,
// pmxControllerGestures.cpp, pmxControllerLayout.cpp,
// pmxControllerEditing.cpp): a few constants and lookups. Internal to them.

#include <cmath>

#include "pmxChartGrid.h"
#include "pmxGanttBar.h"
#include "pmxGanttEntities.h"
#include "pmxGanttView.h"

class TPMXGanttDocument;
class TPMXView;

namespace pmxcontroller {

// The thumb of the time scrollbar never comes closer to either end.
constexpr int docScrollMargin = 5;
// Pixels at each end of a bar that start a resize.
constexpr int barEdgeZone = 5;
constexpr int scrollBarExtent = 17;

inline int nearest(double v) { return int(std::nearbyint(v)); }

template <class T>
T *as(TPMXGanttObject *o)
{
    return dynamic_cast<T *>(o);
}

inline bool exactly(const TPMXGanttBarClass &c, const TPMXClassInfo &info) { return c.ClassInfo == &info; }

inline TPMXGanttView *ganttView(TPMXView *v) { return dynamic_cast<TPMXGanttView *>(v); }

// The grid the view draws with; for any other view the plan's own.
TARVENO_EXPORT TPMXChartGrid gridOf(TPMXView *v, TPMXGanttDocument *d);

// Performs a step that is not recorded (a collapse by key, a placeholder).
inline void performAtOnce(std::unique_ptr<TPMXOperation> op)
{
    if (op)
        op->perform();
}

} // namespace pmxcontroller
