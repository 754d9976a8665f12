#pragma once

#include "tarveno_export.h"
// The document calendar: which instants are working time.
//
// The calendar holds an ordered list of date categories (pmxDateCategory);
// each holds date exceptions (pmxDateException). The first category in list
// order holding an exception that matches a date decides the date (the list
// order is the priority order). The calendar is also the document's
// time-mode object: its mode is the width of one chart column. Its
// effective-time arithmetic (working time added, subtracted, counted) is
// defined in pmxEffectiveTime.
//
// ROWS. Most questions take a chart row (-1: no row). On a day the row marks
// as blocked, the fixed, recurring and single-weekday exceptions do not
// apply to that row: an occurrence that covers blocked days is cut around
// them. The plain weekend exception ignores rows. Blocked days come from an
// IPMXRowBlockedDays: the one given with setBlockedDays, else the document's
// table when it implements that interface.
//
// DATES inside the calendar compare with a tolerance: values less than one
// millisecond apart are equal.
//
// OWNERSHIP. Lists hold plain pointers. Elements loaded from a plan belong
// to the factory's store. For elements made at run time there are
// overloads taking a std::unique_ptr: the list then keeps the element alive
// for as long as the list's owner lives (also after it is removed from the
// list, so that undo records may still name it).
//
// CHANGES. Every change made through these classes bumps the revision of
// the calendar that holds them (pmxCalendarChanged); the calendar caches
// its effective-time answers against it, so a change in one plan leaves
// another plan's answers alone. Code that writes FDateFrom / FDateTo of an
// exception directly calls pmxCalendarChanged(exception) afterwards.
//
// SANITY. A fixed exception whose end lies before its start is swapped when
// made; one whose range is empty, and a recurring exception of no length
// (or with an unknown recurring mode), is refused by addDate and dropped
// from a loaded category; each writes a log line (addlog).

#include "pmxCalendar.h"
#include "pmxDateCategory.h"
#include "pmxDateException.h"
#include "pmxTimeMode.h"

#include <memory>
#include <vector>

class TPMXDocumentCalendar;
class TPMXEffectiveRun;
class TPMXNonWorkingTimeline;

// ---------------------------------------------------------------------------
// Calendar interface: categories, matches and the effective-time arithmetic.
class TARVENO_EXPORT IPMXCalendar : public TPMXTimeModeObject {
    PMX_CLASS(IPMXCalendar)
public:
    virtual bool isWorking(tarveno::TDateTime date, int row, TPMXTimeMode TM) = 0;
    virtual QString getDateLabel(tarveno::TDateTime date, TPMXTimeMode TM) = 0;
    virtual IPMXDateCategory *matchCategory(tarveno::TDateTime date, int row, TPMXTimeMode TM) = 0;
    virtual void addDateCategory(IPMXDateCategory *Category) = 0;
    virtual IPMXDateCategory *getDateCategory(int I) const = 0;
    virtual void removeDateCategory(const QString &Name) = 0;
    virtual void moveUp(const QString &Name) = 0;
    virtual void moveDown(const QString &Name) = 0;
    // The earliest non-working interval that ends after date (Start = date
    // and Duration its rest when date lies inside one). None: Start =
    // 9999999.0, Duration = 0.
    virtual void findNextNonWorkingException(tarveno::TDateTime date, tarveno::TDateTime &Start,
                                             tarveno::TDateTime &Duration, int row)
        = 0;
    // The latest non-working interval that begins before date (Finish = date
    // and Duration the part before when date lies inside one). None: both 0.
    virtual void findPreviousNonWorkingException(tarveno::TDateTime date, tarveno::TDateTime &Finish,
                                                 tarveno::TDateTime &Duration, int row)
        = 0;

    IPMXDateCategory *Categories(int I) const { return getDateCategory(I); }

    // Working time. Periods and results in days; a negative period goes the
    // other way. Dates before 30 December 1899 are outside the supported range.

    // date + period of working time; the result may sit at the start of a
    // non-working interval unless goToWorking moves it to the first working
    // instant after.
    tarveno::TDateTime addEffective(tarveno::TDateTime date, tarveno::TDateTime period, bool goToWorking);
    tarveno::TDateTime addEffective(int row, tarveno::TDateTime date, tarveno::TDateTime period, bool goToWorking);
    // date - period of working time; never ends at the end of a non-working
    // interval (moved back to its start).
    tarveno::TDateTime substrEffective(tarveno::TDateTime date, tarveno::TDateTime period);
    tarveno::TDateTime substrEffective(int row, tarveno::TDateTime date, tarveno::TDateTime period);
    // Working time from m1 to m2 (negative when m1 is later).
    tarveno::TDateTime diffEffective(tarveno::TDateTime m1, tarveno::TDateTime m2);
    tarveno::TDateTime diffEffective(int row, tarveno::TDateTime m1, tarveno::TDateTime m2);
    // The first working instant at or after m.
    tarveno::TDateTime findFirstEffective(tarveno::TDateTime m);
    tarveno::TDateTime findFirstEffective(int row, tarveno::TDateTime m);

    // The same operations walked interval by interval through the two find
    // operations above, without any shortcut (the reference the faster
    // route is checked against; TPMXEffectiveWalk).
    tarveno::TDateTime addEffectiveStepwise(int row, tarveno::TDateTime date, tarveno::TDateTime period,
                                            bool goToWorking);
    tarveno::TDateTime substrEffectiveStepwise(int row, tarveno::TDateTime date, tarveno::TDateTime period);
    tarveno::TDateTime diffEffectiveStepwise(int row, tarveno::TDateTime m1, tarveno::TDateTime m2);
    tarveno::TDateTime findFirstEffectiveStepwise(int row, tarveno::TDateTime m);

