#pragma once

#include "tarveno_export.h"
// The bar family's operations: assigning a period, resizing, inserting,
// removing, moving and deleting bars, moving and dissolving a summary
// bar's group, inserting, deleting and moving PERT nodes, and the move a
// bar of each kind answers (moveTo).
//
// Every operation is given the plan's document (TPMXOperation): it fires
// the plan's events through that document's route and refreshes the
// critical path, the summary bars and the tree rows after a change. An
// operation given no document fires nothing.

#include "DateTime.h"
#include "pmxOperationSupport.h"
#include "pmxUndoRedoStack.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TPMXDocumentSetup;
class TPMXGanttBar;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXGanttObject;
class TPMXPertBar;
class TPMXSummaryBar;

// New start and end for one bar. perform: refused first when a plan file
// cannot keep the period (storablePeriod), then OnBeforeBarResize (Cancel:
// not performed, nothing changed), setStartDate, setEndDate, the refreshes
// (the bar's branch of summary bars and tree rows; the critical path becomes
// due), OnAfterBarResize, performed.
// undo does the same with the dates read at construction, and a sorted
// tree's rows go back where they stood. Neither fires OnBarResize.
class TARVENO_EXPORT TPMXBarAssignTimeOperation : public TPMXOperation {
public:
    TPMXBarAssignTimeOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj, tarveno::TDateTime StartDate,
                               tarveno::TDateTime EndDate);
    bool perform() override;
    bool undo() override;

    TPMXGanttBar *Target = nullptr;
    tarveno::TDateTime FStartDate = 0.0;
    tarveno::TDateTime FEndDate = 0.0;
    tarveno::TDateTime FOldStartDate = 0.0;
    tarveno::TDateTime FOldEndDate = 0.0;

private:
    bool apply(tarveno::TDateTime s, tarveno::TDateTime e);
    pmxops::TPMXKeptRowOrder FRowOrder;
};

// Drag of one end of a bar. perform: OnBeforeBarResize (Cancel: not
// performed), OnBarResize (Allowed false: not performed), the stored start
// and end saved, the bar's Resize (taken back when a plan file cannot keep
// the period it gives: storablePeriod), the refreshes and OnAfterBarResize
// (also when Resize refused), then the answer: performed when Resize
// accepted and the dates changed. undo: the two events with the negated deltas, then the
// saved dates put back exactly (restorePeriod), the refreshes,
// OnAfterBarResize, a sorted tree's rows back where they stood; answers
// restorePeriod's answer.
class TARVENO_EXPORT TPMXBarResizeOperation : public TPMXOperation {
public:
    TPMXBarResizeOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj, double changeCol, int changeRow,
                           bool rightSide);
    bool perform() override;
    bool undo() override;

    TPMXGanttBar *Target = nullptr;
    double changeCol = 0.0;
    std::int32_t changeRow = 0;
    tarveno::TDateTime StartDate = 0.0;
    tarveno::TDateTime EndDate = 0.0;
    int Height = 0;
    bool right = false;

private:
    pmxops::TPMXKeptRowOrder FRowOrder;
};

// ===========================================================================
// Row bar and PERT-node operations.
//
// Each operation fires the plan's bar events around its change (none
// without a document) and refreshes the critical path, the summary bars
// and the tree rows afterwards. perform and undo answer whether the change
// was made; a refusal (a before-event, OnGanttBarMove, the group-row rule)
// changes nothing. Parts that an operation makes on its first perform (the
// PERT step of an insert or remove, the task bar of a new PERT node) are kept
// and reused on redo.
//
// ROWS are kept as objects, never as row numbers: a tree sorted by a column
// sorts again after every bar change, so the number a row had when an
// operation was made can name another row by its undo or redo. Each undo
// ends with a sorted tree's rows where they stood before the perform.
//
// OWNERSHIP: the operations name bars, rows and nodes with plain pointers.
// Elements they make at run time (a new PERT node, the task bar of a PERT
// node insert) are adopted by the document's run-time store (or the data
// source's store when the document has none), so they live as long as the
// plan, whoever still names them. Composed parts (PertOp, BarOp, BeforeOp,
// AfterOp, TaskBarOp) belong to the operation.
//
// PERT nodes are handled as TPMXGanttBar (a TPMXPertBar converts to it).

class TPMXBarConnection;
class TPMXPertBarInsertOperation;
class TPMXPertBarDeleteOperation;


