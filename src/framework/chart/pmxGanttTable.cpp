/*
 * Builds the chart table, writes and reads it, and keeps what is derived from its rows and bars up
 * to date. The row list is the shared state: range searches, summary refreshes, the critical path,
 * the focus and the blocked-day questions all go through it. A change of bars marks the critical
 * path as due, and settling it later runs the calculator and then refreshes the PERT nodes.
 * Loading depends on its order: rows come first, then the look, then the z-order and connections
 * that refer to rows, and row positions are declared stale last.
 */
#include "pmxGanttTable.h"

#include "pmxCommon.h"
#include "pmxCriticalPath.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttTableDrawer.h"
#include "pmxGanttTableSupport.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxMedia.h"
#include "pmxVisualContext.h"

#include "pmxBarConnection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

using namespace tarveno;

[[noreturn]] void pmxTableAssertionFailed(const char *unit, int line)
{
    throw EPMXTableAssertion(QStringLiteral("Assertion failure (%1, line %2)").arg(QLatin1String(unit)).arg(line));
}

TPMXUserDefinedDateLine::TPMXUserDefinedDateLine() : Date(Now()) {}

using namespace pmxtable;

// ---------------------------------------------------------------------------
// TPMXGanttTable

PMX_PUBLISHED(TPMXGanttTable, TPMXGanttObject,
              pmxProperty("ColumnWidth", &TPMXGanttTable::GetColumnWidth, &TPMXGanttTable::SetColumnWidth),
              pmxProperty("GridColor", &TPMXGanttTable::GetGridColor, &TPMXGanttTable::SetGridColor),
              pmxProperty("BaseColor", &TPMXGanttTable::GetBaseColor, &TPMXGanttTable::SetBaseColor),
              pmxProperty("ShowDateExceptions", &TPMXGanttTable::ShowDateExceptions,
                          &TPMXGanttTable::setShowDateExceptions),
              pmxProperty("ShowDateLines", &TPMXGanttTable::ShowDateLines, &TPMXGanttTable::setShowDateLines),
              pmxProperty("EmphasizeTaskBarsInDayMode", &TPMXGanttTable::EmphasizeTaskBarsInDayMode,
                          &TPMXGanttTable::setEmphasizeTaskBarsInDayMode),
              pmxProperty("DrawBarsSliced", &TPMXGanttTable::DrawBarsSliced, &TPMXGanttTable::setDrawBarsSliced),
              pmxProperty("HightlightRessourceLabels", &TPMXGanttTable::HightlightRessourceLabels,
                          &TPMXGanttTable::setHightlightRessourceLabels),
              pmxProperty("Draw3D", &TPMXGanttTable::Draw3D, &TPMXGanttTable::setDraw3D),
              pmxProperty("InPlaceTextBarEditing", &TPMXGanttTable::InPlaceTextBarEditing,
                          &TPMXGanttTable::setInPlaceTextBarEditing),
              pmxProperty("SummaryBarConnectable", &TPMXGanttTable::SummaryBarConnectable,
                          &TPMXGanttTable::setSummaryBarConnectable),
              pmxProperty("defaultRowheight", &TPMXGanttTable::defaultRowheight,
                          &TPMXGanttTable::setDefaultRowheight),
              pmxProperty("focusedFrameColor", &TPMXGanttTable::focusedFrameColor,
                          &TPMXGanttTable::setFocusedFrameColor),
              pmxProperty("pertGraphBackGroundColor", &TPMXGanttTable::pertGraphBackGroundColor,
                          &TPMXGanttTable::setPertGraphBackGroundColor),
              pmxProperty("gridAnchorColor", &TPMXGanttTable::gridAnchorColor, &TPMXGanttTable::setGridAnchorColor),
              pmxProperty("criticalPathColor", &TPMXGanttTable::criticalPathColor,
                          &TPMXGanttTable::setCriticalPathColor),
              pmxProperty("autoUpdateCriticalPath", &TPMXGanttTable::autoUpdateCriticalPath,
                          &TPMXGanttTable::setAutoUpdateCriticalPath),
              pmxProperty("weekendBrightenColor", &TPMXGanttTable::weekendBrightenColor,
                          &TPMXGanttTable::setWeekendBrightenColor),
              pmxProperty("focusedFrameThickness", &TPMXGanttTable::focusedFrameThickness,
                          &TPMXGanttTable::setFocusedFrameThickness),
              pmxProperty("DrawPertGrid", &TPMXGanttTable::DrawPertGrid, &TPMXGanttTable::setDrawPertGrid),
              pmxProperty("SnapBarsTogether", &TPMXGanttTable::SnapBarsTogether,
                          &TPMXGanttTable::setSnapBarsTogether))

TPMXGanttTable::TPMXGanttTable()
    : FDateLine(std::make_unique<TPMXUserDefinedDateLine>()),
      FDateLine2(std::make_unique<TPMXUserDefinedDateLine>()),
      FCurrentDateLine(std::make_unique<TPMXCurrentDateLine>()),
      FRessourceLabelSelector(std::make_unique<TPMXRessourceLabelSelector>()),
      FGeometry(std::make_unique<TGeometry>()), FPertPlaces(std::make_unique<TPertPlaces>())
{
    FRessourceLabelSelector->setParent(this);
    setDrawerPert(std::make_unique<TPMXGanttTablePertDrawer>(this));
    setDrawer(std::make_unique<TPMXGanttTableDrawer>(this));
}

// Defined here because the unique_ptr members point to types that the header only declares, and
// destroying them needs the complete types.
TPMXGanttTable::~TPMXGanttTable() = default;

// FRoot, when set, is answered straight away; the parent chain is climbed only without it. The
// answer can be null, so callers such as tableStartY check it.
TPMXDocumentSetup *TPMXGanttTable::document() const
{
    if (FRoot)
        return FRoot;
    return pmxTopDocument(this);
}

int TPMXGanttTable::tableStartY() const
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->GetTableStartY() : 0;
}

// ---- persistence -------------------------------------------------------------

namespace {

// The look of a table as stored; the same reads give the storage defaults.
void readLook(TPMXGanttTable &t, const QString &id, IPMXMedia &ds)
{
    t.SetColumnWidth(ds.readBoundedInt(id, QStringLiteral("column width"), 50, 1, 32767));
    // Goes through the setter because these two reads have no bounds of their own: a stored size
    // of 0 x 20 becomes 1 x 20, which keeps the grid usable as a divisor.
    t.setPertGridSize(TPoint{ds.readInt(id, QStringLiteral("pert grid size x"), 20),
                             ds.readInt(id, QStringLiteral("pert grid size y"), 20)});
    // Grid and base colour are stored as text, the other colours through setColorProperty. Each
    // read here has to use the same form as its write in doSave.
    t.SetGridColor(ds.readColorText(id, QStringLiteral("grid color"), QStringLiteral("clGray")));
    t.SetBaseColor(ds.readColorText(id, QStringLiteral("base color"), QStringLiteral("$02F7EAD4")));
    t.setGridAnchorColor(ds.readColor(id, QStringLiteral("grid anchor color"), TColor(0xFF0000)));
    t.setDefaultRowheight(ds.readBoundedInt(id, QStringLiteral("default row height"), 35, 0, 32767));
    t.setFocusedFrameThickness(ds.readInt(id, QStringLiteral("focused bar frame thickness"), 4));
    t.setPertGraphBackGroundColor(ds.readColor(id, QStringLiteral("pert graph background color"), TColor(0xEEEEEE)));
    t.setCriticalPathColor(ds.readColor(id, QStringLiteral("critical path color"), TColor(0xFF00FF)));
    t.setWeekendBrightenColor(ds.readColor(id, QStringLiteral("weekend brighten color"), TColor(0x404040)));
}

} // namespace

void TPMXGanttTable::loadDefaults()
{
    // A medium without keys answers each read with its default, so the defaults stand in one
    // place, readLook, for this method and for doLoad.
    TPMXDummyMedia empty(QString{});
    readLook(*this, QStringLiteral("table"), empty);
}

