/*
 * Keeps a task bar's start, end and effective duration in step, stores and loads them with the
 * bar's settings, and paints the bar. The end is a cached value: 0 means it must be derived from
 * the start and the effective duration through the calendar, and a duration not above 0 means it
 * must first be measured from the dates. Setters therefore drop or recompute one of the two and
 * then tell the table. Draw works from the outside in, through the shared member inner: frame,
 * body, exceptions, buffers, progress strip, then highlight, label and halo.
 */
#include "pmxTaskBar.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

#include "Conversions.h"
#include "pmxChartGrid.h"
#include "pmxDocumentCalendar.h"
#include "pmxEffectiveRun.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLocalization.h"
#include "pmxTextualHalo.h"
#include "pmxVisualContext.h"
#include "pmxVisualGoodie.h"

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXTaskBarPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTaskBar, TPMXTaskBarPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTaskBarSettingsPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTaskBarSettings, TPMXTaskBarSettingsPersistence)


// ---------------------------------------------------------------------------
// TPMXTaskBarSettings

PMX_PUBLISHED(TPMXTaskBarSettings, TPMXGanttObject,
              pmxProperty("Height", &TPMXTaskBarSettings::GetHeight, &TPMXTaskBarSettings::SetHeight),
              pmxProperty("BorderColor", &TPMXTaskBarSettings::GetBorderColor, &TPMXTaskBarSettings::SetBorderColor),
              pmxProperty("Color", &TPMXTaskBarSettings::GetColor, &TPMXTaskBarSettings::SetColor),
              pmxProperty("BorderThickness", &TPMXTaskBarSettings::GetBorderThickness,
                          &TPMXTaskBarSettings::SetBorderThickness),
              pmxProperty("ProgressColor", &TPMXTaskBarSettings::FProgressColor),
              pmxProperty("visualGoodie", &TPMXTaskBarSettings::visualGoodie))

TPMXTaskBarSettings::TPMXTaskBarSettings()
{
    // FOwnGoodie owns the object and FVisualGoodie is the pointer in use. They are separate
    // because loading can point FVisualGoodie at an object these settings do not own.
    FOwnGoodie = std::make_unique<TPMXVisualGoodie>();
    FOwnGoodie->setParent(this);
    FVisualGoodie = FOwnGoodie.get();
}

TPMXTaskBarSettings::~TPMXTaskBarSettings() = default;

void TPMXTaskBarSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTaskBarSettingsPersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("border thickness"), FBorderThickness);
    ds.setIntProperty(objID, QStringLiteral("bar height"), FHeight);
    ds.setColorProperty(objID, QStringLiteral("border color"), FBorderColor);
    ds.setColorProperty(objID, QStringLiteral("bar color"), FColor);
    ds.setColorProperty(objID, QStringLiteral("progress color"), FProgressColor);
    if (FVisualGoodie) {
        const QString id = FVisualGoodie->getUID();
        // The id written here is the link under which doLoad finds the goodie's section again, so
        // the goodie must be saved under the same id.
        ds.setStrProperty(objID, QStringLiteral("goodie"), id);
        FVisualGoodie->doSave(id, ds, factory);
    }
}

void TPMXTaskBarSettings::Assign(TPMXTaskBarSettings *from)
{
    if (!from)
        return;
    FBorderColor = from->FBorderColor;
    FColor = from->FColor;
    FProgressColor = from->FProgressColor;
    FBorderThickness = from->FBorderThickness;
    FHeight = from->FHeight;
    // Copies the contents into the goodie these settings already have; the two settings never
    // share one. When either side has none, this part is left as it was.
    if (FVisualGoodie && from->FVisualGoodie)
        FVisualGoodie->Assign(from->FVisualGoodie);
}