// Takes a bar out of its row (the bar's row at construction, wherever the
// row stands then). When the bar was the row's last summarizable bar and the
// row has a PERT node, the node goes too (TPMXPertBarDeleteOperation, with
// the node's PERT connections and the row's bar connections). With
// PreventFiringEvent (or without a document) perform fires no bar event;
// undo always fires OnBeforeBarAdd / OnAfterBarAdd (when there is a data
// source) and appends the bar, so it ends last in its row.
class TARVENO_EXPORT TPMXBarRemoveOperation : public TPMXOperation {
public:
    TPMXBarRemoveOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj);
    TPMXBarRemoveOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj, bool APreventFiringEvent);
    ~TPMXBarRemoveOperation() override;
    bool perform() override;
    bool undo() override;

    bool PreventFiringEvent = false;
    TPMXGanttBar *target = nullptr;
    std::unique_ptr<TPMXPertBarDeleteOperation> PertOp;
    // The bar's row number at construction (-1 without a row).
    std::int32_t Index = -1;

private:
    TPMXGanttRow *row() const;
    void refreshAfterRowChange();
    TPMXGanttTable *FTable = nullptr;
    TPMXGanttRow *FRow = nullptr;
    pmxops::TPMXKeptRowOrder FRowOrder;
};

// Puts a bar into row `row` (appended, drawn on top): the row that has the
// number at construction, wherever it stands at a redo. Refused when the row's
// group state does not match the bar (a summary bar only into a group row,
// any other bar only into a row without children) unless the data source's
// CanCreateBarsOnSummaryRows, when a plan file cannot keep the bar's period
// (storablePeriod), and when OnBeforeBarAdd cancels. With
// AutoCreatePertbars, the row's first summarizable bar brings a new PERT
// node at a free place. Needs a document (perform answers false without
// one). undo fires OnBeforeBarDelete / OnAfterBarDelete.
class TARVENO_EXPORT TPMXBarInsertOperation : public TPMXOperation {
public:
    TPMXBarInsertOperation(TPMXDocumentSetup *Document, TPMXGanttBar *Bar, int row);
    ~TPMXBarInsertOperation() override;
    bool perform() override;
    bool undo() override;

    TPMXGanttBar *Target = nullptr;
    std::int32_t Row = 0;
    std::unique_ptr<TPMXPertBarInsertOperation> PertOp;

private:
    TPMXGanttRow *row(TPMXGanttTable *table) const;
    TPMXGanttRow *FRow = nullptr;
    pmxops::TPMXKeptRowOrder FRowOrder;
};

// Moves a bar to a new start date and row; refused before any event when
// the bar's period there is one a plan file cannot keep (storablePeriod).
// Events of perform: OnBeforeBarMove (Cancel refuses), OnGanttBarMove (Allowed false refuses), the connection
// deletions of BeforeOp, the additions of AfterOp, OnAfterBarMove. The bar
// keeps its length in days (a task bar its effective duration). The row's
// PERT node follows the row's only summarizable bar unless the new row has
// a node of its own. Built at construction: BeforeOp (the bar's connection
// deletions, then its removal without events), AfterOp (the PERT step, then
// the connection additions). Undo lists the plan's connections in the order
// perform found them: the additions append, and the undone deletions put
// each connection back at the place it had.
class TARVENO_EXPORT TPMXBarMoveOperation : public TPMXOperation {
public:
    TPMXBarMoveOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj, tarveno::TDateTime newStartDate, int newRow);
    ~TPMXBarMoveOperation() override;
    bool perform() override;
    bool undo() override;

    TPMXGanttBar *target = nullptr;
    tarveno::TDateTime originalStartDate = 0.0;
    tarveno::TDateTime newStartDate = 0.0;
    TPMXGanttRow *originalParent = nullptr;
    TPMXGanttRow *newParent = nullptr;
    std::unique_ptr<TPMXMultipleOperations> BeforeOp;
    std::unique_ptr<TPMXMultipleOperations> AfterOp;

    // A picture or text bar dropped at a height inside its row also takes
    // that vertical offset (pixels below the row's top) with the move, and
    // undo gives back the one it had. Nothing for other kinds.
    void setNewVerticalRowOffset(int offset);

