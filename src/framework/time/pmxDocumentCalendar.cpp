#include "pmxDocumentCalendar.h"

#include <climits>

#include "Conversions.h"
#include "pmxCommon.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>

namespace {

// The exceptions that repeat every week: the fast routes' windows are made
// of their occurrences.
bool isWeekendKind(const std::type_info &type)
{
    return type == typeid(TPMXWeekend) || type == typeid(TPMXSingleWeekday) || type == typeid(TPMXSaturday) ||
           type == typeid(TPMXSunday);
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

constexpr double kEps = OneMillisecond;

// Date comparisons of the calendar: less than a millisecond apart is equal.
bool dtEq(double a, double b) { return std::fabs(a - b) < kEps; }
bool dtLess(double a, double b) { return a < b && !dtEq(a, b); }
bool dtLessEq(double a, double b) { return a < b || dtEq(a, b); }

// ISO weekday of the day a value decodes to (Monday 1 .. Sunday 7).
int isoWeekdayOf(double date)
{
    const long long d = Trunc(DateOf(date));
    return int(((d - 2) % 7 + 7) % 7) + 1;
}

void calendarLog(const QString &text)
{
    // The log must never break a load or a query.
    try {
        addlog(text, false);
    } catch (...) {
    }
}

TPMXDocumentCalendar *calendarOf(TPMXGanttObject *obj)
{
    for (TPMXGanttObject *p = obj; p; p = p->getParent())
        if (auto *c = dynamic_cast<TPMXDocumentCalendar *>(p))
            return c;
    return nullptr;
}

TPMXDocumentSetup *documentOf(TPMXGanttObject *obj)
{
    TPMXGanttObject *top = obj;
    while (top && top->getParent())
        top = top->getParent();
    return dynamic_cast<TPMXDocumentSetup *>(top);
}

} // namespace

void pmxCalendarChanged(TPMXGanttObject *element)
{
    TPMXDocumentCalendar *cal = calendarOf(element);
    if (!cal)
        if (TPMXDocumentSetup *doc = documentOf(element))
            cal = doc->getCalendar();
    if (cal)
        cal->calendarChanged();
}

PMX_PUBLISHED(IPMXCalendar, TPMXTimeModeObject)
PMX_PUBLISHED(TPMXDateCategory, IPMXDateCategory)
PMX_PUBLISHED(TPMXWeekendsDateCategory, TPMXDateCategory)
PMX_PUBLISHED(TPMXHolidaysDateCategory, TPMXDateCategory)
PMX_PUBLISHED(TPMXVacationsDateCategory, TPMXDateCategory)
PMX_PUBLISHED(TPMXDateException, IPMXDateException)
PMX_PUBLISHED(TPMXWeekend, TPMXDateException)
PMX_PUBLISHED(TPMXSingleWeekday, TPMXWeekend)
PMX_PUBLISHED(TPMXSaturday, TPMXSingleWeekday)
PMX_PUBLISHED(TPMXSunday, TPMXSingleWeekday)
PMX_PUBLISHED(TPMXFixedDateException, TPMXDateException)
PMX_PUBLISHED(TPMXRecurringDateException, TPMXFixedDateException)
PMX_PUBLISHED(TPMXDocumentCalendar, IPMXCalendar)

PMX_DEFINE_PERSISTENCE(TPMXDocumentCalendarPersistence)
PMX_DEFINE_PERSISTENCE(TPMXDateCategoryPersistence)
PMX_DEFINE_PERSISTENCE(TPMXPredefinedDateCategoryPersistence)
PMX_DEFINE_PERSISTENCE(TPMXFixedDateExceptionPersistence)
PMX_DEFINE_PERSISTENCE(TPMXRecurringDateExceptionPersistence)

// ===========================================================================
// IPMXCalendar: effective time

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
// Categories

TPMXDateCategory::TPMXDateCategory(const QString &Name, TColor Color)
    : FName(Name), FColor(Color)
{
}

TPMXDateCategory::~TPMXDateCategory() = default;

void TPMXDateCategory::setColor(TColor Color)
{
    FColor = Color;
}

void TPMXDateCategory::setWorking(bool W)
{
    if (FWorking != W)
        pmxCalendarChanged(this);
    FWorking = W;
}

void TPMXDateCategory::setVisible(bool V)
{
    FVisible = V;
}

IPMXDateException *TPMXDateCategory::getDateByIndex(int Index) const
{
    if (Index < 0 || Index >= int(FDates.size()))
        return nullptr;
    return FDates[size_t(Index)];
}

bool TPMXDateCategory::rejectException(IPMXDateException *Date)
{
    if (!Date)
        return true;
    if (auto *f = dynamic_cast<TPMXFixedDateException *>(Date)) {
        if (!f->canOccur()) {
            calendarLog(QStringLiteral("Date exception \"%1\" (%2 to %3) can never occur and is left out")
                            .arg(f->getName(), DateTimeToStr(f->FDateFrom), DateTimeToStr(f->FDateTo)));
            return true;
        }
    }
    return false;
}

int TPMXDateCategory::addDate(IPMXDateException *Date)
{
    if (rejectException(Date))
        return -1;
    if (!Date->getParent())
        Date->setParent(this);
    FDates.push_back(Date);
    pmxCalendarChanged(this);
    return int(FDates.size()) - 1;
}

int TPMXDateCategory::addDate(std::unique_ptr<IPMXDateException> Date)
{
    int index = addDate(Date.get());
    if (Date)
        FOwned.push_back(std::move(Date));
    return index;
}

void TPMXDateCategory::removeDate(int Index)
{
    if (Index < 0 || Index >= int(FDates.size()))
        return;
    FDates.erase(FDates.begin() + Index);
    pmxCalendarChanged(this);
}

IPMXDateException *TPMXDateCategory::matchDate(TDateTime date, int row, TPMXTimeMode TM)
{
    for (IPMXDateException *e : FDates)
        if (e && e->Matches(date, row, TM))
            return e;
    return nullptr;
}

QString TPMXDateCategory::storedTypeID() const
{
    return QStringLiteral("Date Category");
}

void TPMXDateCategory::saveBody(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setColorProperty(objID, QStringLiteral("Color"), FColor);
    ds.setBoolProperty(objID, QStringLiteral("Working"), FWorking);
    ds.setBoolProperty(objID, QStringLiteral("Visible"), FVisible);
    // Only the kinds with a type id are stored (the weekend kinds are made
    // again by their category's constructor).
    std::vector<TPMXFixedDateException *> stored;
    for (IPMXDateException *e : FDates)
        if (auto *f = dynamic_cast<TPMXFixedDateException *>(e))
            stored.push_back(f);
    factory.saveObjectList(objID, QStringLiteral("exceptions"), ds, stored);
}

void TPMXDateCategory::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), storedTypeID());
    ds.setStrProperty(objID, QStringLiteral("Name"), FName);
    saveBody(objID, ds, factory);
}

