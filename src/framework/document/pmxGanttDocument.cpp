/*
 * Ties the parts of a Gantt plan together: it works out where they lie, keeps the connections
 * between bars, draws and hit-tests the whole in two views, and saves and loads it. The connection
 * list is the authority on order; FByBar (connections by bar) and FConnectionIndex (used for
 * drawing and locating) are derived from it and are updated or dropped at each change. Edits end
 * in connectionsChanged, which also makes the critical path due again. Loading fills the fields
 * directly instead, in an order where later steps rely on earlier ones, and does the plan-wide
 * calculations once at the end.
 */
#include "pmxGanttDocument.h"

#include "pmxConnectionSettings.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLegend.h"
#include "pmxProgressBarSettings.h"
#include "pmxTaskBar.h"
#include "pmxTextualHaloSettings.h"
#include "pmxTimeScale.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxVisualContext.h"

#include <algorithm>
#include <cstdlib>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

using namespace tarveno;

namespace {

TPMXGanttRow *rowOf(TPMXGanttBar *bar)
{
    return bar ? bar->parentRow() : nullptr;
}

// The plan-wide settings in the order the document reads and writes them:
// the key in the document's section, and what it keeps under the key (a
// stored plan may name any kind for the untyped ones).
struct SharedSettingsRow {
    TPMXSharedSettings kind;
    const char *key;
    bool (*keeps)(TPMXGanttObject *);
};

// Turns a dynamic_cast into a plain function whose address the constexpr table can hold. A null
// element answers false.
template <class T>
bool isA(TPMXGanttObject *element)
{
    return dynamic_cast<T *>(element) != nullptr;
}

bool anyKind(TPMXGanttObject *)
{
    return true;
}

constexpr SharedSettingsRow kSharedSettingsRows[] = {
    {TPMXSharedSettings::TaskBar, "task bar settings", &isA<TPMXTaskBarSettings>},
    {TPMXSharedSettings::ImageBar, "image bar settings", &anyKind},
    {TPMXSharedSettings::TextBar, "text bar settings", &anyKind},
    {TPMXSharedSettings::TextHalo, "textual halo settings", &isA<TPMXTextHaloSettings>},
    {TPMXSharedSettings::HintText, "hint text settings", &anyKind},
    {TPMXSharedSettings::ProgressBar, "progress bar settings", &isA<TPMXProgressBarSettings>},
    {TPMXSharedSettings::Connection, "connection settings", &isA<TPMXConnectionSettings>},
};
// setSharedSettings finds a row by the slot of its kind, so the rows must also stand in slot
// order; this checks their number alone.
static_assert(std::size(kSharedSettingsRows) == std::size_t(TPMXSharedSettings::Count));

// Stores the element's UID under `key` as a link, then lets the element write its own section
// under that UID. Without an element the key is not written.
void saveSettings(const QString &objID, const QString &key, TPMXGanttObject *s, IPMXMedia &ds,
                  TPMXEntityFactory &factory)
{
    if (!s)
        return;
    const QString id = s->getUID();
    ds.setStrProperty(objID, key, id);
    s->doSave(id, ds, factory);
}

} // namespace

// Each bar's connections in list order: appended as the list appends,
// taken out as the list takes out, so the order stays the list's.
struct TPMXGanttDocument::TBarConnections {
    // Most bars have a few connections: kept in place, without an allocation.
    using TList = boost::container::small_vector<TPMXBarConnection *, 3>;
    // A bar without connections has no entry. connectionsOf hands out spans into these lists, and
    // since the map may move its values when it grows, and short lists keep their elements in
    // place, an added connection can invalidate a span of another bar too.
    boost::unordered_flat_map<const TPMXGanttBar *, TList> of;

    void add(TPMXBarConnection *c)
    {
        if (c->barFrom)
            of[c->barFrom].push_back(c);
        // A connection from a bar to itself is kept once, here and in remove.
        if (c->barTo && c->barTo != c->barFrom)
            of[c->barTo].push_back(c);
    }
    // Looks under the ends the connection has now, so they must be those it was added with;
    // connectionEndsChanged drops the whole cache when they change.
    void remove(TPMXBarConnection *c)
    {
        auto takeOut = [&](const TPMXGanttBar *bar) {
            auto it = of.find(bar);
            if (it == of.end())
                return;
            TList &list = it->second;
            if (auto at = std::find(list.begin(), list.end(), c); at != list.end())
                list.erase(at);
            // Keeps the rule that a bar without connections has no entry.
            if (list.empty())
                of.erase(it);
        };
        if (c->barFrom)
            takeOut(c->barFrom);
        if (c->barTo && c->barTo != c->barFrom)
            takeOut(c->barTo);
    }
};