    static constexpr tarveno::TDateTime NoNextException = 9999999.0;

protected:
    enum class TEffectiveOp { Add, AddToWorking, Substr, Diff, FirstEffective };
    // A faster route to exactly the answers of the stepwise operations;
    // answers false when it cannot be taken (the stepwise walk runs then).
    virtual bool tryFastEffective(TEffectiveOp op, int row, tarveno::TDateTime a, tarveno::TDateTime b,
                                  tarveno::TDateTime &result);
};

// ---------------------------------------------------------------------------
// The calendar.

class TARVENO_EXPORT TPMXDocumentCalendar : public IPMXCalendar {
    PMX_CLASS(TPMXDocumentCalendar)
public:
    TPMXDocumentCalendar();
    ~TPMXDocumentCalendar() override;

    bool isWorking(tarveno::TDateTime date, int row, TPMXTimeMode TM) override;
    QString getDateLabel(tarveno::TDateTime date, TPMXTimeMode TM) override;
    IPMXDateCategory *matchCategory(tarveno::TDateTime date, int row, TPMXTimeMode TM) override;
    // Appends (lowest priority); nullptr is ignored. Sets the category's
    // parent to the calendar when it has none.
    void addDateCategory(IPMXDateCategory *Category) override;
    // As above; the calendar keeps the category alive.
    void addDateCategory(std::unique_ptr<IPMXDateCategory> Category);
    IPMXDateCategory *getDateCategory(int I) const override;
    void removeDateCategory(const QString &Name) override;
    void moveUp(const QString &Name) override;
    void moveDown(const QString &Name) override;
    void findNextNonWorkingException(tarveno::TDateTime date, tarveno::TDateTime &Start, tarveno::TDateTime &Duration,
                                     int row) override;
    void findPreviousNonWorkingException(tarveno::TDateTime date, tarveno::TDateTime &Finish,
                                         tarveno::TDateTime &Duration, int row) override;
    // Stores the mode, snaps the parent document's start date to it and
    // has the document update its time scales.
    //
    // The date snapped is the one at the chart's left edge before the
    // first of a run of mode changes: while nothing else moved the start
    // date since the last change, the next change snaps that date again,
    // not the period start the last change made of it. Day, quarter, week
    // and back to day so show the day the chart began with, instead of
    // drifting to the Monday before the quarter (months away from it).
    void SetTimeMode(TPMXTimeMode TM) override;
    // Into section objID (the document's): "calendar" = own id; then its own
    // section with "typeID" and the list "categories".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // The same walk as matchCategory, answering the exception.
    IPMXDateException *matchDate(tarveno::TDateTime date, int row, TPMXTimeMode TM);
    // Index of the first category whose name equals Name exactly; -1 if none.
    int getCategoryIndexByName(const QString &Name) const;
    // Appends a plain "Weekends" category (not working) holding one
    // TPMXWeekend and a plain "Vacations" category (working).
    void AddPredefinedCategories();
    int CategoriesCount() const { return int(FCategories.size()); }

    // The source of blocked days; nullptr: the document's table, when it
    // implements IPMXRowBlockedDays. Not owned.
    void setBlockedDays(const IPMXRowBlockedDays *source) { FBlockedDays = source; }
    const IPMXRowBlockedDays *blockedDays();

    // The faster effective-time route (on by default). Off, every effective
    // operation walks interval by interval. It covers every span of valid
    // dates in both directions (a subtraction also when its answer lies
    // before the first valid day, an addition and a difference also when
    // they begin there),
    // for rows without blocked days, and gives
    // the same answer to the same question whatever was asked before.
    void setFastEffective(bool on) { FFastEffective = on; }

    // Written by the first time scale: the periods it labelled.
    std::int32_t FColumnsPainted = 0;

    // Bumped by every change to the calendar, its categories and their
    // exceptions, and to the blocked dates of the plan's rows; the cached
    // effective-time answers compare against it.
    quint64 revision() const { return FRevision; }
    void calendarChanged() { ++FRevision; }

protected:
    bool tryFastEffective(TEffectiveOp op, int row, tarveno::TDateTime a, tarveno::TDateTime b,
                          tarveno::TDateTime &result) override;

    std::vector<IPMXDateCategory *> FCategories;

private:
    // Answers from the faster route's window (pmxEffectiveRun.h).
    friend class TPMXEffectiveRun;

    std::vector<std::unique_ptr<IPMXDateCategory>> FOwned;
    const IPMXRowBlockedDays *FBlockedDays = nullptr;
    bool FFastEffective = true;
    // The left-edge date a run of mode changes snaps, and the start date the
    // last change of the run set (NaN-free: valid only with FHasModeAnchor).
    bool FHasModeAnchor = false;
    tarveno::TDateTime FModeAnchor = 0.0;
    tarveno::TDateTime FModeAnchorStart = 0.0;
    std::unique_ptr<TPMXNonWorkingTimeline> FTimeline;
    quint64 FRevision = 1;
};

// Tells the calendar that holds `element` (found through its parent chain,
// else the calendar of its document) that its answers may have changed.
// Nothing for an element that is in no calendar or plan yet: adding it
// tells the calendar then.
TARVENO_EXPORT void pmxCalendarChanged(TPMXGanttObject *element);

// ---------------------------------------------------------------------------
// Persistence classes (rows of the type-id table). A calendar's "categories"
// hold their elements (TPMXEntityFactory::loadOwnedObjectList): one listed
// again is left out.

// The stored form of the document calendar: reads and writes its keys.
class TARVENO_EXPORT TPMXDocumentCalendarPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Document Calendar")
};
