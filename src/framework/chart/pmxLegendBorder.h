#pragma once

#include "tarveno_export.h"
// A frame around a rectangular range of legend cells, from the cell
// (startRow, startCell) to the cell (endRow, endCell). The frame is
// `thickness` pixels wide and centred on the range's outer edge. Its parent
// is the legend.
//
// Stored form (type id "Custom Legend Border"), keys in order: "typeID",
// "thickness", "color", "start row", "start cell", "end row", "end cell".
// Reader defaults: all 0.

#include "pmxCell.h"
#include "pmxDrawerOf.h"

class TPMXLegend;
class TPMXLegendBorder;

// The drawer of a legend border: the frame around its range of cells.
class TARVENO_EXPORT TPMXLegendBorderDrawer : public TPMXDrawerOf<TPMXLegendBorder, TPMXCellDrawer> {
public:
    explicit TPMXLegendBorderDrawer(TPMXGanttObject *Target = nullptr);

    // The frame; true. Raises for a border without a legend.
    bool Draw(TPMXVisualContext &vc) override;
};

// Published: "thickness", "color", "startRow", "startCell", "endRow",
// "endCell".
class TARVENO_EXPORT TPMXLegendBorder : public TPMXCell {
    PMX_CLASS(TPMXLegendBorder)
public:
    // The cell base and the border drawer; everything 0.
    TPMXLegendBorder();
    TPMXLegendBorder(int startRow, int startCell, int endRow, int endCell, int thickness, tarveno::TColor color);
    ~TPMXLegendBorder() override;

    // The parent as a legend, nullptr when it is none.
    TPMXLegend *legend() const;

    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    int FThickness = 0;
    tarveno::TColor FColor = 0;
    int FStartRow = 0;
    int FStartCell = 0;
    int FEndRow = 0;
    int FEndCell = 0;
};

// The stored form of a legend border: reads and writes its keys.
class TARVENO_EXPORT TPMXLegendBorderPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Custom Legend Border")
};