std::unique_ptr<TPMXGanttObject> TPMXTaskBarSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                        TPMXEntityFactory &factory)
{
    auto s = std::make_unique<TPMXTaskBarSettings>();
    s->FBorderThickness = ds.readInt(objID, QStringLiteral("border thickness"), 2);
    s->FHeight = ds.readBoundedInt(objID, QStringLiteral("bar height"), 18, 0, 32767);
    s->FBorderColor = ds.readColor(objID, QStringLiteral("border color"), 0);
    s->FColor = ds.readColor(objID, QStringLiteral("bar color"), 0xFF0000);
    s->FProgressColor = ds.readColor(objID, QStringLiteral("progress color"), 0xFFFF);
    // The loaded goodie (none when the plan names none) replaces the one the
    // constructor made.
    s->FVisualGoodie = loadChildAs<TPMXVisualGoodie>(QStringLiteral("goodie"), ds, factory, s.get());
    // Released only after FVisualGoodie has been given its new value, so that pointer never refers
    // to the deleted goodie.
    s->FOwnGoodie.reset();
    return s;
}

// ---------------------------------------------------------------------------
// TPMXTaskBar

PMX_PUBLISHED(TPMXTaskBar, TPMXGanttBar,
              pmxProperty("Progress", &TPMXTaskBar::getProgress, &TPMXTaskBar::SetProgress),
              pmxProperty("Locked", &TPMXTaskBar::FLocked))

std::unique_ptr<TPMXDrawer> TPMXTaskBar::newDrawer(TPMXViewType view) const
{
    auto *self = const_cast<TPMXTaskBar *>(this);
    // A task bar has no drawer of its own for the PERT view.
    if (view == vtPertGraph)
        return nullptr;
    return std::make_unique<TPMXTaskBarDrawer>(self);
}

TPMXTaskBar::TPMXTaskBar(TDateTime startDate, TDateTime endDate, int row) : TPMXGanttBar(startDate, endDate, row)
{
    // Puts back the end as passed, whatever the base constructor made of it. An end of 0 has to
    // stay 0, since that marks it as not derived yet.
    FendDate = endDate;
    setDrawerWhenWanted(vtGanttGraph);
    // Each new bar starts with settings of its own, so changing its look leaves other bars alone.
    FOwnSettings = std::make_unique<TPMXTaskBarSettings>();
    FOwnSettings->setParent(this);
    FSettings = FOwnSettings.get();
    if (TPMXVisualGoodie *g = FSettings->visualGoodie()) {
        g->setDrawStyle(dsDrawGradient);
        g->setSFColor(0xFF0000);
        g->setGFStartColor(0xFF0000);
        g->setGFEndColor(0xFF8000);
        g->setGFHorizontal(true);
        g->setBrushStyle(bsBDiagonal);
        g->setPatternColor(0xFFFFFF);
    }
    FSettings->SetColor(clBlue);
    FSettings->SetHeight(18);
    FSettings->SetBorderColor(clBlack);
    FSettings->SetBorderThickness(1);
    setPersistence(std::make_unique<TPMXTaskBarPersistence>());
    FFixed = false;
    FLocked = false;
    // Not above 0, so the first request measures the duration from the dates.
    FEffectiveDuration = -1.0;
}

TPMXTaskBar::~TPMXTaskBar() = default;

void TPMXTaskBar::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTaskBarPersistence::typeId());
    // Hands over the stored pointer and does not call GetSettings, so saving does not make
    // settings for a bar that has none.
    saveSettingsAndHalo(objID, ds, factory, FSettings);
    saveDates(objID, ds);
    ds.setRealProperty(objID, QStringLiteral("left buffer time"), FBufferTimeLeft);
    ds.setRealProperty(objID, QStringLiteral("right buffer time"), FBufferTimeRight);
    ds.setRealProperty(objID, QStringLiteral("effective duration"), FEffectiveDuration);
    ds.setBoolProperty(objID, QStringLiteral("Fixed"), FFixed);
    ds.setIntProperty(objID, QStringLiteral("progress"), FProgress);
}

bool TPMXTaskBar::Resize(double dc, int dr, bool right)
{
    PMX_BAR_ASSERT(parentRow() != nullptr, "pmxTaskBar");
    if (FLocked || (dc == 0 && dr == 0))
        return false;
    // The stored end may not be derived yet (a bar moved and not painted
    // since): derive it, or the resize starts from an end of 0.
    getEndDate();
    const bool result = baseResize(dc, right);
    // The resize changed the dates, so the duration must be measured again; the old one would
    // bring back the old length the next time the end is derived.
    FEffectiveDuration = requireCalendar().diffEffective(FstartDate, FendDate);
    noteDuration();
    return result;
}

bool TPMXTaskBar::occupies(TDateTime date, int row)
{
    // The end is exclusive: a bar from 10 to 12 occupies 10 and 11.5 but not 12, so of two bars
    // that meet at 12 only the later one occupies that date.
    return getStartDate() <= date && date < getEndDate() && row == getRow();
}

TRect TPMXTaskBar::getRect(TDateTime startDate)
{
    return TPMXGanttBar::getRect(startDate);
}

TDateTime TPMXTaskBar::getStartDate()
{
    return FstartDate;
}

TDateTime TPMXTaskBar::getEndDate()
{
    return deriveEndDate(nullptr);
}

TDateTime TPMXTaskBar::getEndDate(TPMXEffectiveRun &run)
{
    // The shortcut through the run skips the virtual getEndDate(), so it is kept for exact task
    // bars. A derived class may answer differently and is asked in the normal way.
    return plainKind() ? deriveEndDate(&run) : getEndDate();
}

namespace {

// The run when it asks `cal`.
TPMXEffectiveRun *runOf(TPMXEffectiveRun *run, IPMXCalendar &cal)
{
    // A run answers for one calendar only. For a bar with another calendar this gives null, and
    // the callers then ask that calendar directly.
    return run && &run->calendar() == &cal ? run : nullptr;
}

} // namespace

bool TPMXTaskBar::plainKind() const
{
    // An exact type test: for an object of a derived class it is false, which a dynamic_cast would
    // not tell.
    return typeid(*this) == typeid(TPMXTaskBar);
}

TDateTime TPMXTaskBar::deriveEndDate(TPMXEffectiveRun *run)
{
    // Derived once and then kept in FendDate until a setter puts 0 there again. A bar outside a
    // row has no calendar to ask and answers the stored value, even when that is 0.
    if (FendDate == 0 && parentRow()) {
        const TDateTime duration = run ? deriveEffectiveDuration(run) : getEffectiveDuration();
        IPMXCalendar &cal = requireCalendar();
        TPMXEffectiveRun *r = runOf(run, cal);
        FendDate = r ? r->add(FstartDate, duration, false) : cal.addEffective(FstartDate, duration, false);
    }
    return FendDate;
}

void TPMXTaskBar::setEndDate(TDateTime d)
{
    PMX_BAR_ASSERT(parentRow() != nullptr, "pmxTaskBar");
    if (FLocked)
        return;
    FendDate = d;
    const TDateTime s = getStartDate();
    // Read through the getter because d may be 0: the end is then derived from the effective
    // duration, and the line below does not measure up to 0.
    const TDateTime e = getEndDate();
    FEffectiveDuration = requireCalendar().diffEffective(s, e);
    noteDuration();
    noteDatesChanged();
}

bool TPMXTaskBar::inRow(int row)
{
    return row == getRow();
}

// Without a candidate nothing is known about the other bar's kind, so the dates and the row alone
// decide.
bool TPMXTaskBar::overlap(TDateTime startDate, TDateTime endDate, int row, TPMXGanttBar *candidate)
{
    if (candidate) {
        // Progress bars and task bars use different bands of a row.
        // (Kinds named by class, as their units may come later.)
        if (pmxIsOfClassNamed(candidate, "TPMXProgressBar") || pmxIsOfClassNamed(candidate, "TPMXFakeProgressBar") ||
            candidate->PMXTag == 'P' || pmxIsShadowBar(candidate))
            return false;
    }
    return baseOverlap(startDate, endDate, row);
}

void TPMXTaskBar::setPeriod(TDateTime startDate, TDateTime endDate)
{
    PMX_BAR_ASSERT(parentRow() != nullptr, "pmxTaskBar");
    // Must run before the start changes, because a missing duration is measured from the old start
    // and end. The new end then follows from that duration, whereas restorePeriod takes both dates
    // as given.
    keepDurationAndDropEnd();
    FstartDate = startDate;
    noteDatesChanged();
}

TDateTime TPMXTaskBar::getEffectiveDuration()
{
    return deriveEffectiveDuration(nullptr);
}

TDateTime TPMXTaskBar::getEffectiveDuration(TPMXEffectiveRun &run)
{
    return plainKind() ? deriveEffectiveDuration(&run) : getEffectiveDuration();
}

TDateTime TPMXTaskBar::deriveEffectiveDuration(TPMXEffectiveRun *run)
{
    // The constructor's -1 and the 0 of a plan without this value both fail this test and lead to
    // the measuring below.
    if (FEffectiveDuration > 0)
        return FEffectiveDuration;
    PMX_BAR_ASSERT(parentRow() != nullptr, "pmxTaskBar");
    IPMXCalendar &cal = requireCalendar();
    TPMXEffectiveRun *r = runOf(run, cal);
    FEffectiveDuration = r ? r->diff(FstartDate, FendDate) : cal.diffEffective(FstartDate, FendDate);
    // Written as a negation so that a result that is not a number is caught too. A bar that
    // measures no length gets one unit of the calendar.
    if (!(FEffectiveDuration > 0))
        FEffectiveDuration = cal.getUnitPeriod();
    // The stored end may not match the duration just found, for example after the unit period was
    // put in. Dropping it makes the next getEndDate compute an end that does.
    FendDate = 0;
    return FEffectiveDuration;
}

void TPMXTaskBar::setEffectiveDuration(const TDateTime &Value)
{
    if (FLocked)
        return;
    FEffectiveDuration = Value;
    // The start stays and the end moves: the next getEndDate adds the new duration to the start.
    FendDate = 0;
    noteDuration();
    noteDatesChanged();
}

void TPMXTaskBar::setStartDate(const TDateTime &Value)
{
    if (FLocked)
        return;
    // With start 10, end 13, no duration yet and only working days, this first records 3. A new
    // start of 20 then gives an end of 23.
    keepDurationAndDropEnd();
    FstartDate = Value;
    noteDatesChanged();
}

bool TPMXTaskBar::restorePeriod(TDateTime startDate, TDateTime endDate)
{
    PMX_BAR_ASSERT(parentRow() != nullptr, "pmxTaskBar");
    if (FLocked)
        return false;
    FstartDate = startDate;
    FendDate = endDate;
    // Both dates are kept exactly as passed and the duration is measured from them, so getEndDate
    // gives back the same end. Should nothing be measured, noteDuration reports the bar to the
    // table.
    FEffectiveDuration = requireCalendar().diffEffective(startDate, endDate);
    noteDuration();
    noteDatesChanged();
    return true;
}

// Resize, setEndDate, setEffectiveDuration and restorePeriod call this after writing
// FEffectiveDuration. A bar without a row or table has nobody to tell.
void TPMXTaskBar::noteDuration()
{
    // Left without one, the bar derives it when next asked: the table must
    // know, since a refresh of one branch reads only that branch's bars.
    if (!(FEffectiveDuration > 0))
        if (TPMXGanttRow *row = parentRow())
            if (TPMXGanttTable *t = row->table())
                t->taskBarUnderived(this);
}

void TPMXTaskBar::keepDurationAndDropEnd()
{
    // The end follows the start through the effective duration; derive the
    // duration from the stored dates first when it was never derived, or the
    // bar would lose its length together with the end.
    if (!(FEffectiveDuration > 0) && parentRow() && calendar())
        getEffectiveDuration();
    // The mark deriveEndDate looks for; the end is computed again when it is next asked for.
    FendDate = 0;
}

