#pragma once

#include "tarveno_export.h"
// What the operation units share: finding the document, table and row an
// operation works on and the refreshes that follow a change. Internal to
// the operation units.

#include "DateTime.h"
#include "pmxDocumentEvents.h"

#include <memory>

class TPMXBarConnection;
class TPMXDocumentSetup;
class TPMXGanttBar;
class TPMXGanttDocument;
class TPMXGanttObject;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXObjectStore;
class TPMXOperation;
class TPMXRowOrder;
class TPMXTreeGrid;

namespace pmxops {

// The document at the top of the element's parent chain; nullptr when the
// element is not (yet) in a plan.
TARVENO_EXPORT TPMXDocumentSetup *documentOf(TPMXGanttObject *element);
TARVENO_EXPORT TPMXGanttDocument *ganttDocumentOf(TPMXGanttObject *element);
TARVENO_EXPORT TPMXGanttDocument *ganttDocumentOf(TPMXGanttTable *table);

// The plan's document as the chart's document; nullptr for none.
TARVENO_EXPORT TPMXGanttDocument *ganttDocumentOf(TPMXDocumentSetup *doc);
// The table of the operation's document; nullptr without one.
TARVENO_EXPORT TPMXGanttTable *tableOf(TPMXDocumentSetup *doc);
// The tree grid of the operation's document; nullptr without one.
TARVENO_EXPORT TPMXTreeGrid *treeOf(TPMXDocumentSetup *doc);
// The table an operation works on: its document's, else the element's.
TARVENO_EXPORT TPMXGanttTable *tableFor(TPMXDocumentSetup *doc, TPMXGanttObject *element);
// The tree grid likewise.
TARVENO_EXPORT TPMXTreeGrid *treeFor(TPMXDocumentSetup *doc, TPMXGanttObject *element);
// Row i of the table; nullptr outside the rows (without the log line that
// getRow writes past the end).
TARVENO_EXPORT TPMXGanttRow *rowAt(TPMXGanttTable *table, int i);
// `row` while the table lists it, wherever it stands now; nullptr when it
// is not in the table (or either is none). Operations keep the rows they
// work on as objects: a sorted tree moves rows after every bar change, so
// a row number taken at construction can name another row by the undo.
TARVENO_EXPORT TPMXGanttRow *listedRow(TPMXGanttTable *table, TPMXGanttRow *row);

// Where elements that operations make live: as long as the plan, since
// undo records and rows may name them after the operation is gone. The
// table's document's run-time store, else the operation's document's;
// nullptr with neither.
TARVENO_EXPORT TPMXObjectStore *runtimeStore(TPMXDocumentSetup *doc, TPMXGanttTable *table);

// The route to silence (TPMXQuietEvents); nullptr outside a plan.
TARVENO_EXPORT TPMXDocumentEventRoute *routeOf(TPMXGanttObject *element);

// The before-events, answering true when the handler refused the change.
TARVENO_EXPORT bool barAddRefused(IPMXDocumentEvents &events, TPMXGanttBar *bar);
TARVENO_EXPORT bool barDeleteRefused(IPMXDocumentEvents &events, TPMXGanttBar *bar);
TARVENO_EXPORT bool barResizeRefused(IPMXDocumentEvents &events, TPMXGanttBar *bar);
TARVENO_EXPORT bool connectionAddRefused(IPMXDocumentEvents &events, TPMXBarConnection *c);
TARVENO_EXPORT bool connectionDeleteRefused(IPMXDocumentEvents &events, TPMXBarConnection *c);
// OnBeforeBarMove, then OnGanttBarMove: true when both let the move happen.
TARVENO_EXPORT bool barMoveAllowed(IPMXDocumentEvents &events, TPMXGanttBar *bar, int row, tarveno::TDateTime start);
// OnBarResize: true when it lets the resize happen.
TARVENO_EXPORT bool barResizeAllowed(IPMXDocumentEvents &events, TPMXGanttBar *bar, double changeCol, int changeRow, bool right);

// After one bar's dates or height changed: the summary bars and tree rows of
// its branch, and the critical path of its table becomes due (read anew
// when next asked for). Nothing for a bar outside a table.
TARVENO_EXPORT void refreshAfterBarChange(TPMXGanttBar *bar);
// After a bar left or joined row `row`: the summary bars and tree rows of
// that row's branch, and the critical path due. The whole table for a row
// the tree does not know.
TARVENO_EXPORT void refreshBranchOf(TPMXGanttTable *table, int row);
// After changes anywhere in the table: all its summary bars, the critical
// path due; refreshAfterBarsChange also every tree row.
TARVENO_EXPORT void updatePathAndSummaries(TPMXGanttTable *table);
TARVENO_EXPORT void updateTreeRows(TPMXGanttTable *table);
TARVENO_EXPORT void refreshAfterBarsChange(TPMXGanttTable *table);

TARVENO_EXPORT bool isSummaryBar(const TPMXGanttBar *bar);
// Whether a plan file keeps the period: both dates within 1 January 1 ..
// 31 December 9999, which the loader reads back (IPMXMedia::readDate). A
// change that would give a bar another period is refused.
// Not exported: for the library's own units.
bool storablePeriod(tarveno::TDateTime start, tarveno::TDateTime end);
TARVENO_EXPORT bool touches(const TPMXBarConnection *c, const TPMXGanttBar *bar);

// A connection delete that acts only while the connection is still in the
// document. A bar's connections can be deleted twice in one composed step
// (once with the PERT connections of its row's node, once as the bar's
// own), and deleting an unlisted connection would put it back twice on undo.
TARVENO_EXPORT std::unique_ptr<TPMXOperation> newListedConnectionDelete(TPMXDocumentSetup *doc, TPMXBarConnection *c);

// The order of the rows before an operation's change that a sorted tree
// follows (a bar's dates or row: the tree sorts again after each), noted
// at each perform and put back at the end of the undo, so that rows that
// compare equal stand where they stood. Nothing while no column sorts the
// rows.
class TARVENO_EXPORT TPMXKeptRowOrder {
public:
    TPMXKeptRowOrder();
    ~TPMXKeptRowOrder();
    TPMXKeptRowOrder(const TPMXKeptRowOrder &) = delete;
    TPMXKeptRowOrder &operator=(const TPMXKeptRowOrder &) = delete;
    // Notes the order of the plan of `doc` now (none without one).
    void note(TPMXDocumentSetup *doc);
    // Puts the noted order back and forgets it.
    void restore();
    // Forgets it (the change it was noted for did not happen).
    void drop();

private:
    std::unique_ptr<TPMXRowOrder> FOrder;
};

} // namespace pmxops
