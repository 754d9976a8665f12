#pragma once

#include "tarveno_export.h"
// The text halo of a bar: up to five texts drawn around and inside the bar
// (left, right, above, below, centre) and the bar's hint text ("Date" makes
// the chart control show the bar's dates instead).
//
// Which texts are drawn comes from the halo settings (normally the
// document's one instance); the font from the halo's own text settings or,
// without them, from the document's text-bar settings, looked up on every
// use. Neither is owned through these fields (see pmxGanttEntities.h): the
// halo settings made by the constructor, and text settings handed over with
// adoptTextSettings, are held by the halo itself.

#include <QString>

#include <memory>

#include "pmxGanttEntities.h"

class TPMXTextHaloSettings;
class TPMXTextSettings;

// Published: "TextLeft", "TextRight", "TextTop", "TextBottom", "TextCenter",
// "HorzAlignmentCenter", "Hint", "TextSettings", "TextHaloSettings".
class TARVENO_EXPORT TPMXTextHalo : public TPMXGanttObject {
    PMX_CLASS(TPMXTextHalo)
    PMX_DRAWERS_WHEN_WANTED
    PMX_OWN_PERSISTENCE
public:
    // A halo with its drawer, its persistence object, halo settings of its
    // own with all five flags True, centre alignment 2 and empty texts.
    TPMXTextHalo();
    // As above, then `Settings` becomes the halo settings.
    explicit TPMXTextHalo(TPMXTextHaloSettings *Settings);
    ~TPMXTextHalo() override;

    // The halo settings; when there are none and the document is reachable,
    // the document's, which are then kept in the field. nullptr otherwise.
    TPMXTextHaloSettings *GetTextHaloSettings();
    void setTextHaloSettings(TPMXTextHaloSettings *Value) { FTextHaloSettings = Value; }
    // The own text settings; without them, when the halo has a parent and a
    // document is reachable, the document's text-bar settings (looked up on
    // every call); nullptr otherwise.
    TPMXTextSettings *getTextSetings();
    TPMXTextSettings *getOwnTextSettings() const { return FTextSettings; }
    void setTextSettings(TPMXTextSettings *Value) { FTextSettings = Value; }
    // Makes `Value` the own text settings and keeps it for the halo's life.
    void adoptTextSettings(std::unique_ptr<TPMXTextSettings> Value);

    const QString &TextTop() const { return text(&Texts::top); }
    void setTextTop(const QString &Value) { setText(&Texts::top, Value); }
    const QString &TextLeft() const { return text(&Texts::left); }
    void setTextLeft(const QString &Value) { setText(&Texts::left, Value); }
    const QString &TextRight() const { return text(&Texts::right); }
    void setTextRight(const QString &Value) { setText(&Texts::right, Value); }
    const QString &Hint() const { return text(&Texts::hint); }
    void setHint(const QString &Value) { setText(&Texts::hint, Value); }
    const QString &TextBottom() const { return text(&Texts::bottom); }
    void setTextBottom(const QString &Value) { setText(&Texts::bottom, Value); }
    const QString &TextCenter() const { return text(&Texts::center); }
    void setTextCenter(const QString &Value) { setText(&Texts::center, Value); }
    // Placement of the centre text: 0 left, 1 right, any other value centred.
    // Not stored: a loaded halo centres its centre text.
    int HorzAlignmentCenter() const { return FHorzAlignmentCenter; }
    void setHorzAlignmentCenter(int Value) { FHorzAlignmentCenter = Value; }

    // Keys in order: "typeID" = "textual halo", "text left", "text right",
    // "text top", "text bottom", "text center", "hint"; "text settings"
    // (only with own text settings: their id, then their section) and
    // "textual halo settings" (only when set: their id, then their section).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    TPMXTextSettings *FTextSettings = nullptr;
    TPMXTextHaloSettings *FTextHaloSettings = nullptr;
    int FHorzAlignmentCenter = 2;

private:
    friend class TPMXTextHaloPersistence;
    // The six texts, held apart and made when one is first set: most bars
    // have none.
    struct Texts {
        PMX_SMALL_BLOCKS
        QString top, left, right, hint, bottom, center;
    };
    const QString &text(QString Texts::*which) const;
    void setText(QString Texts::*which, const QString &value);
    std::unique_ptr<Texts> FTexts;
    // The document at the top of the parent chain, or nullptr.
    TPMXDocumentSetup *reachableDocument();
    std::unique_ptr<TPMXTextHaloSettings> FOwnHaloSettings;
    std::unique_ptr<TPMXTextSettings> FOwnTextSettings;
};

// Draws the halo's texts around the rectangle that the parent's Gantt
// drawer gives, in the order top, bottom, left, right, centre, each only
// when its flag is set and it is not empty, unclipped and without a
// background box. A halo without text settings is a programming error: an
// Exception "Assertion failed (pmxTextualHalo.cpp, line N)". Answers true;
// a halo without a parent, or a parent without a Gantt drawer, draws
// nothing.
class TARVENO_EXPORT TPMXTextHaloDrawer : public TPMXDrawer {
public:
    explicit TPMXTextHaloDrawer(TPMXGanttObject *Target);
    bool Draw(TPMXVisualContext &vc) override;
};

// Builds a halo with its parameterless constructor, reads the six strings
// (default empty) and loads the children "text settings" (missing: the
// document's text-bar settings apply) and "textual halo settings" (missing:
// the field stays empty, the document's apply).
class TARVENO_EXPORT TPMXTextHaloPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("textual halo")
};