void TPMXTaskBar::BringToFront()
{
    TPMXGanttTable *tbl = table();
    TPMXGanttRow *own = parentRow();
    if (!tbl || !own)
        return;
    const int r = getRow();
    const int i = getIndexInRow();
    if (r < 0 || r >= tbl->countRows() || i < 0)
        return;
    TPMXGanttRow *rowObj = tbl->getRow(r);
    if (!rowObj)
        return;
    const int last = rowObj->GetBarCount() - 1;
    // The last place in the list counts as the front, so a bar already there needs no change.
    if (i >= last)
        return;
    // Exchange positions i and last; the row offers append and remove, so
    // the tail from i on is taken out and put back in the new order.
    std::vector<TPMXGanttBar *> tail(rowObj->BarList().begin() + i, rowObj->BarList().end());
    // An exchange, not a shift: for A, B, C, D and bar B the tail B, C, D becomes D, C, B, and the
    // row ends up as A, D, C, B.
    std::swap(tail.front(), tail.back());
    // The loops run over the copied tail, not over the row's own list, which changes with each
    // removal. The whole tail has to be out before the first bar is added, or the order would mix.
    for (TPMXGanttBar *b : tail)
        rowObj->RemoveBar(b);
    for (TPMXGanttBar *b : tail)
        rowObj->AddBar(b);
}

void TPMXTaskBar::SetProgress(int a)
{
    // Limits the value to 0..100: 120 becomes 100 and -5 becomes 0. Loading writes the field
    // directly, which is why Draw limits it once more.
    FProgress = std::min(100, std::max(0, a));
}

TPMXTaskBarSettings *TPMXTaskBar::GetSettings()
{
    // Reached for a bar loaded without settings or after SetSettings with none. The bar gets a
    // copy of the document's settings, so later changes to those do not show on it, and from then
    // on the copy is saved with the bar.
    if (!FSettings) {
        FOwnSettings = std::make_unique<TPMXTaskBarSettings>();
        FOwnSettings->setParent(this);
        if (TPMXDocumentSetup *doc = document())
            FOwnSettings->Assign(doc->GetTaskBarSettings());
        FSettings = FOwnSettings.get();
    }
    return FSettings;
}

void TPMXTaskBar::SetSettings(TPMXTaskBarSettings *Value)
{
    // Only the pointer is stored, so the object must outlive its use by the bar. The bar's earlier
    // own settings stay allocated in FOwnSettings.
    FSettings = Value;
}

const TPMXTaskBar &TPMXTaskBar::settled() const
{
    // Only a bar in a plan has a table (and a calculation to wait for).
    if (FRoot || FParent)
        if (TPMXGanttTable *t = const_cast<TPMXTaskBar *>(this)->table(); t && t->criticalPathPending())
            t->settleCriticalPath();
    return *this;
}

TDateTime TPMXTaskBar::getLSTime()
{
    // FLFTime may be out of date while a critical path calculation is pending, so settled()
    // finishes that first. With FLFTime 20 and a duration of 3 the answer is 17.
    return settled().FLFTime - getDuration();
}

TDateTime TPMXTaskBar::getEFTime()
{
    // The same rule for FESTime: 5 with a duration of 3 gives 8.
    return getDuration() + settled().FESTime;
}

TDateTime TPMXTaskBar::getEffectiveEnd()
{
    PMX_BAR_ASSERT(parentRow() != nullptr, "pmxTaskBar");
    const TDateTime s = getStartDate();
    const TDateTime d = getEffectiveDuration();
    // Computed from start and duration on each call and not stored, so an end set directly through
    // setEndDate does not enter here except through the duration.
    return requireCalendar().addEffective(s, d, false);
}

TDateTime TPMXTaskBar::getEffectiveStart()
{
    PMX_BAR_ASSERT(parentRow() != nullptr, "pmxTaskBar");
    return requireCalendar().findFirstEffective(FstartDate);
}

TDateTime TPMXTaskBar::getEffectiveEnd(TPMXEffectiveRun &run)
{
    // The same computation as the overload without a run, which derived classes are sent to; a
    // change in one belongs in the other.
    if (!plainKind())
        return getEffectiveEnd();
    PMX_BAR_ASSERT(parentRow() != nullptr, "pmxTaskBar");
    const TDateTime s = FstartDate;
    const TDateTime d = deriveEffectiveDuration(&run);
    IPMXCalendar &cal = requireCalendar();
    TPMXEffectiveRun *r = runOf(&run, cal);
    return r ? r->add(s, d, false) : cal.addEffective(s, d, false);
}

