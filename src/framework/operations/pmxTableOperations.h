#pragma once

#include "tarveno_export.h"
// The table family's operations: inserting, removing, clearing and
// deleting chart rows, adding and deleting bar connections (with their
// mirrors between PERT nodes) and PERT connections, and the repair of the
// distances that connections ask for (resolveDistanceViolations).
//
// Every operation is given the plan's document (TPMXOperation) and fires
// the plan's events through that document's route.

#include "pmxUndoRedoStack.h"

#include <cstdint>
#include <memory>

class TPMXBarConnection;
class TPMXDocumentSetup;
class TPMXGanttBar;
class TPMXGanttDocument;
class TPMXGanttRow;
class TPMXGanttTable;

// ===========================================================================
// Table row and PERT-connection operations.
//
// The chart-row operations change only the table's row list; the tree rows
// are changed by the tree's own operations, and the data source's row
// methods pair both. Rows taken out are not freed (the store or the table
// that made them owns them), so an undo can put them back.



// The shared row steps of the insert and remove operations.
class TARVENO_EXPORT TPMXGanttRowOperation {
public:
    TPMXGanttRowOperation(TPMXDocumentSetup *Document, TPMXGanttRow *Row, int Index);

    // False when Index lies outside 0 .. countRows. Otherwise the row gets
    // the table's default row height, is inserted at Index (the rows are
    // renumbered) and OnRowInsert fires with it.
    bool InsertRow();
    // False when Index names no row. Otherwise the row at Index leaves the
    // list (not freed), the rows are renumbered and OnRowDelete fires with
    // the operation's row.
    bool DeleteRow();

    TPMXDocumentSetup *Document = nullptr;
    TPMXGanttRow *Row = nullptr;
    std::int32_t Index = 0;
    // The document's table (none without one).
    TPMXGanttTable *table() const;
};

// perform: the insert step; undo: the delete step.
class TARVENO_EXPORT TPMXGanttRowInsertOperation : public TPMXOperation {
public:
    TPMXGanttRowInsertOperation(TPMXDocumentSetup *Document, int Index, TPMXGanttRow *Row);
    // The same with the arguments the other way round.
    TPMXGanttRowInsertOperation(TPMXDocumentSetup *Document, TPMXGanttRow *Row, int Index);
    ~TPMXGanttRowInsertOperation() override;
    bool perform() override;
    bool undo() override;

    std::unique_ptr<TPMXGanttRowOperation> RowOp;
};

// perform: the delete step of the row found at Index at construction;
// undo: the insert step. Without a row at Index both answer false.
class TARVENO_EXPORT TPMXGanttRowRemoveOperation : public TPMXOperation {
public:
    TPMXGanttRowRemoveOperation(TPMXDocumentSetup *Document, int Index);
    ~TPMXGanttRowRemoveOperation() override;
    bool perform() override;
    bool undo() override;

    std::unique_ptr<TPMXGanttRowOperation> RowOp;
};

// One TPMXBarDeleteOperation per bar of row Index, in list order, taken at
// construction. A row holding a summary bar gives an empty group; an Index
// outside the rows a disabled one.
class TARVENO_EXPORT TPMXGanttRowClearOperation : public TPMXMultipleOperations {
public:
    TPMXGanttRowClearOperation(TPMXDocumentSetup *Document, int Index);
};

// For r = EndRow down to StartRow: a row clear of r, then a row remove of r.
// Empty when EndRow < StartRow.
class TARVENO_EXPORT TPMXGanttRowsDeleteOperation : public TPMXMultipleOperations {
public:
    TPMXGanttRowsDeleteOperation(TPMXDocumentSetup *Document, int StartRow, int EndRow);
};

// The shared steps of the PERT connection operations. Both change the
// table's PERT connection list and mirror the change as task connections
// between the two nodes' rows; they answer the performed group of task
// connection changes, or none.
class TARVENO_EXPORT TPMXPertConnectionOperation {
public:
    // Adds the PERT connection; then, unless the to-node is the placeholder
    // node or the rows are joined already, a finish-to-start connection from
    // the last summarizable bar of the from-node's row to the first of the
    // to-node's row (when both exist, accept connections and are not
    // joined by one yet).
    std::unique_ptr<TPMXOperation> add(TPMXDocumentSetup *doc, TPMXBarConnection *connection);
    // Removes the PERT connection; then (unless the to-node is the
    // placeholder node) deletes the task connections between the two rows,
    // in the connection's direction and, for a two-way one, the other way.
    std::unique_ptr<TPMXOperation> Delete(TPMXDocumentSetup *doc, TPMXBarConnection *connection);

private:
    // The task connection the last add made (add makes it again only when
    // the bars changed).
    TPMXBarConnection *FLink = nullptr;
};

// What one call of addPertConnection or removePertConnection did to the
// table's list (the entry added, removed or changed and its values before),
// so that an undo takes back exactly that.
struct TARVENO_EXPORT TPMXPertListChange {
    TPMXBarConnection *entry = nullptr;
    bool added = false;
    bool removed = false;
    TPMXGanttBar *from = nullptr;
    TPMXGanttBar *to = nullptr;
    std::int32_t type = 0;
    // The entry's place in the list (an undo puts a removed one back there).
    std::int32_t index = -1;
};