private:
    // The bar's new period from `start`, keeping its length.
    void shiftTo(tarveno::TDateTime start);
    // The period the bar had before the move, as it was (shifting there and
    // back would leave the end a rounding error off).
    void shiftBack();
    // Whether the period the bar gets from `start` is one a plan file
    // keeps (storablePeriod); the bar's period is left as it was.
    bool keepsPeriodAt(tarveno::TDateTime start);
    void applyOffset(int offset);
    // The summary bars, tree rows and critical path after the bar went
    // (perform) or came back (undo).
    void refreshAfterMove();

    tarveno::TDateTime FOriginalEndDate = 0.0;
    // A PERT node takes part (one of the rows has one, or one follows).
    bool FMeetsPert = false;
    pmxops::TPMXKeptRowOrder FRowOrder;

    bool FMovesOffset = false;
    int FOriginalOffset = 0;
    int FNewOffset = 0;
};

// The shared step of the PERT node operations: attaching node PertBar to
// the table's row Index (the row that has that number at construction,
// kept as the row), and detaching it again.
class TARVENO_EXPORT TPMXPertBarOperation {
public:
    TPMXPertBarOperation(TPMXDocumentSetup *Document, int Index, TPMXGanttBar *PertBar);

    // False when row Index is missing or has a node already. Otherwise the
    // node becomes the row's, its former parent is remembered, the row goes
    // to position FZOrder of the PERT z-order; then the critical path and
    // the summary bars are refreshed.
    bool InsertPertBar();
    // False when row Index is missing or has no node. Otherwise the row
    // loses its node, the node's parent goes back to OriginalParent and the
    // row's z-order position is remembered in FZOrder. Taking back this
    // step's own InsertPertBar also gives the z-order back as that found it
    // (a row that was not in it leaves it again), so that undo restores the
    // plan exactly.
    bool DeletePertBar();

    TPMXGanttBar *PertBar = nullptr;
    std::int32_t Index = 0;
    std::int32_t FZOrder = 0;
    TPMXDocumentSetup *Document = nullptr;
    TPMXGanttObject *OriginalParent = nullptr;
    // The table the step works on (the document's, else the node's).
    TPMXGanttTable *table() const;
    // The row the step attaches the node to: row Index at construction,
    // wherever it stands now; nullptr when it is not in the table.
    TPMXGanttRow *row() const;

private:
    // The row's z-order position before this step's last InsertPertBar
    // (-1: not in it); kNoInsert while none happened.
    static constexpr int kNoInsert = -2;
    int FZOrderBeforeInsert = kNoInsert;
    TPMXGanttTable *FTable = nullptr;
    TPMXGanttRow *FRow = nullptr;
};

// Gives row `index` a PERT node: a new one (x or y negative: at a free place
// of the PERT grid; otherwise the view point (x, y) turned into PERT
// coordinates) with the text "Task <index + 1>", or an existing one. A row
// without a summarizable bar also gets a one-period task bar at the
// document's start date (inserted after the node). undo takes both back.
class TARVENO_EXPORT TPMXPertBarInsertOperation : public TPMXOperation {
public:
    TPMXPertBarInsertOperation(TPMXDocumentSetup *Document, int index, int x, int y);
    TPMXPertBarInsertOperation(TPMXDocumentSetup *Document, TPMXGanttBar *PertBar, int index);
    ~TPMXPertBarInsertOperation() override;
    bool perform() override;
    bool undo() override;

    std::unique_ptr<TPMXPertBarOperation> PertOp;
    std::unique_ptr<TPMXBarInsertOperation> TaskBarOp;
};

// Takes a PERT node from its row together with (BarOp, in this order) the
// PERT connections of the node, the row's summarizable bars (with their bar
// events) and the document's connections of the row's bars. A node without
// a parent row is never deleted (perform answers false).
class TARVENO_EXPORT TPMXPertBarDeleteOperation : public TPMXOperation {
public:
    TPMXPertBarDeleteOperation(TPMXDocumentSetup *Document, TPMXGanttBar *PertBar);
    ~TPMXPertBarDeleteOperation() override;
    bool perform() override;
    bool undo() override;

    std::unique_ptr<TPMXPertBarOperation> PertOp;
    std::unique_ptr<TPMXMultipleOperations> BarOp;
};

// A bar with its connections: a TPMXBarRemoveOperation of the bar, then a
// TPMXConnectionDeleteOperation for each connection of the document (in
// list order) that starts or ends at the bar, all taken at construction.
class TARVENO_EXPORT TPMXBarDeleteOperation : public TPMXMultipleOperations {
public:
    TPMXBarDeleteOperation(TPMXDocumentSetup *Document, TPMXGanttBar *Bar);
};

