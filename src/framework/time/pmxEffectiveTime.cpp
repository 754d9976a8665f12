#include "pmxEffectiveTime.h"

#include "pmxCalendarSupport.h"
#include "pmxDocumentCalendar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

using namespace tarveno;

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

TDateTime IPMXCalendar::addEffectiveStepwise(int row, TDateTime date, TDateTime period, bool goToWorking)
{
    return TPMXEffectiveWalk(*this, row).add(date, period, goToWorking);
}

TDateTime IPMXCalendar::substrEffectiveStepwise(int row, TDateTime date, TDateTime period)
{
    return TPMXEffectiveWalk(*this, row).subtract(date, period);
}

TDateTime IPMXCalendar::diffEffectiveStepwise(int row, TDateTime m1, TDateTime m2)
{
    return TPMXEffectiveWalk(*this, row).diff(m1, m2);
}

TDateTime IPMXCalendar::findFirstEffectiveStepwise(int row, TDateTime m)
{
    return TPMXEffectiveWalk(*this, row).firstWorking(m);
}

// ===========================================================================
// The walk

// Where a walk stands, and the non-working interval the calendar answers
// from there: its near edge (its start going forward, its end going back)
// and its length.
struct TPMXEffectiveWalk::TPlace {
    TDateTime at = 0;
    TDateTime edge = 0;
    TDateTime length = 0;
};

namespace {

// What the walks measure and where they end. Each goal says whether the
// walk `ends` at a place (before the working stretch from there to the
// interval's edge is passed) and what passing that stretch does; the goals
// the walk may skip cycles for also say how many it may skip.

// Uses up `period` of working time (adding forward, subtracting back).
template <bool Forward>
struct TUseUp {
    static constexpr bool forward = Forward;
    TDateTime period;
    TDateTime end = 0; // where the period ends from the place last tested

    template <class TPlace>
    bool ends(const TPlace &p)
    {
        if constexpr (Forward) {
            end = p.at + period;
            return end <= p.edge;
        } else {
            end = p.at - period;
            return end >= p.edge;
        }
    }
    template <class TPlace>
    void pass(const TPlace &p)
    {
        period -= Forward ? p.edge - p.at : p.at - p.edge;
    }
    double measure() const { return period; }
    // Cycles are skipped only while no working stretch inside them could
    // end the walk: going forward, while more than a cycle's length of the
    // period stays left after them, and within the stretch that repeats;
    // going back, while more than the longest stretch of the cycle does.
    template <class TPlace, class TSeen>
    double cyclesToSkip(const TPlace &p, const TSeen *seen, int count, double cycle, double repeatsBelow)
    {
        const double perCycle = seen[0].measure - period;
        if (!(perCycle > 0))
            return 0;
        double cycles;
        if constexpr (Forward) {
            cycles = std::floor(std::min((repeatsBelow - p.at) / cycle, (period - cycle - 1.0) / perCycle));
        } else {
            double room = p.at - p.edge;
            for (int j = 0; j < count; ++j)
                room = std::max(room, seen[j].room);
            cycles = std::floor((period - room - 1.0) / perCycle);
        }
        if (!(cycles >= 1))
            return 0;
        period -= cycles * perCycle;
        return cycles;
    }
};

// Counts the working time up to `to`.
struct TCount {
    static constexpr bool forward = true;
    TDateTime to;
    TDateTime sum = 0;

    template <class TPlace>
    bool ends(const TPlace &p) const
    {
        return !(to > p.edge);
    }
    template <class TPlace>
    void pass(const TPlace &p)
    {
        sum += p.edge - p.at;
    }
    double measure() const { return sum; }
    // Every place of a cycle lies before the place it ends at, so cycles
    // ending at or before both the stretch that repeats and `to` stay
    // within them.
    template <class TPlace, class TSeen>
    double cyclesToSkip(const TPlace &p, const TSeen *seen, int, double cycle, double repeatsBelow)
    {
        const double perCycle = sum - seen[0].measure;
        const double cycles = std::floor((std::min(repeatsBelow, to) - p.at) / cycle);
        if (!(cycles >= 1))
            return 0;
        sum += cycles * perCycle;
        return cycles;
    }
};

// The goals that measure on the way can skip cycles of a walk that repeats.
template <class TGoal>
concept TMeasuring = requires(const TGoal &goal) { goal.measure(); };

// Passes non-working intervals while the place lies in one: at its edge
// exactly, or (insideCounts) anywhere from its start on.
template <bool Forward>
struct TLeave {
    static constexpr bool forward = Forward;
    bool insideCounts;

    template <class TPlace>
    bool ends(const TPlace &p) const
    {
        const bool inInterval = insideCounts ? p.at >= p.edge : p.edge == p.at;
        return !(inInterval && p.length > 0);
    }
    template <class TPlace>
    void pass(const TPlace &)
    {
    }
};

} // namespace

