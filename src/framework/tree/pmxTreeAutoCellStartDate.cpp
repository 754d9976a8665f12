/*
 * Shows the earliest start among a chart row's bars and sorts rows by it. findDate feeds both the
 * text and the comparison.
 */
#include "pmxTreeAutoCellStartDate.h"

#include "DateTime.h"

#include "pmxGanttBar.h"
#include "pmxGanttRow.h"

using namespace tarveno;

QString TPMXTreeAutoCellStartDate::typeID() const
{
    return TPMXTreeAutoCellStartDatePersistence::typeId();
}

PMX_PUBLISHED(TPMXTreeAutoCellStartDate, TPMXTreeAutoCellType)

TDateTime TPMXTreeAutoCellStartDate::findDate(TPMXGanttRow *row) const
{
    TDateTime start = 0.0, end = 0.0;
    return barsSpan(row, start, end) ? start : 0.0;
}

QString TPMXTreeAutoCellStartDate::calculateValue(TPMXGanttRow *row)
{
    const TDateTime d = findDate(row);
    // 0.0 stands for no date, so a bar starting at exactly 0.0 also shows as empty.
    if (d == 0.0)
        return QString();
    return DateToStr(d);
}

// A row without bars counts as 0, so against a start of 100 it gives true, and false the other way
// round.
bool TPMXTreeAutoCellStartDate::lessThan(TPMXGanttRow *row1, TPMXGanttRow *row2)
{
    // Equal dates compare neither way: the sort keeps such rows in order.
    return findDate(row1) < findDate(row2);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeAutoCellStartDatePersistence::doLoad(const QString &, IPMXMedia &,
                                                                             TPMXEntityFactory &)
{
    return std::make_unique<TPMXTreeAutoCellStartDate>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeAutoCellStartDatePersistence)
