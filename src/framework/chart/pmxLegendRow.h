#pragma once

#include "tarveno_export.h"
// One row of the legend: cells laid out side by side, aligned left, right,
// centred, or split so that the cells from splitAt on sit at the right edge.
//
// Layout, with W the legend box's width, S = legend.getStartX() and t the
// legend's border thickness:
//   first cell:  raRight   x = W + S - (sum of the cell widths)
//                raCenter  x = S + (W - length(0)) / 2
//                raStretch with splitAt <= 0: x = W + S - length(0)
//                otherwise (raLeft, a split raStretch, any other value) x = S
//   next cell:   left = previous right + t, right = previous right + width;
//                for raStretch at cell splitAt: left = W + S - length(splitAt),
//                right = left + width.
// A row must belong to a legend to be measured or drawn (raises otherwise).
//
// The row's index is cached on first use (rows are appended, not
// reordered); a cached index that no longer names the row is computed anew.
//
// OWNERSHIP: the cell list does not own its cells (see pmxLegend.h), except
// those given to adoptCell.
//
// Stored form (type id "Legend Row"), keys in order: "typeID", "cells"
// (list), "height", "alignment" (ordinal), "split at". Reader defaults:
// empty, 20, 0, 0. A loaded row has index -1.

#include <memory>
#include <vector>

#include "Geometry.h"
#include "pmxGanttEntities.h"

class TPMXLegend;
class TPMXLegendCell;

// Stored as its ordinal; a value outside the four aligns like raLeft.
enum PMXRowAlignment : int { raLeft = 0, raRight = 1, raCenter = 2, raStretch = 3 };

class TpmxLegendRow;

// The drawer of a legend row: lays its cells out side by side and paints them.
class TARVENO_EXPORT TpmxLegendRowDrawer : public TPMXDrawer {
public:
    explicit TpmxLegendRowDrawer(TpmxLegendRow *Row);

    // Each cell: layout set to its rectangle, offered to the legend's
    // onDrawCell, drawn by its own drawer when the handler did not paint
    // it, then framed in the legend's border colour and thickness. True.
    bool Draw(TPMXVisualContext &vc) override;
    // The first cell's rectangle (an empty-width one without cells).
    tarveno::TRect getFirstRect();
    // Steps `rect` (the previous cell's) to cell `startCell`; false, with
    // `rect` unchanged, when startCell is past the last cell.
    bool getNextRect(int startCell, tarveno::TRect &rect);

    // The row drawn.
    TpmxLegendRow *row = nullptr;
};

class TARVENO_EXPORT TpmxLegendRow : public TPMXGanttObject {
    PMX_CLASS(TpmxLegendRow)
public:
    // With its drawer, its persistence object and an empty cell list;
    // height 0, raLeft, splitAt 0.
    TpmxLegendRow();
    explicit TpmxLegendRow(int index);
    ~TpmxLegendRow() override;

    int cellsCount() const { return int(FCells.size()); }
    // nullptr for an index outside the list.
    TPMXLegendCell *getCell(int i) const;
    // Sets the row as the cell's parent and appends it (not owned).
    void addCell(TPMXLegendCell *cell);
    // As addCell; the row holds the cell from then on.
    TPMXLegendCell *adoptCell(std::unique_ptr<TPMXLegendCell> cell);

    // The row's position in its legend (raises without a legend).
    int getRowIndex();
    int rowIndex() { return getRowIndex(); }
    // t + the sum over the cells from startCell on of (width + t); t alone
    // past the last cell. Raises without a legend.
    int length(int startCell);
    int GetMinWidth() { return length(0); }
    int MinWidth() { return GetMinWidth(); }
    // The first cell's rectangle stepped to cell i (see the top of this file).
    tarveno::TRect getCellRect(int i);

    int height() const { return FHeight; }
    void setHeight(int Value) { FHeight = Value; }
    PMXRowAlignment alignment() const { return FAlignment; }
    void setAlignment(PMXRowAlignment Value) { FAlignment = Value; }
    int splitAt() const { return FSplitAt; }
    void setSplitAt(int Value) { FSplitAt = Value; }

    // The parent as a legend (nullptr when it is none).
    TPMXLegend *legend() const;
    // The parent as a legend; raises when there is none.
    TPMXLegend &requireLegend() const;
    // The drawer the constructor made (the row keeps no other).
    TpmxLegendRowDrawer *rowDrawer() const { return FRowDrawer; }

    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

private:
    friend class TpmxLegendRowPersistence;

    TpmxLegendRowDrawer *FRowDrawer = nullptr;
    std::vector<TPMXLegendCell *> FCells;
    int FHeight = 0;
    int FIndex = -1;
    PMXRowAlignment FAlignment = raLeft;
    int FSplitAt = 0;

    std::vector<std::unique_ptr<TPMXLegendCell>> FOwnedCells;
};

// Reads the list "cells" (the row's own: a cell that fails or was met before
// is left out, TPMXEntityFactory::loadOwnedObjectList), "height" (20),
// "alignment" and "split at".
class TARVENO_EXPORT TpmxLegendRowPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Legend Row")
};
