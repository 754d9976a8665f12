#pragma once

#include "tarveno_export.h"
// The invisible placeholder bar that a chart control uses while a new bar or
// a link is being drawn: the control makes one of the class the created
// kind's getFakeClass names and moves it into the row under the pointer (the
// row lists it until the gesture ends), drawing only its outline. Its drawer
// paints nothing and is never hit. The control marks it (setPlaceholder), so
// that what the tree computes from a row's bars passes it by.

#include "pmxGanttBar.h"

class TARVENO_EXPORT TPMXFakeBar : public TPMXGanttBar {
    PMX_CLASS(TPMXFakeBar)
public:
    // The bar constructor, with a TPMXFakeBarDrawer as Gantt drawer.
    TPMXFakeBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXFakeBar() override;

    // The drawer's row band with Top + 5 and Bottom - 5.
    tarveno::TRect getRect(tarveno::TDateTime startDate) override;
    // True.
    bool acceptConnections() override;
};

// The drawer of the placeholder bar: paints nothing.
class TARVENO_EXPORT TPMXFakeBarDrawer : public TPMXGanttBarDrawer {
public:
    explicit TPMXFakeBarDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXGanttBarDrawer::getRect;
    // Paints nothing and reports success.
    bool Draw(TPMXVisualContext &vc) override;
    // None.
    TPMXGanttObject *locateObject(int x, int y) override;
};
