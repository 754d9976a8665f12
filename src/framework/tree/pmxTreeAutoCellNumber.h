#pragma once

#include "tarveno_export.h"
// The row-number kind of automatic column: the node's running number ("7.")
// when the tree grid has continuousNumbering set, else its hierarchical
// number ("1.2."). Sorted by the chart rows' order; not sortable by a
// header click. Type id "Tree AutoCellType.Number".

#include "pmxTreeAutoCell.h"

class TARVENO_EXPORT TPMXTreeAutoCellNumber : public TPMXTreeAutoCellType {
    PMX_CLASS(TPMXTreeAutoCellNumber)
public:
    QString calculateValue(TPMXGanttRow *row) override;
    // The smaller order first.
    bool lessThan(TPMXGanttRow *row1, TPMXGanttRow *row2) override;
    bool canSort() const override { return false; }
    QString typeID() const override;
};

// The stored form of the row-number column kind.
class TARVENO_EXPORT TPMXTreeAutoCellNumberPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree AutoCellType.Number")
};