PMX_PUBLISHED(TPMXGanttDocument, TPMXDocumentSetup)

IPMXTreeRows *TPMXGanttDocument::treeRows()
{
    return FTree;
}

std::unique_ptr<TPMXRowOrder> TPMXGanttDocument::rowOrder()
{
    return FTree ? FTree->rowOrder() : nullptr;
}

void TPMXGanttDocument::updateTreeRows()
{
    if (FTree)
        FTree->updateRows();
}

// ---------------------------------------------------------------------------
TPMXGanttDocument::TPMXGanttDocument()
    : FRuntime(std::make_unique<TPMXObjectStore>()), FConnectionIndex(std::make_unique<TPMXConnectionIndex>()),
      FByBar(std::make_unique<TBarConnections>())
{
    // The index gets the address of the list's vector, which stays the same for the document's
    // life; the table follows in setTable or doLoad.
    FConnectionIndex->setConnections(&connections.list(), nullptr);
}

// Defined here because the unique_ptr to TBarConnections needs the complete type to delete it.
TPMXGanttDocument::~TPMXGanttDocument() = default;

// Sums the heights of the scales before `Scale`. One that is not in the list gets the height of
// them all.
int TPMXGanttDocument::scaleStartY(const TPMXGanttObject *Scale)
{
    int y = 0;
    for (TPMXTimeScale *s : FScales) {
        if (s == Scale)
            break;
        y += s ? s->getHeight() : 0;
    }
    return y;
}

// Below the chart the scales stand in reverse order, the last one next to the rows. With heights
// 20, 30 and 40 the first starts 70 below the last row and the third directly under it. A scale
// not in the list gets the bottom of the rows.
int TPMXGanttDocument::scaleStartUnderY(const TPMXGanttObject *Scale)
{
    int y = Ftable ? Ftable->getRowStartY(Ftable->countRows()) : GetTableStartY();
    auto it = std::find(FScales.begin(), FScales.end(), Scale);
    if (it != FScales.end())
        for (++it; it != FScales.end(); ++it)
            y += *it ? (*it)->getHeight() : 0;
    return y;
}

// The column does not matter: the chart begins where the tree ends.
int TPMXGanttDocument::getColStartX(int)
{
    return FTree ? FTree->width() : 0;
}

int TPMXGanttDocument::getTreeCellWidth(int index)
{
    return FTree ? FTree->getCellWidth(index) : 0;
}

int TPMXGanttDocument::getVerticalResizePaneSize()
{
    return FTree && FTree->rowsResizePane() ? FTree->rowsResizePane()->size() : 0;
}

int TPMXGanttDocument::getTreeWidth()
{
    return FTree ? FTree->width() : 0;
}

int TPMXGanttDocument::getTreeActualWidth()
{
    return FTree ? FTree->actualWidth() : 0;
}

void TPMXGanttDocument::setTreeStartX(int start)
{
    // A start that would leave 10 or less of the tree in view, not counting the resize pane, is
    // ignored and the old one stays. With an actual width of 300 and a pane of 5, -284 is taken
    // (11 left) and -285 is not.
    if (start + getTreeActualWidth() - getVerticalResizePaneSize() > 10)
        FTreeStartX = start;
}

// Moves the date back to the beginning of the calendar's current period, so the result depends on
// the time mode at the time of the call; without a calendar, or in a mode not listed, the date is
// kept as given.
void TPMXGanttDocument::setStartDate(const TDateTime &Value)
{
    if (!Fcalendar) {
        FStartDate = Value;
        return;
    }
    switch (Fcalendar->getTimeMode()) {
    case tmWeek: {
        // Monday 1 ... Sunday 7.
        const int iso = (DayOfWeek(Value) + 5) % 7 + 1;
        // A Wednesday has iso 3 and goes back two days; a Monday stays.
        FStartDate = Value - iso + 1;
        break;
    }
    case tmMonth: {
        int y, m, d;
        DecodeDate(Value, y, m, d);
        FStartDate = Value - d + 1;
        break;
    }
    case tmQuarter: {
        int y, m, d;
        DecodeDate(Value, y, m, d);
        // Integer division finds the quarter's first month: for August, (8 - 1) / 3 * 3 + 1 is 7,
        // July.
        FStartDate = EncodeDate(y, (m - 1) / 3 * 3 + 1, 1);
        break;
    }
    case tmYear: {
        int y, m, d;
        DecodeDate(Value, y, m, d);
        FStartDate = EncodeDate(y, 1, 1);
        break;
    }
    case tmDecade: {
        int y, m, d;
        DecodeDate(Value, y, m, d);
        // 2027 becomes 2020. Years 1 to 9 would give 0, so they are held at 1.
        FStartDate = EncodeDate(std::max(1, y / 10 * 10), 1, 1);
        break;
    }
    default:
        FStartDate = Value;
    }
}

