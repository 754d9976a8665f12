/*
 * Finds the document, table, tree grid and rows that the bar operations work on, asks the plan's
 * event handlers whether a change may go ahead, and refreshes the critical path, summary bars and
 * tree rows once it is made. The lookups build on each other, from element to document to table or
 * tree, and pass a null along instead of failing. The refusal helpers belong before a change, the
 * refreshes after it, when bars and rows already hold their new state. Two helpers keep state
 * between perform and undo: the noted row order, and a connection delete that remembers whether it
 * acted.
 */
#include "pmxOperationSupport.h"

#include "pmxBarConnection.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTableOperations.h"
#include "pmxTreeGrid.h"

#include <algorithm>
#include <vector>

using namespace tarveno;

namespace pmxops {

TPMXDocumentSetup *documentOf(TPMXGanttObject *element)
{
    return pmxDocumentOf(element);
}

TPMXGanttDocument *ganttDocumentOf(TPMXGanttObject *element)
{
    return ganttDocumentOf(documentOf(element));
}

TPMXGanttDocument *ganttDocumentOf(TPMXGanttTable *table)
{
    return table ? ganttDocumentOf(table->document()) : nullptr;
}

TPMXGanttDocument *ganttDocumentOf(TPMXDocumentSetup *doc)
{
    return doc ? doc->asGanttDocument() : nullptr;
}

TPMXGanttTable *tableOf(TPMXDocumentSetup *doc)
{
    TPMXGanttDocument *d = ganttDocumentOf(doc);
    return d ? d->table() : nullptr;
}

TPMXTreeGrid *treeOf(TPMXDocumentSetup *doc)
{
    TPMXGanttDocument *d = ganttDocumentOf(doc);
    return d ? d->tree() : nullptr;
}

// The fallback asks the element's own document through GetTable, without the conversion to
// TPMXGanttDocument that tableOf needs.
TPMXGanttTable *tableFor(TPMXDocumentSetup *doc, TPMXGanttObject *element)
{
    if (TPMXGanttTable *t = tableOf(doc))
        return t;
    TPMXDocumentSetup *own = documentOf(element);
    return own ? own->GetTable() : nullptr;
}

TPMXTreeGrid *treeFor(TPMXDocumentSetup *doc, TPMXGanttObject *element)
{
    if (TPMXTreeGrid *t = treeOf(doc))
        return t;
    return element ? pmxTreeGridOf(element) : nullptr;
}

TPMXGanttRow *rowAt(TPMXGanttTable *table, int i)
{
    // With 3 rows, 0 to 2 give a row; -1 and 3 give nullptr without reaching getRow.
    return table && i >= 0 && i < table->countRows() ? table->getRow(i) : nullptr;
}

TPMXGanttRow *listedRow(TPMXGanttTable *table, TPMXGanttRow *row)
{
    if (!table || !row)
        return nullptr;
    // The row's own number is only a hint, confirmed by comparing pointers. A row numbered 4 that
    // now stands at 2 fails here and is found by the scan. The row is dereferenced, so it must
    // still exist even when the table has dropped it.
    if (rowAt(table, row->order()) == row)
        return row;
    // Its number is not up to date (a list change that did not renumber):
    // look for it.
    for (TPMXGanttRow *r : table->rowList())
        if (r == row)
            return row;
    return nullptr;
}

TPMXObjectStore *runtimeStore(TPMXDocumentSetup *doc, TPMXGanttTable *table)
{
    if (TPMXGanttDocument *d = ganttDocumentOf(table))
        return &d->runtimeObjects();
    if (TPMXGanttDocument *d = ganttDocumentOf(doc))
        return &d->runtimeObjects();
    return nullptr;
}

TPMXDocumentEventRoute *routeOf(TPMXGanttObject *element)
{
    TPMXDocumentSetup *doc = documentOf(element);
    return doc ? &doc->events() : nullptr;
}

bool barAddRefused(IPMXDocumentEvents &events, TPMXGanttBar *bar)
{
    // Starts false, so an event that leaves the flag alone lets the change go on. The other
    // before-events work the same way.
    bool Cancel = false;
    events.beforeBarAdd(bar, Cancel);
    return Cancel;
}

bool barDeleteRefused(IPMXDocumentEvents &events, TPMXGanttBar *bar)
{
    bool Cancel = false;
    events.beforeBarDelete(bar, Cancel);
    return Cancel;
}

bool barResizeRefused(IPMXDocumentEvents &events, TPMXGanttBar *bar)
{
    bool Cancel = false;
    events.beforeBarResize(bar, Cancel);
    return Cancel;
}

bool connectionAddRefused(IPMXDocumentEvents &events, TPMXBarConnection *c)
{
    bool Cancel = false;
    events.beforeConnectionAdd(c, Cancel);
    return Cancel;
}

bool connectionDeleteRefused(IPMXDocumentEvents &events, TPMXBarConnection *c)
{
    bool Cancel = false;
    events.beforeConnectionDelete(c, Cancel);
    return Cancel;
}

bool barMoveAllowed(IPMXDocumentEvents &events, TPMXGanttBar *bar, int row, TDateTime start)
{
    bool Cancel = false;
    events.beforeBarMove(bar, Cancel);
    // A cancelled move ends here, so ganttBarMove does not fire for it.
    if (Cancel)
        return false;
    // The opposite default to Cancel: here an untouched flag means consent.
    bool Allowed = true;
    events.ganttBarMove(bar, row, start, Allowed);
    return Allowed;
}

bool barResizeAllowed(IPMXDocumentEvents &events, TPMXGanttBar *bar, double changeCol, int changeRow, bool right)
{
    bool Allowed = true;
    events.barResize(bar, changeCol, changeRow, right, Allowed);
    return Allowed;
}

void updatePathAndSummaries(TPMXGanttTable *table)
{
    if (!table)
        return;
    table->invalidateCriticalPath(nullptr);
    table->UpdateSummaryBars();
}

void updateTreeRows(TPMXGanttTable *table)
{
    TPMXDocumentSetup *doc = table ? table->document() : nullptr;
    if (IPMXTreeRows *rows = doc ? doc->treeRows() : nullptr)
        rows->updateRows();
}

void refreshAfterBarChange(TPMXGanttBar *bar)
{
    if (!bar)
        return;
    // Only the bar's dates or height changed: the ranges and rows of its
    // branch, and the critical path when it is next read.
    TPMXGanttTable *table = bar->table();
    if (!table)
        return;
    // Read once, so that the summary bars and the tree rows are refreshed for the same row number.
    const int row = bar->getRow();
    table->invalidateCriticalPath(bar);
    table->UpdateSummaryBarsOf(row);
    TPMXDocumentSetup *doc = bar->document();
    if (IPMXTreeRows *rows = doc ? doc->treeRows() : nullptr)
        rows->updateBranch(row);
}

void refreshBranchOf(TPMXGanttTable *table, int row)
{
    if (!table)
        return;
    TPMXDocumentSetup *doc = table->document();
    IPMXTreeRows *rows = doc ? doc->treeRows() : nullptr;
    // The whole refresh derives the duration of every task bar that waits
    // for one, which can move its end, anywhere in the table: those bars,
    // and their branches, too.
    if (table->autoUpdateCriticalPath()) {
        std::vector<TPMXGanttBar *> waiting;
        // When the table cannot hand over the waiting bars, the whole table is refreshed, which
        // covers the given row as well.
        if (!table->takeWaitingTaskBars(waiting)) {
            refreshAfterBarsChange(table);
            return;
        }
        for (TPMXGanttBar *b : waiting) {
            TPMXGanttRow *r = b->durationDerived() ? nullptr : b->parentRow();
            // Skips bars that need no refresh of their own: duration already derived, no row, a
            // row of another table, or a row whose bar list no longer holds the bar, as a removed
            // bar may still name its former row.
            if (!r || r->table() != table || std::find(r->BarList().begin(), r->BarList().end(), b) == r->BarList().end())
                continue;
            table->invalidateCriticalPath(b);
            table->UpdateSummaryBarsOf(r->order());
            if (rows)
                rows->updateBranch(r->order());
        }
    }
    // The other bars keep their periods: the critical path is only due.
    table->invalidateCriticalPath();
    // Needed even after the loop: the row that lost or gained a bar need not hold a waiting one.
    table->UpdateSummaryBarsOf(row);
    if (rows)
        rows->updateBranch(row);
}

void refreshAfterBarsChange(TPMXGanttTable *table)
{
    updatePathAndSummaries(table);
    updateTreeRows(table);
}

bool storablePeriod(TDateTime start, TDateTime end)
{
    // Each date is tested by itself; a start later than the end is not refused here.
    return IsValidDateTime(start) && IsValidDateTime(end);
}

bool isSummaryBar(const TPMXGanttBar *bar)
{
    return pmxIsSummaryBar(bar);
}

bool touches(const TPMXBarConnection *c, const TPMXGanttBar *bar)
{
    return c && (c->barFrom == bar || c->barTo == bar);
}

// Defined here because the header only forward-declares TPMXRowOrder, and destroying the
// unique_ptr needs the complete type.
TPMXKeptRowOrder::TPMXKeptRowOrder() = default;
TPMXKeptRowOrder::~TPMXKeptRowOrder() = default;

void TPMXKeptRowOrder::note(TPMXDocumentSetup *doc)
{
    // Replaces an order noted earlier, so a redo notes the rows as they stand then. A null result
    // makes restore do nothing.
    FOrder = doc ? doc->rowOrder() : nullptr;
}

void TPMXKeptRowOrder::restore()
{
    if (FOrder)
        FOrder->restore();
    // One note serves one restore; a second call does nothing until the next note.
    FOrder.reset();
}

void TPMXKeptRowOrder::drop()
{
    FOrder.reset();
}

namespace {

// Decides at perform time whether there is anything to delete, and lets undo follow that decision.
// If two steps of a group name the same connection, the first deletes it and the second finds it
// unlisted and does nothing; undone in reverse, the second again does nothing and the first puts
// the connection back once.
class TListedConnectionDelete : public TPMXOperation {
public:
    TListedConnectionDelete(TPMXDocumentSetup *doc, TPMXBarConnection *c)
        : TPMXOperation(doc), FConnection(c), FDelete(std::make_unique<TPMXConnectionDeleteOperation>(doc, c))
    {
    }
    bool perform() override
    {
        TPMXGanttDocument *doc = FConnection ? ganttDocumentOf(FConnection->document()) : nullptr;
        // Worked out anew at each perform, so a redo does not rely on the previous run.
        FActed = doc && doc->getConnectionIndex(FConnection) >= 0;
        // An unlisted connection counts as success, because a false answer would make the
        // enclosing group take back the parts already done.
        return !FActed || FDelete->perform();
    }
    bool undo() override { return !FActed || FDelete->undo(); }
    // Reports the name of the wrapped operation, so the wrapper does not show up as a kind of its
    // own.
    QString ClassName() const override { return QStringLiteral("TPMXConnectionDeleteOperation"); }

private:
    TPMXBarConnection *FConnection;
    std::unique_ptr<TPMXConnectionDeleteOperation> FDelete;
    bool FActed = false;
};

} // namespace

std::unique_ptr<TPMXOperation> newListedConnectionDelete(TPMXDocumentSetup *doc, TPMXBarConnection *c)
{
    return std::make_unique<TListedConnectionDelete>(doc, c);
}

} // namespace pmxops