namespace {
void savePredefined(TPMXDateCategory &cat, const QString &objID, IPMXMedia &ds)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Predefined Date Category"));
    // The class is told by the object id; the name helps categories saved
    // under an automatic id to come back as the same class.
    ds.setStrProperty(objID, QStringLiteral("Name"), cat.getName());
}
} // namespace

TPMXWeekendsDateCategory::TPMXWeekendsDateCategory()
    : TPMXDateCategory(QStringLiteral("Weekends"), clBlack)
{
    FWorking = false;
    addDate(std::make_unique<TPMXWeekend>());
}

void TPMXWeekendsDateCategory::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    savePredefined(*this, objID, ds);
    saveBody(objID, ds, factory);
}

TPMXHolidaysDateCategory::TPMXHolidaysDateCategory()
    : TPMXDateCategory(QStringLiteral("Holidays"), clBlack)
{
    FWorking = false;
}

void TPMXHolidaysDateCategory::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    savePredefined(*this, objID, ds);
    saveBody(objID, ds, factory);
}

TPMXVacationsDateCategory::TPMXVacationsDateCategory()
    : TPMXDateCategory(QStringLiteral("Vacations"), clBlack)
{
    FWorking = true;
}

void TPMXVacationsDateCategory::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    savePredefined(*this, objID, ds);
    saveBody(objID, ds, factory);
}

// ===========================================================================
// Exceptions

TPMXDateException::TPMXDateException(const QString &Name)
    : FName(Name)
{
}

void TPMXDateException::setName(const QString &Name)
{
    FName = Name;
}

bool TPMXDateException::findNextOccurence(TDateTime, TDateTime &, TDateTime &, int)
{
    return false;
}

bool TPMXDateException::findPreviousOccurence(TDateTime, TDateTime &, TDateTime &, int)
{
    return false;
}

const IPMXRowBlockedDays *TPMXDateException::blockedDaysFor(int row)
{
    if (row == -1)
        return nullptr;
    TPMXDocumentCalendar *cal = calendarOf(getParent());
    if (!cal)
        return nullptr;
    const IPMXRowBlockedDays *src = cal->blockedDays();
    if (!src || !src->rowHasBlockedDays(row))
        return nullptr;
    return src;
}

bool TPMXDateException::rowBlocked(int row, TDateTime date)
{
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    return src && src->isRowBlocked(row, date);
}

// ---- Weekend ---------------------------------------------------------------

TPMXWeekend::TPMXWeekend(const QString &Name)
    : TPMXDateException(Name)
{
}

void TPMXWeekend::setName(const QString &)
{
}

bool TPMXWeekend::Matches(TDateTime Date, int, TPMXTimeMode TM)
{
    if (TM >= tmWeek)
        return false;
    return isoWeekdayOf(Date) >= 6;
}

bool TPMXWeekend::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    const double monday = ::StartOfPeriod(Date, tmWeek);
    Start = monday + 7 - 2;
    Duration = 2;
    if (TPMXWeekend::Matches(Date, row, tmNone)) {
        Duration = 2 - (Date - Start);
        Start = Date;
    }
    Q_ASSERT(Duration > 0);
    return true;
}

bool TPMXWeekend::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    const double monday = ::StartOfPeriod(Date, tmWeek);
    Finish = monday;
    Duration = 2;
    if (TPMXWeekend::Matches(Date, row, tmNone)) {
        double a = 2 - ((monday + 7) - Date);
        if (a != 0) {
            Duration = a;
            Finish = Date;
        }
    }
    Q_ASSERT(Duration > 0 && Finish <= Date + kEps);
    return true;
}

// ---- Saturday / Sunday -----------------------------------------------------

TPMXSingleWeekday::TPMXSingleWeekday(int isoWeekday, const QString &Name)
    : TPMXWeekend(Name), FWeekday(isoWeekday)
{
}

