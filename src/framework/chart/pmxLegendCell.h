#pragma once

#include "tarveno_export.h"
// A text cell of a legend row: a generic cell with a width and optional text
// settings of its own, drawn word-wrapped on its settings' background.
//
// The cell's parent is its row, whose parent is the legend. A cell without
// settings of its own draws with the legend's default cell settings, and in
// a legend without those with the legend's fallback (pmxLegend.h).
//
// Stored form (type id "Legend Cell"), keys in order: "typeID", "text",
// "width", "text settings" (only when the cell has its own: the settings'
// id, then its own section). Reader defaults: empty, 20, none.

#include "pmxCell.h"
#include "pmxDrawerOf.h"

class TPMXLegend;
class TPMXLegendCell;
class TPMXTextSettings;

// The drawer of a legend cell: its background, text and frame.
class TARVENO_EXPORT TPMXLegendCellDrawer : public TPMXDrawerOf<TPMXLegendCell, TPMXCellDrawer> {
public:
    explicit TPMXLegendCellDrawer(TPMXGanttObject *Target = nullptr);

    // Fills the layout rectangle with the settings' background colour and
    // draws the text word-wrapped to its width, clipped to it. True; draws
    // nothing when the cell has no settings to draw with.
    bool Draw(TPMXVisualContext &vc) override;
};

// Published: "width", "textSettings" (read through getTextSettings).
class TARVENO_EXPORT TPMXLegendCell : public TPMXCell {
    PMX_CLASS(TPMXLegendCell)
public:
    // The cell base, the legend cell drawer and an arranger without
    // settings; width 0, no settings of its own.
    TPMXLegendCell();
    TPMXLegendCell(const QString &text, int width);
    ~TPMXLegendCell() override;

    // Its own settings, else the legend's default ones, else the legend's
    // fallback; only its own when the row has no legend. Raises for a cell
    // without a parent.
    TPMXTextSettings *getTextSettings();
    // The cell's own settings (not owned), nullptr for none.
    TPMXTextSettings *ownTextSettings() const { return FTextSettings; }
    void setTextSettings(TPMXTextSettings *Value) { FTextSettings = Value; }

    int width() const { return FWidth; }
    void setWidth(int Value) { FWidth = Value; }

    // The legend above the row, nullptr when there is none.
    TPMXLegend *legend() const;

    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

private:
    friend class TPMXLegendCellPersistence;

    int FWidth = 0;
    TPMXTextSettings *FTextSettings = nullptr;
};

// The stored form of a legend cell: reads and writes its keys.
class TARVENO_EXPORT TPMXLegendCellPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Legend Cell")
};
