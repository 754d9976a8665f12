#include "pmxTableOperations.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "Prefetch.h"
#include "pmxBarConnection.h"
#include "pmxBarOperations.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxOperationSupport.h"
#include "pmxPertBar.h"
#include "pmxTaskBar.h"

using namespace tarveno;

using namespace pmxops;

// ===========================================================================
// Table row and PERT-connection operations

namespace {

// A PERT connection's ends and kind (a connection of type 1 runs both ways).
TPMXGanttBar *fromNode(TPMXBarConnection *c) { return c->getFromBar(); }
TPMXGanttBar *toNode(TPMXBarConnection *c) { return c->getToBar(); }
bool twoWay(TPMXBarConnection *c) { return c->getConnType() != 0; }
void setEnds(TPMXBarConnection *c, TPMXGanttBar *from, TPMXGanttBar *to)
{
    c->setFromBar(from);
    c->setToBar(to);
}

// The document an operation works on: its own, else the element's.
TPMXGanttDocument *planDocument(TPMXDocumentSetup *Document, TPMXGanttObject *element)
{
    if (TPMXGanttDocument *doc = ganttDocumentOf(Document))
        return doc;
    return ganttDocumentOf(element);
}

TPMXGanttRow *rowOf(TPMXGanttBar *bar)
{
    return bar ? bar->parentRow() : nullptr;
}

TPMXGanttRow *nodeRow(TPMXGanttBar *node)
{
    return node ? node->parentRow() : nullptr;
}

bool isPlaceholderNode(const TPMXGanttBar *node)
{
    return pmxIsOfClassNamed(node, "TPMXFakePertBar");
}

// Deletes the task connections from row `from` to row `to` one by one into
// `group`; stops at the first deletion that is refused.
void deleteRowsConnections(TPMXDocumentSetup *Document, TPMXGanttDocument *doc, TPMXGanttRow *from, TPMXGanttRow *to,
                           TPMXMultipleOperations &group)
{
    while (TPMXBarConnection *c = doc->findRowsConnection(from, to)) {
        auto op = std::make_unique<TPMXConnectionDeleteOperation>(Document, c);
        if (!op->perform())
            return;
        group.addOperation(std::move(op));
        // A connection that stays listed would be found for ever.
        if (doc->getConnectionIndex(c) >= 0)
            return;
    }
}


} // namespace

// ---------------------------------------------------------------------------
TPMXGanttRowOperation::TPMXGanttRowOperation(TPMXDocumentSetup *Document, TPMXGanttRow *Row, int Index)
    : Document(Document), Row(Row), Index(Index)
{
}

TPMXGanttTable *TPMXGanttRowOperation::table() const
{
    if (tableOf(Document))
        return tableOf(Document);
    return Row ? Row->table() : nullptr;
}

bool TPMXGanttRowOperation::InsertRow()
{
    TPMXGanttTable *t = table();
    if (!t || !Row || Index < 0 || Index > t->countRows())
        return false;
    Row->setHeight(t->defaultRowheight());
    t->InsertRow(Index, Row);
    pmxEventsOf(Document).rowInsert(Row);
    return true;
}

bool TPMXGanttRowOperation::DeleteRow()
{
    TPMXGanttTable *t = table();
    if (!t || Index < 0 || Index >= t->countRows())
        return false;
    t->takeRow(Index);
    pmxEventsOf(Document).rowDelete(Row);
    return true;
}

// ---------------------------------------------------------------------------
TPMXGanttRowInsertOperation::TPMXGanttRowInsertOperation(TPMXDocumentSetup *Document, int Index, TPMXGanttRow *Row)
    : TPMXOperation(Document), RowOp(std::make_unique<TPMXGanttRowOperation>(Document, Row, Index))
{
}

TPMXGanttRowInsertOperation::TPMXGanttRowInsertOperation(TPMXDocumentSetup *Document, TPMXGanttRow *Row, int Index)
    : TPMXGanttRowInsertOperation(Document, Index, Row)
{
}

TPMXGanttRowInsertOperation::~TPMXGanttRowInsertOperation() = default;

bool TPMXGanttRowInsertOperation::perform()
{
    return RowOp->InsertRow();
}

bool TPMXGanttRowInsertOperation::undo()
{
    return RowOp->DeleteRow();
}