void TPMXGanttTable::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    const QString id = getUID();
    ds.setStrProperty(objID, QStringLiteral("table"), id);
    ds.setStrProperty(id, QStringLiteral("TypeID"), TPMXGanttTablePersistence::typeId());
    ds.setIntProperty(id, QStringLiteral("column width"), FColWidth);
    ds.setIntProperty(id, QStringLiteral("pert grid size x"), FPertGridSize.X);
    ds.setIntProperty(id, QStringLiteral("pert grid size y"), FPertGridSize.Y);
    ds.setStrProperty(id, QStringLiteral("grid color"), ColorToString(FGridColor));
    ds.setStrProperty(id, QStringLiteral("base color"), ColorToString(FBaseColor));
    ds.setColorProperty(id, QStringLiteral("grid anchor color"), FGridAnchorColor);
    ds.setIntProperty(id, QStringLiteral("default row height"), FDefaultRowHeight);
    ds.setIntProperty(id, QStringLiteral("focused bar frame thickness"), FFocusedFrameThickness);
    ds.setColorProperty(id, QStringLiteral("pert graph background color"), FPertGraphBackGroundColor);
    ds.setColorProperty(id, QStringLiteral("critical path color"), FCriticalPathColor);
    ds.setColorProperty(id, QStringLiteral("weekend brighten color"), FWeekendBrightenColor);
    factory.saveObjectList(id, QStringLiteral("rows"), ds, FRows);
    factory.saveObjectList(id, QStringLiteral("rowszorder"), ds, FRowsZOrder);
    // saveObjectList takes a list of base objects, so the typed connection pointers are converted
    // into a temporary list that keeps their order.
    TPMXObjectList conns;
    conns.reserve(FPertBarConnections.size());
    for (TPMXBarConnection *c : FPertBarConnections)
        conns.push_back(asObject(c));
    factory.saveObjectList(id, QStringLiteral("pertconnections"), ds, conns);
    // The settings key is written only when settings exist, and the settings then save their own
    // section under their own id.
    if (FDefaultPertBarSettings) {
        const QString sid = FDefaultPertBarSettings->getUID();
        ds.setStrProperty(id, QStringLiteral("default pert settings"), sid);
        FDefaultPertBarSettings->doSave(sid, ds, factory);
    }
}

PMX_DEFINE_PERSISTENCE(TPMXGanttTablePersistence)

std::unique_ptr<TPMXGanttObject> TPMXGanttTablePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                   TPMXEntityFactory &factory)
{
    auto table = std::make_unique<TPMXGanttTable>();
    TPMXGanttTable &t = *table;
    // Row i goes with tree row i: a row that does not load leaves an empty
    // row in its place, so that the rows below it stay beside their tasks.
    std::vector<TPMXGanttRow *> blanks;
    for (TPMXGanttRow *r : factory.loadOwnedObjectListAs<TPMXGanttRow>(objID, QStringLiteral("rows"), ds, table.get(),
                                                                       TPMXEntityFactory::Places::LeftOut,
                                                                       &t.FLeftOutRows)) {
        if (!r) {
            r = t.MakeBlankRow();
            // Remembered because the default row height has not been read yet: a blank row made
            // now takes the new table's height of 0.
            blanks.push_back(r);
        }
        r->setParent(table.get());
        t.FRows.push_back(r);
    }
    // The rows were put into the list directly, so their order numbers and the PERT node places
    // have to be brought in line by hand.
    t.renumberRows();
    t.pertNodesChanged();
    readLook(t, objID, ds);
    // The stored default height is known now, 35 when the key is absent, and replaces the 0 the
    // blank rows were made with.
    for (TPMXGanttRow *r : blanks)
        r->setHeight(t.FDefaultRowHeight);
    // A row named twice in the z-order keeps its first place: A, B, A loads as A, B. Names that
    // give no row are dropped, as the z-order does not have to match the tree row by row.
    std::unordered_set<const TPMXGanttRow *> inZOrder;
    for (TPMXGanttRow *r :
         factory.loadObjectListAs<TPMXGanttRow>(objID, QStringLiteral("rowszorder"), ds, table.get()))
        if (r && inZOrder.insert(r).second)
            t.FRowsZOrder.push_back(r);
    for (TPMXBarConnection *c :
         factory.loadOwnedObjectListAs<TPMXBarConnection>(objID, QStringLiteral("pertconnections"), ds, table.get()))
        if (c)
            t.FPertBarConnections.push_back(c);
    t.FDefaultPertBarSettings = loadChild(QStringLiteral("default pert settings"), ds, factory, table.get());
    // Linking comes after both the rows with their nodes and the connections are in place.
    t.linkPertBars();
    t.rowsChanged();
    return table;
}