// The table lies below the scales, so it starts at the sum of their heights.
int TPMXGanttDocument::GetTableStartY()
{
    int h = 0;
    for (TPMXTimeScale *s : FScales)
        h += s ? s->getHeight() : 0;
    return h;
}

TPMXLegend *TPMXGanttDocument::GetLegend() { return FLegend; }
TPMXGanttTable *TPMXGanttDocument::GetTable() { return Ftable; }
TPMXTreeGrid *TPMXGanttDocument::GetTree() { return FTree; }
TPMXDocumentCalendar *TPMXGanttDocument::getCalendar() { return Fcalendar; }
// The typed kinds keep only elements of their class (kSharedSettingsRows).
TPMXTaskBarSettings *TPMXGanttDocument::GetTaskBarSettings()
{
    return static_cast<TPMXTaskBarSettings *>(sharedSettings(TPMXSharedSettings::TaskBar));
}
TPMXTextHaloSettings *TPMXGanttDocument::GetTextHaloSettings()
{
    return static_cast<TPMXTextHaloSettings *>(sharedSettings(TPMXSharedSettings::TextHalo));
}
TPMXProgressBarSettings *TPMXGanttDocument::GetProgressBarSettings()
{
    return static_cast<TPMXProgressBarSettings *>(sharedSettings(TPMXSharedSettings::ProgressBar));
}
TPMXConnectionSettings *TPMXGanttDocument::GetConnectionSettings()
{
    return static_cast<TPMXConnectionSettings *>(sharedSettings(TPMXSharedSettings::Connection));
}
const IPMXRowBlockedDays *TPMXGanttDocument::rowBlockedDays() { return Ftable; }

namespace {
// Stores the pointer and makes the document the part's parent. The part it replaces is neither
// deleted nor given another parent, and null just empties the slot.
template <class T>
void adoptPart(TPMXGanttDocument *doc, T *&slot, T *value)
{
    slot = value;
    if (value)
        value->setParent(doc);
}
} // namespace

void TPMXGanttDocument::setTable(TPMXGanttTable *t)
{
    adoptPart(this, Ftable, t);
    // The index works with the table as well, so it has to be told of the new one.
    FConnectionIndex->setConnections(&connections.list(), Ftable);
}
void TPMXGanttDocument::setCalendar(TPMXDocumentCalendar *c) { adoptPart(this, Fcalendar, c); }
void TPMXGanttDocument::setTree(TPMXTreeGrid *t) { adoptPart(this, FTree, t); }
void TPMXGanttDocument::setLegend(TPMXLegend *l) { adoptPart(this, FLegend, l); }
void TPMXGanttDocument::setSharedSettings(TPMXSharedSettings kind, TPMXGanttObject *s)
{
    // The typed getters cast without a check, so an element of the wrong class must not get into a
    // typed slot; doLoad applies the same test to stored plans.
    Q_ASSERT(!s || kSharedSettingsRows[slot(kind)].keeps(s));
    adoptPart(this, FSharedSettings[slot(kind)], s);
}
void TPMXGanttDocument::setTaskBarSettings(TPMXTaskBarSettings *s)
{
    setSharedSettings(TPMXSharedSettings::TaskBar, s);
}
void TPMXGanttDocument::setTextHaloSettings(TPMXTextHaloSettings *s)
{
    setSharedSettings(TPMXSharedSettings::TextHalo, s);
}
void TPMXGanttDocument::setProgressBarSettings(TPMXProgressBarSettings *s)
{
    setSharedSettings(TPMXSharedSettings::ProgressBar, s);
}
void TPMXGanttDocument::setConnectionSettings(TPMXConnectionSettings *s)
{
    setSharedSettings(TPMXSharedSettings::Connection, s);
}
void TPMXGanttDocument::setHintTextSettings(TPMXGanttObject *Value)
{
    // Unlike the other setters, this one leaves the element's parent alone. The slot may share the
    // text bar's element, as it does after a load that found no hint settings.
    FSharedSettings[slot(TPMXSharedSettings::HintText)] = Value;
}

void TPMXGanttDocument::UpdateTimeScales()
{
    // Without a calendar the scales are updated for tmNone.
    const TPMXTimeMode tm = Fcalendar ? Fcalendar->getTimeMode() : tmNone;
    for (TPMXTimeScale *s : FScales)
        if (s)
            s->Update(tm);
}

void TPMXGanttDocument::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXDocumentPersistence::typeId());
    ds.setRealProperty(objID, QStringLiteral("startDate"), FStartDate);
    ds.setRealProperty(objID, QStringLiteral("date range start"), FDateRangeStart);
    ds.setRealProperty(objID, QStringLiteral("date range end"), FDateRangeEnd);
    ds.setBoolProperty(objID, QStringLiteral("time scale under"), FTimeScaleUnder);
    // These write their own link into this section.
    if (Ftable)
        Ftable->doSave(objID, ds, factory);
    if (Fcalendar)
        Fcalendar->doSave(objID, ds, factory);
    if (FTree)
        FTree->doSave(objID, ds, factory);
    // When hints share the text bar's element, both keys are written with the same UID, so the
    // next load finds hint settings and does not need its fallback.
    for (const SharedSettingsRow &row : kSharedSettingsRows)
        saveSettings(objID, QLatin1String(row.key), FSharedSettings[slot(row.kind)], ds, factory);
    // list() closes the holes first, so the factory is handed no null entries for connections
    // taken out.
    factory.saveObjectList(objID, QStringLiteral("connections"), ds, connections.list());
    if (!FScales.empty())
        factory.saveObjectList(objID, QStringLiteral("time scales"), ds, FScales);
    // Stored so that a saved plan keeps its legend (the reader reads it).
    saveSettings(objID, QStringLiteral("legend"), FLegend, ds, factory);
}

// With scales under the chart the legend starts below those too, hence their total height is added
// once more.
int TPMXGanttDocument::legendStartY()
{
    int y = Ftable ? Ftable->getTableHeight() : GetTableStartY();
    if (FTimeScaleUnder)
        y += GetTableStartY();
    return y;
}

int TPMXGanttDocument::GetHeight()
{
    int h = legendStartY();
    // The legend adds to the height only when it is printed and placed under the chart; otherwise
    // the plan ends where the legend would start.
    if (FPrintLegend && FPrintLegendUnder && FLegend)
        h += FLegend->GetHeight();
    return h;
}

int TPMXGanttDocument::countRows()
{
    return Ftable ? Ftable->countRows() : 0;
}

TPMXBarConnection *TPMXGanttDocument::getConnection(int index) const
{
    return index < 0 ? nullptr : connections.at(std::size_t(index));
}

int TPMXGanttDocument::getConnectionIndex(const TPMXBarConnection *connection) const
{
    return connections.placeOf(connection);
}

const std::vector<TPMXBarConnection *> &TPMXGanttDocument::connectionList() const
{
    return connections.list();
}

bool TPMXGanttDocument::connectionsEndWith(std::span<TPMXBarConnection *const> tail) const
{
    return connections.endsWith(tail);
}

// The index was given the address of the list's vector, which holds nulls while there are holes.
// Going through this method instead of the field closes them before the index is used.
TPMXConnectionIndex &TPMXGanttDocument::connectionIndex()
{
    // The index reads the list whole.
    connections.list();
    return *FConnectionIndex;
}

// Builds the lists by bar anew if a change dropped them, in one pass over all connections, and
// answers from them until the next drop. A null bar or one without connections gets an empty span.
// The span is good until the connections change.
std::span<TPMXBarConnection *const> TPMXGanttDocument::connectionsOf(const TPMXGanttBar *bar) const
{
    if (!FByBar) {
        FByBar = std::make_unique<TBarConnections>();
        FByBar->of.reserve(connections.size());
        for (TPMXBarConnection *c : connections.list())
            FByBar->add(c);
    }
    auto it = bar ? FByBar->of.find(bar) : FByBar->of.end();
    if (it == FByBar->of.end())
        return {};
    return {it->second.data(), it->second.size()};
}