// ---------------------------------------------------------------------------
TPMXGanttRowRemoveOperation::TPMXGanttRowRemoveOperation(TPMXDocumentSetup *Document, int Index)
    : TPMXOperation(Document)
{
    TPMXGanttTable *t = tableOf(Document);
    if (t && Index >= 0 && Index < t->countRows())
        RowOp = std::make_unique<TPMXGanttRowOperation>(Document, t->getRow(Index), Index);
}

TPMXGanttRowRemoveOperation::~TPMXGanttRowRemoveOperation() = default;

bool TPMXGanttRowRemoveOperation::perform()
{
    return RowOp && RowOp->DeleteRow();
}

bool TPMXGanttRowRemoveOperation::undo()
{
    return RowOp && RowOp->InsertRow();
}

// ---------------------------------------------------------------------------
TPMXGanttRowClearOperation::TPMXGanttRowClearOperation(TPMXDocumentSetup *Document, int Index)
    : TPMXMultipleOperations(Document)
{
    TPMXGanttTable *t = tableOf(Document);
    if (!t || Index < 0 || Index >= t->countRows()) {
        Disable();
        return;
    }
    TPMXGanttRow *row = t->getRow(Index);
    // A group row keeps its summary bar (and so everything else).
    for (TPMXGanttBar *b : row->BarList())
        if (pmxIsSummaryBar(b))
            return;
    // A copy: the list is read at construction, the bars leave it later.
    const std::vector<TPMXGanttBar *> bars = row->BarList();
    for (TPMXGanttBar *b : bars)
        addOperation(std::make_unique<TPMXBarDeleteOperation>(Document, b));
}

// ---------------------------------------------------------------------------
TPMXGanttRowsDeleteOperation::TPMXGanttRowsDeleteOperation(TPMXDocumentSetup *Document, int StartRow, int EndRow)
    : TPMXMultipleOperations(Document)
{
    for (int r = EndRow; r >= StartRow; --r) {
        addOperation(std::make_unique<TPMXGanttRowClearOperation>(Document, r));
        addOperation(std::make_unique<TPMXGanttRowRemoveOperation>(Document, r));
    }
}

// ---------------------------------------------------------------------------
std::unique_ptr<TPMXOperation> TPMXPertConnectionOperation::add(TPMXDocumentSetup *Document, TPMXBarConnection *connection)
{
    if (!connection || !connection->barFrom || !connection->barTo)
        return nullptr;
    TPMXGanttTable *table = tableFor(Document, connection);
    PMX_TABLE_ASSERT(table, "pmxGanttTable");
    table->addPertConnection(connection);
    if (isPlaceholderNode(connection->barTo))
        return nullptr;
    TPMXGanttDocument *doc = planDocument(Document, connection);
    TPMXGanttRow *fromRow = nodeRow(connection->barFrom);
    TPMXGanttRow *toRow = nodeRow(connection->barTo);
    PMX_TABLE_ASSERT(doc && fromRow && toRow, "pmxGanttTable");
    if (doc->findRowsConnection(fromRow, toRow))
        return nullptr;
    TPMXGanttBar *bar1 = fromRow->findLastSummarizable();
    TPMXGanttBar *bar2 = toRow->findFirstSummarizable();
    if (!bar1 || !bar2 || doc->findConnection(bar1, bar2, pmxConnFS))
        return nullptr;
    if (!bar1->acceptConnections() || !bar2->acceptConnections())
        return nullptr;
    // The link made by an earlier perform again (so a redo saves as the
    // perform did), while it joins the same bars.
    if (!FLink || FLink->barFrom != bar1 || FLink->barTo != bar2 || FLink->getConnType() != pmxConnFS)
        FLink = doc->runtimeObjects().make<TPMXBarConnection>(bar1, bar2, pmxConnFS, doc);
    TPMXBarConnection *link = FLink;
    auto group = std::make_unique<TPMXMultipleOperations>(Document);
    group->addOperation(std::make_unique<TPMXConnectionAddOperation>(Document, link));
    // A refused addition changed nothing: there is nothing to undo later.
    if (!group->perform())
        return nullptr;
    return group;
}

