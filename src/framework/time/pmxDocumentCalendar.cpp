/*
 * Answers date questions from an ordered list of categories. Matching stops at the first category
 * with an exception for the date, while the two find operations ask the non-working exceptions in
 * turn and keep the nearest interval. Each edit of the list ends in pmxCalendarChanged, which
 * raises the revision, so the interval timeline built from the old list is no longer used. A mode
 * change also moves the start date of the parent document.
 */
#include "pmxDocumentCalendar.h"

#include "pmxCalendarSupport.h"
#include "pmxEffectiveTime.h"

using namespace tarveno;

using namespace pmxcalendar;

void pmxCalendarChanged(TPMXGanttObject *element)
{
    TPMXDocumentCalendar *cal = calendarOf(element);
    if (!cal)
        if (TPMXDocumentSetup *doc = pmxTopDocument(element))
            cal = doc->getCalendar();
    if (cal)
        cal->calendarChanged();
}

PMX_PUBLISHED(IPMXCalendar, TPMXTimeModeObject)
PMX_PUBLISHED(TPMXDocumentCalendar, IPMXCalendar)

PMX_DEFINE_PERSISTENCE(TPMXDocumentCalendarPersistence)

TPMXDocumentCalendar::TPMXDocumentCalendar()
    : FTimeline(std::make_unique<TPMXNonWorkingTimeline>())
{
}

// Defined here because the header only forward-declares TPMXNonWorkingTimeline, and the unique_ptr
// needs the complete type to delete it.
TPMXDocumentCalendar::~TPMXDocumentCalendar() = default;

const IPMXRowBlockedDays *TPMXDocumentCalendar::blockedDays()
{
    if (FBlockedDays)
        return FBlockedDays;
    TPMXDocumentSetup *doc = pmxTopDocument(this);
    if (!doc)
        return nullptr;
    return doc->rowBlockedDays();
}

IPMXDateException *TPMXDocumentCalendar::matchDate(TDateTime date, int row, TPMXTimeMode TM)
{
    // tmNone stands for the calendar's own current mode.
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
    // Has to search in the same order as matchDate, or the category and the exception reported for
    // a date could disagree.
    for (IPMXDateCategory *c : FCategories)
        if (c && c->matchDate(date, row, TM))
            return c;
    return nullptr;
}

bool TPMXDocumentCalendar::isWorking(TDateTime date, int row, TPMXTimeMode TM)
{
    IPMXDateCategory *c = matchCategory(date, row, TM);
    // A date that nothing matches is working. A matching working category also hides the ones
    // below it: with a working category listed above Weekends and matching a Saturday, c is that
    // category and the Saturday counts as working.
    return !(c && !c->getWorking());
}

QString TPMXDocumentCalendar::getDateLabel(TDateTime date, TPMXTimeMode TM)
{
    // Row -1 keeps blocked days out of the label, which belongs to the date and not to a chart
    // row.
    IPMXDateException *e = matchDate(date, -1, TM);
    return e ? e->getName() : QString();
}

void TPMXDocumentCalendar::addDateCategory(IPMXDateCategory *Category)
{
    if (!Category)
        return;
    // Later changes to the category find their calendar through the parent chain, so one without a
    // parent must be linked here. An existing parent is kept.
    if (!Category->getParent())
        Category->setParent(this);
    FCategories.push_back(Category);
    pmxCalendarChanged(this);
}

void TPMXDocumentCalendar::addDateCategory(std::unique_ptr<IPMXDateCategory> Category)
{
    // The plain pointer is listed first, while Category still holds it; after the move it would be
    // null. A null argument is ignored by the overload and kept out of FOwned by the test.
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
    // With duplicate names the first in priority order is found, so remove, moveUp and moveDown
    // act on that one only.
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
    // Covers both an unknown name (-1) and a category already at the top (0); neither changes the
    // order, so the revision stays.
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
    // The order alone can change which exception decides, so a swap needs a new revision just as
    // an added category does.
    std::swap(FCategories[size_t(i)], FCategories[size_t(i + 1)]);
    pmxCalendarChanged(this);
}