// To be called after an end of a connection changed. The old ends are no longer known here, so the
// entry cannot be moved from one bar to the other, and the whole cache goes; connectionsOf
// rebuilds it when next asked.
void TPMXGanttDocument::connectionEndsChanged(TPMXBarConnection *connection)
{
    // Only a listed connection (whose parent is the document) is kept by bar.
    if (connection && connection->getParent() == this)
        FByBar.reset();
}

// The last step of each edit of the list, after the list and FByBar are in their new state. doLoad
// appends without it and runs the calculations itself at the end.
void TPMXGanttDocument::connectionsChanged()
{
    ++FConnectionsRevision;
    FConnectionIndex->invalidate();
    if (Ftable)
        Ftable->invalidateCriticalPath();
}

void TPMXGanttDocument::addConnection(TPMXBarConnection *connection)
{
    insertConnection(countConnections(), connection);
}

void TPMXGanttDocument::insertConnection(int index, TPMXBarConnection *connection)
{
    if (!connection)
        return;
    // The parent marks the connection as listed: connectionEndsChanged goes by it, and
    // removeConnection clears it.
    connection->setParent(this);
    // An index outside the list appends. That adds the connection at the end of its bars' lists as
    // well, so FByBar can be kept, whereas an insert further up could belong anywhere in them.
    if (index < 0 || index >= countConnections()) {
        connections.append(connection);
        if (FByBar)
            FByBar->add(connection);
    } else {
        connections.insert(std::size_t(index), connection);
        // Each bar's connections are kept in list order.
        FByBar.reset();
    }
    if (Ftable) {
        // Its bars may not keep the distance it asks for.
        Ftable->changes().note(connection);
        // The linked bars take part in the calculation that is now due.
        Ftable->invalidateCriticalPath(connection->barFrom);
        Ftable->invalidateCriticalPath(connection->barTo);
    }
    connectionsChanged();
}

// Accepts nothing but another order of the same connections; otherwise it answers false with the
// list unchanged. The order already in place answers true without counting as a change.
bool TPMXGanttDocument::reorderConnections(const std::vector<TPMXBarConnection *> &order)
{
    const std::vector<TPMXBarConnection *> &listed = connections.list();
    if (order == listed)
        return true;
    // Sorted copies are compared, so repeats count too: A, A, B does not pass for A, B, B.
    std::vector<TPMXBarConnection *> wanted = order, now = listed;
    std::sort(wanted.begin(), wanted.end());
    std::sort(now.begin(), now.end());
    if (wanted != now)
        return false;
    connections.assign(order);
    // Each bar's connections are kept in list order.
    FByBar.reset();
    connectionsChanged();
    return true;
}

// Answers the place the connection had, which insertConnection takes to put it back there, or -1
// with nothing changed when it is not listed. The connection is not deleted.
int TPMXGanttDocument::removeConnection(TPMXBarConnection *connection)
{
    const int index = connections.remove(connection);
    if (index < 0)
        return -1;
    connection->setParent(nullptr);
    if (FByBar)
        FByBar->remove(connection);
    connectionsChanged();
    return index;
}

// Answers the first match in list order. A `connType` of -1 matches any type in either direction,
// 4 any type from `bar1` to `bar2`, and another value just that type in that direction.
TPMXBarConnection *TPMXGanttDocument::findConnection(TPMXGanttBar *bar1, TPMXGanttBar *bar2, int connType) const
{
    for (TPMXBarConnection *c : connections.list()) {
        if (!c)
            continue;
        if (connType == -1) {
            if ((c->barFrom == bar1 && c->barTo == bar2) || (c->barFrom == bar2 && c->barTo == bar1))
                return c;
        } else if (c->barFrom == bar1 && c->barTo == bar2 && (connType == 4 || c->connType == connType)) {
            return c;
        }
    }
    return nullptr;
}

// The direction counts: a connection from `rowEnd` to `rowStart` does not match. Both bars must be
// summarizable, so connections of other bars in the same rows are passed over.
TPMXBarConnection *TPMXGanttDocument::findRowsConnection(TPMXGanttRow *rowStart, TPMXGanttRow *rowEnd) const
{
    for (TPMXBarConnection *c : connections.list()) {
        if (!c || !c->barFrom || !c->barTo)
            continue;
        if (c->barFrom->isSummarizable() && c->barTo->isSummarizable() && rowOf(c->barFrom) == rowStart &&
            rowOf(c->barTo) == rowEnd)
            return c;
    }
    return nullptr;
}