std::unique_ptr<TPMXOperation> TPMXPertConnectionOperation::Delete(TPMXDocumentSetup *Document, TPMXBarConnection *connection)
{
    if (!connection)
        return nullptr;
    TPMXGanttTable *table = tableFor(Document, connection);
    PMX_TABLE_ASSERT(table, "pmxGanttTable");
    table->removePertConnection(connection);
    if (isPlaceholderNode(connection->barTo))
        return nullptr;
    TPMXGanttDocument *doc = planDocument(Document, connection);
    TPMXGanttRow *fromRow = nodeRow(connection->barFrom);
    TPMXGanttRow *toRow = nodeRow(connection->barTo);
    auto group = std::make_unique<TPMXMultipleOperations>(Document);
    if (!doc || !fromRow || !toRow)
        return group;
    deleteRowsConnections(Document, doc, fromRow, toRow, *group);
    if (connection->getConnType() != 0)
        deleteRowsConnections(Document, doc, toRow, fromRow, *group);
    return group;
}

// ---------------------------------------------------------------------------
TPMXPertConnectionAddOperation::TPMXPertConnectionAddOperation(TPMXDocumentSetup *Document,
                                                               TPMXBarConnection *connection)
    : TPMXOperation(Document), connection(connection), PertOp(std::make_unique<TPMXPertConnectionOperation>())
{
}

TPMXPertConnectionAddOperation::~TPMXPertConnectionAddOperation() = default;

bool TPMXPertConnectionAddOperation::perform()
{
    FChange = TPMXPertListChange{};
    TPMXGanttTable *t = connection ? tableFor(FDocument, connection) : nullptr;
    if (t && connection && connection->barFrom && connection->barTo) {
        TPMXBarConnection *same = nullptr;
        TPMXBarConnection *reverse = nullptr;
        for (TPMXBarConnection *e : t->pertConnectionList()) {
            if (!same && fromNode(e) == fromNode(connection) && toNode(e) == toNode(connection))
                same = e;
            if (!reverse && fromNode(e) == toNode(connection) && toNode(e) == fromNode(connection))
                reverse = e;
        }
        if (!same && reverse)
            FChange = TPMXPertListChange{reverse, false, false, fromNode(reverse), toNode(reverse),
                                         reverse->getConnType()};
        else if (!same)
            FChange = TPMXPertListChange{connection, true, false, nullptr, nullptr, 0};
    }
    result = PertOp->add(FDocument, connection);
    return true;
}

bool TPMXPertConnectionAddOperation::undo()
{
    if (result)
        result->undo();
    TPMXGanttTable *t = connection ? tableFor(FDocument, connection) : nullptr;
    if (t && FChange.added) {
        t->removePertConnection(connection);
    } else if (FChange.entry) {
        setEnds(FChange.entry, FChange.from, FChange.to);
        FChange.entry->setConnType(FChange.type);
    }
    return true;
}

TPMXPertConnectionDeleteOperation::TPMXPertConnectionDeleteOperation(TPMXDocumentSetup *Document,
                                                                     TPMXBarConnection *connection)
    : TPMXOperation(Document), connection(connection), PertOp(std::make_unique<TPMXPertConnectionOperation>())
{
}

TPMXPertConnectionDeleteOperation::~TPMXPertConnectionDeleteOperation() = default;

bool TPMXPertConnectionDeleteOperation::perform()
{
    FChange = TPMXPertListChange{};
    TPMXGanttTable *t = connection ? tableFor(FDocument, connection) : nullptr;
    if (t && connection) {
        const std::vector<TPMXBarConnection *> &list = t->pertConnectionList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            TPMXBarConnection *e = list[i];
            if (!t->contains(e, connection))
                continue;
            const bool sameWay = fromNode(e) == fromNode(connection) && toNode(e) == toNode(connection);
            const bool erased = sameWay ? (!twoWay(e) || twoWay(connection)) : twoWay(connection);
            FChange = TPMXPertListChange{e, false, erased, fromNode(e), toNode(e), e->getConnType(), int(i)};
            break;
        }
    }
    result = PertOp->Delete(FDocument, connection);
    return true;
}

bool TPMXPertConnectionDeleteOperation::undo()
{
    if (result)
        result->undo();
    TPMXGanttTable *t = connection ? tableFor(FDocument, connection) : nullptr;
    if (FChange.entry) {
        setEnds(FChange.entry, FChange.from, FChange.to);
        FChange.entry->setConnType(FChange.type);
        if (FChange.removed && t)
            t->addPertConnection(FChange.entry, FChange.index);
    }
    return true;
}

// ---------------------------------------------------------------------------
TPMXConnectionOperation::TPMXConnectionOperation(TPMXDocumentSetup *Document, TPMXBarConnection *link)
    : target(link), Document(Document)
{
}

TPMXGanttDocument *TPMXConnectionOperation::document() const
{
    return target ? ganttDocumentOf(target->document()) : nullptr;
}