TDateTime TPMXTaskBar::getEffectiveStart(TPMXEffectiveRun &run)
{
    PMX_BAR_ASSERT(parentRow() != nullptr, "pmxTaskBar");
    IPMXCalendar &cal = requireCalendar();
    TPMXEffectiveRun *r = runOf(&run, cal);
    return r ? r->firstEffective(FstartDate) : cal.findFirstEffective(FstartDate);
}

// ---------------------------------------------------------------------------
// TPMXTaskBarPersistence

std::unique_ptr<TPMXGanttBar> TPMXTaskBarPersistence::doLoadBar(const QString &objID, IPMXMedia &ds,
                                                                TPMXEntityFactory &factory)
{
    // The fields are written directly below because the bar is in no row yet, while setters such
    // as setEndDate need a row and its calendar. No change is reported either.
    auto bar = std::make_unique<TPMXTaskBar>(0.0, 0.0, 0);
    // The loaded settings (none: the document's are used) replace the ones
    // the constructor made.
    bar->FSettings = loadChildAs<TPMXTaskBarSettings>(QStringLiteral("settings"), ds, factory, bar.get());
    // Safe for FSettings only in this order: it already has its loaded value, or none, and no
    // longer points to the object released here.
    bar->FOwnSettings.reset();
    bar->FstartDate = ds.readDate(objID, QStringLiteral("start date"), 0.0);
    bar->FBufferTimeLeft = ds.readSpan(objID, QStringLiteral("left buffer time"), 0.0);
    bar->FBufferTimeRight = ds.readSpan(objID, QStringLiteral("right buffer time"), 0.0);
    bar->FEffectiveDuration = ds.readSpan(objID, QStringLiteral("effective duration"), 0.0);
    bar->FFixed = ds.readBool(objID, QStringLiteral("Fixed"), false);
    bar->FProgress = ds.readInt(objID, QStringLiteral("progress"), 0);
    // A missing or zero end leaves FendDate at the constructor's 0, so it is derived once the bar
    // is in a row.
    const double end = ds.readDate(objID, QStringLiteral("end date"), 0.0);
    if (end != 0)
        bar->FendDate = end;
    return bar;
}

// ---------------------------------------------------------------------------
// TPMXTaskBarDrawer

TPMXTaskBarDrawer::TPMXTaskBarDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

TRect TPMXTaskBarDrawer::getRect(TDateTime relativeStart)
{
    TRect r = TPMXGanttBarDrawer::getRect(relativeStart);
    TPMXTaskBar *b = element();
    const int height = b ? b->GetSettings()->GetHeight() : 0;
    const int half = int(Round(height / 2.0));
    const int mid = (r.Top + r.Bottom) / 2;
    // Centres the bar in its band and cuts it to the band. With height 18, a band from 100 to 130
    // gives 106 to 124, while a band from 100 to 110 is filled whole. Bottom is counted from the
    // Top just set, so the order matters.
    r.Top = std::max(mid - half, r.Top);
    r.Bottom = std::min(r.Top + height, r.Bottom);
    return r;
}

int TPMXTaskBarDrawer::getCoords(TDateTime x)
{
    TPMXTaskBar *b = element();
    TPMXDocumentSetup *doc = b->document();
    TPMXGanttTable *tbl = b->table();
    IPMXCalendar *cal = b->calendar();
    // Needs a bar inside a plan; Draw returns early without a row, document or table.
    PMX_BAR_ASSERT(doc && tbl && cal, "pmxTaskBar");
    return tbl->chartGrid(*doc, *cal).cutX(x);
}

