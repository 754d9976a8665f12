#pragma once

// Effective-time arithmetic: working time added to a date, subtracted from
// it and counted between two dates, over the non-working intervals of a
// calendar. IPMXCalendar's addEffective, substrEffective, diffEffective and
// findFirstEffective (pmxDocumentCalendar.h) are defined here, and the
// document calendar's faster route to their answers.
//
// TPMXEffectiveWalk is what the answers are: one walk from one non-working
// interval to the next through the calendar's two find operations.
// TPMXNonWorkingTimeline is the faster route: the same intervals merged
// over a window, with running sums; its questions are answered inline, as
// they are asked for every bar. Both are internal to the calendar; neither
// owns anything but its own values.

#include "DateTime.h"
#include "pmxCalendar.h"
#include "pmxCalendarSupport.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class IPMXCalendar;

// A walk over a calendar's non-working intervals as one row sees them:
// forward through findNextNonWorkingException, backward through
// findPreviousNonWorkingException. Each step passes the working stretch up
// to the next interval and then the interval itself; the operations differ
// only in what they measure on the way and where they end. After
// kMaxWalkSteps steps the rest of a span counts as working time.
//
// Before the first valid day (31 December 1899) the walks can be taken up
// where the faster route leaves them. Below a date the calendar names
// (repeatsBelow; -infinity for none) its answers repeat week by week: the
// walk there skips as many whole cycles as it can at once, each measuring
// what the last one did, and goes on stepwise again.
class TPMXEffectiveWalk {
public:
    // Bounds every walk. The faster route answers every span of valid dates
    // without walking, so only what it cannot take walks this far: dates
    // beyond the year 9999, rows with blocked days, or a calendar with the
    // fast route off or answering the find operations itself, whose walk
    // would otherwise run for minutes.
    static constexpr int kMaxWalkSteps = 50000;

    // The calendar is asked, never changed; it outlives the walk.
    TPMXEffectiveWalk(IPMXCalendar &calendar, int row) : FCalendar(calendar), FRow(row) {}

    // IPMXCalendar's stepwise operations.
    tarveno::TDateTime add(tarveno::TDateTime date, tarveno::TDateTime period, bool goToWorking);
    tarveno::TDateTime subtract(tarveno::TDateTime date, tarveno::TDateTime period);
    tarveno::TDateTime diff(tarveno::TDateTime m1, tarveno::TDateTime m2);
    tarveno::TDateTime firstWorking(tarveno::TDateTime m);

    // add taken up at `result`, a place its walk reaches before the first
    // valid day with `period` left. True when the walk ended before that day
    // (`answer` then holds its result); false when it reached a place on or
    // after that day first (result and period then say where and how much
    // is left).
    bool addBeforeFirstDay(tarveno::TDateTime &result, tarveno::TDateTime &period, bool goToWorking,
                           double repeatsBelow, tarveno::TDateTime &answer);
    // diff taken up at `from`, a place its walk reaches before the first
    // valid day with `sum` counted, towards `to`. True when the walk ended
    // (sum then is the answer's size); false when it reached a place on or
    // after the first valid day first (from and sum then say where and how
    // much).
    bool diffBeforeFirstDay(tarveno::TDateTime &from, tarveno::TDateTime to, tarveno::TDateTime &sum,
                            double repeatsBelow);
    // subtract taken up at `result`, a place its walk reaches with `period`
    // left, for an answer before the first valid day.
    tarveno::TDateTime subtractBeforeFirstDay(tarveno::TDateTime result, tarveno::TDateTime period,
                                              double repeatsBelow);

private:
    struct TPlace;
    class TCycles;
    // Where a walk stops at the first valid day: never; as soon as it
    // reaches a place there; or at a place there from which it goes on.
    enum class THandOver { Never, OnReaching, OnGoingOn };

    // The one walk. The goal says the direction, what the walk measures
    // and where it ends. False when it was handed over at the first valid
    // day.
    template <class TGoal>
    bool walk(TGoal &goal, TPlace &place, THandOver handOver, TCycles *cycles);
    template <bool Forward>
    void find(TPlace &place);
    // From the non-working instant `from` to the first working one, in the
    // walk's direction.
    template <bool Forward>
    tarveno::TDateTime leaveNonWorking(tarveno::TDateTime from);

    IPMXCalendar &FCalendar;
    int FRow;
};

// The non-working time of a calendar as merged intervals over a window,
// with running sums, for rows without blocked days. Built from the
// exceptions' own find operations, so it holds exactly the intervals the
// walk meets; the calendar rebuilds it when anything changed (revision) or
// a question reaches outside the window.
//
// Every answer is worked out from the question's own dates and the
// intervals between them, never from the window's start: the sums are kept
// in whole units of 2^-40 day, so the difference of two sums is exact
// whatever the window holds before them. The same question thus gets the
// same answer, to the last bit, however the window grew before it.
class TPMXNonWorkingTimeline {
public:
    // 1 January 10000: the window reaches no further.
    static constexpr double kLastDay = 2958466.0;

    quint64 revision = 0;
    bool valid = false;
    bool shadowed = false; // the subtraction's fast route is not taken
    double W0 = 0, W1 = 0;
    std::vector<double> s, e;
    std::vector<std::int64_t> cum; // cum[i]: lengths of intervals 0 .. i-1, in units
    // Each exception's walk through its occurrences, in the order the
    // categories list them, where the window's end stopped it: at the date
    // it asks from next (the occurrence found there begins at W1 or later),
    // or ended.
    struct TWalk {
        IPMXDateException *exception = nullptr;
        double at = 0;
        bool ended = false;
    };
    std::vector<TWalk> walks;

