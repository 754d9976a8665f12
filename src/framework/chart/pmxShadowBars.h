#pragma once

#include "tarveno_export.h"
// Shadow bars: a second, passive picture of a plan behind the real bars (a
// baseline, say), put into rows by the application.
//
//  * TPMXShadowTaskBar: a plain coloured box over the upper three quarters
//    of the row band, with an optional caption in its top 9 pixels.
//  * TPMXShadowProgressBar: a plain coloured box over the lowest quarter.
//
// Rows draw shadow bars under every other bar (pmxGanttRow). They are never
// hit by the mouse, never block a place (the table's range test skips
// them), take no part in summaries, PERT nodes, connections or the critical
// path, and are not stored: no persistence object and no type id, and a row
// leaves them out of its stored bar list. The library never makes them.
//
// OWNERSHIP: as every bar, owned by an object store; the drawer belongs to
// the bar.

#include "Color.h"
#include "pmxGanttBar.h"

#include <QString>

// A task bar of the shadow plan: a passive picture behind the real bars.
class TARVENO_EXPORT TPMXShadowTaskBar : public TPMXGanttBar {
    PMX_CLASS(TPMXShadowTaskBar)
public:
    // The bar base constructor and a TPMXShadowTaskBarDrawer; colour 0, no
    // caption. Published: Color, TopCaption.
    TPMXShadowTaskBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXShadowTaskBar() override;

    tarveno::TColor Color() const { return FColor; }
    void setColor(tarveno::TColor value) { FColor = value; }
    const QString &TopCaption() const { return FTopCaption; }
    void setTopCaption(const QString &value) { FTopCaption = value; }

    tarveno::TColor FColor = 0;
    QString FTopCaption;
};

// A progress bar of the shadow plan.
class TARVENO_EXPORT TPMXShadowProgressBar : public TPMXGanttBar {
    PMX_CLASS(TPMXShadowProgressBar)
public:
    // The bar base constructor and a TPMXShadowProgressBarDrawer; colour 0.
    // Published: Color.
    TPMXShadowProgressBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXShadowProgressBar() override;

    tarveno::TColor Color() const { return FColor; }
    void setColor(tarveno::TColor value) { FColor = value; }

    tarveno::TColor FColor = 0;
};

// Draw: nothing (false, no hit rectangle) when the bar lies outside the
// document's dates; otherwise the data source's OnCustomDrawBar paints it
// instead when assigned (false); else the box filled in the bar's colour
// and framed in black, then the caption (Arial 7, black, centred, not
// transparent) in (Left, Top + 1, Right, Top + 10) when there is one; true.
// The row decides whether it draws at all; the drawer does not look at the
// row's visibility. No hit rectangle is ever recorded.
class TARVENO_EXPORT TPMXShadowTaskBarDrawer : public TPMXDrawerOf<TPMXShadowTaskBar, TPMXGanttBarDrawer> {
public:
    explicit TPMXShadowTaskBarDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXGanttBarDrawer::getRect;

    bool Draw(TPMXVisualContext &vc) override;
    // None.
    TPMXGanttObject *locateObject(int x, int y) override;
    bool supportsHighlighting() override { return false; }
    // The row band with Bottom = nearest(Top + height * 0.75).
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;
};

// As the task drawer, without a caption.
class TARVENO_EXPORT TPMXShadowProgressBarDrawer : public TPMXDrawerOf<TPMXShadowProgressBar, TPMXGanttBarDrawer> {
public:
    explicit TPMXShadowProgressBarDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXGanttBarDrawer::getRect;

    bool Draw(TPMXVisualContext &vc) override;
    // None.
    TPMXGanttObject *locateObject(int x, int y) override;
    bool supportsHighlighting() override { return false; }
    // The row band with Top = nearest(Bottom - height * 0.25).
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;
};
