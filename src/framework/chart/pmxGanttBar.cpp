#include "pmxGanttBar.h"

#include <algorithm>
#include <cmath>

#include "Conversions.h"
#include "pmxChartGrid.h"
#include "pmxCommon.h"
#include "pmxDocumentCalendar.h"
#include "pmxFakeBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTextSettings.h"
#include "pmxTextualHalo.h"
#include "pmxTimeMode.h"
#include "pmxVisualContext.h"

TPMXBarHooks &pmxBarHooks()
{
    static TPMXBarHooks hooks;
    return hooks;
}

void pmxBarAssertionFailed(const char *unit, int line)
{
    throw EPMXBarAssertion(QStringLiteral("Assertion failure (%1, line %2)").arg(QLatin1String(unit)).arg(line));
}

// ---------------------------------------------------------------------------
// TPMXGanttBar

PMX_PUBLISHED(TPMXGanttBar, TPMXGanttObject)

TPMXGanttBar::TPMXGanttBar() = default;

void TPMXGanttBar::useLoadedTextHalo(TPMXTextHalo *value)
{
    FTextHalo = value;
    FOwnTextHalo.reset();
}

TPMXGanttBar::TPMXGanttBar(TDateTime startDate, TDateTime endDate, int row)
{
    FstartDate = startDate;
    FendDate = startDate < endDate ? endDate : startDate + 1.0;
    FRow = row;
    FVisible = true;
    FPreventLeftAlign = false;
    FOwnTextHalo = std::make_unique<TPMXTextHalo>();
    FOwnTextHalo->setParent(this);
    FOwnTextHalo->adoptTextSettings(std::make_unique<TPMXTextSettings>());
    FTextHalo = FOwnTextHalo.get();
}

TPMXGanttBar::~TPMXGanttBar() = default;

bool TPMXGanttBar::Resize(double dc, int dr, bool right)
{
    return baseResize(dc, right);
}

bool TPMXGanttBar::baseResize(double dc, bool right)
{
    IPMXCalendar &cal = requireCalendar();
    if (right)
        FendDate = std::max(cal.RealAdd(FendDate, dc), cal.Add(FstartDate, 1));
    else
        FstartDate = std::min(cal.RealAdd(FstartDate, dc), cal.Add(FendDate, -1));
    return true;
}

std::unique_ptr<TPMXOperation> TPMXGanttBar::moveTo(TDateTime startDate, int row)
{
    const auto &make = pmxBarHooks().newBarMoveOperation;
    if (!make)
        return nullptr;
    return make(dataSource(), this, startDate, row);
}

bool TPMXGanttBar::occupies(TDateTime date, int row)
{
    return getStartDate() <= date && date < getEndDate() && row == FRow;
}

TRect TPMXGanttBar::getRect(TDateTime startDate)
{
    if (auto *d = dynamic_cast<TPMXGanttBarDrawer *>(FDrawer.get()))
        return d->getRect(startDate);
    return TRect();
}

TDateTime TPMXGanttBar::getStartDate()
{
    return FstartDate;
}

TDateTime TPMXGanttBar::getEndDate()
{
    return FendDate;
}

void TPMXGanttBar::setEndDate(TDateTime d)
{
    FendDate = d;
}

bool TPMXGanttBar::inRow(int row)
{
    return row == getRow();
}

bool TPMXGanttBar::baseOverlap(TDateTime startDate, TDateTime endDate, int row)
{
    if (row != getRow())
        return false;
    // Through the getters: a task bar's end may not be derived yet.
    const TDateTime s = getStartDate();
    const TDateTime e = getEndDate();
    const bool meet = (s <= startDate && startDate < e) || (startDate <= s && s < endDate);
    if (meet)
        addlog(QStringLiteral("true"));
    return meet;
}

bool TPMXGanttBar::overlap(TDateTime startDate, TDateTime endDate, int row, TPMXGanttBar *candidate)
{
    return baseOverlap(startDate, endDate, row);
}

void TPMXGanttBar::setPeriod(TDateTime startDate, TDateTime endDate)
{
    setStartDate(startDate);
    setEndDate(endDate);
}

bool TPMXGanttBar::canResizeVertically()
{
    return false;
}

bool TPMXGanttBar::isSummarizable()
{
    return false;
}

bool TPMXGanttBar::multiRow()
{
    return false;
}

bool TPMXGanttBar::acceptConnections()
{
    return false;
}

bool TPMXGanttBar::canMoveVertically()
{
    return true;
}

