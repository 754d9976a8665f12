/*
 * Holds the calendar's groups of date exceptions and moves them to and from storage. Additions
 * pass one check that turns away what can never occur, then join an ordered list which matching
 * walks from the front. Changes to that list or to the working flag are reported to the calendar,
 * those to colour and visibility are not. Saving writes a type id and a name, then a body shared
 * by all categories; loading first builds the right class, so its constructor's defaults stand
 * wherever the stored body is silent.
 */
#include "pmxDateCategory.h"

#include "pmxCalendarSupport.h"
#include "pmxDateException.h"

using namespace tarveno;

using namespace pmxcalendar;

PMX_PUBLISHED(TPMXDateCategory, IPMXDateCategory)
PMX_PUBLISHED(TPMXWeekendsDateCategory, TPMXDateCategory)
PMX_PUBLISHED(TPMXHolidaysDateCategory, TPMXDateCategory)
PMX_PUBLISHED(TPMXVacationsDateCategory, TPMXDateCategory)

PMX_DEFINE_PERSISTENCE(TPMXDateCategoryPersistence)
PMX_DEFINE_PERSISTENCE(TPMXPredefinedDateCategoryPersistence)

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
    // Setting the value it already has reports nothing.
    if (FWorking != W)
        pmxCalendarChanged(this);
    FWorking = W;
}

void TPMXDateCategory::setVisible(bool V)
{
    FVisible = V;
}

// Null is refused silently; only an exception that cannot occur leaves a log line.
bool TPMXDateCategory::rejectException(IPMXDateException *Date)
{
    if (!Date)
        return true;
    if (Date->canOccur())
        return false;
    // An exception without dates of its own is logged with a zero span.
    const TPMXDateSpan span = Date->datedSpan().value_or(TPMXDateSpan{});
    calendarLog(QStringLiteral("Date exception \"%1\" (%2 to %3) can never occur and is left out")
                    .arg(Date->getName(), DateTimeToStr(span.from), DateTimeToStr(span.to)));
    return true;
}

int TPMXDateCategory::addDate(IPMXDateException *Date)
{
    if (rejectException(Date))
        return -1;
    // An exception that already has a parent keeps it, even when that is another object. The
    // parent chain is how calendarOf gets from an element to its calendar.
    if (!Date->getParent())
        Date->setParent(this);
    FDates.push_back(Date);
    pmxCalendarChanged(this);
    return int(FDates.size()) - 1;
}

int TPMXDateCategory::addDate(std::unique_ptr<IPMXDateException> Date)
{
    // The plain overload lists the pointer while Date still owns the object. A refused exception
    // is kept as well, so a caller's pointer to it stays valid although the answer is -1.
    int index = addDate(Date.get());
    if (Date)
        FOwned.push_back(std::move(Date));
    return index;
}

void TPMXDateCategory::removeDate(int Index)
{
    if (Index < 0 || Index >= int(FDates.size()))
        return;
    // Only the list entry goes; FOwned is not touched. Later entries move down: after removing
    // index 1 of three, the former index 2 is 1, so indexes held from before no longer fit.
    FDates.erase(FDates.begin() + Index);
    pmxCalendarChanged(this);
}

// The order of the addDate calls decides which of two overlapping exceptions is answered.
IPMXDateException *TPMXDateCategory::matchDate(TDateTime date, int row, TPMXTimeMode TM)
{
    for (IPMXDateException *e : FDates)
        if (e && e->Matches(date, row, TM))
            return e;
    return nullptr;
}

QString TPMXDateCategory::storedTypeID() const
{
    return TPMXDateCategoryPersistence::typeId();
}

// Leaves "typeID" and "Name" to the caller, because plain and predefined categories write
// different type ids.
void TPMXDateCategory::saveBody(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setColorProperty(objID, QStringLiteral("Color"), FColor);
    ds.setBoolProperty(objID, QStringLiteral("Working"), FWorking);
    ds.setBoolProperty(objID, QStringLiteral("Visible"), FVisible);
    // Only the kinds with a type id are stored (the weekend kinds are made
    // again by their category's constructor).
    std::vector<IPMXDateException *> stored;
    for (IPMXDateException *e : FDates)
        if (e && e->datedSpan())
            stored.push_back(e);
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
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXPredefinedDateCategoryPersistence::typeId());
    // The class is told by the object id; the name helps categories saved
    // under an automatic id to come back as the same class.
    ds.setStrProperty(objID, QStringLiteral("Name"), cat.getName());
}
} // namespace

TPMXWeekendsDateCategory::TPMXWeekendsDateCategory()
    : TPMXDateCategory(QStringLiteral("Weekends"), clBlack)
{
    FWorking = false;
    // The weekend exception is owned here and takes index 0, so dates loaded later come after it
    // in matching.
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
    // Being a working category, it is skipped by anyNonWorkingException, so its dates do not count
    // there as non-working time.
    FWorking = true;
}

void TPMXVacationsDateCategory::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    savePredefined(*this, objID, ds);
    saveBody(objID, ds, factory);
}
// ===========================================================================
// Persistence

namespace {
// Expects a freshly constructed category, since the exceptions are appended to those it already
// has.
void loadCategoryBody(TPMXDateCategory &cat, const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    cat.setColor(ds.readColor(objID, QStringLiteral("Color"), clBlack));
    // Absent flags keep the class's own values.
    cat.setWorking(ds.readBool(objID, QStringLiteral("Working"), cat.getWorking()));
    cat.setVisible(ds.readBool(objID, QStringLiteral("Visible"), cat.getVisible()));
    // The factory's store owns these objects, hence the overload that takes a plain pointer.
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
    // The object id decides first, the stored name only when the id is neither of these two. An
    // object with id "x7" and name "Vacations" becomes a vacations category; with no known name it
    // falls through to weekends.
    if (kind != QLatin1String("Holidays") && kind != QLatin1String("Vacations"))
        kind = ds.readStr(objID, QStringLiteral("Name"), QString());
    std::unique_ptr<TPMXDateCategory> cat;
    if (kind == QLatin1String("Holidays"))
        cat = std::make_unique<TPMXHolidaysDateCategory>();
    else if (kind == QLatin1String("Vacations"))
        cat = std::make_unique<TPMXVacationsDateCategory>();
    else
        cat = std::make_unique<TPMXWeekendsDateCategory>();
    // Runs after the class is chosen: a vacations category stored without "Working" stays working,
    // a holidays one stays non-working.
    loadCategoryBody(*cat, objID, ds, factory);
    return cat;
}
