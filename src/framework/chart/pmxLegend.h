#pragma once

#include "tarveno_export.h"
// The legend: a box of rows of text cells, with optional frames around
// ranges of cells, printed with a chart (under it or at its right).
//
// Layout. The view sets the box's rectangle (TPMXLegendDrawer::LayoutRect)
// before drawing. The border thickness is both the width of the frame drawn
// around every cell and the gap between cells and between rows: row r starts
// at LayoutRect.Top + t + sum over the rows before it of (height + t), cells
// start at LayoutRect.Left + t (see TpmxLegendRow for the alignments).
//
// OWNERSHIP. The row and border lists do not own their elements: loaded
// rows, cells and borders belong to the loader's object store, those an
// application makes belong to the store of its plan. Rows made by
// addBlankRow and borders given to adoptBorder are held by the legend itself
// and freed with it (not by clearRows/clearborders, which only empty the
// lists, so a pointer kept elsewhere stays valid while the legend lives).
// Text settings are never owned by the legend, except the fallback it makes
// for cells that have no settings to draw with (see fallbackTextSettings).
//
// Drawing order: the box (background, black outline, a 2-pixel shadow band
// along the right and bottom edges), each row top to bottom, then each
// border in list order. onDrawCell may paint a cell instead of the system;
// the cell's frame is drawn in any case.
//
// Stored form (type id "Legend"), keys in order: "typeID", "background
// color", "rows" (list), "borders" (list), "default cell settings" (only
// when set: the settings' id, then its own section), "border color",
// "border thickness". The reader's defaults: $E0E0E0, empty, empty, none,
// $808080, 1.

#include <functional>
#include <memory>
#include <vector>

#include "Color.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"

class TPMXLegend;
class TpmxLegendRow;
class TPMXLegendBorder;
class TPMXTextSettings;
class TPMXVisualContext;

// True when the handler has painted the cell (the system then paints only
// the cell's frame).
using TPMXDrawLegendCellEvent =
    std::function<bool(int rowIndex, int cellIndex, tarveno::TRect cellRect, TPMXVisualContext &vc)>;

// The drawer of the legend: its box, its rows and its borders.
class TARVENO_EXPORT TPMXLegendDrawer : public TPMXDrawerOf<TPMXLegend> {
public:
    explicit TPMXLegendDrawer(TPMXGanttObject *Target = nullptr);

    // The box, the rows, the borders; true.
    bool Draw(TPMXVisualContext &vc) override;
    // LayoutRect.
    tarveno::TRect getRect() override { return LayoutRect; }

    void SetLayout(const tarveno::TRect &Rect) { LayoutRect = Rect; }
    int getWidth() const { return LayoutRect.Right - LayoutRect.Left; }
    int Width() const { return getWidth(); }

    // The box's rectangle, set by the view before drawing.
    tarveno::TRect LayoutRect;
};

class TARVENO_EXPORT TPMXLegend : public TPMXGanttObject {
    PMX_CLASS(TPMXLegend)
public:
    // With its drawer and two empty lists; every colour and the thickness 0,
    // no default cell settings, no handler.
    TPMXLegend();
    ~TPMXLegend() override;
    // Gives the colours and thickness that a stored legend without those
    // keys loads with ($E0E0E0 background, $808080 frames, thickness 1), for
    // a legend made at run time in place of a stored one.
    void setStoredDefaults();

    int rowsCount() const { return int(FRows.size()); }
    int bordersCount() const { return int(FBorders.size()); }

    // Appends n new rows of the given height; each gets the row count at
    // its creation as its index and the legend as its parent. The legend
    // holds them.
    void addBlankRow(int height, int n);
    // Appends a row made elsewhere (not owned); the legend becomes its
    // parent.
    void addRow(TpmxLegendRow *row);
    // Sets the legend as the border's parent and appends it (not owned).
    void addBorder(TPMXLegendBorder *border);
    // As addBorder; the legend holds the border from then on.
    TPMXLegendBorder *adoptBorder(std::unique_ptr<TPMXLegendBorder> border);
    // Empty the lists; the elements are not freed.
    void clearRows();
    void clearborders();

    // nullptr for an index outside the list.
    TpmxLegendRow *getRow(int i) const;
    // An index outside the list is a programming error (raises).
    TPMXLegendBorder *getBorder(int i) const;
    // The row's position in the list, -1 when absent.
    int getRowIndex(const TpmxLegendRow *row) const;

    // Top edge of row `row` (see the top of this file). Rows past the end
    // add nothing.
    int getRowStartY(int row) const;
    // LayoutRect.Left + border thickness.
    int getStartX() const;
    // Moves the box to start at `ofs`, keeping its width.
    void SetOffsetX(int ofs);
    // The rectangle of cell `cell` of row `row`; a row index at or past the
    // end means the last row. Raises for a legend without rows and for a
    // negative row index.
    tarveno::TRect getCellRect(int row, int cell) const;

    // Sum of the rows' heights (frames and gaps not counted).
    int GetHeight() const;
    int height() const { return GetHeight(); }
    // The largest length(0) of the rows; 0 without rows.
    int GetMinWidth() const;
    int MinWidth() const { return GetMinWidth(); }

    tarveno::TColor backGroungColor() const { return FBackGroungColor; }
    void setBackGroungColor(tarveno::TColor Value) { FBackGroungColor = Value; }
    tarveno::TColor borderColor() const { return FBorderColor; }
    void setBorderColor(tarveno::TColor Value) { FBorderColor = Value; }
    int borderThickness() const { return FBorderThickness; }
    void setBorderThickness(int Value) { FBorderThickness = Value; }
    // Settings of the cells that have none of their own (not owned).
    TPMXTextSettings *defaultTextSettings() const { return FDefaultTextSettings; }
    void setDefaultTextSettings(TPMXTextSettings *Value) { FDefaultTextSettings = Value; }
    // What a cell draws with when neither it nor the legend has settings:
    // the default text settings' font on the legend's background colour.
    // Made on first use and held by the legend; never stored.
    TPMXTextSettings *fallbackTextSettings();

    // The drawer the constructor made (the legend keeps no other).
    TPMXLegendDrawer *legendDrawer() const { return FLegendDrawer; }

    // See the top of this file.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    TPMXDrawLegendCellEvent onDrawCell;

private:
    friend class TPMXLegendPersistence;

    TPMXLegendDrawer *FLegendDrawer = nullptr;
    tarveno::TColor FBackGroungColor = 0;
    std::vector<TpmxLegendRow *> FRows;
    TPMXTextSettings *FDefaultTextSettings = nullptr;
    tarveno::TColor FBorderColor = 0;
    int FBorderThickness = 0;
    std::vector<TPMXLegendBorder *> FBorders;

    std::vector<std::unique_ptr<TpmxLegendRow>> FOwnedRows;
    std::vector<std::unique_ptr<TPMXLegendBorder>> FOwnedBorders;
    std::unique_ptr<TPMXTextSettings> FFallbackTextSettings;
};

// Builds a legend from its section (see the top of this file); a list entry
// that is not loaded, or not of its kind, is left out, and so is one that was
// met before (the lists hold their elements:
// TPMXEntityFactory::loadOwnedObjectList).
class TARVENO_EXPORT TPMXLegendPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Legend")
};
