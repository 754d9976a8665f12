#pragma once

// What the units of the calendar share (pmxDateException.cpp,
// pmxDateCategory.cpp, pmxDocumentCalendar.cpp, pmxEffectiveTime.cpp): the
// tolerance of its date comparisons, its log line, the calendar an element
// belongs to and the walk over the non-working exceptions. Internal to them.

#include "pmxCommon.h"
#include "pmxDocumentCalendar.h"

#include <cmath>
#include <vector>

namespace pmxcalendar {

constexpr double kEps = tarveno::OneMillisecond;

// Date comparisons of the calendar: less than a millisecond apart is equal.
inline bool dtEq(double a, double b) { return std::fabs(a - b) < kEps; }
inline bool dtLess(double a, double b) { return a < b && !dtEq(a, b); }
inline bool dtLessEq(double a, double b) { return a < b || dtEq(a, b); }

inline void calendarLog(const QString &text)
{
    // The log must never break a load or a query.
    try {
        addlog(text, false);
    } catch (...) {
    }
}

// The calendar in obj's parent chain (obj itself included), or nullptr.
inline TPMXDocumentCalendar *calendarOf(TPMXGanttObject *obj)
{
    for (TPMXGanttObject *p = obj; p; p = p->getParent())
        if (auto *c = dynamic_cast<TPMXDocumentCalendar *>(p))
            return c;
    return nullptr;
}

// Calls visit(exception) for each non-working exception in priority order
// (the categories' order, then each category's own); stops, answering
// true, as soon as visit does.
template <class Visit>
bool anyNonWorkingException(const std::vector<IPMXDateCategory *> &categories, Visit &&visit)
{
    for (IPMXDateCategory *c : categories) {
        if (!c || c->getWorking())
            continue;
        const int count = c->getDatesCount();
        for (int i = 0; i < count; ++i)
            if (IPMXDateException *ex = c->getDateByIndex(i); ex && visit(ex))
                return true;
    }
    return false;
}

} // namespace pmxcalendar