TDateTime TPMXGanttBar::getEffectiveDuration()
{
    IPMXCalendar &cal = requireCalendar();
    const int r = getRow();
    const TDateTime e = getEndDate();
    int count = 0;
    for (TDateTime d = getStartDate(); d < e; d = Next(d, tmDay)) {
        if (cal.isWorking(d, r, tmDay))
            ++count;
    }
    return TDateTime(count);
}

void TPMXGanttBar::setEffectiveDuration(const TDateTime &Value)
{
    FendDate = FstartDate + Value;
}

void TPMXGanttBar::setStartDate(const TDateTime &Value)
{
    FstartDate = Value;
}

TPMXGanttBarClass TPMXGanttBar::getFakeClass()
{
    return pmxBarClass<TPMXFakeBar>();
}

bool TPMXGanttBar::restorePeriod(TDateTime startDate, TDateTime endDate)
{
    FstartDate = startDate;
    FendDate = endDate;
    return true;
}

int TPMXGanttBar::getRow()
{
    TPMXGanttRow *r = parentRow();
    PMX_BAR_ASSERT(r != nullptr, "pmxGanttBar");
    FRow = r->order();
    return FRow;
}

int TPMXGanttBar::getIndexInRow()
{
    TPMXGanttRow *r = parentRow();
    return r ? r->indexOf(this) : -1;
}

TDateTime TPMXGanttBar::getDuration()
{
    return getEndDate() - getStartDate();
}

TPMXGanttRow *TPMXGanttBar::parentRow() const
{
    return dynamic_cast<TPMXGanttRow *>(FParent);
}

TPMXDocumentSetup *TPMXGanttBar::document()
{
    if (FRoot)
        return FRoot;
    if (!FParent)
        return nullptr;
    try {
        return GetDocumentSetup();
    } catch (const EInvalidCast &) {
        return nullptr;
    }
}

TPMXGanttTable *TPMXGanttBar::table()
{
    TPMXDocumentSetup *doc = document();
    return doc ? dynamic_cast<TPMXGanttTable *>(doc->GetTable()) : nullptr;
}

IPMXCalendar *TPMXGanttBar::calendar()
{
    TPMXDocumentSetup *doc = document();
    return doc ? dynamic_cast<IPMXCalendar *>(doc->getCalendar()) : nullptr;
}

TPMXDataSource *TPMXGanttBar::dataSource()
{
    TPMXDocumentSetup *doc = document();
    const auto &of = pmxBarHooks().dataSourceOf;
    return (doc && of) ? of(*doc) : nullptr;
}

IPMXCalendar &TPMXGanttBar::requireCalendar()
{
    IPMXCalendar *cal = calendar();
    PMX_BAR_ASSERT(cal != nullptr, "pmxGanttBar");
    return *cal;
}

// ---------------------------------------------------------------------------
// TPMXGanttBarDrawer

TPMXGanttBarDrawer::TPMXGanttBarDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

TPMXGanttBarDrawer::~TPMXGanttBarDrawer() = default;

TRect TPMXGanttBarDrawer::getRect()
{
    return lastRect;
}

TPMXGanttObject *TPMXGanttBarDrawer::locateObject(int x, int y)
{
    return PtInRect(lastRect, TPoint(x, y)) ? target : nullptr;
}

bool TPMXGanttBarDrawer::closerToStart(int x, int y)
{
    return std::abs(x - lastRect.Left) <= std::abs(x - lastRect.Right);
}

TRect TPMXGanttBarDrawer::getRect(TDateTime relativeStart)
{
    TPMXGanttBar *b = bar();
    PMX_BAR_ASSERT(b != nullptr, "pmxGanttBar");
    TPMXDocumentSetup *doc = b->document();
    TPMXGanttTable *tbl = b->table();
    IPMXCalendar *cal = b->calendar();
    PMX_BAR_ASSERT(doc && tbl && cal, "pmxGanttBar");
    const TPMXPixelSpan x =
        TPMXChartGrid::of(*doc, *tbl, *cal).startingAt(relativeStart).spanOf(b->getStartDate(), b->getEndDate());
    TRect r;
    r.Left = x.Left;
    r.Right = x.Right;
    const int row = b->getRow();
    r.Top = tbl->getRowStartY(row);
    r.Bottom = r.Top + tbl->getRowHeight(row);
    return r;
}

void TPMXGanttBarDrawer::highlight(TPMXVisualContext &vc, const TRect &rect)
{
    if (!highlightedMode)
        return;
    TRect r = rect;
    InflateRect(r, 2, 2);
    vc.drawRect(r, psDot, clRed);
}

void TPMXGanttBarDrawer::clearLastRect()
{
    lastRect = NoRect;
}

TPMXGanttBar *TPMXGanttBarDrawer::bar() const
{
    return dynamic_cast<TPMXGanttBar *>(target);
}

