#pragma once

#include "tarveno_export.h"
// What the units of the controller share (pmxController.cpp,
// pmxControllerGestures.cpp, pmxControllerLayout.cpp,
// pmxControllerEditing.cpp, and the views): a few constants and lookups.
// Internal to them.

#include <cmath>

#include "pmxChartGrid.h"
#include "pmxGanttBar.h"
#include "pmxGanttEntities.h"
#include "pmxGanttView.h"
#include "pmxHaloEntity.h"
#include "pmxTreeCell.h"
#include "pmxTreeRow.h"

class TPMXGanttDocument;
class TPMXView;

namespace pmxcontroller {

// The thumb of the time scrollbar never comes closer to either end.
constexpr int docScrollMargin = 5;
// Pixels at each end of a bar that start a resize.
constexpr int barEdgeZone = 5;
constexpr int scrollBarExtent = 17;

template <class T>
T *as(TPMXGanttObject *o)
{
    return dynamic_cast<T *>(o);
}

// What a hit test met, asked of the element (none for none).
inline TPMXGanttBar *barOf(TPMXGanttObject *o) { return o ? o->asBar() : nullptr; }
inline TPMXBarConnection *connectionOf(TPMXGanttObject *o) { return o ? o->asConnection() : nullptr; }
inline TPMXHaloEntity *handleOf(TPMXGanttObject *o) { return o ? o->asHandle() : nullptr; }
inline TPMXTreeCell *treeCellOf(TPMXGanttObject *o) { return o ? o->asTreeCell() : nullptr; }
inline TPMXTreeRow *treeRowOf(TPMXGanttObject *o) { return o ? o->asTreeRow() : nullptr; }
// The cell when it numbers its row (a press on it drags the row).
inline TPMXTreeCell *autoCellOf(TPMXGanttObject *o)
{
    TPMXTreeCell *c = treeCellOf(o);
    return c && c->isAutoCell() ? c : nullptr;
}
// The tree/chart splitter.
inline bool isSplitter(TPMXGanttObject *o)
{
    TPMXHaloEntity *h = handleOf(o);
    return h && h->IsTreeGridResizer();
}

// The grid the view draws with; without a view the plan's own.
TARVENO_EXPORT TPMXChartGrid gridOf(TPMXGanttView *v, TPMXGanttDocument *d);

// Performs a step that is not recorded (a collapse by key, a placeholder).
inline void performAtOnce(std::unique_ptr<TPMXOperation> op)
{
    if (op)
        op->perform();
}

} // namespace pmxcontroller