TPMXTimeScale *TPMXGanttDocument::getTimeScale(int I) const
{
    if (I < 0 || I >= int(FScales.size()))
        return nullptr;
    return FScales[std::size_t(I)];
}

// An index outside the list is moved to its nearest end. A scale that has a parent keeps it, and
// null is stored as it is, which is why the loops over FScales test for it. All the scales are
// then updated to the calendar's mode.
void TPMXGanttDocument::InsertScale(int Index, TPMXTimeScale *TimeScale)
{
    Index = std::clamp(Index, 0, int(FScales.size()));
    if (TimeScale && !TimeScale->getParent())
        TimeScale->setParent(this);
    FScales.insert(FScales.begin() + Index, TimeScale);
    UpdateTimeScales();
}

// Takes the scale out of the list without deleting it or clearing its parent; an index outside the
// list does nothing.
void TPMXGanttDocument::DeleteScale(int Index)
{
    if (Index < 0 || Index >= int(FScales.size()))
        return;
    FScales.erase(FScales.begin() + Index);
}

// ---------------------------------------------------------------------------
TPMXDocumentDrawer::TPMXDocumentDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

// Paints the tree, the table, the connections and then the scales, so each lies over the ones
// before where they overlap. The tree is clipped to its own width.
bool TPMXDocumentDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXGanttDocument *doc = element();
    if (!doc)
        return true;
    ++doc->FDrawCount;
    const TRect visible = vc.getVisibleArea();
    if (TPMXTreeGrid *tree = doc->tree()) {
        TRect r = visible;
        r.Left = doc->getDocStartX();
        r.Right = doc->getDocStartX() + tree->width();
        vc.SetClipRect(r);
        if (TPMXDrawer *d = tree->getDrawer(vtGanttGraph))
            d->Draw(vc);
        vc.ResetClipRect();
    }
    TPMXGanttTable *table = doc->table();
    // This clip stays on until the scales are drawn, so that neither bars, connection lines nor
    // scales run into the tree. It is set only for a table with some width, and the reset at the
    // end goes by the same flag.
    const bool clipped = table && table->width() > 0;
    if (clipped) {
        TRect r = visible;
        r.Left = doc->getColStartX(0);
        vc.SetClipRect(r);
    }
    if (table)
        if (TPMXDrawer *d = table->getDrawer(vtGanttGraph))
            d->Draw(vc);
    if (doc->DrawConnections() && table) {
        // Handed over at each paint, so the index works with the current table; both calls also
        // close the list's holes before anything is drawn.
        doc->connectionIndex().setConnections(&doc->connectionList(), table);
        doc->connectionIndex().drawVisible(vc, doc->OnDrawConnection);
    }
    for (int i = 0; i < doc->getScalesCount(); ++i)
        if (TPMXTimeScale *s = doc->getTimeScale(i))
            if (TPMXDrawer *d = s->getDrawer(vtGanttGraph))
                d->Draw(vc);
    if (clipped)
        vc.ResetClipRect();
    return true;
}