// ---- bars and refreshes --------------------------------------------------------

TPMXGanttBar *TPMXGanttTable::barInRange(TDateTime startDate, TDateTime endDate, int row, TPMXGanttBar *exclude,
                                         bool AFromAcceptOutline)
{
    (void)AFromAcceptOutline;
    // Every other bar answers false: asking only these, in the walk's order,
    // gives the walk's answer (and writes its log lines).
    if (!FClaimingKnown) {
        // The list is filled in row order and then bar order, which the merge below relies on.
        FClaimingBars.clear();
        for (std::size_t i = 0; i < FRows.size(); ++i) {
            // A row whose order differs from its index has all its bars listed, even those that
            // overlap only in their own row. With order 5 at place 3, they are kept under place 3,
            // where a walk would meet them.
            const bool placed = FRows[i]->order() == int(i);
            for (TPMXGanttBar *b : FRows[i]->BarList())
                if (!placed || !b->overlapsOwnRowOnly())
                    FClaimingBars.emplace_back(int(i), b);
        }
        FClaimingKnown = true;
    }
    auto ask = [&](TPMXGanttBar *b) {
        return b != exclude && !pmxIsShadowBar(b) && b->overlap(startDate, endDate, row, exclude);
    };
    // The row at place `row`, when its order is its place: all its bars
    // where the walk meets them.
    TPMXGanttRow *own = row >= 0 && std::size_t(row) < FRows.size() && FRows[std::size_t(row)]->order() == row
                            ? FRows[std::size_t(row)]
                            : nullptr;
    // Without a usable own row there is nothing to merge in, so that step counts as done from the
    // start.
    bool ownAsked = !own;
    for (const auto &[place, b] : FClaimingBars) {
        // Merges the bars of the asked row in at their place, so that the first hit is the one a
        // full walk would find. For row 4 and listed places 1, 4 and 7, the order is the bar at 1,
        // every bar of row 4, then the bar at 7.
        if (!ownAsked && place >= row) {
            ownAsked = true;
            for (TPMXGanttBar *o : own->BarList())
                if (ask(o))
                    return o;
        }
        // Bars listed for the asked row were already asked with the rest of that row.
        if (own && place == row)
            continue;
        if (ask(b))
            return b;
    }
    // Reached when no listed bar lies at or below the asked row, for example with an empty list;
    // its own bars still have to be asked.
    if (!ownAsked)
        for (TPMXGanttBar *o : own->BarList())
            if (ask(o))
                return o;
    return nullptr;
}

void TPMXGanttTable::UpdateSummaryBars()
{
    // Groups stand above their members in tree order, so going upwards refreshes inner groups
    // before the outer ones that count them.
    for (int i = countRows() - 1; i >= 0; --i) {
        TPMXGanttRow *r = FRows[std::size_t(i)];
        // UpdateRange does not change any bar list.
        for (TPMXGanttBar *b : r->BarList())
            b->UpdateRange();
        if (auto *node = pmxPertNodeOf(r->pertNode()))
            node->UpdateRange();
    }
}