void TPMXDocumentCalendar::AddPredefinedCategories()
{
    // Weekends goes in first and so outranks Vacations. Names are not checked: a second call
    // appends a second pair.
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
    // StartOfPeriod below takes no mode, so the new one must be stored before it runs.
    TPMXTimeModeObject::SetTimeMode(TM);
    TPMXDocumentSetup *doc = getParent() ? getParent()->asDocument() : nullptr;
    if (!doc)
        return;
    const TDateTime shown = doc->getStartDate();
    // Moved since the last change (scrolled, set by the application): this
    // run of changes starts from where the chart is now.
    if (!FHasModeAnchor || shown != FModeAnchorStart)
        FModeAnchor = shown;
    // Suppose the chart starts at 100 and a coarser mode snaps it to 98. The next change finds 98,
    // equal to FModeAnchorStart, and snaps 100 again. Had the user scrolled to 120, the anchor
    // would become 120.
    FModeAnchorStart = StartOfPeriod(FModeAnchor);
    FHasModeAnchor = true;
    doc->setStartDate(FModeAnchorStart);
    doc->UpdateTimeScales();
}

void TPMXDocumentCalendar::findNextNonWorkingException(TDateTime date, TDateTime &Start, TDateTime &Duration, int row)
{
    Start = 0;
    Duration = 0;
    bool taken = false;
    const IPMXRowBlockedDays *src = nullptr;
    bool srcKnown = false;
    // The callback returns false throughout because true would end the iteration before the
    // remaining exceptions are compared.
    anyNonWorkingException(FCategories, [&](IPMXDateException *ex) {
        double s = 0, d = 0;
        if (!ex->findNextOccurence(date, s, d, row) || !(d > 0))
            return false;
        // A fixed range or recurring interval is left out when the row is
        // blocked on the day the occurrence begins.
        if (row != -1 && ex->datedSpan()) {
            // Looked up at most once per call and only when needed; srcKnown is separate because a
            // null source is a valid answer.
            if (!srcKnown) {
                src = blockedDays();
                srcKnown = true;
            }
            if (src && src->isRowBlocked(row, s))
                return false;
        }
        // An earlier start wins and a tie stays with the higher priority: 44998 replaces 45000,
        // but another 44998 does not replace it. Once Start is 0 or less nothing replaces it, a
        // rule weeklyForwardBelow relies on.
        if (!taken || (Start > 0 && dtLess(s, Start))) {
            Start = s;
            Duration = d;
            taken = true;
        }
        return false;
    });
    if (!taken) {
        // A start beyond the supported dates lets the forward walks compare against it like a real
        // edge and end there.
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
        // The mirror of the forward rule: the latest finish wins, and one at 0 or earlier is
        // final, which shadowedBackward relies on.
        if (!taken || (Finish > 0 && dtLess(Finish, f))) {
            Q_ASSERT(f <= date + kEps);
            Finish = f;
            Duration = d;
            taken = true;
        }
        return false;
    });
}

void TPMXDocumentCalendar::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    const QString id = getUID();
    ds.setStrProperty(objID, QStringLiteral("calendar"), id);
    ds.setStrProperty(id, QStringLiteral("typeID"), TPMXDocumentCalendarPersistence::typeId());
    factory.saveObjectList(id, QStringLiteral("categories"), ds, FCategories);
}

// ===========================================================================
// Persistence

std::unique_ptr<TPMXGanttObject> TPMXDocumentCalendarPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                         TPMXEntityFactory &factory)
{
    auto cal = std::make_unique<TPMXDocumentCalendar>();
    // Loaded elements belong to the factory's store, so the plain pointer overload is used and
    // FOwned stays empty. Adding them in list order restores their priority.
    for (IPMXDateCategory *c :
         factory.loadOwnedObjectListAs<IPMXDateCategory>(objID, QStringLiteral("categories"), ds, cal.get()))
        if (c)
            cal->addDateCategory(c);
    return cal;
}