// Moves every summarizable bar of a group by n whole periods of the
// calendar's time mode, n = Diff(newStartDate, the summary's start) taken
// at construction. n = 0 disables the group (not performed, not recorded).
// Each part is the moved bar's own moveTo (a nested group's summary bar
// adds its own summary move), so each part fires its own move events.
// perform: the parts (a failing part undoes those before it and the run
// reports not performed), then OnAfterBarMove with the summary bar in
// either case. undo: the parts in reverse; no event for the summary bar.
class TARVENO_EXPORT TPMXSummaryBarMoveOperation : public TPMXMultipleOperations {
public:
    TPMXSummaryBarMoveOperation(TPMXDocumentSetup *Document, TPMXSummaryBar *SummaryBar,
                                tarveno::TDateTime newStartDate);
    bool perform() override;

    TPMXSummaryBar *sumbar = nullptr;
};

// Ungroups the rows of a summary bar: with r its row and L the last row of
// its group, a row-clear part for each row L down to r + 1 (rows that hold a
// summary bar keep their bars), then a rows-change-parent part that gives
// rows r + 1 .. L the summary row's parent. perform runs the parts in order,
// undo in reverse. A bar outside a plan, or a row the tree does not know,
// gives a disabled group.
class TARVENO_EXPORT TPMXSummaryBarDeleteOperation : public TPMXMultipleOperations {
public:
    TPMXSummaryBarDeleteOperation(TPMXDocumentSetup *Document, TPMXSummaryBar *SummaryBar);
};

// Moves a node to a new position in PERT coordinates. perform: X =
// Round(newStartDate), Y = newRow, the row's place in the table's z-order
// remembered and the row moved to the front (place 0); fires no data-source
// event; true. undo: the old position back and, when a place was
// remembered (>= 0), the row back to it; true.
class TARVENO_EXPORT TPMXPertBarMoveOperation : public TPMXOperation {
public:
    // Keeps the node's current X and Y as the values to restore.
    TPMXPertBarMoveOperation(TPMXDocumentSetup *Document, TPMXPertBar *obj, tarveno::TDateTime newStartDate,
                             int newRow);
    bool perform() override;
    bool undo() override;

    TPMXPertBar *target = nullptr;
    tarveno::TDateTime originalStartDate = 0.0;
    tarveno::TDateTime newStartDate = 0.0;
    std::int32_t originalRow = 0;
    std::int32_t newRow = 0;
    std::int32_t previousZOrder = -1;
};


// Bars that a step put on new periods itself, kept as one undoable step:
// the left alignment of a row's bars when the table snaps bars together.
// Made after the change (record each bar before and after it); perform
// puts the new periods back, undo the old ones, each followed by the
// refreshes of a bar change. No events fire: the alignment fires none.
class TARVENO_EXPORT TPMXBarPeriodsOperation : public TPMXOperation {
public:
    explicit TPMXBarPeriodsOperation(TPMXDocumentSetup *Document);
    // Notes the bar's period before the change.
    void recordBefore(TPMXGanttBar *bar);
    // Notes the bar's period after the change.
    void recordAfter(TPMXGanttBar *bar);
    bool empty() const { return FChanges.empty(); }
    bool perform() override;
    bool undo() override;

private:
    struct TChange {
        TPMXGanttBar *bar;
        tarveno::TDateTime oldStart, oldEnd, newStart, newEnd;
    };
    std::vector<TChange> FChanges;
    pmxops::TPMXKeptRowOrder FRowOrder;
};

namespace pmxops {

// The move of `bar` to startDate in row `row` that its kind answers, built
// and not performed; none when there is nothing to move. The operation is
// given the bar's document.
//  * a PERT node: TPMXPertBarMoveOperation to the node's movePosition (the
//    "date" is x, the "row" y, in PERT view pixels);
//  * a summary bar: OnBeforeBarMove fires at once with the bar (Cancel
//    true: none); otherwise TPMXSummaryBarMoveOperation to startDate (`row`
//    is not used);
//  * a task bar: locked, a move to its own place (its stored start and
//    row); to its own start and row, none; otherwise TPMXBarMoveOperation,
//    after which the bar's end-date cache is emptied;
//  * any other bar: TPMXBarMoveOperation; none for a bar in no row.
// rowOffset: the height inside the new row that a TPMXBarMoveOperation
// takes along (setNewVerticalRowOffset); the other moves leave it.
TARVENO_EXPORT std::unique_ptr<TPMXOperation> moveTo(TPMXGanttBar *bar, tarveno::TDateTime startDate, int row,
                                                     std::optional<int> rowOffset = std::nullopt);

} // namespace pmxops