    static constexpr double kUnit = 0x1p-40;
    static std::int64_t units(double days) { return std::llround(days / kUnit); }

    // Fills the window [from, to) from the non-working exceptions of
    // `categories` (in priority order).
    void build(const std::vector<IPMXDateCategory *> &categories, double from, double to);
    // The window grown to end at `to` (past W1), as build(from W0 to `to`)
    // fills it, but reading only the exceptions' occurrences from W1 on:
    // each exception's walk is taken up where the window's end stopped it.
    // False, with the intervals unchanged, when an occurrence found would
    // come before one held (the window must be built anew then).
    bool extend(double to);
    // Makes the window hold [lo, hi] safely, growing it; false when that
    // is out of its reach. The window grows back by its own span (which
    // builds it anew), forward by an eighth of it (which extends it).
    bool cover(const std::vector<IPMXDateCategory *> &categories, double lo, double hi)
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
            to = std::max(W1, hi > safeHi() ? hi + std::max(64.0, span / 8) : W1);
        }
        from = std::max(from, 0.0);
        to = std::min(to, kLastDay + 64);
        if (lo < from + 1.0)
            return false;
        if (!(valid && from == W0 && extend(to)))
            build(categories, from, to);
        return true;
    }

    // Points are answered exactly in [safeLo(), safeHi()]: an interval
    // ending there cannot join one that starts at or after W1, nor one cut
    // at W0.
    double safeHi() const { return W1 - 1.0; }
    double safeLo() const { return W0 + 1.0; }

    size_t n() const { return s.size(); }

    // How an answer's interval is searched for. Every search looks for the
    // smallest index in [lo, hi) at which a monotone test holds (hi when
    // none does), so every search finds the same index: the plain one
    // halves the range, TNearSearch starts where its last answer lay.
    struct TPlainSearch {
        template <class Test>
        size_t first(size_t lo, size_t hi, Test &&test, int) const
        {
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (test(mid))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        }
    };
    // Each search starts at the index its slot found last and widens its
    // steps from there (1, 2, 4, ...) until it has passed the answer: a
    // few steps for questions about nearby dates.
    struct TNearSearch {
        static constexpr int kSlots = 4;
        mutable size_t last[kSlots] = {};
        template <class Test>
        size_t first(size_t lo, size_t hi, Test &&test, int slot) const
        {
            size_t at = std::clamp(last[slot], lo, hi);
            size_t found;
            if (at == hi || test(at)) {
                // The answer is at or before `at`.
                size_t step = 1;
                for (;;) {
                    if (at - lo < step) {
                        found = TPlainSearch().first(lo, at, test, slot);
                        break;
                    }
                    if (!test(at - step)) {
                        found = TPlainSearch().first(at - step + 1, at, test, slot);
                        break;
                    }
                    at -= step;
                    step *= 2;
                }
            } else {
                // The answer is after `at`.
                size_t from = at + 1, step = 1;
                for (;;) {
                    const size_t probe = from + step - 1;
                    if (probe >= hi) {
                        found = TPlainSearch().first(from, hi, test, slot);
                        break;
                    }
                    if (test(probe)) {
                        found = TPlainSearch().first(from, probe, test, slot);
                        break;
                    }
                    from = probe + 1;
                    step *= 2;
                }
            }
            last[slot] = found;
            return found;
        }
    };

    // First interval that ends after t.
    template <class Search = TPlainSearch>
    size_t after(double t, const Search &search = Search(), int slot = 0) const
    {
        return search.first(0, n(), [&](size_t i) { return e[i] > t; }, slot);
    }
    // Non-working days of the whole intervals i .. j-1.
    double whole(size_t i, size_t j) const { return double(cum[j] - cum[i]) * kUnit; }
    // Interval holding t (the start counts, a millisecond early too).
    template <class Search = TPlainSearch>
    bool holding(double t, size_t &i, const Search &search = Search(), int slot = 0) const
    {
        i = after(t, search, slot);
        return i < n() && pmxcalendar::dtLessEq(s[i], t);
    }
    // Working time from lo to hi (lo <= hi).
    template <class Search = TPlainSearch>
    double working(double lo, double hi, const Search &search = Search()) const
    {
        const size_t i = after(lo, search, 0), j = after(hi, search, 1);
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
    // Where adding `period` of working time to `from` ends, as the walk
    // ends: in the working stretch where the rest of the period fits, at
    // the start of the next interval when it fits exactly. False when that
    // lies beyond the window (t then says how far it got).
    template <class Search = TPlainSearch>
    bool forward(double from, double period, double &t, const Search &search = Search()) const
    {
        const size_t first = after(from, search, 0);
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
        const size_t lo = search.first(first, n(), [&](size_t j) { return upTo(j) >= period - 1e-9; }, 2);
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
    // Where subtracting `period` of working time from `from` ends, as the
    // walk ends: never at the end of an interval (moved back to its start).
    // False when that lies before safeLo().
    template <class Search = TPlainSearch>
    bool backward(double from, double period, double &t, const Search &search = Search()) const
    {
        const size_t k = after(from, search, 0);
        const bool inside = k < n() && s[k] < from;
        // Working time from the start of interval j (j <= k) to `from`.
        auto downTo = [&](size_t j) {
            if (j == k)
                return 0.0;
            return (from - s[j]) - (whole(j, k) + (inside ? from - s[k] : 0.0));
        };
        const size_t lo = search.first(0, k, [&](size_t j) { return downTo(j) <= period + 1e-9; }, 3);
        if (lo == k && !inside)
            t = from - period;
        else
            t = std::min(s[lo] - (period - downTo(lo)), s[lo]);
        return t >= safeLo();
    }
};
