#pragma once

#include "tarveno_export.h"
// The start-date kind of automatic column: the earliest start of the chart
// row's bars as "dd.mm.yyyy" (empty for a row without bars). Type id
// "Tree AutoCellType.StartDate".

#include "DateTime.h"
#include "pmxTreeAutoCell.h"

class TARVENO_EXPORT TPMXTreeAutoCellStartDate : public TPMXTreeAutoCellType {
    PMX_CLASS(TPMXTreeAutoCellStartDate)
public:
    // 0 without bars; else the earliest start date of the row's bar list.
    tarveno::TDateTime findDate(TPMXGanttRow *row) const;
    QString calculateValue(TPMXGanttRow *row) override;
    // The earlier date first (a row without bars, 0, before every other).
    bool lessThan(TPMXGanttRow *row1, TPMXGanttRow *row2) override;
    QString typeID() const override;
};

// The stored form of the start-date column kind.
class TARVENO_EXPORT TPMXTreeAutoCellStartDatePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree AutoCellType.StartDate")
};
