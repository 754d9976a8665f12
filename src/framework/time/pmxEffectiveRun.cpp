/*
 * Answers effective-time questions directly from the intervals the calendar has already collected,
 * when window() finds that they cover the dates. FSearch is passed to each lookup and carries the
 * place found on to the next question. Whatever the intervals cannot settle goes to askCalendar,
 * which runs the calendar's own operation or, in window-only mode, records a miss; such a caller
 * checks missed() before using the results.
 */
#include "pmxEffectiveRun.h"

#include "pmxDocumentCalendar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

using namespace tarveno;

TPMXEffectiveRun::TPMXEffectiveRun(IPMXCalendar &calendar) : FCalendar(calendar)
{
    // A descendant may answer the find operations otherwise: its faster
    // route is not taken (TPMXDocumentCalendar::tryFastEffective).
    if (typeid(calendar) == typeid(TPMXDocumentCalendar))
        FDocumentCalendar = static_cast<TPMXDocumentCalendar *>(&calendar);
}

const TPMXNonWorkingTimeline *TPMXEffectiveRun::window(double lo, double hi) const
{
    const TPMXDocumentCalendar *cal = FDocumentCalendar;
    if (!cal || !cal->FFastEffective)
        return nullptr;
    const TPMXNonWorkingTimeline &tl = *cal->FTimeline;
    // What the faster route asks of its window before it answers from it.
    if (tl.revision != cal->FRevision || !tl.valid)
        return nullptr;
    // Dates before 1.0 need the walk, and near the window's ends an interval may not be fully
    // known. This check only reads, so the window is never grown here.
    if (lo < 1.0 || hi > TPMXNonWorkingTimeline::kLastDay || lo < tl.safeLo() || hi > tl.safeHi())
        return nullptr;
    return &tl;
}

template <class Ask>
TDateTime TPMXEffectiveRun::askCalendar(Ask &&ask)
{
    if (FWindowOnly) {
        FMissed = true;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return ask();
}

TDateTime TPMXEffectiveRun::add(TDateTime date, TDateTime period, bool goToWorking)
{
    // A negative period is left to the calendar, which turns it into a subtraction.
    if (period >= 0 && std::isfinite(date) && std::isfinite(period) && date >= 1.0) {
        if (const TPMXNonWorkingTimeline *tl = window(date, date + period)) {
            double t;
            // Can fail although the window covers date + period: from 100, 5 working days across a
            // non-working 102 to 104 end at 107, not 105.
            if (tl->forward(date, period, t, FSearch)) {
                if (!goToWorking)
                    return t;
                size_t i;
                // Where the addition ended, which its start is not.
                if (!tl->holding(t, i, FSearch, 1))
                    return t;
                // An interval reaching past the safe end might be lengthened once the window
                // grows, so its end is not yet an answer.
                if (tl->e[i] <= tl->safeHi())
                    return tl->e[i];
            }
        }
    }
    return askCalendar([&] { return FCalendar.addEffective(date, period, goToWorking); });
}

TDateTime TPMXEffectiveRun::substr(TDateTime date, TDateTime period)
{
    if (period >= 0 && std::isfinite(date) && std::isfinite(period)) {
        // For a date below 1.0, lo would lie after it; the min then passes the date itself and
        // window() refuses it.
        const double lo = std::max(1.0, date - period);
        if (const TPMXNonWorkingTimeline *tl = window(std::min(lo, date), date); tl && !tl->shadowed) {
            double t;
            if (tl->backward(date, period, t, FSearch))
                return t;
        }
    }
    return askCalendar([&] { return FCalendar.substrEffective(date, period); });
}

TDateTime TPMXEffectiveRun::diff(TDateTime m1, TDateTime m2)
{
    if (std::isfinite(m1) && std::isfinite(m2)) {
        const double lo = std::min(m1, m2), hi = std::max(m1, m2);
        if (const TPMXNonWorkingTimeline *tl = window(lo, hi)) {
            // The clamp matches the calendar's faster route, keeping both answers identical; the
            // sign follows the order of the arguments.
            const double sum = std::max(0.0, tl->working(lo, hi, FSearch));
            return m1 > m2 ? -sum : sum;
        }
    }
    return askCalendar([&] { return FCalendar.diffEffective(m1, m2); });
}

TDateTime TPMXEffectiveRun::firstEffective(TDateTime m)
{
    if (std::isfinite(m)) {
        if (const TPMXNonWorkingTimeline *tl = window(m, m)) {
            size_t i;
            if (!tl->holding(m, i, FSearch))
                return m;
            if (tl->e[i] <= tl->safeHi())
                return tl->e[i];
        }
    }
    return askCalendar([&] { return FCalendar.findFirstEffective(m); });
}