// Climbs from the row to the top of the tree: for row 7 in group 4 in group 0 it refreshes 7, 4
// and 0 and leaves other branches alone. The climb ends when the parent index falls outside the
// rows.
void TPMXGanttTable::UpdateSummaryBarsOf(int row)
{
    TPMXDocumentSetup *doc = document();
    IPMXTreeRows *tree = doc ? doc->treeRows() : nullptr;
    // A negative descendant count means that the tree does not know the row, so its parents cannot
    // be followed and the whole table is refreshed.
    if (!tree || row < 0 || row >= countRows() || tree->treeRowDescendants(row) < 0) {
        UpdateSummaryBars();
        return;
    }
    // Nearest first, as the whole refresh goes from the last row up: each
    // group's range then counts the groups inside it already refreshed.
    for (int r = row; r >= 0 && r < countRows(); r = tree->treeRowParent(r)) {
        TPMXGanttRow *gr = FRows[std::size_t(r)];
        for (TPMXGanttBar *b : gr->BarList())
            b->UpdateRange();
        if (auto *node = pmxPertNodeOf(gr->pertNode()))
            node->UpdateRange();
    }
}

void TPMXGanttTable::updateCriticalPath()
{
    if (!FUpdateCriticalPath)
        return;
    // This full run also covers a calculation that was due, so a later settleCriticalPath finds
    // nothing to do.
    FCriticalPathPending = false;
    criticalPathCalculator().refreshCriticalPath();
}

// Made on first use and then kept, because refreshAfterChanges builds on what the previous run
// found.
TPMXCriticalPathCalculator &TPMXGanttTable::criticalPathCalculator()
{
    if (!FCriticalPath)
        FCriticalPath = std::make_unique<TPMXCriticalPathCalculator>(this);
    return *FCriticalPath;
}

void TPMXGanttTable::invalidateCriticalPath()
{
    if (FUpdateCriticalPath)
        FCriticalPathPending = true;
}

void TPMXGanttTable::invalidateCriticalPath(TPMXGanttBar *changed)
{
    if (!FUpdateCriticalPath)
        return;
    FCriticalPathPending = true;
    if (changed) {
        // A bar outside any row does not derive its duration here; the calculation is marked as
        // due all the same.
        if (changed->parentRow())
            changed->deriveEffectiveDuration();
        return;
    }
    for (TPMXGanttRow *r : FRows)
        for (TPMXGanttBar *b : r->BarList())
            b->deriveEffectiveDuration();
    // Every bar has just derived its duration, so none waits and the list can name the waiting
    // bars again. The single-bar path above must not do this, since it has not looked at the
    // others.
    FWaitingTaskBars.clear();
    FAllMayWait = false;
}

void TPMXGanttTable::taskBarUnderived(TPMXGanttBar *bar)
{
    // Enough for the changes between two refreshes.
    constexpr std::size_t kKept = 4096;
    if (FAllMayWait)
        return;
    // A null bar or a full list ends the bookkeeping: the 4097th report drops the 4096 kept bars
    // and declares that any bar may wait. Later reports then return at once, until
    // invalidateCriticalPath(nullptr) derives them all.
    if (!bar || FWaitingTaskBars.size() >= kKept) {
        FWaitingTaskBars.clear();
        FAllMayWait = true;
        return;
    }
    FWaitingTaskBars.push_back(bar);
}

bool TPMXGanttTable::takeWaitingTaskBars(std::vector<TPMXGanttBar *> &bars)
{
    // On false, `bars` is left as it was and the caller has to treat every bar as waiting.
    if (FAllMayWait)
        return false;
    bars.insert(bars.end(), FWaitingTaskBars.begin(), FWaitingTaskBars.end());
    FWaitingTaskBars.clear();
    return true;
}

void TPMXGanttTable::settleCriticalPath()
{
    if (!FCriticalPathPending)
        return;
    // Cleared first: the calculation reads the results it writes.
    FCriticalPathPending = false;
    criticalPathCalculator().refreshAfterChanges();
    // PERT nodes show their task bars' times: from the last row up, as
    // UpdateSummaryBars after a calculation. Most plans have none, which
    // one walk of the rows tells until a row or node changes.
    if (FAnyPertNode == 0)
        return;
    // This walk refreshes the nodes and also finds out whether there are any. FAnyPertNode is -1
    // while that is unknown, and 0 lets later calls skip the walk.
    bool any = false;
    for (int i = countRows() - 1; i >= 0; --i)
        if (auto *node = pmxPertNodeOf(FRows[std::size_t(i)]->pertNode())) {
            any = true;
            node->UpdateRange();
        }
    FAnyPertNode = any ? 1 : 0;
}