bool TPMXConnectionOperation::AddConnection()
{
    TPMXGanttDocument *doc = document();
    if (!doc || !target->barTo || !target->barTo->acceptConnections())
        return false;
    IPMXDocumentEvents &events = pmxEventsOf(Document);
    if (connectionAddRefused(events, target))
        return false;
    // Back where this step's delete took it from, else appended.
    doc->insertConnection(std::exchange(FPlace, -1), target);
    events.afterConnectionAdd(target);
    return true;
}

bool TPMXConnectionOperation::DeleteConnection()
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return false;
    IPMXDocumentEvents &events = pmxEventsOf(Document);
    if (connectionDeleteRefused(events, target))
        return false;
    FPlace = doc->removeConnection(target);
    events.afterConnectionDelete(target);
    return true;
}

namespace {

// The rows of a connection between summarizable bars of two different rows
// (the only kind mirrored in the PERT view); false otherwise. Both rows must
// exist then.
bool mirroredRows(TPMXBarConnection *c, TPMXGanttRow *&from, TPMXGanttRow *&to)
{
    if (!c || !c->barTo || !c->barTo->isSummarizable())
        return false;
    from = rowOf(c->barFrom);
    to = rowOf(c->barTo);
    if (from == to)
        return false;
    PMX_TABLE_ASSERT(from && to, "pmxGanttDocument");
    return true;
}

// A PERT connection between the rows' nodes, held by the document: `made`
// again when it still joins them (a redo lists the connection its perform
// listed, so the plan saves as it did), else a new one, which `made` then
// names.
TPMXBarConnection *pertMirror(TPMXGanttDocument *doc, TPMXGanttRow *from, TPMXGanttRow *to, TPMXBarConnection *&made)
{
    if (!made || made->barFrom != from->pertNode() || made->barTo != to->pertNode() || made->getConnType() != 0)
        made = doc->runtimeObjects().make<TPMXBarConnection>(from->pertNode(), to->pertNode(), 0, doc);
    return made;
}

// The PERT view's side of a task connection between two rows: adds
// (TPMXPertConnectionAddOperation) or deletes (TPMXPertConnectionDeleteOperation)
// the connection between the rows' nodes, and answers the step for undo.
template <class TMirrorOperation>
std::unique_ptr<TPMXOperation> performMirror(TPMXDocumentSetup *Document, TPMXGanttDocument *doc, TPMXGanttRow *from,
                                             TPMXGanttRow *to, TPMXBarConnection *&made)
{
    auto op = std::make_unique<TMirrorOperation>(Document, pertMirror(doc, from, to, made));
    op->perform();
    return op;
}

} // namespace

TPMXConnectionAddOperation::TPMXConnectionAddOperation(TPMXDocumentSetup *Document, TPMXBarConnection *link)
    : TPMXOperation(Document), connection(link),
      ConnectionOp(std::make_unique<TPMXConnectionOperation>(Document, link))
{
}

TPMXConnectionAddOperation::~TPMXConnectionAddOperation() = default;

bool TPMXConnectionAddOperation::perform()
{
    pertConnectionOp.reset();
    TPMXGanttRow *from = nullptr, *to = nullptr;
    // Checked before the change, so that a broken plan changes nothing.
    const bool mirrored = mirroredRows(connection, from, to);
    if (!ConnectionOp->AddConnection())
        return false;
    if (!mirrored)
        return true;
    TPMXGanttDocument *doc = ganttDocumentOf(connection->document());
    TPMXGanttTable *table = doc ? doc->table() : nullptr;
    if (!table || table->findPertBarsConnection(from, to))
        return true;
    if (!from->pertNode() || !to->pertNode())
        return true;
    pertConnectionOp = performMirror<TPMXPertConnectionAddOperation>(FDocument, doc, from, to, FMirror);
    return true;
}

bool TPMXConnectionAddOperation::undo()
{
    const bool done = ConnectionOp->DeleteConnection();
    // The mirror goes only with the connection itself.
    if (done && pertConnectionOp)
        pertConnectionOp->undo();
    return done;
}

TPMXConnectionDeleteOperation::TPMXConnectionDeleteOperation(TPMXDocumentSetup *Document, TPMXBarConnection *link)
    : TPMXOperation(Document), connection(link),
      ConnectionOp(std::make_unique<TPMXConnectionOperation>(Document, link))
{
}