// Asks the tree, then the table, then the connections, so a bar wins over a line that crosses it.
TPMXGanttObject *TPMXDocumentDrawer::locateObject(int x, int y)
{
    TPMXGanttDocument *doc = element();
    if (!doc)
        return nullptr;
    if (TPMXTreeGrid *tree = doc->tree())
        if (TPMXDrawer *d = tree->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    if (TPMXGanttTable *table = doc->table())
        if (TPMXDrawer *d = table->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    return doc->connectionIndex().locate(x, y);
}

TPMXDocumentPertDrawer::TPMXDocumentPertDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

// Draws the table before the tree, the other way round from the Gantt view, and leaves out
// connections and scales. The tree has the same drawer in both views.
bool TPMXDocumentPertDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXGanttDocument *doc = element();
    if (!doc)
        return true;
    ++doc->FDrawCount;
    const TRect visible = vc.getVisibleArea();
    if (TPMXGanttTable *table = doc->table()) {
        TRect r = visible;
        r.Left = doc->getColStartX(0);
        vc.SetClipRect(r);
        if (TPMXDrawer *d = table->getDrawer(vtPertGraph))
            d->Draw(vc);
        vc.ResetClipRect();
    }
    if (TPMXTreeGrid *tree = doc->tree()) {
        TRect r = visible;
        r.Left = doc->getDocStartX();
        r.Right = tree->width();
        vc.SetClipRect(r);
        if (TPMXDrawer *d = tree->getDrawer(vtGanttGraph))
            d->Draw(vc);
        vc.ResetClipRect();
    }
    return true;
}

TPMXGanttObject *TPMXDocumentPertDrawer::locateObject(int x, int y)
{
    TPMXGanttDocument *doc = element();
    if (!doc)
        return nullptr;
    if (TPMXTreeGrid *tree = doc->tree())
        if (TPMXDrawer *d = tree->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    if (TPMXGanttTable *table = doc->table())
        if (TPMXDrawer *d = table->getDrawer(vtPertGraph))
            return d->locateObject(x, y);
    return nullptr;
}

// ---------------------------------------------------------------------------
PMX_DEFINE_PERSISTENCE(TPMXDocumentPersistence)

namespace {

// Whether the bar lies in one of the table's rows: a connection that names
// a bar of a row that did not load builds that bar alone, in no row.
bool inTableRow(const TPMXGanttBar &bar, const TPMXGanttTable *table)
{
    const TPMXGanttRow *row = bar.parentRow();
    return row && table && row->order() >= 0 && row->order() < table->countRows() &&
           table->getRow(row->order()) == row;
}

} // namespace

namespace {

// Tree row i goes with chart row i, and the file keeps no other link
// between them: a chart row list whose entries were left out (a row listed
// again in another row's place) or that lists more or fewer rows than the
// tree holds would put every task below beside another task's bars. Where
// blank rows at the places left out make the counts agree, they fill them;
// either way a plan whose rows do not pair is not whole (unless the load
// said so already, for what made them disagree). True when rows were put in.
bool pairRowsWithTree(TPMXGanttDocument &doc, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    TPMXGanttTable *table = doc.table();
    if (!table)
        return false;
    const std::vector<int> leftOut = table->takeLeftOutRows();
    const qsizetype treeRows = doc.tree()->rowsCount(), chartRows = table->countRows();
    if (treeRows == chartRows)
        return false;
    // Read before noteUnpairedRows adds to what the factory knows, so it tells just what the load
    // had reported until now.
    const bool saidAlready = factory.missingReferenceCount() > 0 || factory.lostObjectCount() > 0;
    // With 10 tree rows, 8 chart rows and 2 places left out, blank rows make the counts agree.
    // With 3 places left out they would not, and nothing is put in.
    if (!leftOut.empty() && chartRows + qsizetype(leftOut.size()) == treeRows) {
        table->insertBlankRows(leftOut);
        ds.warn(table->getUID(), QStringLiteral("rows"),
                QStringLiteral("%1 of its places list a row that has a place already; they are left blank, so that "
                               "each task stays beside its own row, and the plan is not whole")
                    .arg(leftOut.size()));
        if (!saidAlready)
            factory.noteUnpairedRows(leftOut.front(), int(leftOut.size()));
        return true;
    }
    if (saidAlready)
        return false;
    ds.warn(table->getUID(), QStringLiteral("rows"),
            QStringLiteral("the chart lists %1 rows and the tree %2; the rows from %3 on are not paired with their "
                           "own, and the plan is not whole")
                .arg(chartRows)
                .arg(treeRows)
                .arg(std::min(chartRows, treeRows) + 1));
    // The note takes the first unpaired row counted from 0, the warning above counts from 1: with
    // 7 chart rows and 10 tree rows the warning says 8, and the note gets 7 and a count of 3.
    factory.noteUnpairedRows(int(std::min(chartRows, treeRows)), int(std::abs(treeRows - chartRows)));
    return false;
}

} // namespace

// The order matters: the table comes before the connections, which are checked against its rows,
// and the tree after it, so that the two can be paired. Critical path, summary bars and row
// geometry wait until blank rows have been put in, as those move the rows below them.
std::unique_ptr<TPMXGanttObject> TPMXDocumentPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                 TPMXEntityFactory &factory)
{
    auto owned = std::make_unique<TPMXGanttDocument>();
    TPMXGanttDocument *doc = owned.get();
    doc->setDrawer(std::make_unique<TPMXDocumentDrawer>(doc));
    doc->setDrawerPert(std::make_unique<TPMXDocumentPertDrawer>(doc));
    doc->DocumentSetup = doc;

    // Stored unchanged: the calendar is not loaded yet.
    doc->FStartDate = ds.readDate(objID, QStringLiteral("startDate"), Date());
    doc->FDateRangeStart = ds.readDate(objID, QStringLiteral("date range start"), 0.0);
    doc->FDateRangeEnd = ds.readDate(objID, QStringLiteral("date range end"), 0.0);
    doc->Ftable = loadChildAs<TPMXGanttTable>(QStringLiteral("table"), ds, factory, doc);
    doc->FConnectionIndex->setConnections(&doc->connections.list(), doc->Ftable);
    doc->Fcalendar = loadChildAs<TPMXDocumentCalendar>(QStringLiteral("calendar"), ds, factory, doc);
    for (TPMXTimeScale *s : factory.loadOwnedObjectListAs<TPMXTimeScale>(objID, QStringLiteral("time scales"), ds, doc))
        if (s)
            doc->FScales.push_back(s);
    for (const SharedSettingsRow &row : kSharedSettingsRows) {
        // An element of the wrong class is dropped, which leaves the slot null; the typed getters
        // rely on this for their casts.
        TPMXGanttObject *s = loadChild(QLatin1String(row.key), ds, factory, doc);
        doc->FSharedSettings[TPMXGanttDocument::slot(row.kind)] = s && row.keeps(s) ? s : nullptr;
    }
    doc->FTimeScaleUnder = ds.readBool(objID, QStringLiteral("time scale under"), false);
    // Hints without settings of their own show as text bars do.
    TPMXGanttObject *&hint = doc->FSharedSettings[TPMXGanttDocument::slot(TPMXSharedSettings::HintText)];
    // Has to follow the loop, which fills the text bar's slot. If that is null too, the hints stay
    // without settings.
    if (!hint)
        hint = doc->getTextBarSettings();
    for (TPMXBarConnection *c :
         factory.loadOwnedObjectListAs<TPMXBarConnection>(objID, QStringLiteral("connections"), ds, doc)) {
        if (!c)
            continue;
        // A bar that did not load takes its connections with it: with one
        // end they join nothing, and a change that meets them fails.
        if (!c->barFrom || !c->barTo) {
            ds.warn(c->getUID(), QString(), QStringLiteral("a bar of the connection did not load; not loaded"));
            continue;
        }
        if (!inTableRow(*c->barFrom, doc->Ftable) || !inTableRow(*c->barTo, doc->Ftable)) {
            ds.warn(c->getUID(), QString(), QStringLiteral("a bar of the connection is in no row; not loaded"));
            continue;
        }
        // Appended directly, not through insertConnection, so that a large plan does not
        // invalidate the critical path and the index once per connection.
        doc->connections.append(c);
        if (doc->FByBar)
            doc->FByBar->add(c);
    }
    doc->FTree = loadChildAs<TPMXTreeGrid>(QStringLiteral("tree"), ds, factory, doc);
    if (doc->FTree) {
        if (TPMXTreeNode *root = doc->FTree->RootNode())
            root->setVisible(true);
        // Done before the pairing, which compares the tree's row count with the chart's, and again
        // if that put blank rows into the chart.
        doc->FTree->updateRows();
        if (pairRowsWithTree(*doc, ds, factory))
            doc->FTree->updateRows();
    }
    doc->FLegend = loadChildAs<TPMXLegend>(QStringLiteral("legend"), ds, factory, doc);
    // From then on doSave writes this legend too, so a plan stored without one has it after its
    // next save.
    if (!doc->FLegend) {
        // Every plan has a legend, so that its users need not ask.
        doc->FLegend = doc->runtimeObjects().make<TPMXLegend>();
        doc->FLegend->setParent(doc);
    }
    // The file's read-ahead would otherwise stay beside the tables the
    // critical path builds, the top of a large plan's load.
    ds.readingPaused();
    if (doc->Ftable) {
        doc->Ftable->updateCriticalPath();
        doc->Ftable->UpdateSummaryBars();
    }
    // The scales were loaded after the calendar but not yet told its time mode.
    doc->UpdateTimeScales();
    // What the first paint of the plan looks up over all of it, worked out
    // in the load's own pass: the rows' places and the connections by row
    // (with a large plan, these cost the first frame more than drawing it).
    if (doc->Ftable) {
        doc->Ftable->prepareRowGeometry();
        // Called on the field directly: the load has only appended to the list, so there are no
        // holes to close first.
        doc->FConnectionIndex->prepare();
    }
    return owned;
}
