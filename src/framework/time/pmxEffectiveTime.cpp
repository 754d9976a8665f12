#include "pmxEffectiveTime.h"

#include "pmxCalendarSupport.h"
#include "pmxDocumentCalendar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

using namespace pmxcalendar;

// ===========================================================================
// The operations

bool IPMXCalendar::tryFastEffective(TEffectiveOp, int, TDateTime, TDateTime, TDateTime &)
{
    return false;
}

TDateTime IPMXCalendar::addEffective(TDateTime date, TDateTime period, bool goToWorking)
{
    return addEffective(-1, date, period, goToWorking);
}

TDateTime IPMXCalendar::addEffective(int row, TDateTime date, TDateTime period, bool goToWorking)
{
    if (period < 0)
        return substrEffective(row, date, -period);
    TDateTime r;
    if (tryFastEffective(goToWorking ? TEffectiveOp::AddToWorking : TEffectiveOp::Add, row, date, period, r))
        return r;
    return addEffectiveStepwise(row, date, period, goToWorking);
}

TDateTime IPMXCalendar::substrEffective(TDateTime date, TDateTime period)
{
    return substrEffective(-1, date, period);
}

TDateTime IPMXCalendar::substrEffective(int row, TDateTime date, TDateTime period)
{
    if (period < 0)
        return addEffective(row, date, -period, false);
    TDateTime r;
    if (tryFastEffective(TEffectiveOp::Substr, row, date, period, r))
        return r;
    return substrEffectiveStepwise(row, date, period);
}

TDateTime IPMXCalendar::diffEffective(TDateTime m1, TDateTime m2)
{
    return diffEffective(-1, m1, m2);
}

TDateTime IPMXCalendar::diffEffective(int row, TDateTime m1, TDateTime m2)
{
    TDateTime r;
    if (tryFastEffective(TEffectiveOp::Diff, row, m1, m2, r))
        return r;
    return diffEffectiveStepwise(row, m1, m2);
}

TDateTime IPMXCalendar::findFirstEffective(TDateTime m)
{
    return findFirstEffective(-1, m);
}

TDateTime IPMXCalendar::findFirstEffective(int row, TDateTime m)
{
    TDateTime r;
    if (tryFastEffective(TEffectiveOp::FirstEffective, row, m, 0, r))
        return r;
    return findFirstEffectiveStepwise(row, m);
}

namespace {

// The walks below step from one non-working interval to the next. After this
// many steps the rest of the span counts as working time. The calendar's
// fast route answers every span of valid dates without walking, so only
// what it cannot take walks this far: dates beyond the year 9999, rows with
// blocked days, or a calendar with the fast route off or answering the find
// operations itself, whose walk would otherwise run for minutes.
constexpr int kMaxWalkSteps = 50000;

} // namespace

TDateTime IPMXCalendar::addEffectiveStepwise(int row, TDateTime date, TDateTime period, bool goToWorking)
{
    if (period < 0)
        return substrEffectiveStepwise(row, date, -period);
    TDateTime result = date, S = 0, D = 0;
    findNextNonWorkingException(result, S, D, row);
    TDateTime a;
    for (int steps = 0;; ++steps) {
        TDateTime b = result;
        a = b + period;
        if (a <= S || steps == kMaxWalkSteps)
            break;
        period -= S - b;
        // Far from the valid dates adding a day may not change a value.
        if (!(S + D > result))
            break;
        result = S + D;
        findNextNonWorkingException(result, S, D, row);
    }
    result = a;
    if (goToWorking) {
        findNextNonWorkingException(result, S, D, row);
        for (int steps = 0; S == result && D > 0 && result + D > result && steps < kMaxWalkSteps; ++steps) {
            result += D;
            findNextNonWorkingException(result, S, D, row);
        }
    }
    return result;
}

