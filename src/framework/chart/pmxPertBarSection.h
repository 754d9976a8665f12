#pragma once

#include "tarveno_export.h"
// A text section of a PERT node (TPMXPertBarSection): a text with its text
// settings and the arranger that wraps and draws it, and its drawer, which
// paints the section into the rectangle the node's drawer assigns before
// each draw. The section's parent is its node; the outline and the gradient
// take the node's border and background colours (black and white when the
// parent is not a node or has no settings).
//
// OWNERSHIP: settings given to the constructor are held by the section;
// settings given through setSettings (loaded ones) belong to their store or
// caller. The arranger is always the section's own.

#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"

#include <memory>

class TPMXPertBarSectionDrawer;
class TPMXTextArranger;
class TPMXTextSettings;

class TARVENO_EXPORT TPMXPertBarSection : public TPMXGanttObject {
    PMX_CLASS(TPMXPertBarSection)
public:
    // No settings, no arranger, empty text, the section drawer.
    TPMXPertBarSection();
    // The same, then the settings taken (none allowed), the arranger over
    // them and the parent set.
    TPMXPertBarSection(std::unique_ptr<TPMXTextSettings> TextSettings, TPMXGanttObject *Parent);
    ~TPMXPertBarSection() override;

    // Keys in order: "typeID" "Pert Bar Section", "text", "settings" (the
    // settings' id; then the settings under it, when there are settings).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    TPMXTextSettings *Settings() const { return FSettings; }
    // Settings owned elsewhere (none allowed); the arranger is made anew
    // over them.
    void setSettings(TPMXTextSettings *value);
    const QString &Text() const { return FText; }
    void setText(const QString &value) { FText = value; }
    // None without settings.
    TPMXTextArranger *textArranger() const { return FTextArranger.get(); }
    TPMXPertBarSectionDrawer *sectionDrawer() const;

private:
    TPMXTextSettings *FSettings = nullptr;
    std::unique_ptr<TPMXTextSettings> FOwnSettings;
    QString FText;
    std::unique_ptr<TPMXTextArranger> FTextArranger;
};

// Paints a section into Rect.
class TARVENO_EXPORT TPMXPertBarSectionDrawer : public TPMXDrawerOf<TPMXPertBarSection> {
public:
    explicit TPMXPertBarSectionDrawer(TPMXGanttObject *Target = nullptr);

    // Rect outlined solid in the node's border colour and shrunk by 1; the
    // text word-wrapped to its width and drawn by the arranger (background
    // filled unless the settings are transparent). True.
    bool Draw(TPMXVisualContext &vc) override;
    // Rect outlined as in Draw and shrunk by 1, a vertical gradient from
    // white to the node's background colour over it, shrunk by 1 again; the
    // text as one line, centred in a box as wide as the arranger's text
    // width, placed left, right or centre by the settings' horizontal
    // alignment (0, 1, 2) and cut to the rectangle, in the settings' font,
    // clipped to the box. True.
    bool DrawGradient(TPMXVisualContext &vc);
    // Rect.
    tarveno::TRect getRect() override { return FRect; }

    const tarveno::TRect &Rect() const { return FRect; }
    void setRect(const tarveno::TRect &value) { FRect = value; }

    tarveno::TRect FRect;
};

// Builds a section with the plain constructor, loads "settings" as a child
// (missing: none), builds the arranger over them and reads "text" [""].
class TARVENO_EXPORT TPMXPertBarSectionPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Pert Bar Section")
};