bool TPMXSingleWeekday::Matches(TDateTime Date, int row, TPMXTimeMode TM)
{
    if (TM >= tmWeek)
        return false;
    return isoWeekdayOf(Date) == FWeekday && !rowBlocked(row, Date);
}

bool TPMXSingleWeekday::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    const double day = DateOf(Date);
    const int wd = isoWeekdayOf(Date);
    double occ = day + ((FWeekday - wd) % 7 + 7) % 7;
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    // Skip blocked occurrences a week at a time (bounded by the blocked days).
    for (int guard = 0; src && src->isRowBlocked(row, occ) && guard < 100000; ++guard)
        occ += 7;
    if (occ == day) {
        Start = std::max(Date, day);
        Duration = day + 1 - Start;
    } else {
        Start = occ;
        Duration = 1;
    }
    Q_ASSERT(Duration > 0 && Duration <= 1 && Date <= Start);
    return true;
}

bool TPMXSingleWeekday::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    const double day = DateOf(Date);
    const int wd = isoWeekdayOf(Date);
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    if (wd == FWeekday && Date > day && !(src && src->isRowBlocked(row, day))) {
        Finish = Date;
        Duration = std::min(1.0, Date - day);
    } else {
        int back = ((wd - FWeekday) % 7 + 7) % 7;
        if (back == 0)
            back = 7;
        double occ = day - back;
        for (int guard = 0; src && src->isRowBlocked(row, occ) && guard < 100000; ++guard)
            occ -= 7;
        Finish = occ + 1;
        Duration = 1;
    }
    Q_ASSERT(Duration > 0 && Duration <= 1 && Finish <= Date + kEps);
    return true;
}

TPMXSaturday::TPMXSaturday(const QString &Name)
    : TPMXSingleWeekday(6, Name)
{
}

bool TPMXSaturday::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    bool r = TPMXSingleWeekday::findNextOccurence(Date, Start, Duration, row);
    calendarLog(QStringLiteral("SatFNO: ") + DateTimeToStr(Date) + QLatin1Char(' ') + DateTimeToStr(Start) +
                QLatin1Char(' ') + FloatToStr(Duration));
    return r;
}

bool TPMXSaturday::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    bool r = TPMXSingleWeekday::findPreviousOccurence(Date, Finish, Duration, row);
    calendarLog(QStringLiteral("SatFPO: ") + DateTimeToStr(Date) + QLatin1Char(' ') + DateTimeToStr(Finish) +
                QLatin1Char(' ') + FloatToStr(Duration));
    return r;
}

TPMXSunday::TPMXSunday(const QString &Name)
    : TPMXSingleWeekday(7, Name)
{
}

// ---- Fixed range -------------------------------------------------------------

TPMXFixedDateException::TPMXFixedDateException(TDateTime DateFrom, TDateTime DateTo, const QString &Name)
    : TPMXDateException(Name)
{
    initRange(DateFrom, DateTo, Name);
}

TPMXFixedDateException::TPMXFixedDateException(TDateTime DateFrom, const QString &Name)
    : TPMXDateException(Name)
{
    initRange(DateFrom, ::Next(DateFrom, tmDay), Name);
}

void TPMXFixedDateException::initRange(TDateTime DateFrom, TDateTime DateTo, const QString &Name)
{
    FName = Name;
    if (dtLess(DateTo, DateFrom)) {
        calendarLog(QStringLiteral("Fixed date exception \"%1\": end %2 lies before start %3, swapped")
                        .arg(Name, DateTimeToStr(DateTo), DateTimeToStr(DateFrom)));
        std::swap(DateFrom, DateTo);
    }
    FDateFrom = DateFrom;
    FDateTo = DateTo;
    VisibleTimeMode = tmHour;
    while (VisibleTimeMode != tmYear &&
           ::Diff(FDateTo, FDateFrom, TPMXTimeMode(int(VisibleTimeMode) + 1)) != 0)
        VisibleTimeMode = TPMXTimeMode(int(VisibleTimeMode) + 1);
    pmxCalendarChanged(this);
}

bool TPMXFixedDateException::canOccur() const
{
    return dtLess(FDateFrom, FDateTo);
}

bool TPMXFixedDateException::visibleAndInRange(TDateTime Date, TPMXTimeMode TM) const
{
    const bool visible = TM == VisibleTimeMode || (TM == tmYear && VisibleTimeMode == tmMonth) || TM == tmNone ||
                         TM == tmHour;
    return visible && dtLessEq(FDateFrom, Date) && dtLess(Date, FDateTo);
}

bool TPMXFixedDateException::Matches(TDateTime Date, int row, TPMXTimeMode TM)
{
    return visibleAndInRange(Date, TM) && !rowBlocked(row, Date);
}

bool TPMXFixedDateException::firstFree(TDateTime lo, TDateTime hi, int row, TDateTime &a, TDateTime &b)
{
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    if (!src) {
        a = lo;
        b = hi;
        return hi > lo;
    }
    // Day by day; far from the valid dates a day no longer changes a value,
    // and the walk ends there.
    double t = lo;
    while (t < hi) {
        const double next = std::floor(t) + 1;
        if (src->isRowBlocked(row, t)) {
            if (!(next > t))
                return false;
            t = next;
            continue;
        }
        a = t;
        double u = t;
        while (u < hi && !src->isRowBlocked(row, u)) {
            const double n = std::floor(u) + 1;
            if (!(n > u)) {
                u = hi;
                break;
            }
            u = n;
        }
        b = std::min(u, hi);
        return b > a;
    }
    return false;
}

