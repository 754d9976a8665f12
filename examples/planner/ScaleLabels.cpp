/*
 * Picks a label format for each time scale from its own mode and its place relative to the chart's
 * unit, and sets it on the document's scales.
 */
#include "ScaleLabels.h"

#include "pmxCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxTimeScale.h"

namespace {

// finest: the scale shows the chart's own columns.
TPMXTimeFormat labelFormat(TPMXTimeMode mode, bool finest)
{
    switch (mode) {
    case tmHour: return tmfHourTime;
    case tmDay: return tmfDayOfMonth;
    // With day columns the week scale is coarser and shows its start day; with week columns it is
    // the finest and shows its number.
    case tmWeek: return finest ? tmfWeekYearNr : tmfWeekStartDay;
    case tmMonth: return finest ? tmfMonthMedium : tmfMonthMediumYear;
    case tmQuarter: return finest ? tmfQuarterShort : tmfQuarterShortYear;
    case tmYear: return tmfYearFull;
    case tmDecade: return tmfDecade;
    default: return tmfNone;
    }
}

} // namespace

void applyScaleLabels(TPMXGanttDocument *doc)
{
    if (!doc)
        return;
    for (int i = 0; i < doc->getScalesCount(); ++i)
        if (TPMXTimeScale *scale = doc->getTimeScale(i))
            scale->setTimeFormat(labelFormat(scale->getTimeMode(), scale->getRelativeTM() <= 0));
}