void TPMXGanttTable::RecalculateEffective()
{
    for (TPMXGanttRow *r : FRows)
        r->RecalculateEffective();
}

bool TPMXGanttTable::barsRange(TDateTime &start, TDateTime &end) const
{
    // A flag marks the first range, since 0 is a real date and earlier dates are negative. A
    // single row from -5 to -2 gives exactly that; comparing against a starting 0 would wrongly
    // give an end of 0.
    bool found = false;
    for (TPMXGanttRow *r : FRows) {
        TDateTime s = 0.0, e = 0.0;
        if (!r->barsRange(s, e))
            continue;
        if (!found || s < start)
            start = s;
        if (!found || e > end)
            end = e;
        found = true;
    }
    return found;
}

// The answer 0 can mean no dated bars or the date 0 itself; barsRange tells the two apart.
TDateTime TPMXGanttTable::CalculateStartDate() const
{
    TDateTime s = 0.0, e = 0.0;
    return barsRange(s, e) ? s : 0.0;
}

TDateTime TPMXGanttTable::CalculateEndDate() const
{
    TDateTime s = 0.0, e = 0.0;
    return barsRange(s, e) ? e : 0.0;
}

// ---- focused bar ---------------------------------------------------------------

TPMXGanttBar *TPMXGanttTable::getFocusedBar()
{
    // The focus is kept as a row index and a bar index, not as a pointer. When either no longer
    // fits its list, the focus is dropped here rather than read out of range.
    if (FFocusedBarRow >= 0 && FFocusedBarRow < countRows()) {
        TPMXGanttRow *r = FRows[std::size_t(FFocusedBarRow)];
        if (FFocusedBar >= 0 && FFocusedBar < r->GetBarCount())
            return r->GetBarInRow(FFocusedBar);
    }
    FFocusedBarRow = -1;
    FFocusedBar = -1;
    return nullptr;
}

void TPMXGanttTable::setFocusedBar(TPMXGanttBar *bar)
{
    // Clearing comes first, so that the old bar loses its flag before the new one gets it, and a
    // null bar simply removes the focus.
    unFocusBar();
    if (!bar)
        return;
    TPMXGanttRow *r = bar->parentRow();
    PMX_TABLE_ASSERT(r != nullptr, "pmxGanttTable");
    // The row's order is normally its index, which avoids a search. It is checked against the
    // list, because a stale order would put the focus on another row; the slower search gives -1
    // for a row the table does not hold.
    int idx = r->order();
    if (idx < 0 || idx >= countRows() || FRows[std::size_t(idx)] != r) {
        auto it = std::find(FRows.begin(), FRows.end(), r);
        idx = it == FRows.end() ? -1 : int(it - FRows.begin());
    }
    FFocusedBarRow = idx;
    FFocusedBar = r->indexOf(bar);
    bar->setFocused(true);
}

void TPMXGanttTable::unFocusBar()
{
    if (TPMXGanttBar *b = getFocusedBar())
        b->setFocused(false);
    // The stored indices may no longer name the bar that carries the flag, for instance after rows
    // moved, so the flag is cleared on every bar of the table.
    for (TPMXGanttRow *r : FRows)
        for (TPMXGanttBar *b : r->BarList())
            b->setFocused(false);
    FFocusedBarRow = -1;
    FFocusedBar = -1;
}

// ---- IPMXRowBlockedDays ---------------------------------------------------------------

bool TPMXGanttTable::isRowBlocked(int row, TDateTime date) const
{
    // Rows outside the table count as not blocked, so a caller can ask about any index without
    // checking it first.
    if (row < 0 || row >= countRows())
        return false;
    return FRows[std::size_t(row)]->IsBlocked(date);
}

bool TPMXGanttTable::rowHasBlockedDays(int row) const
{
    // Follows the same rule as isRowBlocked, so that both give matching answers for an index
    // outside the rows.
    if (row < 0 || row >= countRows())
        return false;
    return FRows[std::size_t(row)]->hasBlockedDates();
}