bool TPMXFixedDateException::lastFree(TDateTime lo, TDateTime hi, int row, TDateTime &a, TDateTime &b)
{
    const IPMXRowBlockedDays *src = blockedDaysFor(row);
    if (!src) {
        a = lo;
        b = hi;
        return hi > lo;
    }
    double t = hi;
    while (t > lo) {
        const double day = std::ceil(t) - 1; // the day of the instant just before t
        if (src->isRowBlocked(row, day)) {
            if (!(day < t))
                return false;
            t = day;
            continue;
        }
        b = t;
        double u = t;
        while (u > lo) {
            const double d = std::ceil(u) - 1;
            if (src->isRowBlocked(row, d))
                break;
            if (!(d < u)) {
                u = lo;
                break;
            }
            u = d;
        }
        a = std::max(u, lo);
        return b > a;
    }
    return false;
}

bool TPMXFixedDateException::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    if (!canOccur() || dtLessEq(FDateTo, Date))
        return false;
    const double lo = dtLessEq(FDateFrom, Date) ? Date : FDateFrom;
    double a, b;
    // The row's blocked days are tested on the days of the occurrence itself.
    if (!firstFree(lo, FDateTo, row, a, b))
        return false;
    Start = a;
    Duration = b - a;
    return true;
}

bool TPMXFixedDateException::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    if (!canOccur() || dtLessEq(Date, FDateFrom))
        return false;
    const double hi = dtLess(Date, FDateTo) ? Date : FDateTo;
    double a, b;
    if (!lastFree(FDateFrom, hi, row, a, b))
        return false;
    Finish = b;
    Duration = b - a;
    Q_ASSERT(Duration > 0 && Finish <= Date + kEps);
    return true;
}

void TPMXFixedDateException::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Fixed Date Exception"));
    ds.setRealProperty(objID, QStringLiteral("DateFrom"), FDateFrom);
    ds.setRealProperty(objID, QStringLiteral("DateTo"), FDateTo);
    ds.setStrProperty(objID, QStringLiteral("Name"), FName);
}

// ---- Recurring interval ------------------------------------------------------

TPMXRecurringDateException::TPMXRecurringDateException(TPMXTimeMode RecurringTimeMode, std::uint16_t RecurringPeriod,
                                                       std::uint8_t DayFrom, std::uint8_t DayTo,
                                                       std::uint8_t HourFrom, std::uint8_t HourTo,
                                                       const QString &Name, TDateTime DateFrom, TDateTime DateTo)
    : TPMXFixedDateException(TRecurringTag{})
{
    if (DateFrom > DateTo) {
        DateFrom = EncodeDate(1970, 1, 1);
        DateTo = EncodeDate(3000, 1, 1);
    }
    initRange(::StartOfPeriod(DateFrom, RecurringTimeMode), ::StartOfPeriod(DateTo, RecurringTimeMode), Name);
    FRecurringTimeMode = RecurringTimeMode;
    FRecurringPeriod = RecurringPeriod == 0 ? 1 : RecurringPeriod;
    FDayFrom = DayFrom;
    FDayTo = DayTo;
    FHourFrom = HourFrom;
    FHourTo = HourTo;

    int r = int(DayRange(FDayFrom, FDayTo, FRecurringTimeMode)) - (FHourTo < FHourFrom ? 1 : 0);
    TPMXTimeMode vm = FRecurringTimeMode;
    while (vm > tmHour && vm <= tmDecade && r < int(DaysIn(vm)))
        vm = TPMXTimeMode(int(vm) - 1);
    VisibleTimeMode = vm;
    pmxCalendarChanged(this);
}

bool TPMXRecurringDateException::wraps() const
{
    return FDayTo < FDayFrom || (FDayTo == FDayFrom && FHourTo < FHourFrom);
}

double TPMXRecurringDateException::occurrenceLength() const
{
    if (FRecurringTimeMode == tmHour) {
        double l = (int(FHourTo) - int(FHourFrom)) / 24.0;
        return l < 0 ? l + 1 : l; // past midnight
    }
    double l = (int(FDayTo) - int(FDayFrom)) + (int(FHourTo) - int(FHourFrom)) / 24.0;
    if (wraps())
        l += DaysIn(FRecurringTimeMode);
    return l;
}

bool TPMXRecurringDateException::canOccur() const
{
    return FRecurringTimeMode >= tmHour && FRecurringTimeMode <= tmDecade && occurrenceLength() > kEps;
}

long long TPMXRecurringDateException::periodIndex(TDateTime date) const
{
    switch (FRecurringTimeMode) {
    case tmHour:
    case tmDay:
        return Trunc(std::floor(date - FDateFrom + kEps));
    case tmWeek:
        return Trunc(std::floor((date - FDateFrom + kEps) / 7.0));
    default:
        return ::Diff(date, FDateFrom, FRecurringTimeMode);
    }
}

namespace {
TDateTime periodStartOf(TDateTime base, long long k, TPMXTimeMode mode)
{
    switch (mode) {
    case tmHour:
    case tmDay:
        return base + double(k);
    case tmWeek:
        return base + 7.0 * double(k);
    default:
        return ::Add(base, int(std::clamp<long long>(k, INT_MIN, INT_MAX)), mode);
    }
}

double minPeriodLength(TPMXTimeMode mode)
{
    switch (mode) {
    case tmWeek: return 7;
    case tmMonth: return 28;
    case tmQuarter: return 89;
    case tmYear: return 365;
    case tmDecade: return 3652;
    default: return 1;
    }
}
} // namespace

bool TPMXRecurringDateException::occurrenceStart(long long k, TDateTime &start) const
{
    const TPMXTimeMode mode = FRecurringTimeMode;
    const double ps = periodStartOf(FDateFrom, k, mode);
    if (mode == tmHour || mode == tmDay) {
        start = ps + FHourFrom / 24.0;
        return true;
    }
    const double pn = periodStartOf(FDateFrom, k + 1, mode);
    double d0 = ps + (int(FDayFrom) - 1);
    if (::Day(d0, mode) != int(FDayFrom))
        d0 += 1;
    if (dtLess(d0, ps) || dtLessEq(pn, d0))
        return false; // the day does not exist in this period
    start = d0 + FHourFrom / 24.0;
    return true;
}

bool TPMXRecurringDateException::nextRaw(TDateTime Date, TDateTime &s, TDateTime &e) const
{
    if (!canOccur() || dtLessEq(FDateTo, Date))
        return false;
    const long long P = FRecurringPeriod;
    const double L = occurrenceLength();
    // Periods an occurrence can reach past the start of its own period.
    const bool dayless = FRecurringTimeMode == tmHour || FRecurringTimeMode == tmDay;
    const double offset = FHourFrom / 24.0 + (dayless ? 0.0 : std::max(0, int(FDayFrom) - 1));
    const long long reach = Trunc(std::floor((L + offset) / minPeriodLength(FRecurringTimeMode))) + 2;
    long long k = std::max(0LL, periodIndex(Date) - reach);
    k = (k / P) * P;
    const long long limit = (std::max(0LL, periodIndex(Date)) - k) / P + 64;
    for (long long i = 0; i < limit; ++i, k += P) {
        double st;
        if (!occurrenceStart(k, st)) {
            if (dtLessEq(FDateTo, periodStartOf(FDateFrom, k, FRecurringTimeMode)))
                return false;
            continue;
        }
        if (dtLessEq(FDateTo, st))
            return false;
        const double en = std::min(st + L, FDateTo);
        if (dtLess(Date, en)) {
            s = std::max(st, FDateFrom);
            e = en;
            return e > s;
        }
    }
    return false;
}

bool TPMXRecurringDateException::prevRaw(TDateTime Date, TDateTime &s, TDateTime &e) const
{
    if (!canOccur() || dtLessEq(Date, FDateFrom))
        return false;
    const long long P = FRecurringPeriod;
    const double L = occurrenceLength();
    long long k = periodIndex(Date);
    if (k < 0)
        return false;
    k = (k / P) * P;
    for (int i = 0; i < 64 && k >= 0; ++i, k -= P) {
        double st;
        if (!occurrenceStart(k, st) || !dtLess(st, Date) || !dtLess(st, FDateTo))
            continue;
        const double en = std::min(st + L, FDateTo);
        s = std::max(st, FDateFrom);
        e = en;
        if (e > s)
            return true;
    }
    return false;
}

bool TPMXRecurringDateException::Matches(TDateTime Date, int row, TPMXTimeMode TM)
{
    if (!visibleAndInRange(Date, TM) || rowBlocked(row, Date))
        return false;
    double s, e;
    return nextRaw(Date, s, e) && dtLessEq(s, Date);
}

bool TPMXRecurringDateException::findNextOccurence(TDateTime Date, TDateTime &Start, TDateTime &Duration, int row)
{
    double from = Date;
    for (int guard = 0; guard < 10000; ++guard) {
        double s, e;
        if (!nextRaw(from, s, e))
            return false;
        const double lo = dtLessEq(s, from) ? from : s;
        double a, b;
        if (firstFree(lo, e, row, a, b)) {
            Start = a;
            Duration = b - a;
            return true;
        }
        from = e; // every day of this occurrence is blocked for the row
    }
    return false;
}

bool TPMXRecurringDateException::findPreviousOccurence(TDateTime Date, TDateTime &Finish, TDateTime &Duration, int row)
{
    double to = Date;
    for (int guard = 0; guard < 10000; ++guard) {
        double s, e;
        if (!prevRaw(to, s, e))
            return false;
        const double hi = dtLess(to, e) ? to : e;
        double a, b;
        if (lastFree(s, hi, row, a, b)) {
            Finish = b;
            Duration = b - a;
            Q_ASSERT(Duration > 0 && Finish <= Date + kEps);
            return true;
        }
        to = s;
    }
    return false;
}

void TPMXRecurringDateException::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Recurring Date Exception"));
    ds.setRealProperty(objID, QStringLiteral("DateFrom"), FDateFrom);
    ds.setRealProperty(objID, QStringLiteral("DateTo"), FDateTo);
    ds.setStrProperty(objID, QStringLiteral("Name"), FName);
    ds.setIntProperty(objID, QStringLiteral("RecurringTimeMode"), int(FRecurringTimeMode));
    ds.setIntProperty(objID, QStringLiteral("RecurringPeriod"), FRecurringPeriod);
    ds.setIntProperty(objID, QStringLiteral("HourFrom"), FHourFrom);
    ds.setIntProperty(objID, QStringLiteral("HourTo"), FHourTo);
    ds.setIntProperty(objID, QStringLiteral("DayFrom"), FDayFrom);
    ds.setIntProperty(objID, QStringLiteral("DayTo"), FDayTo);
}

// ===========================================================================
// The calendar

// The non-working time of the calendar as merged intervals over a window,
// with running sums, for rows without blocked days. Built from the
// exceptions' own find operations, so it holds exactly the intervals the
// stepwise walk meets; rebuilt when anything changed (revision) or a
// question reaches outside the window.
//
// Every answer is worked out from the question's own dates and the
// intervals between them, never from the window's start: the sums are kept
// in whole units of 2^-40 day, so the difference of two sums is exact
// whatever the window holds before them. The same question thus gets the
// same answer, to the last bit, however the window grew before it.
struct TPMXDocumentCalendar::TTimeline {
    quint64 revision = 0;
    bool valid = false;
    bool shadowed = false; // shadowedBackward() at this revision
    double W0 = 0, W1 = 0;
    std::vector<double> s, e;
    std::vector<std::int64_t> cum; // cum[i]: lengths of intervals 0 .. i-1, in units

    static constexpr double kUnit = 0x1p-40;
    static std::int64_t units(double days) { return std::llround(days / kUnit); }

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
    bool holding(double t, size_t &i) const
    {
        i = after(t);
        return i < n() && dtLessEq(s[i], t);
    }
    // Working time from lo to hi (lo <= hi).
    double working(double lo, double hi) const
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
    // Where adding `period` of working time to `from` ends, as the stepwise
    // walk ends: in the working stretch where the rest of the period fits,
    // at the start of the next interval when it fits exactly. False when
    // that lies beyond the window (t then says how far it got).
    bool forward(double from, double period, double &t) const
    {
        const size_t first = after(from);
        const bool inside = first < n() && s[first] < from;
        // Working time from `from` to the start of interval j (j > first,
        // or j == first when `from` lies before it).
        auto upTo = [&](size_t j) {
            if (j == first)
                return inside ? 0.0 : s[j] - from;
            const double nw = inside ? (e[first] - from) + whole(first + 1, j) : whole(first, j);
            return (s[j] - from) - nw;
        };
        // Smallest j with upTo(j) >= period; a hair of tolerance: a period
        // used up exactly at an interval's start stops there, not after it.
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
    // Where subtracting `period` of working time from `from` ends, as the
    // stepwise walk ends: never at the end of an interval (moved back to its
    // start). False when that lies before safeLo().
    bool backward(double from, double period, double &t) const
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
};

TPMXDocumentCalendar::TPMXDocumentCalendar()
    : FTimeline(std::make_unique<TTimeline>())
{
}

TPMXDocumentCalendar::~TPMXDocumentCalendar() = default;

const IPMXRowBlockedDays *TPMXDocumentCalendar::blockedDays()
{
    if (FBlockedDays)
        return FBlockedDays;
    TPMXDocumentSetup *doc = documentOf(this);
    if (!doc)
        return nullptr;
    return doc->rowBlockedDays();
}

IPMXDateException *TPMXDocumentCalendar::matchDate(TDateTime date, int row, TPMXTimeMode TM)
{
    if (TM == tmNone)
        TM = getTimeMode();
    for (IPMXDateCategory *c : FCategories)
        if (c)
            if (IPMXDateException *e = c->matchDate(date, row, TM))
                return e;
    return nullptr;
}

IPMXDateCategory *TPMXDocumentCalendar::matchCategory(TDateTime date, int row, TPMXTimeMode TM)
{
    if (TM == tmNone)
        TM = getTimeMode();
    for (IPMXDateCategory *c : FCategories)
        if (c && c->matchDate(date, row, TM))
            return c;
    return nullptr;
}

bool TPMXDocumentCalendar::isWorking(TDateTime date, int row, TPMXTimeMode TM)
{
    IPMXDateCategory *c = matchCategory(date, row, TM);
    return !(c && !c->getWorking());
}

QString TPMXDocumentCalendar::getDateLabel(TDateTime date, TPMXTimeMode TM)
{
    IPMXDateException *e = matchDate(date, -1, TM);
    return e ? e->getName() : QString();
}

void TPMXDocumentCalendar::addDateCategory(IPMXDateCategory *Category)
{
    if (!Category)
        return;
    if (!Category->getParent())
        Category->setParent(this);
    FCategories.push_back(Category);
    pmxCalendarChanged(this);
}

void TPMXDocumentCalendar::addDateCategory(std::unique_ptr<IPMXDateCategory> Category)
{
    addDateCategory(Category.get());
    if (Category)
        FOwned.push_back(std::move(Category));
}

IPMXDateCategory *TPMXDocumentCalendar::getDateCategory(int I) const
{
    if (I < 0 || I >= int(FCategories.size()))
        return nullptr;
    return FCategories[size_t(I)];
}

int TPMXDocumentCalendar::getCategoryIndexByName(const QString &Name) const
{
    for (size_t i = 0; i < FCategories.size(); ++i)
        if (FCategories[i] && FCategories[i]->getName() == Name)
            return int(i);
    return -1;
}

void TPMXDocumentCalendar::removeDateCategory(const QString &Name)
{
    int i = getCategoryIndexByName(Name);
    if (i < 0)
        return;
    FCategories.erase(FCategories.begin() + i);
    pmxCalendarChanged(this);
}

void TPMXDocumentCalendar::moveUp(const QString &Name)
{
    int i = getCategoryIndexByName(Name);
    if (i <= 0)
        return;
    std::swap(FCategories[size_t(i)], FCategories[size_t(i - 1)]);
    pmxCalendarChanged(this);
}

void TPMXDocumentCalendar::moveDown(const QString &Name)
{
    int i = getCategoryIndexByName(Name);
    if (i < 0 || i + 1 >= int(FCategories.size()))
        return;
    std::swap(FCategories[size_t(i)], FCategories[size_t(i + 1)]);
    pmxCalendarChanged(this);
}

void TPMXDocumentCalendar::AddPredefinedCategories()
{
    auto weekends = std::make_unique<TPMXDateCategory>(QStringLiteral("Weekends"), clBlack);
    weekends->setWorking(false);
    weekends->addDate(std::make_unique<TPMXWeekend>());
    addDateCategory(std::move(weekends));
    auto vacations = std::make_unique<TPMXDateCategory>(QStringLiteral("Vacations"), clBlack);
    vacations->setWorking(true);
    addDateCategory(std::move(vacations));
}

void TPMXDocumentCalendar::SetTimeMode(TPMXTimeMode TM)
{
    TPMXTimeModeObject::SetTimeMode(TM);
    auto *doc = dynamic_cast<TPMXDocumentSetup *>(getParent());
    if (!doc)
        return;
    const TDateTime shown = doc->getStartDate();
    // Moved since the last change (scrolled, set by the application): this
    // run of changes starts from where the chart is now.
    if (!FHasModeAnchor || shown != FModeAnchorStart)
        FModeAnchor = shown;
    FModeAnchorStart = StartOfPeriod(FModeAnchor);
    FHasModeAnchor = true;
    doc->setStartDate(FModeAnchorStart);
    if (auto *host = dynamic_cast<IPMXTimeScaleHost *>(doc))
        host->UpdateTimeScales();
}

void TPMXDocumentCalendar::findNextNonWorkingException(TDateTime date, TDateTime &Start, TDateTime &Duration, int row)
{
    Start = 0;
    Duration = 0;
    bool taken = false;
    const IPMXRowBlockedDays *src = nullptr;
    bool srcKnown = false;
    anyNonWorkingException(FCategories, [&](IPMXDateException *ex) {
        double s = 0, d = 0;
        if (!ex->findNextOccurence(date, s, d, row) || !(d > 0))
            return false;
        // A fixed range or recurring interval is left out when the row is
        // blocked on the day the occurrence begins.
        if (row != -1 && dynamic_cast<TPMXFixedDateException *>(ex)) {
            if (!srcKnown) {
                src = blockedDays();
                srcKnown = true;
            }
            if (src && src->isRowBlocked(row, s))
                return false;
        }
        if (!taken || (Start > 0 && dtLess(s, Start))) {
            Start = s;
            Duration = d;
            taken = true;
        }
        return false;
    });
    if (!taken) {
        Start = NoNextException;
        Duration = 0;
    }
}

void TPMXDocumentCalendar::findPreviousNonWorkingException(TDateTime date, TDateTime &Finish, TDateTime &Duration,
                                                           int row)
{
    Finish = 0;
    Duration = 0;
    bool taken = false;
    anyNonWorkingException(FCategories, [&](IPMXDateException *ex) {
        double f = 0, d = 0;
        if (!ex->findPreviousOccurence(date, f, d, row) || !(d > 0))
            return false;
        if (!taken || (Finish > 0 && dtLess(Finish, f))) {
            Q_ASSERT(f <= date + kEps);
            Finish = f;
            Duration = d;
            taken = true;
        }
        return false;
    });
}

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

