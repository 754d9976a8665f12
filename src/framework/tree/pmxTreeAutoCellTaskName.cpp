/*
 * Shows the main section text of a chart row's PERT node and sorts rows by it. taskName serves
 * both uses and reports a missing node separately from an empty name.
 */
#include "pmxTreeAutoCellTaskName.h"

#include "pmxGanttRow.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"

QString TPMXTreeAutoCellTaskNameType::typeID() const
{
    return TPMXTreeAutoCellTaskNameTypePersistence::typeId();
}

PMX_PUBLISHED(TPMXTreeAutoCellTaskNameType, TPMXTreeAutoCellType)

bool TPMXTreeAutoCellTaskNameType::taskName(TPMXGanttRow *row, QString &name)
{
    // Cleared first, so a caller's earlier text never survives a false result.
    name.clear();
    if (!row || !row->pertNode())
        return false;
    auto *node = pmxPertNodeOf(row->pertNode());
    if (node && node->MainSection())
        name = node->MainSection()->Text();
    // A node without a main section still counts, with an empty name: it sorts after rows without
    // a node.
    return true;
}

QString TPMXTreeAutoCellTaskNameType::calculateValue(TPMXGanttRow *row)
{
    QString name;
    taskName(row, name);
    return name;
}

bool TPMXTreeAutoCellTaskNameType::lessThan(TPMXGanttRow *row1, TPMXGanttRow *row2)
{
    QString n1;
    QString n2;
    const bool has1 = taskName(row1, n1);
    const bool has2 = taskName(row2, n2);
    // With both nodes missing this is false either way, a tie; with just the first missing it is
    // true.
    if (!has1 || !has2)
        return !has1 && has2; // rows without a node first
    // Ordinal on UTF-16 code units; equal names compare neither way.
    return QString::compare(n1, n2, Qt::CaseSensitive) < 0;
}

std::unique_ptr<TPMXGanttObject> TPMXTreeAutoCellTaskNameTypePersistence::doLoad(const QString &, IPMXMedia &,
                                                                                TPMXEntityFactory &)
{
    return std::make_unique<TPMXTreeAutoCellTaskNameType>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeAutoCellTaskNameTypePersistence)
