/*
 * Draws plain boxes for a second plan behind the real bars: a task box over the upper part of the
 * row band and a progress box over its lowest part. Each bar installs its own drawer when it is
 * built. The drawer's Draw hands over to drawShadowBox, which calls back into that drawer's
 * getRect for the shape.
 */
#include "pmxShadowBars.h"

#include "Conversions.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_PUBLISHED(TPMXShadowTaskBar, TPMXGanttBar,
              pmxProperty("Color", &TPMXShadowTaskBar::FColor),
              pmxProperty("TopCaption", &TPMXShadowTaskBar::FTopCaption))

PMX_PUBLISHED(TPMXShadowProgressBar, TPMXGanttBar,
              pmxProperty("Color", &TPMXShadowProgressBar::FColor))

namespace {

// The steps both shadow drawers share. Answers false when the bar is off
// the document's dates (hit rectangle cleared) or painted by the
// application; otherwise paints the box and answers true.
bool drawShadowBox(TPMXGanttBarDrawer &drawer, TPMXVisualContext &vc, TColor color, TRect &box)
{
    TPMXGanttBar *b = drawer.element();
    TPMXDocumentSetup *doc = b && b->parentRow() ? b->document() : nullptr;
    if (!doc) {
        drawer.clearLastRect();
        return false;
    }
    const TDateTime D = doc->getStartDate();
    const TDateTime E = doc->getEndDate();
    // Both tests are strict, so a bar that only touches the range goes on: with a chart start of
    // 10, a bar ending at 10 is still drawn.
    if (b->getEndDate() < D || b->getStartDate() > E) {
        drawer.clearLastRect();
        return false;
    }
    // A virtual call: the task drawer answers its upper three quarters here, the progress drawer
    // its lowest quarter.
    box = drawer.getRect(D);
    // The application gets a copy, so a changed r cannot move the box the caller receives.
    if (TRect r = box; b->customDraw(vc.canvas(), r))
        return false;
    // Fill before frame, or the fill would cover the black outline.
    vc.FillArea(box, color, bsSolid);
    vc.drawRect(box, psSolid, clBlack);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

TPMXShadowTaskBar::TPMXShadowTaskBar(TDateTime startDate, TDateTime endDate, int row)
    : TPMXGanttBar(startDate, endDate, row)
{
    setDrawer(std::make_unique<TPMXShadowTaskBarDrawer>(this));
}

TPMXShadowTaskBar::~TPMXShadowTaskBar() = default;

TPMXShadowProgressBar::TPMXShadowProgressBar(TDateTime startDate, TDateTime endDate, int row)
    : TPMXGanttBar(startDate, endDate, row)
{
    setDrawer(std::make_unique<TPMXShadowProgressBarDrawer>(this));
}

TPMXShadowProgressBar::~TPMXShadowProgressBar() = default;

// ---------------------------------------------------------------------------

TPMXShadowTaskBarDrawer::TPMXShadowTaskBarDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

TRect TPMXShadowTaskBarDrawer::getRect(TDateTime relativeStart)
{
    TRect r = TPMXGanttBarDrawer::getRect(relativeStart);
    // A band from 100 to 120 gives 100 + 20 * 0.75, so the box ends at 115.
    r.Bottom = int(Round(r.Top + (r.Bottom - r.Top) * 0.75));
    return r;
}

bool TPMXShadowTaskBarDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXShadowTaskBar *b = element();
    TRect R;
    if (!b || !drawShadowBox(*this, vc, b->FColor, R))
        return false;
    if (!b->FTopCaption.isEmpty()) {
        vc.setFont(QStringLiteral("Arial"), 7, clBlack, false, false, false, 0);
        // The caption area has a fixed height and does not follow the box: with Top 100 it runs
        // from 101 to 110.
        vc.centerText(TRect(R.Left, R.Top + 1, R.Right, R.Top + 10), b->FTopCaption, false);
    }
    return true;
}

TPMXGanttObject *TPMXShadowTaskBarDrawer::locateObject(int, int)
{
    return nullptr;
}

// ---------------------------------------------------------------------------

TPMXShadowProgressBarDrawer::TPMXShadowProgressBarDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

TRect TPMXShadowProgressBarDrawer::getRect(TDateTime relativeStart)
{
    TRect r = TPMXGanttBarDrawer::getRect(relativeStart);
    // A band from 100 to 120 gives 120 - 20 * 0.25 = 115, where the task box ends.
    r.Top = int(Round(r.Bottom - (r.Bottom - r.Top) * 0.25));
    return r;
}

bool TPMXShadowProgressBarDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXShadowProgressBar *b = element();
    TRect R;
    return b && drawShadowBox(*this, vc, b->FColor, R);
}

TPMXGanttObject *TPMXShadowProgressBarDrawer::locateObject(int, int)
{
    return nullptr;
}