    TTimeline &tl = *FTimeline;
    const quint64 rev = FRevision;
    if (tl.revision != rev) {
        tl.valid = false;
        tl.revision = rev;
        tl.shadowed = shadowedBackward();
    }

    // Any span of valid dates (up to the year 9999) is covered; only dates
    // beyond them walk. The window holds one entry per non-working interval.
    constexpr double kLastDay = 2958466.0; // 1 January 10000
    auto build = [&](double W0, double W1) {
        std::vector<std::pair<double, double>> occ;
        anyNonWorkingException(FCategories, [&](IPMXDateException *ex) {
            double t = W0;
            for (;;) {
                double st = 0, du = 0;
                if (!ex->findNextOccurence(t, st, du, -1) || !(du > 0) || st >= W1)
                    break;
                occ.emplace_back(st, st + du);
                if (!(st + du > t))
                    break;
                t = st + du;
            }
            return false;
        });
        std::sort(occ.begin(), occ.end());
        tl.s.clear();
        tl.e.clear();
        for (const auto &o : occ) {
            if (!tl.s.empty() && o.first - tl.e.back() < kEps)
                tl.e.back() = std::max(tl.e.back(), o.second);
            else {
                tl.s.push_back(o.first);
                tl.e.push_back(o.second);
            }
        }
        tl.cum.assign(tl.s.size() + 1, 0);
        for (size_t i = 0; i < tl.s.size(); ++i)
            tl.cum[i + 1] = tl.cum[i] + TTimeline::units(tl.e[i] - tl.s[i]);
        tl.W0 = W0;
        tl.W1 = W1;
        tl.valid = true;
    };
    // Makes the window hold [lo, hi] safely; false when that is out of reach.
    auto cover = [&](double lo, double hi) -> bool {
        if (lo < 1.0 || hi > kLastDay)
            return false;
        if (tl.valid && lo >= tl.safeLo() && hi <= tl.safeHi())
            return true;
        double W0, W1;
        if (!tl.valid) {
            W0 = lo - 32;
            W1 = hi + 64;
        } else {
            const double span = tl.W1 - tl.W0;
            W0 = std::min(tl.W0, lo < tl.safeLo() ? lo - span : tl.W0);
            W1 = std::max(tl.W1, hi > tl.safeHi() ? hi + span : tl.W1);
        }
        W0 = std::max(W0, 0.0);
        W1 = std::min(W1, kLastDay + 64);
        if (lo < W0 + 1.0)
            return false;
        build(W0, W1);
        return true;
    };