// perform keeps add's result; undo undoes it and takes back the change of
// the table's PERT connection list that perform made (a connection that
// was there before stays, and so do task connections made by others).
// Both answer true.
class TARVENO_EXPORT TPMXPertConnectionAddOperation : public TPMXOperation {
public:
    TPMXPertConnectionAddOperation(TPMXDocumentSetup *Document, TPMXBarConnection *connection);
    ~TPMXPertConnectionAddOperation() override;
    bool perform() override;
    bool undo() override;

    TPMXBarConnection *connection = nullptr;
    std::unique_ptr<TPMXPertConnectionOperation> PertOp;
    std::unique_ptr<TPMXOperation> result;

private:
    TPMXPertListChange FChange;
};

// perform keeps Delete's result; undo undoes it and puts the PERT
// connection list back as perform found it (no task connection is made
// that was not there before). Both answer true.
class TARVENO_EXPORT TPMXPertConnectionDeleteOperation : public TPMXOperation {
public:
    TPMXPertConnectionDeleteOperation(TPMXDocumentSetup *Document, TPMXBarConnection *connection);
    ~TPMXPertConnectionDeleteOperation() override;
    bool perform() override;
    bool undo() override;

    TPMXBarConnection *connection = nullptr;
    std::unique_ptr<TPMXPertConnectionOperation> PertOp;
    std::unique_ptr<TPMXOperation> result;

private:
    TPMXPertListChange FChange;
};

// ---------------------------------------------------------------------------
// Connection operations.

// The shared add and delete steps around the plan's events.
class TARVENO_EXPORT TPMXConnectionOperation {
public:
    TPMXConnectionOperation(TPMXDocumentSetup *Document, TPMXBarConnection *link);
    // False when the target bar accepts no connections, the before-event
    // refuses, or the connection is not in a document. Appended, but after
    // this step's DeleteConnection at the place that took it from (an undo
    // gives the list back as it was).
    bool AddConnection();
    // False when the before-event refuses or there is no document.
    bool DeleteConnection();

    TPMXBarConnection *target = nullptr;
    TPMXDocumentSetup *Document = nullptr;

private:
    TPMXGanttDocument *document() const;
    // Where the last DeleteConnection took the connection from; -1 after an
    // AddConnection.
    std::int32_t FPlace = -1;
};

// Adds a connection; between summarizable bars of two rows it also adds a
// PERT connection between the rows' nodes when there is none. Undo takes
// the PERT mirror back only when the connection's own deletion was done.
// A target bar in a different row with a bar that has no row is a
// programming error (EPMXTableAssertion naming pmxGanttDocument), raised
// before anything changes.
class TARVENO_EXPORT TPMXConnectionAddOperation : public TPMXOperation {
public:
    TPMXConnectionAddOperation(TPMXDocumentSetup *Document, TPMXBarConnection *link);
    ~TPMXConnectionAddOperation() override;
    bool perform() override;
    bool undo() override;

    TPMXBarConnection *connection = nullptr;
    std::unique_ptr<TPMXConnectionOperation> ConnectionOp;
    // The PERT mirror operation the last perform did, or none.
    std::unique_ptr<TPMXOperation> pertConnectionOp;

private:
    // The PERT connection the mirror added (reused by a redo).
    TPMXBarConnection *FMirror = nullptr;
};

// Deletes a connection; when no other connection between summarizable bars
// of the same two rows is left, also deletes the PERT connection between
// the rows' nodes. Undo restores the mirror only when the connection's own
// addition was done.
class TARVENO_EXPORT TPMXConnectionDeleteOperation : public TPMXOperation {
public:
    TPMXConnectionDeleteOperation(TPMXDocumentSetup *Document, TPMXBarConnection *link);
    ~TPMXConnectionDeleteOperation() override;
    bool perform() override;
    bool undo() override;

    TPMXBarConnection *connection = nullptr;
    std::unique_ptr<TPMXConnectionOperation> ConnectionOp;
    std::unique_ptr<TPMXOperation> pertConnectionOp;

private:
    // The connection between the nodes that the mirror deleted by.
    TPMXBarConnection *FMirror = nullptr;
};

namespace pmxops {

// Moves the bars that connections of `doc` want further apart, performing
// each move at once, and answers the moves done as one group (given the
// document): the scan starts again at the first connection after every
// moved bar, `fixed` (may be none) never moves and each bar moves at most
// once; a fixed task bar, a bar whose new place is taken, or one whose move
// is refused (a period a plan file cannot keep) stays. The
// afterConnectionAdd events of the moves are silenced. Empty without
// connections or a document. When the last call found every distance kept,
// only the connections of what the table's change log names since are
// asked (pmxChangeLog.h): a gesture that keeps them costs what it moved.
TARVENO_EXPORT std::unique_ptr<TPMXMultipleOperations> resolveDistanceViolations(TPMXGanttDocument *doc, TPMXGanttBar *fixed);

} // namespace pmxops