TDateTime IPMXCalendar::substrEffectiveStepwise(int row, TDateTime date, TDateTime period)
{
    if (period < 0)
        return addEffectiveStepwise(row, date, -period, false);
    TDateTime result = date, F = 0, D = 0;
    findPreviousNonWorkingException(result, F, D, row);
    TDateTime x;
    for (int steps = 0;; ++steps) {
        TDateTime a = result;
        x = a - period;
        if (x >= F || steps == kMaxWalkSteps)
            break;
        period -= a - F;
        if (!(F - D < result))
            break;
        result = F - D;
        findPreviousNonWorkingException(result, F, D, row);
    }
    result = x;
    findPreviousNonWorkingException(result, F, D, row);
    // D > 0: "nothing found" (0, 0) must not hold the walk at 0 forever;
    // a step that no longer changes the date ends it too.
    for (int steps = 0; F == result && D > 0 && result - D < result && steps < kMaxWalkSteps; ++steps) {
        result -= D;
        findPreviousNonWorkingException(result, F, D, row);
    }
    return result;
}

TDateTime IPMXCalendar::diffEffectiveStepwise(int row, TDateTime m1, TDateTime m2)
{
    const bool swapped = m1 > m2;
    TDateTime a = swapped ? m2 : m1;
    const TDateTime L = swapped ? m1 : m2;
    TDateTime sum = 0, S = 0, D = 0;
    findNextNonWorkingException(a, S, D, row);
    for (int steps = 0; L > S && steps < kMaxWalkSteps; ++steps) {
        sum += S - a;
        if (!(S + D > a))
            break;
        a = S + D;
        findNextNonWorkingException(a, S, D, row);
    }
    sum += std::max(0.0, L - a);
    return swapped ? -sum : sum;
}

TDateTime IPMXCalendar::findFirstEffectiveStepwise(int row, TDateTime m)
{
    TDateTime result = m, S = 0, D = 0;
    findNextNonWorkingException(m, S, D, row);
    for (int steps = 0; result >= S && D > 0 && S + D > result && steps < kMaxWalkSteps; ++steps) {
        result = S + D;
        findNextNonWorkingException(result, S, D, row);
    }
    return result;
}
// ===========================================================================
// The faster route

bool TPMXNonWorkingTimeline::holding(double t, size_t &i) const
{
    i = after(t);
    return i < n() && dtLessEq(s[i], t);
}

double TPMXNonWorkingTimeline::working(double lo, double hi) const
{
    const size_t i = after(lo), j = after(hi);
    double nw = 0;
    if (i < j) {
        size_t full = i;
        if (s[i] < lo) {
            nw += e[i] - lo;
            full = i + 1;
        }
        nw += whole(full, j);
    }
    if (j < n() && s[j] < hi)
        nw += hi - std::max(s[j], lo);
    return (hi - lo) - nw;
}

bool TPMXNonWorkingTimeline::forward(double from, double period, double &t) const
{
    const size_t first = after(from);
    const bool inside = first < n() && s[first] < from;
    // Working time from `from` to the start of interval j (j > first, or
    // j == first when `from` lies before it).
    auto upTo = [&](size_t j) {
        if (j == first)
            return inside ? 0.0 : s[j] - from;
        const double nw = inside ? (e[first] - from) + whole(first + 1, j) : whole(first, j);
        return (s[j] - from) - nw;
    };
    // Smallest j with upTo(j) >= period; a hair of tolerance: a period used
    // up exactly at an interval's start stops there, not after it.
    size_t lo = first, hi = n();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (upTo(mid) >= period - 1e-9)
            hi = mid;
        else
            lo = mid + 1;
    }
    // The stretch before interval lo begins at `from` or where interval
    // lo - 1 ends.
    double g = from, used = 0;
    if (lo > first) {
        g = e[lo - 1];
        used = upTo(lo - 1);
    }
    t = g + (period - used);
    if (lo < n())
        t = std::min(t, s[lo]);
    t = std::max(t, from);
    return t <= safeHi();
}

bool TPMXNonWorkingTimeline::backward(double from, double period, double &t) const
{
    const size_t k = after(from);
    const bool inside = k < n() && s[k] < from;
    // Working time from the start of interval j (j <= k) to `from`.
    auto downTo = [&](size_t j) {
        if (j == k)
            return 0.0;
        return (from - s[j]) - (whole(j, k) + (inside ? from - s[k] : 0.0));
    };
    size_t lo = 0, hi = k;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (downTo(mid) <= period + 1e-9)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == k && !inside)
        t = from - period;
    else
        t = std::min(s[lo] - (period - downTo(lo)), s[lo]);
    return t >= safeLo();
}

void TPMXNonWorkingTimeline::build(const std::vector<IPMXDateCategory *> &categories, double from, double to)
{
    std::vector<std::pair<double, double>> occ;
    anyNonWorkingException(categories, [&](IPMXDateException *ex) {
        double t = from;
        for (;;) {
            double st = 0, du = 0;
            if (!ex->findNextOccurence(t, st, du, -1) || !(du > 0) || st >= to)
                break;
            occ.emplace_back(st, st + du);
            if (!(st + du > t))
                break;
            t = st + du;
        }
        return false;
    });
    std::sort(occ.begin(), occ.end());
    s.clear();
    e.clear();
    for (const auto &o : occ) {
        if (!s.empty() && o.first - e.back() < kEps)
            e.back() = std::max(e.back(), o.second);
        else {
            s.push_back(o.first);
            e.push_back(o.second);
        }
    }
    cum.assign(s.size() + 1, 0);
    for (size_t i = 0; i < s.size(); ++i)
        cum[i + 1] = cum[i] + units(e[i] - s[i]);
    W0 = from;
    W1 = to;
    valid = true;
}

bool TPMXNonWorkingTimeline::cover(const std::vector<IPMXDateCategory *> &categories, double lo, double hi)
{
    if (lo < 1.0 || hi > kLastDay)
        return false;
    if (valid && lo >= safeLo() && hi <= safeHi())
        return true;
    double from, to;
    if (!valid) {
        from = lo - 32;
        to = hi + 64;
    } else {
        const double span = W1 - W0;
        from = std::min(W0, lo < safeLo() ? lo - span : W0);
        to = std::max(W1, hi > safeHi() ? hi + span : W1);
    }
    from = std::max(from, 0.0);
    to = std::min(to, kLastDay + 64);
    if (lo < from + 1.0)
        return false;
    build(categories, from, to);
    return true;
}

namespace {

// The exceptions that repeat every week: the fast routes' windows are made
// of their occurrences.
bool isWeekendKind(const std::type_info &type)
{
    return type == typeid(TPMXWeekend) || type == typeid(TPMXSingleWeekday) || type == typeid(TPMXSaturday) ||
           type == typeid(TPMXSunday);
}

} // namespace

bool TPMXDocumentCalendar::tryFastEffective(TEffectiveOp op, int row, TDateTime a, TDateTime b, TDateTime &result)
{
    // Only for this class itself: a descendant that answers the find
    // operations otherwise gets the stepwise walk over its own answers.
    if (!FFastEffective || typeid(*this) != typeid(TPMXDocumentCalendar))
        return false;
    if (row != -1) {
        const IPMXRowBlockedDays *src = blockedDays();
        if (src && src->rowHasBlockedDays(row))
            return false;
    }
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;

    TPMXNonWorkingTimeline &tl = *FTimeline;
    const quint64 rev = FRevision;
    if (tl.revision != rev) {
        tl.valid = false;
        tl.revision = rev;
        tl.shadowed = shadowedBackward();
    }
    // Any span of valid dates (up to the year 9999) is covered; only dates
    // beyond them walk. The window holds one entry per non-working interval.
    auto cover = [&](double lo, double hi) { return tl.cover(FCategories, lo, hi); };

    switch (op) {
    case TEffectiveOp::Diff: {
        double lo = std::min(a, b), sum = 0;
        const double hi = std::max(a, b);
        // From before the first valid day the walk goes on to it (a week at
        // a time where the calendar repeats itself); the window answers
        // from the place it reaches there on.
        if (lo < 1.0) {
            if (hi > TPMXNonWorkingTimeline::kLastDay)
                return false;
            if (!diffBeforeFirstDay(row, lo, hi, sum)) {
                if (!cover(lo, hi))
                    return false;
                sum += std::max(0.0, tl.working(lo, hi));
            }
        } else {
            if (!cover(lo, hi))
                return false;
            sum = std::max(0.0, tl.working(lo, hi));
        }
        result = a > b ? -sum : sum;
        return true;
    }
    case TEffectiveOp::FirstEffective: {
        double hi = a;
        for (int tries = 0; tries < 40; ++tries) {
            if (!cover(a, hi))
                return false;
            size_t i;
            if (!tl.holding(a, i)) {
                result = a;
                return true;
            }
            if (tl.e[i] <= tl.safeHi()) {
                result = tl.e[i];
                return true;
            }
            hi = tl.e[i] + 1.0;
        }
        return false;
    }
    case TEffectiveOp::Add:
    case TEffectiveOp::AddToWorking: {
        // a = date, b = period (>= 0). From before the first valid day the
        // walk goes on to it as in a difference.
        if (a < 1.0 && addBeforeFirstDay(row, a, b, op == TEffectiveOp::AddToWorking, result))
            return true;
        double hi = a + b;
        for (int tries = 0; tries < 40; ++tries) {
            if (!cover(a, hi))
                return false;
            double t;
            if (!tl.forward(a, b, t)) {
                hi = std::max(t, tl.W1) + (tl.W1 - tl.W0);
                continue;
            }
            if (op == TEffectiveOp::AddToWorking) {
                size_t i;
                if (tl.holding(t, i)) {
                    if (tl.e[i] > tl.safeHi()) {
                        hi = tl.e[i] + (tl.W1 - tl.W0);
                        continue;
                    }
                    t = tl.e[i];
                }
            }
            result = t;
            return true;
        }
        return false;
    }
    case TEffectiveOp::Substr: {
        // a = date, b = period (>= 0)
        if (tl.shadowed)
            return false;
        double lo = std::max(1.0, a - b);
        for (int tries = 0; tries < 40; ++tries) {
            if (!cover(std::min(lo, a), a))
                return false;
            double t;
            if (tl.backward(a, b, t)) {
                result = t;
                return true;
            }
            if (tl.W0 > 0.0) {
                // The answer lies before the window: grow it back.
                lo = std::max(1.0, tl.W0 - (tl.W1 - tl.W0));
                continue;
            }
            // The answer lies before the first valid day. The walk goes
            // there through the window's intervals; it is taken up where it
            // leaves them, at the start of the first interval of the window.
            const auto first = std::lower_bound(tl.s.begin(), tl.s.end(), tl.safeLo());
            if (first == tl.s.end() || *first > a) {
                result = substrBeforeFirstDay(row, a, b);
                return true;
            }
            const double rest = b - tl.working(*first, a);
            if (!(rest > 1e-6))
                return false; // too close to tell from the sums
            result = substrBeforeFirstDay(row, *first, rest);
            return true;
        }
        return false;
    }
    }
    return false;
}

// Before the calendar's first dated exception and before the first valid
// day (where a found interval's end is 0 or less, so the first exception in
// priority order that answers decides), only the weekend kinds answer, and
// they answer alike a week earlier: the walk repeats itself there.
double TPMXDocumentCalendar::weeklyBelow() const
{
    double below = -8.0;
    const bool unknown = anyNonWorkingException(FCategories, [&](IPMXDateException *ex) {
        const std::type_info &type = typeid(*ex);
        if (isWeekendKind(type))
            return false;
        if (type == typeid(TPMXFixedDateException) || type == typeid(TPMXRecurringDateException)) {
            // No occurrence answers at or before its range's start.
            below = std::min(below, static_cast<TPMXFixedDateException *>(ex)->FDateFrom - 8.0);
            return false;
        }
        return true;
    });
    return unknown ? -std::numeric_limits<double>::infinity() : below;
}

// The stepwise subtraction taken up at a loop state of its walk: `result`
// a place the walk reaches with `period` still to subtract. Where the walk
// repeats itself week by week, it goes on stepwise until it meets a place a
// whole number of weeks before one it met, then skips as many such cycles
// as the period leaves room for (each takes the same working time), and
// ends stepwise again.
TDateTime TPMXDocumentCalendar::substrBeforeFirstDay(int row, TDateTime result, TDateTime period)
{
    const double repeats = weeklyBelow();
    struct TSeen {
        double at;
        double period;
        double room;  // the most period that would end the walk here
    };
    constexpr int kSeen = 16;
    TSeen seen[kSeen];
    int nSeen = 0;
    bool looking = std::isfinite(repeats);
    TDateTime F = 0, D = 0, x = 0;
    findPreviousNonWorkingException(result, F, D, row);
    for (int steps = 0;; ++steps) {
        const TDateTime a = result;
        x = a - period;
        if (x >= F || steps == kMaxWalkSteps)
            break;
        if (looking && a <= repeats) {
            for (int i = 0; i < nSeen && looking; ++i) {
                const double weeks = std::round((seen[i].at - a) / 7.0);
                if (weeks < 1 || std::fabs(seen[i].at - a - 7.0 * weeks) > 1e-9)
                    continue;
                looking = false;
                const double perCycle = seen[i].period - period;
                double room = a - F;
                for (int j = i; j < nSeen; ++j)
                    room = std::max(room, seen[j].room);
                if (!(perCycle > 0))
                    break;
                const double cycles = std::floor((period - room - 1.0) / perCycle);
                if (cycles < 1)
                    break;
                result = a - 7.0 * weeks * cycles;
                period -= cycles * perCycle;
                findPreviousNonWorkingException(result, F, D, row);
            }
            if (!looking && result != a)
                continue;
            if (looking && nSeen < kSeen)
                seen[nSeen++] = {a, period, a - F};
            else
                looking = false;
        }
        period -= a - F;
        if (!(F - D < result))
            break;
        result = F - D;
        findPreviousNonWorkingException(result, F, D, row);
    }
    result = x;
    findPreviousNonWorkingException(result, F, D, row);
    for (int steps = 0; F == result && D > 0 && result - D < result && steps < kMaxWalkSteps; ++steps) {
        result -= D;
        findPreviousNonWorkingException(result, F, D, row);
    }
    return result;
}

// The interval that findPreviousNonWorkingException answers first decides
// when it ends at 0 or earlier: later exceptions in priority order no longer
// replace it. A fixed range or recurring interval that begins before the
// first valid day and comes before every weekend kind may so hide all
// others from the stepwise subtraction also after the first day, which the
// window does not follow.
bool TPMXDocumentCalendar::shadowedBackward() const
{
    bool shadowed = false;
    anyNonWorkingException(FCategories, [&](IPMXDateException *ex) {
        if (isWeekendKind(typeid(*ex)))
            return true;
        auto *fixed = dynamic_cast<TPMXFixedDateException *>(ex);
        shadowed = fixed && !(fixed->FDateFrom > 0);
        return shadowed;
    });
    return shadowed;
}

// Before the first valid day, the interval that the find operations answer
// forward decides once it begins at 0 or earlier: exceptions later in
// priority order no longer replace it. The first weekend kind in priority
// order answers so from 8 days before the first valid day on, alike a week
// earlier; the fixed ranges and recurring intervals before it answer there
// with their own start, which it replaces while that lies after the first
// valid day. Any other exception before it, or none of the weekend kinds:
// the walk is not known to repeat (and without a weekend it reaches the
// first dated exception in one step).
double TPMXDocumentCalendar::weeklyForwardBelow() const
{
    bool weekly = false;
    anyNonWorkingException(FCategories, [&](IPMXDateException *ex) {
        const std::type_info &type = typeid(*ex);
        weekly = isWeekendKind(type);
        if (weekly)
            return true;
        return !((type == typeid(TPMXFixedDateException) || type == typeid(TPMXRecurringDateException)) &&
                 static_cast<TPMXFixedDateException *>(ex)->FDateFrom > 0);
    });
    return weekly ? -8.0 : -std::numeric_limits<double>::infinity();
}