// Finds where a walk repeats itself week by week below repeatsBelow: it
// notes the places it meets there until one lies a whole number of weeks
// from a place it met, then lets the goal skip as many such cycles as it
// may. It looks once.
class TPMXEffectiveWalk::TCycles {
public:
    explicit TCycles(double repeatsBelow)
        : FRepeatsBelow(repeatsBelow), FLooking(std::isfinite(repeatsBelow))
    {
    }

    // True when the place moved by whole cycles (the calendar is asked
    // again there).
    template <class TGoal>
    bool skip(TPMXEffectiveWalk &walk, TGoal &goal, TPlace &p)
    {
        constexpr bool forward = TGoal::forward;
        if (!FLooking || !(p.at <= FRepeatsBelow))
            return false;
        bool skipped = false;
        for (int i = 0; i < FCount && FLooking; ++i) {
            const double apart = forward ? p.at - FSeen[i].at : FSeen[i].at - p.at;
            const double weeks = std::round(apart / 7.0);
            if (weeks < 1 || std::fabs(apart - 7.0 * weeks) > 1e-9)
                continue;
            FLooking = false;
            const double cycle = 7.0 * weeks;
            const double cycles = goal.cyclesToSkip(p, FSeen + i, FCount - i, cycle, FRepeatsBelow);
            if (cycles >= 1) {
                p.at = forward ? p.at + cycles * cycle : p.at - cycle * cycles;
                walk.find<forward>(p);
                skipped = true;
            }
        }
        if (skipped)
            return true;
        if (FLooking && FCount < kSeen)
            FSeen[FCount++] = {p.at, goal.measure(), forward ? p.edge - p.at : p.at - p.edge};
        else
            FLooking = false;
        return false;
    }

    struct TSeen {
        double at;
        double measure; // what the goal measured so far
        double room;    // the working stretch from there to the interval
    };

private:
    static constexpr int kSeen = 16;
    double FRepeatsBelow;
    bool FLooking;
    TSeen FSeen[kSeen];
    int FCount = 0;
};

template <bool Forward>
void TPMXEffectiveWalk::find(TPlace &p)
{
    if constexpr (Forward)
        FCalendar.findNextNonWorkingException(p.at, p.edge, p.length, FRow);
    else
        FCalendar.findPreviousNonWorkingException(p.at, p.edge, p.length, FRow);
}

template <class TGoal>
bool TPMXEffectiveWalk::walk(TGoal &goal, TPlace &p, THandOver handOver, TCycles *cycles)
{
    constexpr bool forward = TGoal::forward;
    auto skipped = [&] {
        if constexpr (TMeasuring<TGoal>)
            return cycles && cycles->skip(*this, goal, p);
        else
            return false;
    };
    find<forward>(p);
    for (int steps = 0;; ++steps) {
        if (handOver == THandOver::OnReaching) {
            if (p.at >= 1.0)
                return false;
            if (skipped())
                continue;
        }
        if (goal.ends(p) || steps == kMaxWalkSteps)
            break;
        if (handOver != THandOver::OnReaching) {
            if (handOver == THandOver::OnGoingOn && p.at >= 1.0)
                return false;
            if (skipped())
                continue;
        }
        goal.pass(p);
        // Far from the valid dates passing an interval may not change a
        // value: the walk ends there.
        const TDateTime next = forward ? p.edge + p.length : p.edge - p.length;
        if (!(forward ? next > p.at : next < p.at))
            break;
        p.at = next;
        find<forward>(p);
    }
    return true;
}

template <bool Forward>
TDateTime TPMXEffectiveWalk::leaveNonWorking(TDateTime from)
{
    TLeave<Forward> goal{false};
    TPlace p{from};
    walk(goal, p, THandOver::Never, nullptr);
    return p.at;
}

TDateTime TPMXEffectiveWalk::add(TDateTime date, TDateTime period, bool goToWorking)
{
    if (period < 0)
        return subtract(date, -period);
    TUseUp<true> goal{period};
    TPlace p{date};
    walk(goal, p, THandOver::Never, nullptr);
    return goToWorking ? leaveNonWorking<true>(goal.end) : goal.end;
}

TDateTime TPMXEffectiveWalk::subtract(TDateTime date, TDateTime period)
{
    if (period < 0)
        return add(date, -period, false);
    TUseUp<false> goal{period};
    TPlace p{date};
    walk(goal, p, THandOver::Never, nullptr);
    // Never at the end of a non-working interval: back to its start.
    return leaveNonWorking<false>(goal.end);
}

