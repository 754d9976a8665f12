/*
 * Shows the last day covered by a chart row's bars and sorts rows by it. Both the text and the
 * comparison go through findDate, so they agree on the date.
 */
#include "pmxTreeAutoCellEndDate.h"

#include "DateTime.h"

#include "pmxGanttBar.h"
#include "pmxGanttRow.h"

using namespace tarveno;

QString TPMXTreeAutoCellEndDate::typeID() const
{
    return TPMXTreeAutoCellEndDatePersistence::typeId();
}

PMX_PUBLISHED(TPMXTreeAutoCellEndDate, TPMXTreeAutoCellType)

TDateTime TPMXTreeAutoCellEndDate::findDate(TPMXGanttRow *row) const
{
    TDateTime start = 0.0, end = 0.0;
    // Bars end exclusively: the last day covered is one day earlier.
    return barsSpan(row, start, end) ? end - 1.0 : 0.0;
}

QString TPMXTreeAutoCellEndDate::calculateValue(TPMXGanttRow *row)
{
    const TDateTime d = findDate(row);
    // An end of 0.0 becomes -1.0 after the one-day step in findDate, so both count as no date.
    if (d == 0.0 || d == -1.0)
        return QString();
    return DateToStr(d);
}

bool TPMXTreeAutoCellEndDate::lessThan(TPMXGanttRow *row1, TPMXGanttRow *row2)
{
    return findDate(row1) < findDate(row2);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeAutoCellEndDatePersistence::doLoad(const QString &, IPMXMedia &,
                                                                           TPMXEntityFactory &)
{
    // The type id alone identifies the kind, so there is nothing to read.
    return std::make_unique<TPMXTreeAutoCellEndDate>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeAutoCellEndDatePersistence)
