#pragma once

#include "tarveno_export.h"
// Picture bars: a bar that shows a picture inside a frame, either stretched
// over the bar's dates with the picture's aspect ratio (auto-stretch, the
// default of a new bar) or at its natural size from the bar's start.
//
// Rules (see pmxGanttBar.h): resizes vertically, moves between rows, accepts
// no connections, is not summarizable, and inRow is always false.
//
// The picture comes from a picture resource (pmxResources.h); a new bar
// shows the placeholder of the resource id "blank image". A bar without its
// own settings uses the document's picture-bar settings object itself.
//
// OWNERSHIP: the resource and the settings that the constructor makes are
// held by the bar; those given through setPictureResource / setSettings or
// loaded belong to their store or caller.
//
// A bar without a picture resource (a stored bar without "resource") has a
// picture of size 0 x 0 and paints only its frame.

#include "Color.h"
#include "pmxGanttBar.h"

#include <memory>

namespace tarveno { class TGraphic; }
class TPMXImageBarSettings;
class TPMXPictureResource;

// ---------------------------------------------------------------------------
// TPMXImageBar. Published: "AutoStretch", "VerticalRowOffset",
// "PictureResource" (read-only) and "settings" (not stored in snapshots).
class TARVENO_EXPORT TPMXImageBar : public TPMXGanttBar {
    PMX_CLASS(TPMXImageBar)
public:
    // The bar base constructor, a TPMXImageBarDrawer, auto-stretch on,
    // vertical offset 0, new own settings (all zero), a new picture resource
    // "blank image" (its crossed placeholder), a TPMXImageBarPersistence.
    TPMXImageBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXImageBar() override;

    // ---- overrides, in slot order -------------------------------------------
    // Keys: "typeID" ("Image Bar"; see typeID()), "resource" (link, followed
    // by the resource's section and picture file) and "transparent" when
    // there is a resource, "settings" (link) when there are own settings,
    // "text halo" (link) when there is a halo, "start date", "end date",
    // "auto stretch".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // Without auto-stretch: false, nothing changes. With it: the moved end
    // (RealAdd of dc periods) is taken when it stays on its side of the other
    // end; true either way. dr is not used.
    bool Resize(double dc, int dr, bool right) override;
    bool inRow(int row) override;
    bool canResizeVertically() override { return true; }
    bool acceptConnections() override { return false; }
    // Placed freely in its row (VerticalRowOffset) and where it is dropped;
    // drawn with a height, tag 'I'.
    bool hasRowOffset() const override { return true; }
    int rowOffset() const override { return FVerticalRowOffset; }
    void setRowOffset(int offset) override { FVerticalRowOffset = offset; }
    bool snapsToCell() const override { return false; }
    std::int32_t drawingTag() const override { return 'I'; }
    bool drawnWithHeight() const override { return true; }

    // ---- properties -----------------------------------------------------------
    // The resource shown; may be none (see the top).
    TPMXPictureResource *PictureResource() const { return FPictureResource; }
    // Replaces the resource (none allowed); the caller or store keeps it.
    void setPictureResource(TPMXPictureResource *Value);
    // The resource's picture; nullptr without a resource.
    tarveno::TGraphic *picture() const;
    // The own settings, or the document's picture-bar settings object
    // itself; nullptr when neither exists.
    TPMXImageBarSettings *getSettings();
    TPMXImageBarSettings *settings() { return getSettings(); }
    // Stores the reference (none: the document's are used).
    void setSettings(TPMXImageBarSettings *Value) { FSettings = Value; }
    // The own settings as stored (none possible).
    TPMXImageBarSettings *storedSettings() const { return FSettings; }
    bool AutoStretch() const { return FAutoStretch; }
    // Stores the flag; switching it on makes the bar (pw + 2t) div colW + 1
    // whole periods long from its start (pw the picture's width, t the
    // settings' border thickness, colW the table's column width). A bar not
    // in a plan yet keeps its period.
    void SetAutoStretch(bool a);
    int VerticalRowOffset() const { return FVerticalRowOffset; }
    void setVerticalRowOffset(int Value) { FVerticalRowOffset = Value; }

    // The type id written under "typeID".
    virtual QString typeID() const;

protected:
    friend class TPMXImageBarPersistence;

    TPMXPictureResource *FPictureResource = nullptr;
    TPMXImageBarSettings *FSettings = nullptr;
    bool FAutoStretch = true;
    std::int32_t FVerticalRowOffset = 0;

private:
    std::unique_ptr<TPMXPictureResource> FOwnResource;
    std::unique_ptr<TPMXImageBarSettings> FOwnSettings;
};

// ---------------------------------------------------------------------------
// TPMXImageBarDrawer: frame and picture (stretched or natural size), the
// highlight and the text halo.
class TARVENO_EXPORT TPMXImageBarDrawer : public TPMXDrawerOf<TPMXImageBar, TPMXGanttBarDrawer> {
public:
    explicit TPMXImageBarDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXGanttBarDrawer::getRect;

    // Not painted (false, cannot be hit) when the row is not visible or the
    // bar starts after the document's end. OnCustomDrawBar gets the inside
    // of the frame and paints instead (false). A bar that ends before the
    // document's start is still painted, left of the chart.
    bool Draw(TPMXVisualContext &vc) override;
    bool supportsHighlighting() override { return true; }
    // From the row band: without auto-stretch the picture's natural size
    // plus the frame from the start; with it the bar's dates, and a height
    // that keeps the picture's aspect ratio (it may exceed the row). Both
    // moved down by the bar's VerticalRowOffset.
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;

};

// ---------------------------------------------------------------------------
// Reads the children "resource", "settings" and "text halo" (none when
// missing), "start date" [0], "end date" [0], "auto stretch" [false; the end
// is not recomputed] and "transparent" [true], the picture's transparency
// when there is a resource.
class TARVENO_EXPORT TPMXImageBarPersistence : public TPMXGanttBarPersistence {
public:
    std::unique_ptr<TPMXGanttObject> load(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // A new TPMXImageBar(0, 0, 0) with a new picture-bar drawer.
    std::unique_ptr<TPMXGanttBar> doLoadBar(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Image Bar")
};