// The loop of diffEffectiveStepwise, taken up at `from` with `sum` counted.
// Where the walk repeats itself week by week, it goes on stepwise until it
// meets a place a whole number of weeks after one it met, then skips as
// many such cycles as stay in that stretch and before `to` (each counts the
// same working time), and goes on stepwise again. It hands over at the
// first place on or after the first valid day.
bool TPMXDocumentCalendar::diffBeforeFirstDay(int row, TDateTime &from, TDateTime to, TDateTime &sum)
{
    const double repeats = weeklyForwardBelow();
    struct TSeen {
        double at;
        double sum;
    };
    constexpr int kSeen = 16;
    TSeen seen[kSeen];
    int nSeen = 0;
    bool looking = std::isfinite(repeats);
    TDateTime a = from, S = 0, D = 0;
    findNextNonWorkingException(a, S, D, row);
    for (int steps = 0; to > S && steps < kMaxWalkSteps; ++steps) {
        if (a >= 1.0) {
            from = a;
            return false;
        }
        if (looking && a <= repeats) {
            bool skipped = false;
            for (int i = 0; i < nSeen && looking; ++i) {
                const double weeks = std::round((a - seen[i].at) / 7.0);
                if (weeks < 1 || std::fabs(a - seen[i].at - 7.0 * weeks) > 1e-9)
                    continue;
                looking = false;
                // Every place of a cycle lies before the place it ends at,
                // so cycles ending at or before both bounds stay within them.
                const double cycle = 7.0 * weeks;
                const double perCycle = sum - seen[i].sum;
                const double cycles = std::floor((std::min(repeats, to) - a) / cycle);
                if (cycles >= 1) {
                    sum += cycles * perCycle;
                    a += cycles * cycle;
                    findNextNonWorkingException(a, S, D, row);
                    skipped = true;
                }
            }
            if (skipped)
                continue;
            if (looking && nSeen < kSeen)
                seen[nSeen++] = {a, sum};
            else
                looking = false;
        }
        sum += S - a;
        if (!(S + D > a))
            break;
        a = S + D;
        findNextNonWorkingException(a, S, D, row);
    }
    sum += std::max(0.0, to - a);
    from = a;
    return true;
}

// The loop of addEffectiveStepwise, taken up at `result` with `period` left,
// skipping cycles as diffBeforeFirstDay does. A cycle is skipped only while
// more than a cycle's length of the period stays left after it, so that no
// working stretch inside it could end the walk.
bool TPMXDocumentCalendar::addBeforeFirstDay(int row, TDateTime &result, TDateTime &period, bool goToWorking,
                                             TDateTime &answer)
{
    const double repeats = weeklyForwardBelow();
    struct TSeen {
        double at;
        double period;
    };
    constexpr int kSeen = 16;
    TSeen seen[kSeen];
    int nSeen = 0;
    bool looking = std::isfinite(repeats);
    TDateTime S = 0, D = 0, a = 0;
    findNextNonWorkingException(result, S, D, row);
    for (int steps = 0;; ++steps) {
        if (result >= 1.0)
            return false;
        if (looking && result <= repeats) {
            bool skipped = false;
            for (int i = 0; i < nSeen && looking; ++i) {
                const double weeks = std::round((result - seen[i].at) / 7.0);
                if (weeks < 1 || std::fabs(result - seen[i].at - 7.0 * weeks) > 1e-9)
                    continue;
                looking = false;
                const double cycle = 7.0 * weeks;
                const double perCycle = seen[i].period - period;
                if (!(perCycle > 0))
                    break;
                const double cycles =
                    std::floor(std::min((repeats - result) / cycle, (period - cycle - 1.0) / perCycle));
                if (cycles >= 1) {
                    period -= cycles * perCycle;
                    result += cycles * cycle;
                    findNextNonWorkingException(result, S, D, row);
                    skipped = true;
                }
            }
            if (skipped)
                continue;
            if (looking && nSeen < kSeen)
                seen[nSeen++] = {result, period};
            else
                looking = false;
        }
        const TDateTime b = result;
        a = b + period;
        if (a <= S || steps == kMaxWalkSteps)
            break;
        period -= S - b;
        if (!(S + D > result))
            break;
        result = S + D;
        findNextNonWorkingException(result, S, D, row);
    }
    answer = a;
    if (goToWorking) {
        findNextNonWorkingException(answer, S, D, row);
        for (int steps = 0; S == answer && D > 0 && answer + D > answer && steps < kMaxWalkSteps; ++steps) {
            answer += D;
            findNextNonWorkingException(answer, S, D, row);
        }
    }
    return true;
}