// Cuts the bar into its working stretches, from one non-working period to the next. With a bar
// from 10 to 18 and non-working periods 15 to 17 and from 22 on, the slices cover 10 to 15 and 17
// to 18. Each is drawn in by a pixels at both ends to leave room for its frame.
void TPMXTaskBarDrawer::gettimeslices(int a)
{
    TPMXTaskBar *b = element();
    TPMXDocumentSetup *doc = b->document();
    IPMXCalendar *cal = b->calendar();
    TPMXVisualGoodie *goodie = b->GetSettings()->visualGoodie();
    if (!doc || !cal || !goodie)
        return;
    const TPMXTimeMode mode = cal->getTimeMode();
    if (mode != tmDay && mode != tmHour)
        return;
    const TDateTime D = doc->getStartDate();
    const TDateTime E = doc->getEndDate();
    const int row = b->getRow();
    const TDateTime effEnd = b->getEffectiveEnd();
    // Starts at most two days before the chart, so a bar that began long ago does not walk through
    // periods nobody sees.
    TDateTime cur = std::max(D - 2.0, b->getEffectiveStart());
    TDateTime S = 0;
    TDateTime L = 0;
    do {
        cal->findNextNonWorkingException(cur, S, L, row);
        if (S > cur && S != IPMXCalendar::NoNextException) {
            const int x1 = getCoords(cur) + a;
            const int x2 = getCoords(std::min(S, effEnd)) - a;
            // When cur is already at or past the effective end, both minimums are equal and no
            // empty slice is added.
            if (std::min(S, effEnd) > std::min(cur, effEnd) && b->getEndDate() > std::min(cur, effEnd))
                goodie->AddSlice(x1, x2);
        }
        if (S + L <= cur)
            break; // no progress: the calendar answered an empty interval
        // Continue behind the non-working period just found; S is its start and L its length.
        cur = S + L;
    } while (b->getEndDate() >= S && S <= E + 2.0);
}

// Brightens the non-working periods inside the bar. Relies on inner as Draw sets it, before the
// progress strip narrows it.
void TPMXTaskBarDrawer::emphasizeExceptions(TPMXVisualContext &vc)
{
    TPMXTaskBar *b = element();
    IPMXCalendar *cal = b->calendar();
    TPMXGanttTable *tbl = b->table();
    TPMXVisualGoodie *goodie = b->GetSettings()->visualGoodie();
    if (!cal || !tbl || !goodie)
        return;
    const TPMXTimeMode mode = cal->getTimeMode();
    if (mode != tmDay && mode != tmHour)
        return;
    const TPMXTimeMode asked = mode == tmHour ? tmHour : tmDay;
    const int row = b->getRow();
    auto *gd = dynamic_cast<TPMXVisualGoodieDrawer *>(goodie->getDrawer(vtGanttGraph));
    TDateTime S = 0;
    TDateTime L = 0;
    cal->findNextNonWorkingException(b->getStartDate(), S, L, row);
    while (b->getEndDate() > S) {
        if (!cal->isWorking(S, row, asked) && gd) {
            // Cut to the inside, so a period that begins before the bar or ends after it does not
            // brighten the frame.
            const TRect r(std::max(inner.Left, getCoords(S)), inner.Top, std::min(inner.Right, getCoords(S + L)),
                          inner.Bottom);
            gd->brighten(vc, r, tbl->weekendBrightenColor());
        }
        // A period without length would lead the search back to the same place for ever.
        if (L <= 0)
            break;
        cal->findNextNonWorkingException(S + L, S, L, row);
    }
}