TDateTime TPMXEffectiveWalk::diff(TDateTime m1, TDateTime m2)
{
    const bool swapped = m1 > m2;
    TCount goal{swapped ? m1 : m2};
    TPlace p{swapped ? m2 : m1};
    walk(goal, p, THandOver::Never, nullptr);
    const TDateTime sum = goal.sum + std::max(0.0, goal.to - p.at);
    return swapped ? -sum : sum;
}

TDateTime TPMXEffectiveWalk::firstWorking(TDateTime m)
{
    TLeave<true> goal{true};
    TPlace p{m};
    walk(goal, p, THandOver::Never, nullptr);
    return p.at;
}

bool TPMXEffectiveWalk::addBeforeFirstDay(TDateTime &result, TDateTime &period, bool goToWorking,
                                          double repeatsBelow, TDateTime &answer)
{
    TUseUp<true> goal{period};
    TPlace p{result};
    TCycles cycles(repeatsBelow);
    const bool ended = walk(goal, p, THandOver::OnReaching, &cycles);
    result = p.at;
    period = goal.period;
    if (!ended)
        return false;
    answer = goToWorking ? leaveNonWorking<true>(goal.end) : goal.end;
    return true;
}

bool TPMXEffectiveWalk::diffBeforeFirstDay(TDateTime &from, TDateTime to, TDateTime &sum, double repeatsBelow)
{
    TCount goal{to, sum};
    TPlace p{from};
    TCycles cycles(repeatsBelow);
    const bool ended = walk(goal, p, THandOver::OnGoingOn, &cycles);
    from = p.at;
    sum = ended ? goal.sum + std::max(0.0, to - p.at) : goal.sum;
    return ended;
}

TDateTime TPMXEffectiveWalk::subtractBeforeFirstDay(TDateTime result, TDateTime period, double repeatsBelow)
{
    TUseUp<false> goal{period};
    TPlace p{result};
    TCycles cycles(repeatsBelow);
    walk(goal, p, THandOver::Never, &cycles);
    return leaveNonWorking<false>(goal.end);
}

// ===========================================================================
// The faster route

void TPMXNonWorkingTimeline::build(const std::vector<IPMXDateCategory *> &categories, double from, double to)
{
    // An empty window at `from`, grown to `to`.
    walks.clear();
    anyNonWorkingException(categories, [&](IPMXDateException *ex) {
        walks.push_back({ex, from, false});
        return false;
    });
    s.clear();
    e.clear();
    cum.assign(1, 0);
    W0 = W1 = from;
    valid = true;
    [[maybe_unused]] const bool grown = extend(to);
    Q_ASSERT(grown);
}

bool TPMXNonWorkingTimeline::extend(double to)
{
    // Each walk's occurrences before `to`, in the order it finds them: a
    // walk asks from where its last occurrence ended.
    std::vector<std::pair<double, double>> occ;
    std::vector<std::size_t> runEnds;
    std::vector<TWalk> walked = walks;
    bool runsSorted = true;
    for (TWalk &w : walked) {
        const std::size_t runStart = occ.size();
        while (!w.ended) {
            double st = 0, du = 0;
            if (!w.exception->findNextOccurence(w.at, st, du, -1) || !(du > 0)) {
                w.ended = true;
                break;
            }
            if (st >= to)
                break;
            occ.emplace_back(st, st + du);
            if (!(st + du > w.at))
                w.ended = true;
            else
                w.at = st + du;
        }
        if (occ.size() == runStart)
            continue;
        runsSorted = runsSorted && std::is_sorted(occ.begin() + std::ptrdiff_t(runStart), occ.end());
        runEnds.push_back(occ.size());
    }
    // Merged into the order of a sort of all of them held and found; the
    // held ones began before W1, so the found ones follow them unless one
    // begins before W1.
    if (!s.empty() && std::any_of(occ.begin(), occ.end(), [&](const auto &o) { return o.first < W1; }))
        return false;
    if (!runsSorted) {
        std::sort(occ.begin(), occ.end());
    } else {
        // The walks' runs, each in order, merged pairwise.
        std::vector<std::size_t> bounds{0};
        bounds.insert(bounds.end(), runEnds.begin(), runEnds.end());
        while (bounds.size() > 2) {
            std::vector<std::size_t> next{0};
            for (std::size_t k = 1; k < bounds.size(); k += 2) {
                if (k + 1 < bounds.size()) {
                    std::inplace_merge(occ.begin() + std::ptrdiff_t(bounds[k - 1]), occ.begin() + std::ptrdiff_t(bounds[k]),
                                       occ.begin() + std::ptrdiff_t(bounds[k + 1]));
                    next.push_back(bounds[k + 1]);
                } else {
                    next.push_back(bounds[k]);
                }
            }
            bounds.swap(next);
        }
    }
    // Joined onto the intervals held, the last of which they may lengthen.
    const std::size_t changedFrom = s.empty() ? 0 : s.size() - 1;
    for (const auto &o : occ) {
        if (!s.empty() && o.first - e.back() < kEps)
            e.back() = std::max(e.back(), o.second);
        else {
            s.push_back(o.first);
            e.push_back(o.second);
        }
    }
    cum.resize(s.size() + 1);
    for (size_t i = changedFrom; i < s.size(); ++i)
        cum[i + 1] = cum[i] + units(e[i] - s[i]);
    walks.swap(walked);
    W1 = to;
    return true;
}