TPMXConnectionDeleteOperation::~TPMXConnectionDeleteOperation() = default;

bool TPMXConnectionDeleteOperation::perform()
{
    pertConnectionOp.reset();
    TPMXGanttRow *from = nullptr, *to = nullptr;
    const bool mirrored = mirroredRows(connection, from, to);
    TPMXGanttDocument *doc = connection ? ganttDocumentOf(connection->document()) : nullptr;
    if (!ConnectionOp->DeleteConnection())
        return false;
    if (!mirrored || !doc)
        return true;
    // The mirror first: most rows have none, and the walk over every
    // connection that findRowsConnection makes is the dearer question.
    TPMXGanttTable *table = doc->table();
    if (!table || !table->findPertBarsConnection(from, to))
        return true;
    if (doc->findRowsConnection(from, to))
        return true;
    pertConnectionOp = performMirror<TPMXPertConnectionDeleteOperation>(FDocument, doc, from, to, FMirror);
    return true;
}

bool TPMXConnectionDeleteOperation::undo()
{
    const bool done = ConnectionOp->AddConnection();
    if (done && pertConnectionOp)
        pertConnectionOp->undo();
    return done;
}

// ---------------------------------------------------------------------------
// The repair of connection distances

namespace {

// Whether every connection of `doc` still keeps its distance, as the last
// look at all of them found: only the connections of the bars that changed
// since, and those that joined the list or changed, are asked.
bool distancesStillKept(TPMXGanttDocument *doc, TPMXGanttTable *table, TPMXDocumentCalendar *calendar)
{
    const TPMXGanttDocument::TDistancesKept &kept = doc->distancesKept();
    if (!kept.known || !table || !calendar || kept.calendar != calendar ||
        calendar->revision() != kept.calendarRevision)
        return false;
    TPMXChanged changed;
    if (!table->changes().changedSince(kept.changes, changed))
        return false;
    auto keeps = [&](TPMXBarConnection *c) { return !c || c->findViolationOffset() == 0; };
    for (const TPMXGanttBar *bar : changed.bars)
        for (TPMXBarConnection *c : doc->connectionsOf(bar))
            if (!keeps(c))
                return false;
    for (const TPMXBarConnection *e : changed.connections) {
        auto *c = const_cast<TPMXBarConnection *>(e);
        if (c->getParent() == doc && !keeps(c))
            return false;
    }
    return true;
}

void noteDistancesKept(TPMXGanttDocument *doc, TPMXGanttTable *table, TPMXDocumentCalendar *calendar,
                       quint64 changes)
{
    TPMXGanttDocument::TDistancesKept &kept = doc->distancesKept();
    kept.known = table && calendar;
    kept.changes = changes;
    kept.calendar = calendar;
    kept.calendarRevision = calendar ? calendar->revision() : 0;
}

} // namespace