    switch (op) {
    case TEffectiveOp::Diff: {
        double lo = std::min(a, b), sum = 0;
        const double hi = std::max(a, b);
        // From before the first valid day the walk goes on to it (a week at
        // a time where the calendar repeats itself); the window answers
        // from the place it reaches there on.
        if (lo < 1.0) {
            if (hi > kLastDay)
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

void TPMXDocumentCalendar::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    const QString id = getUID();
    ds.setStrProperty(objID, QStringLiteral("calendar"), id);
    ds.setStrProperty(id, QStringLiteral("typeID"), QStringLiteral("Document Calendar"));
    factory.saveObjectList(id, QStringLiteral("categories"), ds, FCategories);
}

// ===========================================================================
// Persistence

std::unique_ptr<TPMXGanttObject> TPMXDocumentCalendarPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                         TPMXEntityFactory &factory)
{
    auto cal = std::make_unique<TPMXDocumentCalendar>();
    for (IPMXDateCategory *c :
         factory.loadOwnedObjectListAs<IPMXDateCategory>(objID, QStringLiteral("categories"), ds, cal.get()))
        if (c)
            cal->addDateCategory(c);
    return cal;
}

namespace {
void loadCategoryBody(TPMXDateCategory &cat, const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    cat.setColor(ds.readColor(objID, QStringLiteral("Color"), clBlack));
    // Absent flags keep the class's own values.
    cat.setWorking(ds.readBool(objID, QStringLiteral("Working"), cat.getWorking()));
    cat.setVisible(ds.readBool(objID, QStringLiteral("Visible"), cat.getVisible()));
    for (IPMXDateException *e :
         factory.loadOwnedObjectListAs<IPMXDateException>(objID, QStringLiteral("exceptions"), ds, &cat))
        if (e)
            cat.addDate(e); // refuses, with a log line, what can never occur
}
} // namespace

std::unique_ptr<TPMXGanttObject> TPMXDateCategoryPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                     TPMXEntityFactory &factory)
{
    const QString name = ds.readStr(objID, QStringLiteral("Name"), QString());
    auto cat = std::make_unique<TPMXDateCategory>(name, clBlack);
    loadCategoryBody(*cat, objID, ds, factory);
    return cat;
}

std::unique_ptr<TPMXGanttObject> TPMXPredefinedDateCategoryPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                               TPMXEntityFactory &factory)
{
    QString kind = objID;
    if (kind != QLatin1String("Holidays") && kind != QLatin1String("Vacations"))
        kind = ds.readStr(objID, QStringLiteral("Name"), QString());
    std::unique_ptr<TPMXDateCategory> cat;
    if (kind == QLatin1String("Holidays"))
        cat = std::make_unique<TPMXHolidaysDateCategory>();
    else if (kind == QLatin1String("Vacations"))
        cat = std::make_unique<TPMXVacationsDateCategory>();
    else
        cat = std::make_unique<TPMXWeekendsDateCategory>();
    loadCategoryBody(*cat, objID, ds, factory);
    return cat;
}

std::unique_ptr<TPMXGanttObject> TPMXFixedDateExceptionPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                           TPMXEntityFactory &)
{
    return std::make_unique<TPMXFixedDateException>(ds.readDate(objID, QStringLiteral("DateFrom"), 0),
                                                    ds.readDate(objID, QStringLiteral("DateTo"), 0),
                                                    ds.readStr(objID, QStringLiteral("Name"), QString()));
}

std::unique_ptr<TPMXGanttObject> TPMXRecurringDateExceptionPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                               TPMXEntityFactory &)
{
    const double from = ds.readDate(objID, QStringLiteral("DateFrom"), 0);
    const double to = ds.readDate(objID, QStringLiteral("DateTo"), 0);
    const QString name = ds.readStr(objID, QStringLiteral("Name"), QString());
    int mode = ds.readInt(objID, QStringLiteral("RecurringTimeMode"), int(tmWeek));
    if (mode < int(tmNone) || mode > int(tmDecade))
        mode = int(tmNone); // unknown: never occurs, the category leaves it out
    const int period = ds.readInt(objID, QStringLiteral("RecurringPeriod"), 1);
    const int hourFrom = ds.readInt(objID, QStringLiteral("HourFrom"), 0);
    const int hourTo = ds.readInt(objID, QStringLiteral("HourTo"), 0);
    const int dayFrom = ds.readInt(objID, QStringLiteral("DayFrom"), 6);
    const int dayTo = ds.readInt(objID, QStringLiteral("DayTo"), 1);
    return std::make_unique<TPMXRecurringDateException>(
        TPMXTimeMode(mode), std::uint16_t(std::clamp(period, 0, 65535)), std::uint8_t(dayFrom), std::uint8_t(dayTo),
        std::uint8_t(hourFrom), std::uint8_t(hourTo), name, from, to);
}
