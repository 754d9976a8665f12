#pragma once

#include "tarveno_export.h"
// The end-date kind of automatic column: the latest end of the chart row's
// bars minus one day (the last day a bar covers) as "dd.mm.yyyy" (empty for
// a row without bars). Type id "Tree AutoCellType.EndDate".

#include "DateTime.h"
#include "pmxTreeAutoCell.h"

class TARVENO_EXPORT TPMXTreeAutoCellEndDate : public TPMXTreeAutoCellType {
    PMX_CLASS(TPMXTreeAutoCellEndDate)
public:
    // 0 without bars; else the latest end date of the row's bar list minus
    // one day.
    tarveno::TDateTime findDate(TPMXGanttRow *row) const;
    // Empty for 0 and -1.
    QString calculateValue(TPMXGanttRow *row) override;
    bool lessThan(TPMXGanttRow *row1, TPMXGanttRow *row2) override;
    QString typeID() const override;
};

// The stored form of the end-date column kind.
class TARVENO_EXPORT TPMXTreeAutoCellEndDatePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree AutoCellType.EndDate")
};