namespace pmxops {

std::unique_ptr<TPMXMultipleOperations> resolveDistanceViolations(TPMXGanttDocument *doc, TPMXGanttBar *fixed)
{
    auto group = std::make_unique<TPMXMultipleOperations>(doc);
    if (!doc)
        return group;
    if (doc->countConnections() == 0)
        return group;
    TPMXDocumentCalendar *calendar = doc->calendar();
    TPMXGanttTable *table = doc->table();
    // What the look below reads is what changed up to now.
    const quint64 changesAt = table ? table->changes().revision() : 0;
    if (distancesStillKept(doc, table, calendar)) {
        noteDistancesKept(doc, table, calendar, changesAt);
        return group;
    }

    // Most gestures leave every distance kept: one look at each connection
    // tells, before anything is built. The look waits on memory (the bars
    // lie anywhere): the connections and bars a few places ahead are asked
    // for meanwhile.
    const std::vector<TPMXBarConnection *> &connections = doc->connectionList();
    const std::size_t count = connections.size();
    std::size_t firstViolated = 0;
    for (; firstViolated < count; ++firstViolated) {
        if (firstViolated + 16 < count)
            Prefetch(connections[firstViolated + 16]);
        if (firstViolated + 8 < count)
            if (const TPMXBarConnection *ahead = connections[firstViolated + 8]) {
                Prefetch(ahead->barFrom);
                Prefetch(ahead->barTo);
            }
        const TPMXBarConnection *c = connections[firstViolated];
        if (c && const_cast<TPMXBarConnection *>(c)->findViolationOffset() != 0)
            break;
    }
    if (firstViolated == count) {
        noteDistancesKept(doc, table, calendar, changesAt);
        return group;
    }
    doc->distancesKept().known = false;

    boost::unordered_flat_set<TPMXGanttBar *> handled{fixed};

    // The repair moves past links without reporting each link it touches.
    TPMXQuietEvents quiet(&doc->events(), qkAfterConnectionAdd);

    // The scan starts again at the first connection after every handled
    // bar, and only the connections of that bar can change their answer
    // (its dates and its handled mark). So each connection keeps a place in
    // scan order with its last answer, and the places that asked for a move
    // wait in a queue, earliest first; the earliest whose answer still asks
    // is the one the scan would find. A move takes the bar's connections
    // out of the list and appends them: they get new places at the end, and
    // the old ones stay empty (the list takes them out and appends without
    // a shift, and nothing here reads it whole meanwhile). Any other change
    // of the list (a refused move puts them back otherwise), or a
    // connection listed twice, and the places are made anew from the
    // list.
    struct TPlace {
        TPMXBarConnection *c = nullptr;
        double d = 0;
        TPMXGanttBar *candidate = nullptr;
    };
    std::vector<TPlace> places;
    boost::unordered_flat_map<TPMXBarConnection *, std::size_t> placeOf;
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> waiting;
    bool onePlaceEach = true;
    auto evaluate = [&](std::size_t k) {
        TPlace &p = places[k];
        p.d = p.c ? p.c->findViolationOffset() : 0.0;
        p.candidate = nullptr;
        if (p.d == 0)
            return;
        p.candidate = p.c->target();
        if (handled.contains(p.candidate)) {
            p.candidate = p.c->origin();
            p.d = -p.d;
        }
        if (p.candidate && !handled.contains(p.candidate))
            waiting.push(k);
    };
    // `from`: the places before it are known to ask for nothing.
    auto rebuild = [&](std::size_t from) {
        const std::vector<TPMXBarConnection *> &listed = doc->connectionList();
        places.assign(listed.size(), TPlace());
        placeOf.clear();
        placeOf.reserve(listed.size());
        waiting = {};
        onePlaceEach = true;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            places[i].c = listed[i];
            if (listed[i] && !placeOf.emplace(listed[i], i).second)
                onePlaceEach = false;
        }
        for (std::size_t i = from; i < places.size(); ++i)
            evaluate(i);
    };
    rebuild(firstViolated);
    std::uint64_t seenRevision = doc->connectionsRevision();

    while (!waiting.empty()) {
        const std::size_t k = waiting.top();
        waiting.pop();
        // A place waits once for each time it asked; only its last answer
        // counts.
        const TPlace p = places[k];
        if (p.d == 0 || !p.candidate || handled.contains(p.candidate))
            continue;
        TPMXGanttBar *candidate = p.candidate;
        const double d = p.d;
        handled.insert(candidate);
        const std::span<TPMXBarConnection *const> own = doc->connectionsOf(candidate);
        const std::vector<TPMXBarConnection *> links(own.begin(), own.end());
        auto *task = dynamic_cast<TPMXTaskBar *>(candidate);
        const bool fixedTask = task && task->fixed();
        const int row = candidate->getRow();
        const TDateTime start = candidate->getStartDate();
        if (!fixedTask && calendar && table &&
            !table->barInRange(start + d, candidate->getEndDate() + d, row, candidate)) {
            // A move refused (a period the file cannot keep, an event) is
            // not recorded: the bar stays, as a bar whose place is taken.
            if (std::unique_ptr<TPMXOperation> op = moveTo(candidate, calendar->addEffective(start, d, false), row))
                if (op->perform())
                    group->addOperation(std::move(op));
        }
        if (doc->connectionsRevision() != seenRevision) {
            // The move's own change: each of the bar's connections taken
            // out once and appended once, in list order.
            const bool movedToEnd = onePlaceEach &&
                                    doc->connectionsRevision() - seenRevision == 2 * links.size() &&
                                    doc->connectionsEndWith(links);
            seenRevision = doc->connectionsRevision();
            if (!movedToEnd) {
                rebuild(0);
                continue;
            }
            for (TPMXBarConnection *c : links) {
                std::size_t &at = placeOf[c];
                places[at] = TPlace();
                at = places.size();
                places.push_back({c, 0, nullptr});
            }
        }
        for (TPMXBarConnection *c : links)
            evaluate(placeOf[c]);
    }
    return group;
}

} // namespace pmxops