// ---------------------------------------------------------------------------
// TPMXGanttBarPersistence

std::unique_ptr<TPMXGanttObject> TPMXGanttBarPersistence::load(const QString &objID, IPMXMedia &ds,
                                                               TPMXEntityFactory &factory)
{
    std::unique_ptr<TPMXGanttObject> obj = TPMXPersistence::load(objID, ds, factory);
    if (auto *b = dynamic_cast<TPMXGanttBar *>(obj.get()))
        b->useLoadedTextHalo(loadChildAs<TPMXTextHalo>(QStringLiteral("text halo"), ds, factory, b));
    return obj;
}

// ---------------------------------------------------------------------------
// Operations

void pmxRefreshAfterBarChange(TPMXGanttBar *bar)
{
    if (!bar)
        return;
    if (TPMXGanttTable *tbl = bar->table()) {
        tbl->updateCriticalPath();
        tbl->UpdateSummaryBars();
    }
    TPMXDocumentSetup *doc = bar->document();
    const auto &update = pmxBarHooks().updateTreeRows;
    if (doc && update)
        update(*doc);
}

namespace {

bool beforeResizeCancelled(TPMXDataSource *ds, TPMXGanttBar *bar)
{
    bool Cancel = false;
    if (const auto &ev = pmxBarHooks().beforeBarResize)
        ev(ds, bar, Cancel);
    return Cancel;
}

bool resizeAllowed(TPMXDataSource *ds, TPMXGanttBar *bar, double dc, int dr, bool right)
{
    bool Allowed = true;
    if (const auto &ev = pmxBarHooks().barResize)
        ev(ds, bar, dc, dr, right, Allowed);
    return Allowed;
}

void afterResize(TPMXDataSource *ds, TPMXGanttBar *bar)
{
    if (const auto &ev = pmxBarHooks().afterBarResize)
        ev(ds, bar);
}

} // namespace

TPMXBarAssignTimeOperation::TPMXBarAssignTimeOperation(TPMXDataSource *DataSource, TPMXGanttBar *obj,
                                                       TDateTime StartDate, TDateTime EndDate)
    : TPMXOperation(DataSource), Target(obj), FStartDate(StartDate), FEndDate(EndDate)
{
    if (Target) {
        FOldStartDate = Target->getStartDate();
        FOldEndDate = Target->getEndDate();
    }
}

bool TPMXBarAssignTimeOperation::apply(TDateTime s, TDateTime e)
{
    if (!Target || beforeResizeCancelled(FDataSource, Target))
        return false;
    Target->setStartDate(s);
    Target->setEndDate(e);
    pmxRefreshAfterBarChange(Target);
    afterResize(FDataSource, Target);
    return true;
}

bool TPMXBarAssignTimeOperation::perform()
{
    return apply(FStartDate, FEndDate);
}

bool TPMXBarAssignTimeOperation::undo()
{
    return apply(FOldStartDate, FOldEndDate);
}

TPMXBarResizeOperation::TPMXBarResizeOperation(TPMXDataSource *DataSource, TPMXGanttBar *obj, double changeCol,
                                               int changeRow, bool rightSide)
    : TPMXOperation(DataSource), Target(obj), changeCol(changeCol), changeRow(changeRow), right(rightSide)
{
}

bool TPMXBarResizeOperation::perform()
{
    if (!Target || beforeResizeCancelled(FDataSource, Target))
        return false;
    if (!resizeAllowed(FDataSource, Target, changeCol, changeRow, right))
        return false;
    // The getters fill a task bar's end-date cache, so the saved end is real.
    StartDate = Target->getStartDate();
    EndDate = Target->getEndDate();
    Height = Target->resizedHeight();
    bool result = Target->Resize(changeCol, changeRow, right);
    // A resize that changed nothing (clamped, or no delta) is not recorded.
    if (result && Target->getStartDate() == StartDate && Target->getEndDate() == EndDate
        && Target->resizedHeight() == Height)
        result = false;
    pmxRefreshAfterBarChange(Target);
    afterResize(FDataSource, Target);
    return result;
}

bool TPMXBarResizeOperation::undo()
{
    if (!Target || beforeResizeCancelled(FDataSource, Target))
        return false;
    if (!resizeAllowed(FDataSource, Target, -changeCol, -changeRow, right))
        return false;
    // Put the saved dates back: resizing by the negated deltas does not give
    // them back where the one-period minimum clamped the resize or where
    // periods differ in length.
    const bool result = Target->restorePeriod(StartDate, EndDate);
    if (result)
        Target->restoreResizedHeight(Height);
    pmxRefreshAfterBarChange(Target);
    afterResize(FDataSource, Target);
    return result;
}
