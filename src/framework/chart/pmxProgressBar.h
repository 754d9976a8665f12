#pragma once

#include "tarveno_export.h"
// Progress bars: a thin strip drawn directly under the band that task bars
// occupy in a row, and the placeholder progress bar a chart control uses
// while the user draws a new one.
//
// A progress bar may share its dates with a task bar of its row (the two
// kinds pass each other in the overlap test); it is summarizable (it counts
// for the row's start and end, its summary range and its PERT node) and
// accepts no connections. The placeholder is not summarizable and accepts
// connections.
//
// Settings: a bar without its own settings draws with the document's
// progress-bar settings object itself (shared, not copied), so a change of
// the document's settings shows on every such bar at once. A bar never
// makes settings of its own: settings given through SetSettings belong to
// the caller, loaded ones to the loader's store (the document's, when the
// stored link names the document's settings).
//
// PERSISTENCE: type id "progress bar"; keys "typeID", "settings" (link: the
// own settings, else the document's, with their section), "text halo"
// (link, when there is a halo), "start date", "end date". Loaded dates stay
// as stored (an end before the start included).

#include "pmxGanttBar.h"

class TPMXProgressBarSettings;

class TARVENO_EXPORT TPMXProgressBar : public TPMXGanttBar {
    PMX_CLASS(TPMXProgressBar)
public:
    // The bar base constructor, a TPMXProgressBarDrawer, a
    // TPMXProgressBarPersistence; no settings of its own.
    TPMXProgressBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXProgressBar() override;

    // ---- overrides, in slot order --------------------------------------------
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // False when the candidate is a task bar (or derived) or carries the tag
    // 'T'; otherwise the base test (also without a candidate).
    bool overlap(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row, TPMXGanttBar *candidate) override;
    bool isSummarizable() override { return true; }
    // Drawn with tag 'P' (task bars may overlap it).
    std::int32_t drawingTag() const override { return 'P'; }
    // TPMXFakeProgressBar.
    TPMXGanttBarClass getFakeClass() override;

    // The own settings when set, otherwise the document's progress-bar
    // settings (none when neither exists).
    TPMXProgressBarSettings *GetSettings();
    // Stores the reference (none allowed); the caller keeps ownership.
    void SetSettings(TPMXProgressBarSettings *Value) { FSettings = Value; }
    // The own settings as stored (none possible).
    TPMXProgressBarSettings *storedSettings() const { return FSettings; }

    TPMXProgressBarSettings *FSettings = nullptr;
};

// The placeholder: drawn by its outline only, never hit.
class TARVENO_EXPORT TPMXFakeProgressBar : public TPMXProgressBar {
    PMX_CLASS(TPMXFakeProgressBar)
public:
    // The progress bar constructor, then a TPMXFakeProgressBarDrawer.
    TPMXFakeProgressBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXFakeProgressBar() override;

    bool isSummarizable() override { return false; }
    bool acceptConnections() override { return true; }
};

// Draw: nothing (false, no hit rectangle) when the bar lies outside the
// document's dates or its row is not visible. Otherwise the strip filled in
// the settings' colour and framed in their border colour; then either the
// data source's OnCustomDrawBar on the strip's inside (false; the hit
// rectangle is the inside as the handler leaves it), or the focus frame
// (focused bar and settings height above 0), the highlight, the hit
// rectangle (the inside) and the text halo (true).
class TARVENO_EXPORT TPMXProgressBarDrawer : public TPMXDrawerOf<TPMXProgressBar, TPMXGanttBarDrawer> {
public:
    explicit TPMXProgressBarDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXGanttBarDrawer::getRect;

    bool Draw(TPMXVisualContext &vc) override;
    bool supportsHighlighting() override { return true; }
    // Under the task band the document's task-bar settings give (height th,
    // centred as a task bar's): Top = that band's bottom, Bottom = Top + the
    // document's progress-bar height. Not limited to the row.
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;

};

// The drawer of the placeholder progress bar: paints nothing.
class TARVENO_EXPORT TPMXFakeProgressBarDrawer : public TPMXProgressBarDrawer {
public:
    explicit TPMXFakeProgressBarDrawer(TPMXGanttObject *Target = nullptr);
    // Paints nothing; true.
    bool Draw(TPMXVisualContext &vc) override;
    // None.
    TPMXGanttObject *locateObject(int x, int y) override;
};

// Reads the child "settings" (none when missing), "start date" and "end
// date" (default 0, stored as read).
class TARVENO_EXPORT TPMXProgressBarPersistence : public TPMXGanttBarPersistence {
public:
    std::unique_ptr<TPMXGanttBar> doLoadBar(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("progress bar")
};
