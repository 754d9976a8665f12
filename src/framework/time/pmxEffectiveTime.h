#pragma once

// Effective-time arithmetic: working time added to a date, subtracted from
// it and counted between two dates, over the non-working intervals of a
// calendar. IPMXCalendar's addEffective, substrEffective, diffEffective and
// findFirstEffective (pmxDocumentCalendar.h) are defined here, and the
// document calendar's faster route to their answers.
//
// The answers are those of a walk from one non-working interval to the
// next through the calendar's two find operations.
// TPMXNonWorkingTimeline is the faster route: the same intervals merged
// over a window, with running sums. It is internal to the calendar and
// owns nothing but its own values.

#include "DateTime.h"
#include "pmxCalendar.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

    static constexpr double kUnit = 0x1p-40;
    static std::int64_t units(double days) { return std::llround(days / kUnit); }

    // Fills the window [from, to) from the non-working exceptions of
    // `categories` (in priority order).
    void build(const std::vector<IPMXDateCategory *> &categories, double from, double to);
    // Makes the window hold [lo, hi] safely, growing it; false when that
    // is out of its reach.
    bool cover(const std::vector<IPMXDateCategory *> &categories, double lo, double hi);

    // Points are answered exactly in [safeLo(), safeHi()]: an interval
    // ending there cannot join one that starts at or after W1, nor one cut
    // at W0.
    double safeHi() const { return W1 - 1.0; }
    double safeLo() const { return W0 + 1.0; }

    size_t n() const { return s.size(); }
    // First interval that ends after t.
    size_t after(double t) const { return size_t(std::upper_bound(e.begin(), e.end(), t) - e.begin()); }
    // Non-working days of the whole intervals i .. j-1.
    double whole(size_t i, size_t j) const { return double(cum[j] - cum[i]) * kUnit; }
    // Interval holding t (the start counts, a millisecond early too).
    bool holding(double t, size_t &i) const;
    // Working time from lo to hi (lo <= hi).
    double working(double lo, double hi) const;
    // Where adding `period` of working time to `from` ends, as the walk
    // ends: in the working stretch where the rest of the period fits, at
    // the start of the next interval when it fits exactly. False when that
    // lies beyond the window (t then says how far it got).
    bool forward(double from, double period, double &t) const;
    // Where subtracting `period` of working time from `from` ends, as the
    // walk ends: never at the end of an interval (moved back to its start).
    // False when that lies before safeLo().
    bool backward(double from, double period, double &t) const;
};
