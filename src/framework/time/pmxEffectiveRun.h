#pragma once

#include "tarveno_export.h"
// A run of effective-time questions to one calendar, without a row: each
// answered as the calendar's own addEffective, substrEffective,
// diffEffective and findFirstEffective answer it, to the last bit, but
// found in a few steps when the questions of the run are about nearby dates
// (as the bars of a plan, walked in order, mostly are): the search for each
// answer's place in the calendar's non-working time starts where the one
// before it ended, instead of halving the calendar's whole window.
//
// Only a plain TPMXDocumentCalendar with its faster route on answers from
// the run itself, and only questions that its faster route answers from the
// window it holds; every other question goes to the calendar's own
// operation (which may grow the window: later questions of the run then
// find it grown). A change to the calendar is noticed by its revision.
//
// A run set to answer from the window only never asks the calendar: a
// question the window cannot answer gets NaN and marks the run missed.
// Such runs of one calendar can answer on several threads at once, while
// nothing changes the calendar, as asking it may grow its window.
//
// The run refers to the calendar and owns nothing; the calendar must
// outlive it. One run keeps one place per kind of search: questions that
// alternate between distant dates (such as dates counted from the plan's
// start and from its end) are cheaper in runs of their own.

#include "DateTime.h"
#include "pmxEffectiveTime.h"

class IPMXCalendar;
class TPMXDocumentCalendar;

class TARVENO_EXPORT TPMXEffectiveRun {
public:
    explicit TPMXEffectiveRun(IPMXCalendar &calendar);

    IPMXCalendar &calendar() const { return FCalendar; }

    // calendar().addEffective(date, period, goToWorking)
    tarveno::TDateTime add(tarveno::TDateTime date, tarveno::TDateTime period, bool goToWorking);
    // calendar().substrEffective(date, period)
    tarveno::TDateTime substr(tarveno::TDateTime date, tarveno::TDateTime period);
    // calendar().diffEffective(m1, m2)
    tarveno::TDateTime diff(tarveno::TDateTime m1, tarveno::TDateTime m2);
    // calendar().findFirstEffective(m)
    tarveno::TDateTime firstEffective(tarveno::TDateTime m);

    // Answers from the calendar's window only (see above); off by default.
    void setWindowOnly(bool on) { FWindowOnly = on; }
    // Whether a question since the last clearMissed was not answered.
    bool missed() const { return FMissed; }
    void clearMissed() { FMissed = false; }

private:
    // The calendar's window when it answers [lo, hi] as it stands (as the
    // faster route's cover finds it without growing it); nullptr otherwise.
    const TPMXNonWorkingTimeline *window(double lo, double hi) const;
    // The calendar's own answer, or NaN and a miss when answering from the
    // window only.
    template <class Ask>
    tarveno::TDateTime askCalendar(Ask &&ask);

    IPMXCalendar &FCalendar;
    TPMXDocumentCalendar *FDocumentCalendar = nullptr;  // when plain
    TPMXNonWorkingTimeline::TNearSearch FSearch;
    bool FWindowOnly = false;
    bool FMissed = false;
};