bool TPMXTaskBarDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXTaskBar *b = element();
    TPMXGanttRow *row = b ? b->parentRow() : nullptr;
    TPMXDocumentSetup *doc = b ? b->document() : nullptr;
    TPMXGanttTable *tbl = b ? b->table() : nullptr;
    if (!row || !doc || !tbl) {
        clearLastRect();
        return false;
    }
    const TDateTime D = doc->getStartDate();
    const TDateTime E = doc->getEndDate();
    if (b->getEndDate() < D || b->getStartDate() > E || !row->IsVisible()) {
        clearLastRect();
        return false;
    }

    TRect R = getRect(D);
    TPMXTaskBarSettings *settings = b->GetSettings();
    // The thickness depends on the focus, and with it the inside, the slices and the progress
    // strip.
    const int t = b->focused() ? tbl->focusedFrameThickness() : settings->GetBorderThickness();
    inner = R;
    InflateRect(inner, -t, -t);

    if (paintedByApplication(vc, R))
        return false;

    TPMXVisualGoodie *goodie = settings->visualGoodie();
    auto *gd = goodie ? dynamic_cast<TPMXVisualGoodieDrawer *>(goodie->getDrawer(vtGanttGraph)) : nullptr;
    const bool sliced = tbl->DrawBarsSliced();
    // Cleared also when not drawing sliced: stale slices from an earlier
    // sliced painting would cut the body.
    if (goodie)
        goodie->ClearTimeSlices();
    if (sliced && goodie)
        gettimeslices(t);

    // Frame.
    const bool critical = b->criticalElement();
    if (sliced && goodie && goodie->SlicesCount() > 0) {
        const TColor c = critical ? tbl->criticalPathColor() : settings->GetBorderColor();
        for (int i = 0; i < goodie->SlicesCount(); ++i) {
            const TPoint sl = goodie->GetSliced(i);
            // Undoes the narrowing by gettimeslices: with t = 1, a stretch from 50 to 90 is stored
            // as 51 to 89, and its frame again reaches from 50 to 90.
            vc.fillBounds(TRect(sl.X - t, R.Top, sl.Y + t, R.Bottom), TRect(sl.X, R.Top + t, sl.Y, R.Bottom - t), c,
                          bsSolid);
        }
    } else {
        // The critical path colour wins over the focus colour, and that over the border colour.
        const TColor c = critical     ? tbl->criticalPathColor()
                         : b->focused() ? tbl->focusedFrameColor()
                                        : settings->GetBorderColor();
        vc.fillBounds(R, inner, c, bsSolid);
    }

    // Body, without the buffer times at both ends.
    if (goodie) {
        TRect body = inner;
        // Both edges stay within inner even for large buffers: with an inside from 51 to 89, a
        // left buffer reaching to 95 puts the left edge at 89.
        body.Left = std::max(inner.Left, std::min(getCoords(b->getStartDate() + b->FBufferTimeLeft), inner.Right));
        body.Right = std::min(inner.Right, std::max(getCoords(b->getEndDate() - b->FBufferTimeRight), inner.Left));
        goodie->setRect(body);
        if (gd)
            gd->fillGoodie(vc);
    }
    // Not for sliced bars, whose body already leaves these periods out.
    if (tbl->EmphasizeTaskBarsInDayMode() && !sliced)
        emphasizeExceptions(vc);
    if (gd) {
        gd->drawGlyphs(vc);
        // Only where a buffer leaves part of the inside uncovered: an empty
        // buffer area must paint nothing (the canvas would outline it).
        const TRect &body = goodie->rect();
        if (body.Left > inner.Left || body.Right < inner.Right)
            gd->drawBuffers(inner, vc);
    }

    // Progress strip.
    const int h = inner.Height();
    inner.Left += 1;
    inner.Right -= 1;
    // The strip takes the middle third, with h measured before the edges move: a height of 16
    // loses 5 above and 5 below, which leaves 6.
    inner.Top += h / 3;
    inner.Bottom -= h / 3;
    // A stored progress may lie outside 0..100; the strip never leaves the bar.
    const std::int64_t percent = std::clamp(b->getProgress(), 0, 100);
    // Counted from the left edge: a width of 60 at 25 percent gives 15 pixels. The 64-bit percent
    // keeps the product of a very wide bar from overflowing.
    inner.Right = inner.Left + static_cast<int>(inner.Width() * percent / 100);
    vc.FillArea(inner, settings->GetProgressColor(), bsSolid);

    highlight(vc, R);
    // Hits use the whole bar with its frame; inner is only the progress strip by now.
    lastRect = R;

    if (b->Locked() && doc->getDrawFixedLabels()) {
        const QString text = GetRessourceValue(QStringLiteral("df_fixedtaskbar"));
        vc.setFont(QStringLiteral("Arial"), 7, clWhite, false, false, false, 0);
        // Measured after setFont, since the width depends on the font. The box is 5 pixels wider
        // than the text: 2 before it and 3 behind.
        const int tw = vc.TextWidth(text);
        vc.Draw3dFrame(TRect(inner.Left, inner.Top, inner.Left + tw + 5, inner.Top + 12), 0);
        vc.textOutOriented(inner.Left + 2, inner.Top + 1, text, 0);
    }

    if (TPMXTextHalo *halo = b->textHalo()) {
        if (TPMXDrawer *hd = halo->getDrawer(vtGanttGraph))
            hd->Draw(vc);
    }
    return true;
}
