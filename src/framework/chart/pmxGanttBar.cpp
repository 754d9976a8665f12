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

using namespace tarveno;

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
    noteDatesChanged();
    return true;
}

void TPMXGanttBar::noteDatesChanged()
{
    if (TPMXGanttRow *r = parentRow())
        if (TPMXGanttTable *t = r->table())
            t->changes().note(this);
}

bool TPMXGanttBar::occupies(TDateTime date, int row)
{
    return getStartDate() <= date && date < getEndDate() && row == FRow;
}

TRect TPMXGanttBar::getRect(TDateTime startDate)
{
    if (TPMXGanttBarDrawer *d = barDrawer())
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
    noteDatesChanged();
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
    noteDatesChanged();
}

void TPMXGanttBar::setStartDate(const TDateTime &Value)
{
    FstartDate = Value;
    noteDatesChanged();
}

TPMXGanttBarClass TPMXGanttBar::getFakeClass()
{
    return pmxBarClass<TPMXFakeBar>();
}

bool TPMXGanttBar::restorePeriod(TDateTime startDate, TDateTime endDate)
{
    FstartDate = startDate;
    FendDate = endDate;
    noteDatesChanged();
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

void TPMXGanttBar::drawerMade(TPMXViewType view, TPMXDrawer *drawer) const
{
    if (view == vtGanttGraph)
        FBarDrawer = dynamic_cast<TPMXGanttBarDrawer *>(drawer);
}

void TPMXGanttBar::setDrawer(std::unique_ptr<TPMXGanttBarDrawer> drawer)
{
    FBarDrawer = installDrawer(std::move(drawer));
}

TPMXGanttRow *TPMXGanttBar::parentRow() const
{
    return FParent ? FParent->asGanttRow() : nullptr;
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
    return doc ? doc->GetTable() : nullptr;
}

IPMXCalendar *TPMXGanttBar::calendar()
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->getCalendar() : nullptr;
}

TPMXDataSource *TPMXGanttBar::dataSource()
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->getDataSource() : nullptr;
}

bool TPMXGanttBar::customDraw(TCanvas *canvas, TRect &rect)
{
    TPMXDocumentSetup *doc = document();
    return doc && doc->events().customDrawBar(this, canvas, rect);
}

IPMXCalendar &TPMXGanttBar::requireCalendar()
{
    IPMXCalendar *cal = calendar();
    PMX_BAR_ASSERT(cal != nullptr, "pmxGanttBar");
    return *cal;
}

// ---------------------------------------------------------------------------
// TPMXGanttBarDrawer

TPMXGanttBarDrawer::TPMXGanttBarDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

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
    TPMXGanttBar *b = element();
    PMX_BAR_ASSERT(b != nullptr, "pmxGanttBar");
    TPMXDocumentSetup *doc = b->document();
    TPMXGanttTable *tbl = b->table();
    IPMXCalendar *cal = b->calendar();
    PMX_BAR_ASSERT(doc && tbl && cal, "pmxGanttBar");
    const TPMXPixelSpan x =
        tbl->chartGrid(*doc, *cal).startingAt(relativeStart).spanOf(b->getStartDate(), b->getEndDate());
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

bool TPMXGanttBarDrawer::paintedByApplication(TPMXVisualContext &vc, TRect &rect)
{
    TPMXGanttBar *b = bar();
    if (!b || !b->customDraw(vc.canvas(), rect))
        return false;
    lastRect = rect;
    return true;
}

void TPMXGanttBar::saveSettingsAndHalo(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory,
                                       TPMXGanttObject *settings)
{
    if (settings) {
        const QString id = settings->getUID();
        ds.setStrProperty(objID, QStringLiteral("settings"), id);
        settings->doSave(id, ds, factory);
    }
    if (FTextHalo) {
        const QString id = FTextHalo->getUID();
        ds.setStrProperty(objID, QStringLiteral("text halo"), id);
        FTextHalo->doSave(id, ds, factory);
    }
}

void TPMXGanttBar::saveDates(const QString &objID, IPMXMedia &ds)
{
    ds.setRealProperty(objID, QStringLiteral("start date"), FstartDate);
    ds.setRealProperty(objID, QStringLiteral("end date"), FendDate);
}

// ---------------------------------------------------------------------------
// TPMXGanttBarPersistence

void TPMXGanttBarPersistence::loadDates(const QString &objID, IPMXMedia &ds, TPMXGanttBar &bar)
{
    bar.FstartDate = ds.readDate(objID, QStringLiteral("start date"), 0.0);
    bar.FendDate = ds.readDate(objID, QStringLiteral("end date"), 0.0);
}

std::unique_ptr<TPMXGanttObject> TPMXGanttBarPersistence::load(const QString &objID, IPMXMedia &ds,
                                                               TPMXEntityFactory &factory)
{
    // The base load, with the bar kept as one.
    ID = TPMXObjectId(objID);
    std::unique_ptr<TPMXGanttBar> bar = doLoadBar(objID, ds, factory);
    aimDrawer(bar.get());
    if (bar)
        bar->useLoadedTextHalo(loadChildAs<TPMXTextHalo>(QStringLiteral("text halo"), ds, factory, bar.get()));
    return bar;
}

std::unique_ptr<TPMXGanttObject> TPMXGanttBarPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                 TPMXEntityFactory &factory)
{
    return doLoadBar(objID, ds, factory);
}
