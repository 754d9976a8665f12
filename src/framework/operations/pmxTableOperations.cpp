#include "pmxTableOperations.h"

#include <algorithm>

#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxOperationSupport.h"
#include "pmxPertBar.h"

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

// The document an operation works on: its data source's, else the element's.
TPMXGanttDocument *planDocument(TPMXDataSource *ds, TPMXGanttObject *element)
{
    if (ds && ds->root())
        return ds->root();
    return ganttDocumentOf(element);
}

TPMXGanttRow *rowOf(TPMXGanttBar *bar)
{
    return bar ? dynamic_cast<TPMXGanttRow *>(bar->getParent()) : nullptr;
}

TPMXGanttRow *nodeRow(TPMXGanttBar *node)
{
    return node ? dynamic_cast<TPMXGanttRow *>(node->getParent()) : nullptr;
}

bool isPlaceholderNode(const TPMXGanttBar *node)
{
    return pmxIsOfClassNamed(node, "TPMXFakePertBar");
}

// Deletes the task connections from row `from` to row `to` one by one into
// `group`; stops at the first deletion that is refused.
void deleteRowsConnections(TPMXDataSource *ds, TPMXGanttDocument *doc, TPMXGanttRow *from, TPMXGanttRow *to,
                           TPMXMultipleOperations &group)
{
    while (TPMXBarConnection *c = doc->findRowsConnection(from, to)) {
        auto op = std::make_unique<TPMXConnectionDeleteOperation>(ds, c);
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
TPMXGanttRowOperation::TPMXGanttRowOperation(TPMXDataSource *DataSource, TPMXGanttRow *Row, int Index)
    : DataSource(DataSource), Row(Row), Index(Index)
{
}

TPMXGanttTable *TPMXGanttRowOperation::table() const
{
    if (DataSource && DataSource->Table())
        return DataSource->Table();
    return Row ? Row->table() : nullptr;
}

bool TPMXGanttRowOperation::InsertRow()
{
    TPMXGanttTable *t = table();
    if (!t || !Row || Index < 0 || Index > t->countRows())
        return false;
    Row->setHeight(t->defaultRowheight());
    t->InsertRow(Index, Row);
    eventsOf(DataSource, t).rowInsert(Row);
    return true;
}

bool TPMXGanttRowOperation::DeleteRow()
{
    TPMXGanttTable *t = table();
    if (!t || Index < 0 || Index >= t->countRows())
        return false;
    t->takeRow(Index);
    eventsOf(DataSource, t).rowDelete(Row);
    return true;
}

// ---------------------------------------------------------------------------
TPMXGanttRowInsertOperation::TPMXGanttRowInsertOperation(TPMXDataSource *DataSource, int Index, TPMXGanttRow *Row)
    : TPMXOperation(DataSource), RowOp(std::make_unique<TPMXGanttRowOperation>(DataSource, Row, Index))
{
}

TPMXGanttRowInsertOperation::TPMXGanttRowInsertOperation(TPMXDataSource *DataSource, TPMXGanttRow *Row, int Index)
    : TPMXGanttRowInsertOperation(DataSource, Index, Row)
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
TPMXGanttRowRemoveOperation::TPMXGanttRowRemoveOperation(TPMXDataSource *DataSource, int Index)
    : TPMXOperation(DataSource)
{
    TPMXGanttTable *t = DataSource ? DataSource->Table() : nullptr;
    if (t && Index >= 0 && Index < t->countRows())
        RowOp = std::make_unique<TPMXGanttRowOperation>(DataSource, t->getRow(Index), Index);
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
TPMXGanttRowClearOperation::TPMXGanttRowClearOperation(TPMXDataSource *DataSource, int Index)
    : TPMXMultipleOperations(DataSource)
{
    TPMXGanttTable *t = DataSource ? DataSource->Table() : nullptr;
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
        addOperation(std::make_unique<TPMXBarDeleteOperation>(DataSource, b));
}

// ---------------------------------------------------------------------------
TPMXGanttRowsDeleteOperation::TPMXGanttRowsDeleteOperation(TPMXDataSource *DataSource, int StartRow, int EndRow)
    : TPMXMultipleOperations(DataSource)
{
    for (int r = EndRow; r >= StartRow; --r) {
        addOperation(std::make_unique<TPMXGanttRowClearOperation>(DataSource, r));
        addOperation(std::make_unique<TPMXGanttRowRemoveOperation>(DataSource, r));
    }
}

// ---------------------------------------------------------------------------
std::unique_ptr<TPMXOperation> TPMXPertConnectionOperation::add(TPMXDataSource *ds, TPMXBarConnection *connection)
{
    if (!connection || !connection->barFrom || !connection->barTo)
        return nullptr;
    TPMXGanttTable *table = tableFor(ds, connection);
    PMX_TABLE_ASSERT(table, "pmxGanttTable");
    table->addPertConnection(connection);
    if (isPlaceholderNode(connection->barTo))
        return nullptr;
    TPMXGanttDocument *doc = planDocument(ds, connection);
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
    auto *link = doc->runtimeObjects().make<TPMXBarConnection>(bar1, bar2, pmxConnFS, doc);
    auto group = std::make_unique<TPMXMultipleOperations>(ds);
    group->addOperation(std::make_unique<TPMXConnectionAddOperation>(ds, link));
    // A refused addition changed nothing: there is nothing to undo later.
    if (!group->perform())
        return nullptr;
    return group;
}

std::unique_ptr<TPMXOperation> TPMXPertConnectionOperation::Delete(TPMXDataSource *ds, TPMXBarConnection *connection)
{
    if (!connection)
        return nullptr;
    TPMXGanttTable *table = tableFor(ds, connection);
    PMX_TABLE_ASSERT(table, "pmxGanttTable");
    table->removePertConnection(connection);
    if (isPlaceholderNode(connection->barTo))
        return nullptr;
    TPMXGanttDocument *doc = planDocument(ds, connection);
    TPMXGanttRow *fromRow = nodeRow(connection->barFrom);
    TPMXGanttRow *toRow = nodeRow(connection->barTo);
    auto group = std::make_unique<TPMXMultipleOperations>(ds);
    if (!doc || !fromRow || !toRow)
        return group;
    deleteRowsConnections(ds, doc, fromRow, toRow, *group);
    if (connection->getConnType() != 0)
        deleteRowsConnections(ds, doc, toRow, fromRow, *group);
    return group;
}

// ---------------------------------------------------------------------------
TPMXPertConnectionAddOperation::TPMXPertConnectionAddOperation(TPMXDataSource *DataSource,
                                                               TPMXBarConnection *connection)
    : TPMXOperation(DataSource), connection(connection), PertOp(std::make_unique<TPMXPertConnectionOperation>())
{
}

TPMXPertConnectionAddOperation::~TPMXPertConnectionAddOperation() = default;

bool TPMXPertConnectionAddOperation::perform()
{
    FChange = TPMXPertListChange{};
    TPMXGanttTable *t = connection ? tableFor(FDataSource, connection) : nullptr;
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
    result = PertOp->add(FDataSource, connection);
    return true;
}

bool TPMXPertConnectionAddOperation::undo()
{
    if (result)
        result->undo();
    TPMXGanttTable *t = connection ? tableFor(FDataSource, connection) : nullptr;
    if (t && FChange.added) {
        t->removePertConnection(connection);
    } else if (FChange.entry) {
        setEnds(FChange.entry, FChange.from, FChange.to);
        FChange.entry->setConnType(FChange.type);
    }
    return true;
}

TPMXPertConnectionDeleteOperation::TPMXPertConnectionDeleteOperation(TPMXDataSource *DataSource,
                                                                     TPMXBarConnection *connection)
    : TPMXOperation(DataSource), connection(connection), PertOp(std::make_unique<TPMXPertConnectionOperation>())
{
}

TPMXPertConnectionDeleteOperation::~TPMXPertConnectionDeleteOperation() = default;

bool TPMXPertConnectionDeleteOperation::perform()
{
    FChange = TPMXPertListChange{};
    TPMXGanttTable *t = connection ? tableFor(FDataSource, connection) : nullptr;
    if (t && connection) {
        for (TPMXBarConnection *e : t->pertConnectionList()) {
            if (!t->contains(e, connection))
                continue;
            const bool sameWay = fromNode(e) == fromNode(connection) && toNode(e) == toNode(connection);
            const bool erased = sameWay ? (!twoWay(e) || twoWay(connection)) : twoWay(connection);
            FChange = TPMXPertListChange{e, false, erased, fromNode(e), toNode(e), e->getConnType()};
            break;
        }
    }
    result = PertOp->Delete(FDataSource, connection);
    return true;
}

bool TPMXPertConnectionDeleteOperation::undo()
{
    if (result)
        result->undo();
    TPMXGanttTable *t = connection ? tableFor(FDataSource, connection) : nullptr;
    if (FChange.entry) {
        setEnds(FChange.entry, FChange.from, FChange.to);
        FChange.entry->setConnType(FChange.type);
        if (FChange.removed && t)
            t->addPertConnection(FChange.entry);
    }
    return true;
}

// ---------------------------------------------------------------------------
TPMXConnectionOperation::TPMXConnectionOperation(TPMXDataSource *DataSource, TPMXBarConnection *link)
    : target(link), DataSource(DataSource)
{
}

TPMXGanttDocument *TPMXConnectionOperation::document() const
{
    return target ? dynamic_cast<TPMXGanttDocument *>(target->document()) : nullptr;
}

bool TPMXConnectionOperation::AddConnection()
{
    TPMXGanttDocument *doc = document();
    if (!doc || !target->barTo || !target->barTo->acceptConnections())
        return false;
    IPMXDocumentEvents &events = eventsOf(DataSource, target);
    if (connectionAddRefused(events, target))
        return false;
    doc->addConnection(target);
    events.afterConnectionAdd(target);
    return true;
}

bool TPMXConnectionOperation::DeleteConnection()
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return false;
    IPMXDocumentEvents &events = eventsOf(DataSource, target);
    if (connectionDeleteRefused(events, target))
        return false;
    doc->removeConnection(target);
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

// A new PERT connection between the rows' nodes, held by the document.
TPMXBarConnection *newPertMirror(TPMXGanttDocument *doc, TPMXGanttRow *from, TPMXGanttRow *to)
{
    return doc->runtimeObjects().make<TPMXBarConnection>(from->pertNode(), to->pertNode(), 0, doc);
}

// The PERT view's side of a task connection between two rows: adds
// (TPMXPertConnectionAddOperation) or deletes (TPMXPertConnectionDeleteOperation)
// the connection between the rows' nodes, and answers the step for undo.
template <class TMirrorOperation>
std::unique_ptr<TPMXOperation> performMirror(TPMXDataSource *ds, TPMXGanttDocument *doc, TPMXGanttRow *from,
                                             TPMXGanttRow *to)
{
    auto op = std::make_unique<TMirrorOperation>(ds, newPertMirror(doc, from, to));
    op->perform();
    return op;
}

} // namespace

TPMXConnectionAddOperation::TPMXConnectionAddOperation(TPMXDataSource *DataSource, TPMXBarConnection *link)
    : TPMXOperation(DataSource), connection(link),
      ConnectionOp(std::make_unique<TPMXConnectionOperation>(DataSource, link)), ds(DataSource)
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
    auto *doc = dynamic_cast<TPMXGanttDocument *>(connection->document());
    TPMXGanttTable *table = doc ? doc->table() : nullptr;
    if (!table || table->findPertBarsConnection(from, to))
        return true;
    if (!from->pertNode() || !to->pertNode())
        return true;
    pertConnectionOp = performMirror<TPMXPertConnectionAddOperation>(ds, doc, from, to);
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

TPMXConnectionDeleteOperation::TPMXConnectionDeleteOperation(TPMXDataSource *DataSource, TPMXBarConnection *link)
    : TPMXOperation(DataSource), connection(link),
      ConnectionOp(std::make_unique<TPMXConnectionOperation>(DataSource, link))
{
}

TPMXConnectionDeleteOperation::~TPMXConnectionDeleteOperation() = default;

bool TPMXConnectionDeleteOperation::perform()
{
    pertConnectionOp.reset();
    TPMXGanttRow *from = nullptr, *to = nullptr;
    const bool mirrored = mirroredRows(connection, from, to);
    auto *doc = dynamic_cast<TPMXGanttDocument *>(connection ? connection->document() : nullptr);
    if (!ConnectionOp->DeleteConnection())
        return false;
    if (!mirrored || !doc)
        return true;
    if (doc->findRowsConnection(from, to))
        return true;
    TPMXGanttTable *table = doc->table();
    if (!table || !table->findPertBarsConnection(from, to))
        return true;
    pertConnectionOp = performMirror<TPMXPertConnectionDeleteOperation>(FDataSource, doc, from, to);
    return true;
}

bool TPMXConnectionDeleteOperation::undo()
{
    const bool done = ConnectionOp->AddConnection();
    if (done && pertConnectionOp)
        pertConnectionOp->undo();
    return done;
}