namespace {

// The exceptions that repeat every week: the fast route's answers before
// the first valid day are made of their occurrences.
bool isWeekendKind(const std::type_info &type)
{
    return type == typeid(TPMXWeekend) || type == typeid(TPMXSingleWeekday) || type == typeid(TPMXSaturday) ||
           type == typeid(TPMXSunday);
}

// Before the calendar's first dated exception and before the first valid
// day (where a found interval's end is 0 or less, so the first exception in
// priority order that answers decides), only the weekend kinds answer, and
// they answer alike a week earlier: the walk back repeats itself there.
// The date at or before which it does; -infinity when the calendar holds an
// exception whose answers are not known to repeat.
double weeklyBelow(const std::vector<IPMXDateCategory *> &categories)
{
    double below = -8.0;
    const bool unknown = anyNonWorkingException(categories, [&](IPMXDateException *ex) {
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

// The interval that findPreviousNonWorkingException answers first decides
// when it ends at 0 or earlier: later exceptions in priority order no longer
// replace it. A fixed range or recurring interval that begins before the
// first valid day and comes before every weekend kind may so hide all
// others from the walk back also after the first day, which the window
// does not follow: true then.
bool shadowedBackward(const std::vector<IPMXDateCategory *> &categories)
{
    bool shadowed = false;
    anyNonWorkingException(categories, [&](IPMXDateException *ex) {
        if (isWeekendKind(typeid(*ex)))
            return true;
        const std::optional<TPMXDateSpan> dated = ex->datedSpan();
        shadowed = dated && !(dated->from > 0);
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
// first dated exception in one step). The date at or before which the walk
// forward repeats itself; -infinity when it is not known to.
double weeklyForwardBelow(const std::vector<IPMXDateCategory *> &categories)
{
    bool weekly = false;
    anyNonWorkingException(categories, [&](IPMXDateException *ex) {
        const std::type_info &type = typeid(*ex);
        weekly = isWeekendKind(type);
        if (weekly)
            return true;
        return !((type == typeid(TPMXFixedDateException) || type == typeid(TPMXRecurringDateException)) &&
                 static_cast<TPMXFixedDateException *>(ex)->FDateFrom > 0);
    });
    return weekly ? -8.0 : -std::numeric_limits<double>::infinity();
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
        tl.shadowed = shadowedBackward(FCategories);
    }
    // Any span of valid dates (up to the year 9999) is covered; only dates
    // beyond them walk. The window holds one entry per non-working interval.
    auto cover = [&](double lo, double hi) { return tl.cover(FCategories, lo, hi); };
    TPMXEffectiveWalk walk(*this, row);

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
            if (!walk.diffBeforeFirstDay(lo, hi, sum, weeklyForwardBelow(FCategories))) {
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
        if (a < 1.0 &&
            walk.addBeforeFirstDay(a, b, op == TEffectiveOp::AddToWorking, weeklyForwardBelow(FCategories), result))
            return true;
        double hi = a + b;
        // Past the window's end: the first tries grow it by what the answer
        // is known to need, which extends it; later ones by its own span,
        // so that a far answer is reached in a few tries.
        auto further = [&](int tries, double need) {
            return tries < 3 ? std::max(64.0, need) : tl.W1 - tl.W0;
        };
        for (int tries = 0; tries < 40; ++tries) {
            if (!cover(a, hi))
                return false;
            double t;
            if (!tl.forward(a, b, t)) {
                hi = std::max(t, tl.W1) + further(tries, t - tl.W1);
                continue;
            }
            if (op == TEffectiveOp::AddToWorking) {
                size_t i;
                if (tl.holding(t, i)) {
                    if (tl.e[i] > tl.safeHi()) {
                        hi = tl.e[i] + further(tries, 0.0);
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
                result = walk.subtractBeforeFirstDay(a, b, weeklyBelow(FCategories));
                return true;
            }
            const double rest = b - tl.working(*first, a);
            if (!(rest > 1e-6))
                return false; // too close to tell from the sums
            result = walk.subtractBeforeFirstDay(*first, rest, weeklyBelow(FCategories));
            return true;
        }
        return false;
    }
    }
    return false;
}
