#pragma once

#include "tarveno_export.h"
// The task-name kind of automatic column: the text of the main section of
// the chart row's PERT node; empty for a row without a node. Rows without a
// node sort first; names compare by UTF-16 code units. Type id
// "AutoCellType.TaskName".


#include "pmxTreeAutoCell.h"


// The task-name kind of automatic column: the row's node name.
class TARVENO_EXPORT TPMXTreeAutoCellTaskNameType : public TPMXTreeAutoCellType {
    PMX_CLASS(TPMXTreeAutoCellTaskNameType)
public:
    QString calculateValue(TPMXGanttRow *row) override;
    bool lessThan(TPMXGanttRow *row1, TPMXGanttRow *row2) override;
    QString typeID() const override;

    // Whether the row has a node whose name can be read, and the name.
    static bool taskName(TPMXGanttRow *row, QString &name);
};

// The stored form of the task-name column kind.
class TARVENO_EXPORT TPMXTreeAutoCellTaskNameTypePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("AutoCellType.TaskName")
};
