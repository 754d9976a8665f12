/*
 * Changes bars, their PERT nodes and their connections through operations that can be performed
 * and undone. A typical operation checks its target, asks the event handlers, notes the row order,
 * makes the change, refreshes what depends on it and reports it; undo goes back to the saved state
 * and then restores the noted row order. Larger changes are built from smaller ones: a move wraps
 * a removal and a re-insertion, and inserting or removing a bar may take the row's PERT node
 * along. Sorting can renumber rows, so operations hold on to row objects besides row numbers. At
 * the end, moveTo chooses the kind of move that suits a bar and hands it to the caller.
 */
#include "pmxBarOperations.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "Conversions.h"
#include "pmxBarConnection.h"
#include "pmxTableOperations.h"
#include "pmxTreeOperations.h"
#include "pmxCalendar.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxOperationSupport.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTextualHalo.h"
#include "pmxTimeMode.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

using namespace tarveno;

using namespace pmxops;

namespace {

// The plan whose rows a change in `table` moves: the table's, else the
// operation's.
TPMXDocumentSetup *planOf(TPMXGanttTable *table, TPMXDocumentSetup *fallback)
{
    TPMXDocumentSetup *doc = table ? table->document() : nullptr;
    return doc ? doc : fallback;
}

// A null bar and a bar without a table both end at the fallback, because the overload above
// accepts a null table.
TPMXDocumentSetup *planOf(TPMXGanttBar *bar, TPMXDocumentSetup *fallback)
{
    return planOf(bar ? bar->table() : nullptr, fallback);
}

} // namespace


TPMXBarAssignTimeOperation::TPMXBarAssignTimeOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj,
                                                       TDateTime StartDate, TDateTime EndDate)
    : TPMXOperation(Document), Target(obj), FStartDate(StartDate), FEndDate(EndDate)
{
    // The old dates are read when the operation is built, not when it is performed, so undo
    // returns the bar to the period it had at construction.
    if (Target) {
        FOldStartDate = Target->getStartDate();
        FOldEndDate = Target->getEndDate();
    }
}

// Shared by perform and undo, which differ only in the dates they pass. It checks nothing itself:
// the caller must have tested Target and asked the handlers.
bool TPMXBarAssignTimeOperation::apply(TDateTime s, TDateTime e)
{
    Target->setStartDate(s);
    Target->setEndDate(e);
    refreshAfterBarChange(Target);
    events().afterBarResize(Target);
    return true;
}

bool TPMXBarAssignTimeOperation::perform()
{
    // The order of the tests matters: the null check protects the rest, and handlers are not asked
    // about a period that would be turned down anyway.
    if (!Target || !storablePeriod(FStartDate, FEndDate) || barResizeRefused(events(), Target))
        return false;
    // Noted before the dates change, since new dates can move rows in a sorted plan and undo needs
    // the order from before.
    FRowOrder.note(planOf(Target, FDocument));
    return apply(FStartDate, FEndDate);
}

bool TPMXBarAssignTimeOperation::undo()
{
    if (!Target || barResizeRefused(events(), Target))
        return false;
    apply(FOldStartDate, FOldEndDate);
    // Comes after the dates are back, so the noted order is the last thing applied to the rows.
    FRowOrder.restore();
    return true;
}

TPMXBarResizeOperation::TPMXBarResizeOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj, double changeCol,
                                               int changeRow, bool rightSide)
    : TPMXOperation(Document), Target(obj), changeCol(changeCol), changeRow(changeRow), right(rightSide)
{
}

bool TPMXBarResizeOperation::perform()
{
    if (!Target || barResizeRefused(events(), Target))
        return false;
    // A second question, this time with the deltas and the side, so a handler can refuse this
    // particular resize and not just resizing in general.
    if (!barResizeAllowed(events(), Target, changeCol, changeRow, right))
        return false;
    FRowOrder.note(planOf(Target, FDocument));
    // The getters fill a task bar's end-date cache, so the saved end is real.
    StartDate = Target->getStartDate();
    EndDate = Target->getEndDate();
    // The height is saved along with the dates because a resize can change it too: it is part of
    // the comparison below that decides whether anything happened.
    Height = Target->resizedHeight();
    bool result = Target->Resize(changeCol, changeRow, right);
    // A period the file could not keep is refused: the bar keeps its own.
    if (result && !storablePeriod(Target->getStartDate(), Target->getEndDate())) {
        Target->restorePeriod(StartDate, EndDate);
        Target->restoreResizedHeight(Height);
        result = false;
    }
    // A resize that changed nothing (clamped, or no delta) is not recorded.
    if (result && Target->getStartDate() == StartDate && Target->getEndDate() == EndDate
        && Target->resizedHeight() == Height)
        result = false;
    // Reached with a false result as well: a resize that was taken back or changed nothing still
    // refreshes and reports, so afterBarResize does not prove that the period changed.
    refreshAfterBarChange(Target);
    events().afterBarResize(Target);
    return result;
}

bool TPMXBarResizeOperation::undo()
{
    if (!Target || barResizeRefused(events(), Target))
        return false;
    // The handlers see the undo as the opposite resize: one made with changeCol 2 and changeRow 0
    // is asked about as -2 and 0, although the dates below come from the saved values.
    if (!barResizeAllowed(events(), Target, -changeCol, -changeRow, right))
        return false;
    // Put the saved dates back: resizing by the negated deltas does not give
    // them back where the one-period minimum clamped the resize or where
    // periods differ in length.
    const bool result = Target->restorePeriod(StartDate, EndDate);
    // The height follows the period: if the bar did not take its old dates back, its height stays
    // as it is too.
    if (result)
        Target->restoreResizedHeight(Height);
    refreshAfterBarChange(Target);
    events().afterBarResize(Target);
    FRowOrder.restore();
    return result;
}


// ---------------------------------------------------------------------------
// TPMXBarRemoveOperation

TPMXBarRemoveOperation::TPMXBarRemoveOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj)
    : TPMXBarRemoveOperation(Document, obj, false)
{
}

TPMXBarRemoveOperation::TPMXBarRemoveOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj,
                                               bool APreventFiringEvent)
    : TPMXOperation(Document), PreventFiringEvent(APreventFiringEvent), target(obj)
{
    // Row, row number and table are remembered while the bar is still in its row. Undo needs the
    // row to put the bar back, and Index tells the refresh which branch changed.
    if (target && target->parentRow()) {
        Index = target->getRow();
        FTable = tableFor(Document, target);
        FRow = target->parentRow();
    }
}

TPMXBarRemoveOperation::~TPMXBarRemoveOperation() = default;

// Looked up anew by perform and undo instead of using FRow directly; when the lookup gives null,
// both return false before touching the bar.
TPMXGanttRow *TPMXBarRemoveOperation::row() const
{
    return listedRow(FTable, FRow);
}

bool TPMXBarRemoveOperation::perform()
{
    TPMXGanttRow *r = row();
    if (!target || !r)
        return false;
    // A removal that is part of a bar move is built with this flag set, so its perform neither
    // asks nor reports a deletion; the move asks its own question.
    if (!PreventFiringEvent && barDeleteRefused(events(), target))
        return false;
    FRowOrder.note(planOf(FTable, FDocument));
    r->RemoveBar(target);
    // Must follow RemoveBar, because the count has to be that of the bars left. With a node and
    // one summarizable bar the count drops from 1 to 0 and the node goes too; with two bars it
    // drops to 1 and the node stays. Building the node deletion now also keeps target off its list
    // of bars to remove. PertOp is kept, so performing again after an undo reuses it.
    if (!PertOp && r->pertNode() && target->isSummarizable() && r->GetSummarizableBarCount() == 0)
        PertOp = std::make_unique<TPMXPertBarDeleteOperation>(FDocument, r->pertNode());
    // The node could not go, so the bar returns to its row and the noted order is dropped: the
    // removal counts as not done.
    if (PertOp && !PertOp->perform()) {
        r->AddBar(target);
        FRowOrder.drop();
        return false;
    }
    refreshAfterRowChange();
    if (!PreventFiringEvent)
        events().afterBarDelete(target);
    return true;
}

bool TPMXBarRemoveOperation::undo()
{
    TPMXGanttRow *r = row();
    if (!target || !r)
        return false;
    if (barAddRefused(events(), target))
        return false;
    r->AddBar(target);
    if (PertOp && !PertOp->undo())
        return false;
    FTable->invalidateCriticalPath(target);
    refreshAfterRowChange();
    events().afterBarAdd(target);
    FRowOrder.restore();
    return true;
}

void TPMXBarRemoveOperation::refreshAfterRowChange()
{
    // The row's PERT node went or came back: its connections and the nodes
    // around it may have changed, so the whole table.
    if (PertOp) {
        updatePathAndSummaries(FTable);
        updateTreeRows(FTable);
        return;
    }
    // Index is the row number from construction. Without a PERT change the effect stays within
    // that row's branch, which is cheaper to refresh than the whole table.
    refreshBranchOf(FTable, Index);
}

// ---------------------------------------------------------------------------
// TPMXBarInsertOperation

TPMXBarInsertOperation::TPMXBarInsertOperation(TPMXDocumentSetup *Document, TPMXGanttBar *Bar, int row)
    : TPMXOperation(Document), Target(Bar), Row(row)
{
    TPMXGanttDocument *doc = ganttDocumentOf(Document);
    if (Target && Target->textHalo() && doc)
        Target->textHalo()->setTextHaloSettings(doc->textHaloSettings());
    // The number is turned into a row object at once, so that a sort between building and
    // performing does not send the bar to whichever row has that number by then.
    FRow = rowAt(tableOf(Document), row);
}

TPMXBarInsertOperation::~TPMXBarInsertOperation() = default;

TPMXGanttRow *TPMXBarInsertOperation::row(TPMXGanttTable *table) const
{
    // Without a row at construction, the number counts when performing.
    return FRow ? listedRow(table, FRow) : rowAt(table, Row);
}

// The tests that need no handler come first, and the row order is noted only once nothing can
// refuse the bar itself. What may still fail afterwards is the PERT node, and then the bar is
// taken out again.
bool TPMXBarInsertOperation::perform()
{
    TPMXGanttTable *t = tableOf(FDocument);
    TPMXGanttRow *r = row(t);
    if (!Target || !r)
        return false;
    // Summary bars belong in group rows, every other bar in rows without
    // children.
    if (r->IsGroup() != isSummaryBar(Target) && !events().canCreateBarsOnSummaryRows())
        return false;
    // Nor does a plan take a bar whose period its file cannot keep.
    if (!storablePeriod(Target->getStartDate(), Target->getEndDate()))
        return false;
    if (barAddRefused(events(), Target))
        return false;
    FRowOrder.note(planOf(t, FDocument));
    r->AddBar(Target);
    // A task bar derives its end from its new row's calendar. Other kinds
    // keep their period: the base rule would drop their non-working days.
    if (pmxIsOfClassNamed(Target, "TPMXTaskBar")) {
        Target->setEffectiveDuration(Target->getEffectiveDuration());
        Target->setEndDate(Target->getEndDate());
    }
    // The count is taken after AddBar, so 1 means that Target is the row's first summarizable bar.
    // The order also matters to the node insertion: it makes a task bar of its own for a row that
    // has none, and finds Target there instead. The two -1 let it look for a free place for the
    // node.
    if (events().autoCreatePertBars() && !PertOp && Target->isSummarizable() && !r->pertNode() &&
        r->GetSummarizableBarCount() == 1)
        PertOp = std::make_unique<TPMXPertBarInsertOperation>(FDocument, r->order(), -1, -1);
    if (PertOp && !PertOp->perform()) {
        r->RemoveBar(Target);
        FRowOrder.drop();
        return false;
    }
    // In update mode the refresh is left out, while afterBarAdd below is still sent.
    if (!events().inUpdateMode()) {
        if (PertOp) {
            updateTreeRows(t);
            updatePathAndSummaries(t);
        } else {
            t->invalidateCriticalPath(Target);
            refreshBranchOf(t, Row);
        }
    }
    events().afterBarAdd(Target);
    return true;
}

bool TPMXBarInsertOperation::undo()
{
    TPMXGanttTable *t = tableOf(FDocument);
    // A sorted tree may have moved the row since: the bar's own row counts.
    TPMXGanttRow *r = Target ? Target->parentRow() : nullptr;
    if (!r)
        r = row(t);
    if (!Target || !r)
        return false;
    if (barDeleteRefused(events(), Target))
        return false;
    // The node came after the bar in perform, so it goes before the bar here, while the row still
    // holds Target.
    if (PertOp && !PertOp->undo())
        return false;
    // The row's present number, read for the refresh; after a sort it may differ from Row, which
    // dates from construction.
    const int row = r->order();
    r->RemoveBar(Target);
    if (PertOp || !t) {
        updateTreeRows(t);
        updatePathAndSummaries(t);
    } else {
        refreshBranchOf(r->table(), row);
    }
    events().afterBarDelete(Target);
    FRowOrder.restore();
    return true;
}

// ---------------------------------------------------------------------------
// TPMXBarMoveOperation

TPMXBarMoveOperation::TPMXBarMoveOperation(TPMXDocumentSetup *Document, TPMXGanttBar *obj, TDateTime newStartDate,
                                           int newRow)
    : TPMXOperation(Document), target(obj), newStartDate(newStartDate),
      BeforeOp(std::make_unique<TPMXMultipleOperations>(Document)),
      AfterOp(std::make_unique<TPMXMultipleOperations>(Document))
{
    // Leaving early here or below keeps one of the two parent rows unset, and perform and undo
    // then return false.
    if (!target || !target->parentRow())
        return;
    TPMXGanttTable *t = tableFor(Document, target);
    originalStartDate = target->getStartDate();
    FOriginalEndDate = target->getEndDate();
    originalParent = rowAt(t, target->getRow());
    newParent = rowAt(t, newRow);
    if (!originalParent || !newParent)
        return;

    // Copied into a vector because the links are used twice: BeforeOp deletes them ahead of the
    // removal, and AfterOp adds the same connections again once the bar is in its new row.
    std::vector<TPMXBarConnection *> links;
    if (TPMXGanttDocument *doc = ganttDocumentOf(t))
        for (TPMXBarConnection *c : doc->connectionsOf(target))
            links.push_back(c);
    for (TPMXBarConnection *c : links)
        BeforeOp->addOperation(std::make_unique<TPMXConnectionDeleteOperation>(Document, c));
    BeforeOp->addOperation(std::make_unique<TPMXBarRemoveOperation>(Document, target, true));

    // The node follows its row's only summarizable bar, unless the new row
    // has a node of its own.
    const bool follows = target->isSummarizable() && originalParent->GetSummarizableBarCount() == 1 &&
                         (originalParent == newParent || !newParent->pertNode());
    // Say row 3 has a node and one summarizable bar that moves to row 5. Taking the bar out leaves
    // row 3 with none, so its node is deleted, and this step inserts that node in row 5. It is
    // needed for a move within row 3 as well, because the bar leaves the row for a moment there
    // too. If row 3 had no node, a new one is made for row 5. With two summarizable bars in row 3,
    // its node stays put.
    if (follows) {
        if (TPMXGanttBar *node = originalParent->pertNode())
            AfterOp->addOperation(std::make_unique<TPMXPertBarInsertOperation>(Document, node, newParent->order()));
        else if (originalParent != newParent && tableOf(Document))
            AfterOp->addOperation(std::make_unique<TPMXPertBarInsertOperation>(Document, newParent->order(), -1, -1));
    }
    // Has to be worked out before the loop below: up to here AfterOp can hold nothing but a node
    // insertion, so a non-empty list means a node comes along. Once the connections are added, it
    // would no longer tell that.
    FMeetsPert = originalParent->pertNode() || newParent->pertNode() || !AfterOp->empty();
    for (TPMXBarConnection *c : links)
        AfterOp->addOperation(std::make_unique<TPMXConnectionAddOperation>(Document, c));
}

TPMXBarMoveOperation::~TPMXBarMoveOperation() = default;

void TPMXBarMoveOperation::shiftTo(TDateTime start)
{
    // Bars keep their length in days; a task bar keeps its effective
    // duration, since its setPeriod ignores the end.
    const TDateTime end = target->getEndDate() + start - target->getStartDate();
    target->setPeriod(start, end);
}

// Returns to the dates saved at construction, not to those before the last shiftTo. The bar must
// therefore still have its original period when perform starts, as keepsPeriodAt ends with this
// call.
void TPMXBarMoveOperation::shiftBack()
{
    target->setPeriod(originalStartDate, FOriginalEndDate);
}

bool TPMXBarMoveOperation::keepsPeriodAt(TDateTime start)
{
    if (!IsValidDateTime(start))
        return false;
    // The bar answers its own end for the start (a task bar's follows from
    // its effective duration and the calendar): tried, and taken back.
    shiftTo(start);
    const bool kept = storablePeriod(target->getStartDate(), target->getEndDate());
    shiftBack();
    return kept;
}

// Optional, and to be called before perform, since it saves the offset that undo puts back. For a
// bar without a row offset FMovesOffset is false and applyOffset does nothing.
void TPMXBarMoveOperation::setNewVerticalRowOffset(int offset)
{
    FMovesOffset = target && target->hasRowOffset();
    if (FMovesOffset)
        FOriginalOffset = target->rowOffset();
    FNewOffset = offset;
}

void TPMXBarMoveOperation::applyOffset(int offset)
{
    if (FMovesOffset)
        target->setRowOffset(offset);
}

bool TPMXBarMoveOperation::perform()
{
    // The trial shift in keepsPeriodAt runs while the bar is still in its old row and before the
    // handlers are asked, so they see the bar with its original dates.
    if (!target || !originalParent || !newParent || !keepsPeriodAt(newStartDate))
        return false;
    if (!barMoveAllowed(events(), target, newParent->order(), newStartDate))
        return false;
    FRowOrder.note(planOf(newParent->table(), FDocument));
    // Takes the connections and then the bar out of the old row, with its node if no summarizable
    // bar is left. If that fails, nothing has been shifted yet and only the note has to go.
    if (!BeforeOp->perform()) {
        FRowOrder.drop();
        return false;
    }
    shiftTo(newStartDate);
    applyOffset(FNewOffset);
    // The bar must be in its new row before AfterOp runs. A node insertion that finds no
    // summarizable bar in the row creates a task bar for it, and the connections are to be added
    // to a bar that has a row.
    newParent->AddBar(target);
    if (!AfterOp->perform()) {
        // Put everything back, so that a refused step leaves the plan as it
        // was.
        TPMXQuietEvents quiet(routeOf(newParent), qkBarAddDelete | qkConnections);
        // Goes back in the reverse order of the steps above: out of the new row, then dates and
        // offset, and last BeforeOp's undo, which puts the bar into its old row and brings its
        // connections back. Additions, deletions and connection changes are kept quiet meanwhile,
        // because to the outside the move did not happen.
        newParent->RemoveBar(target);
        shiftBack();
        applyOffset(FOriginalOffset);
        BeforeOp->undo();
        FRowOrder.restore();
        return false;
    }
    refreshAfterMove();
    events().afterBarMove(target);
    return true;
}

void TPMXBarMoveOperation::refreshAfterMove()
{
    TPMXGanttTable *t = target->table();
    if (!t)
        return;
    // A PERT node that went, came or followed the bar may change nodes and
    // connections anywhere: the whole table. Otherwise only the branches of
    // the two rows changed.
    if (FMeetsPert) {
        updatePathAndSummaries(t);
        updateTreeRows(t);
        return;
    }
    // The rows are asked for their present numbers, as they may have been renumbered by the move.
    // A move within one row refreshes a single branch.
    t->invalidateCriticalPath(target);
    refreshBranchOf(t, originalParent->order());
    if (newParent != originalParent)
        refreshBranchOf(t, newParent->order());
}

bool TPMXBarMoveOperation::undo()
{
    if (!target || !originalParent || !newParent)
        return false;
    // Undo is itself a move that handlers may refuse; they are asked with the old row's present
    // number and the old start.
    if (!barMoveAllowed(events(), target, originalParent->order(), originalStartDate))
        return false;
    if (!AfterOp->undo())
        return false;
    newParent->RemoveBar(target);
    // Dates and offset are reset while the bar is in no row, so BeforeOp's undo adds it to the old
    // row with its old period already in place.
    shiftBack();
    applyOffset(FOriginalOffset);
    if (!BeforeOp->undo())
        return false;
    refreshAfterMove();
    events().afterBarMove(target);
    FRowOrder.restore();
    return true;
}

// ---------------------------------------------------------------------------
// TPMXPertBarOperation

TPMXPertBarOperation::TPMXPertBarOperation(TPMXDocumentSetup *Document, int Index, TPMXGanttBar *PertBar)
    : PertBar(PertBar), Index(Index), Document(Document)
{
    if (PertBar)
        OriginalParent = PertBar->getParent();
    // The document's own table takes precedence; the table of the node's row serves only when the
    // document gives none.
    if (tableOf(Document))
        FTable = tableOf(Document);
    else if (auto *r = PertBar ? PertBar->parentRow() : nullptr)
        FTable = r->table();
    FRow = rowAt(FTable, Index);
}

TPMXGanttTable *TPMXPertBarOperation::table() const
{
    return FTable;
}

TPMXGanttRow *TPMXPertBarOperation::row() const
{
    // Without a row at construction, the number counts when it is asked.
    return FRow ? listedRow(FTable, FRow) : rowAt(FTable, Index);
}

// One half of a pair with DeletePertBar: each saves what the other needs, so they can alternate
// for undo and redo. A row holds one node at most, so a row that already has one refuses.
bool TPMXPertBarOperation::InsertPertBar()
{
    TPMXGanttRow *r = row();
    if (!PertBar || !r || r->pertNode())
        return false;
    OriginalParent = PertBar->getParent();
    r->setPertNode(PertBar);
    // Keeps the row's place in the z-order from before the insertion. If it was 4, it is set to
    // FZOrder now, and DeletePertBar sets it to 4 again.
    FZOrderBeforeInsert = FTable->getZOrder(r);
    FTable->setZOrder(r, FZOrder);
    updatePathAndSummaries(FTable);
    return true;
}

bool TPMXPertBarOperation::DeletePertBar()
{
    // The node's own row first: a sorted tree may have moved it.
    auto *r = PertBar ? PertBar->parentRow() : nullptr;
    // If the node's parent is not a row that holds it as its node, the row remembered at
    // construction is used.
    if (!r || r->pertNode() != PertBar)
        r = row();
    if (!r || !r->pertNode())
        return false;
    r->removePertBar();
    // The node gets back the parent it had before it was inserted, as recorded in OriginalParent,
    // which then takes the row it has just left.
    if (PertBar)
        PertBar->setParent(OriginalParent);
    OriginalParent = r;
    // Remembered for the next insertion. A row without a place reports a negative number, which
    // becomes 0 so that the value can be passed to setZOrder.
    FZOrder = std::max(0, FTable->getZOrder(r));
    // Undoes what the insertion did to the z-order: -1 means the row had no place then, so it
    // loses the one it was given, while 0 or more is put back. Resetting to kNoInsert afterwards
    // marks that no insertion is waiting to be taken back.
    if (FZOrderBeforeInsert == -1)
        FTable->removeZOrder(r);
    else if (FZOrderBeforeInsert >= 0)
        FTable->setZOrder(r, FZOrderBeforeInsert);
    FZOrderBeforeInsert = kNoInsert;
    return true;
}

// ---------------------------------------------------------------------------
// TPMXPertBarInsertOperation

TPMXPertBarInsertOperation::TPMXPertBarInsertOperation(TPMXDocumentSetup *Document, int index, int x, int y)
    : TPMXOperation(Document)
{
    TPMXGanttTable *t = tableOf(Document);
    TPMXGanttRow *r = rowAt(t, index);
    TPMXPertBar *node = nullptr;
    // A row with a node refuses another one: none is made for it.
    TPMXObjectStore *store = runtimeStore(Document, t);
    if (r && !r->pertNode() && store) {
        TPoint p;
        // One negative coordinate is enough to ask for a free place, which is then snapped to the
        // grid. Otherwise x and y are absolute and are converted to the table's relative
        // positions.
        if (x < 0 || y < 0) {
            const TPoint free = t->FindEmptyPertPlace();
            p = t->snapToGrid(free.X, free.Y, true);
        } else {
            p = t->PertAbsToRel(x, y);
        }
        node = store->make<TPMXPertBar>(p.X, p.Y, t->defaultPertSettingsObject());
        node->setParent(r);
        // Row indexes start at 0 and the label at 1: the node for index 4 is called "Task 5".
        if (TPMXPertBarSection *main = node->MainSection())
            main->setText(QStringLiteral("Task ") + QString::number(index + 1));
    }
    // The node may be null here, when the row is missing or already has one. InsertPertBar then
    // refuses, and perform returns false.
    PertOp = std::make_unique<TPMXPertBarOperation>(Document, index, node);
}

// Takes a node that already exists, which is how a bar move carries the node over to the new row.
TPMXPertBarInsertOperation::TPMXPertBarInsertOperation(TPMXDocumentSetup *Document, TPMXGanttBar *PertBar, int index)
    : TPMXOperation(Document), PertOp(std::make_unique<TPMXPertBarOperation>(Document, index, PertBar))
{
}

TPMXPertBarInsertOperation::~TPMXPertBarInsertOperation() = default;

bool TPMXPertBarInsertOperation::perform()
{
    TPMXGanttTable *t = PertOp->table();
    // A node is given a bar to stand for: if the row has no summarizable bar, a task bar is made
    // that runs from the plan's start to one calendar period later. It is made once and kept in
    // TaskBarOp, so performing again after an undo brings back the same bar.
    if (!TaskBarOp) {
        TPMXGanttRow *r = PertOp->row();
        TPMXDocumentSetup *doc = t ? t->document() : nullptr;
        auto *cal = doc ? doc->getCalendar() : nullptr;
        TPMXObjectStore *store = runtimeStore(FDocument, t);
        if (r && cal && store && !r->pertNode() && r->GetSummarizableBarCount() == 0) {
            const TDateTime start = doc->getStartDate();
            auto *bar = store->make<TPMXTaskBar>(start, cal->Add(start, 1), r->order());
            TaskBarOp = std::make_unique<TPMXBarInsertOperation>(FDocument, bar, r->order());
        }
    }
    // The node goes in before the task bar. Inserting the first summarizable bar into a row
    // without a node may create a node automatically, and with this one already there no second is
    // made.
    if (!PertOp->InsertPertBar())
        return false;
    // If the bar is refused, the node goes again: the two are inserted together or not at all.
    if (TaskBarOp && !TaskBarOp->perform()) {
        PertOp->DeletePertBar();
        return false;
    }
    return true;
}

bool TPMXPertBarInsertOperation::undo()
{
    if (TaskBarOp && !TaskBarOp->undo())
        return false;
    return PertOp->DeletePertBar();
}

// ---------------------------------------------------------------------------
// TPMXPertBarDeleteOperation

TPMXPertBarDeleteOperation::TPMXPertBarDeleteOperation(TPMXDocumentSetup *Document, TPMXGanttBar *PertBar)
    : TPMXOperation(Document)
{
    // The given bar serves to find the row; the node to delete is the one the row holds. Without a
    // row PertOp stays null, and perform and undo return false.
    auto *r = PertBar ? PertBar->parentRow() : nullptr;
    if (!r)
        return;
    TPMXGanttBar *node = r->pertNode();
    PertOp = std::make_unique<TPMXPertBarOperation>(Document, r->order(), node);
    TPMXGanttTable *t = PertOp->table();
    // Collects what goes along with the node, in this order: its PERT connections, the row's
    // summarizable bars, and the connections that start or end at a bar of this row. The list is
    // fixed at construction, so later additions to the row are not covered.
    BarOp = std::make_unique<TPMXMultipleOperations>(Document);
    if (t && node)
        for (TPMXBarConnection *c : t->pertConnectionList())
            if (touches(c, node))
                BarOp->addOperation(std::make_unique<TPMXPertConnectionDeleteOperation>(Document, c));
    for (TPMXGanttBar *b : r->BarList())
        if (b->isSummarizable())
            BarOp->addOperation(std::make_unique<TPMXBarRemoveOperation>(Document, b));
    if (TPMXGanttDocument *doc = ganttDocumentOf(t))
        for (TPMXBarConnection *c : doc->connectionList())
            if ((c->barFrom && c->barFrom->getParent() == r) || (c->barTo && c->barTo->getParent() == r))
                BarOp->addOperation(newListedConnectionDelete(Document, c));
    // A null BarOp stands for nothing to take along, which perform and undo test for.
    if (BarOp->empty())
        BarOp.reset();
}

TPMXPertBarDeleteOperation::~TPMXPertBarDeleteOperation() = default;

bool TPMXPertBarDeleteOperation::perform()
{
    // The node has to go first: the bar removals in BarOp check whether their row still has a
    // node, and with it gone, the last of them does not start another node deletion.
    if (!PertOp || !PertOp->DeletePertBar())
        return false;
    if (BarOp && !BarOp->perform()) {
        // The node returns to its row when the bars or connections could not be removed.
        PertOp->InsertPertBar();
        return false;
    }
    return true;
}

bool TPMXPertBarDeleteOperation::undo()
{
    if (!PertOp)
        return false;
    // Bars and connections come back before the node, the reverse of perform.
    if (BarOp && !BarOp->undo())
        return false;
    return PertOp->InsertPertBar();
}

// ---------------------------------------------------------------------------
// TPMXSummaryBarMoveOperation

TPMXSummaryBarMoveOperation::TPMXSummaryBarMoveOperation(TPMXDocumentSetup *Document, TPMXSummaryBar *SummaryBar,
                                                         TDateTime newStartDate)
    : TPMXMultipleOperations(Document), sumbar(SummaryBar)
{
    IPMXCalendar *cal = SummaryBar ? SummaryBar->calendar() : nullptr;
    TPMXGanttTable *t = SummaryBar ? SummaryBar->table() : nullptr;
    if (!cal || !t) {
        Disable();
        return;
    }
    // The shift is counted in calendar periods, not in days, and applied to the bars below from
    // their own starts: with n = 3, a bar goes to cal->Add(its start, 3). Zero means there is
    // nothing to move, and the operation is disabled.
    const int n = cal->Diff(newStartDate, SummaryBar->getStartDate());
    if (n == 0) {
        Disable();
        return;
    }
    // The summary's end row is cut to the table: an end row of 12 in a table of 10 rows gives 9.
    const int last = std::min(int(SummaryBar->FEndRow), t->countRows() - 1);
    for (int r = SummaryBar->GetStartRow(); r <= last; ++r) {
        TPMXGanttRow *row = t->getRow(r);
        if (!row)
            continue;
        // moveTo builds only; the list stays as it is while we walk it, but
        // a copy costs little and is safe against a kind that does more.
        const std::vector<TPMXGanttBar *> bars = row->BarList();
        for (TPMXGanttBar *b : bars)
            if (b->isSummarizable())
                addOperation(pmxops::moveTo(b, cal->Add(b->getStartDate(), n), b->getRow()));
    }
}

bool TPMXSummaryBarMoveOperation::perform()
{
    if (isDisabled())
        return false;
    // The listed moves report their own bars; the summary bar has no move in the list, so its
    // event is sent here.
    const bool result = TPMXMultipleOperations::perform();
    if (sumbar)
        events().afterBarMove(sumbar);
    return result;
}

// ---------------------------------------------------------------------------
// TPMXSummaryBarDeleteOperation

TPMXSummaryBarDeleteOperation::TPMXSummaryBarDeleteOperation(TPMXDocumentSetup *Document, TPMXSummaryBar *SummaryBar)
    : TPMXMultipleOperations(Document)
{
    TPMXTreeGrid *tree = SummaryBar && SummaryBar->parentRow() ? treeFor(nullptr, SummaryBar) : nullptr;
    const int r = tree ? SummaryBar->getRow() : -1;
    TPMXTreeNode *node = r >= 0 ? tree->findNodeByIndex(r) : nullptr;
    // The last row of the group. With the summary in row 2 and L = 5, the steps below are added
    // for rows 5, 4 and 3, and then rows 3 to 5 are given the summary row's own parent, which
    // lifts them one level.
    const int L = node ? node->getLastIndex() : -1;
    // Nothing below the summary row: there is no group to dissolve.
    if (!node || L <= r) {
        Disable();
        return;
    }
    for (int i = L; i > r; --i)
        addOperation(std::make_unique<TPMXGanttRowClearOperation>(Document, i));
    addOperation(std::make_unique<TPMXRowsChangeParentOperation>(Document, r + 1, L, node->GetParentIndex()));
}

// ---------------------------------------------------------------------------
// TPMXPertBarMoveOperation

TPMXPertBarMoveOperation::TPMXPertBarMoveOperation(TPMXDocumentSetup *Document, TPMXPertBar *obj,
                                                   TDateTime newStartDate, int newRow)
    : TPMXOperation(Document), target(obj), newStartDate(newStartDate), newRow(newRow)
{
    // For this kind of move the parameters carry a position, not a date and a row: newStartDate is
    // the X and newRow the Y, as moveTo passes them from movePosition. The saved originals are X
    // and Y as well.
    if (obj) {
        originalStartDate = obj->X();
        originalRow = obj->Y();
    }
}

bool TPMXPertBarMoveOperation::perform()
{
    if (!target)
        return false;
    target->setX(RoundToInt(newStartDate));
    target->setY(newRow);
    // Cleared on each perform, so that undo does not apply a z-order left from an earlier run when
    // the node has no row or table this time.
    previousZOrder = -1;
    TPMXGanttRow *row = target->parentRow();
    if (TPMXGanttTable *t = row ? row->table() : nullptr) {
        // Read before the row is set to 0, since undo needs the earlier place.
        previousZOrder = t->getZOrder(row);
        t->setZOrder(row, 0);
    }
    return true;
}

bool TPMXPertBarMoveOperation::undo()
{
    if (!target)
        return false;
    target->setX(RoundToInt(originalStartDate));
    target->setY(originalRow);
    TPMXGanttRow *row = target->parentRow();
    if (previousZOrder >= 0)
        if (TPMXGanttTable *t = row ? row->table() : nullptr)
            t->setZOrder(row, previousZOrder);
    return true;
}

// ---------------------------------------------------------------------------
TPMXBarDeleteOperation::TPMXBarDeleteOperation(TPMXDocumentSetup *Document, TPMXGanttBar *Bar)
    : TPMXMultipleOperations(Document)
{
    addOperation(std::make_unique<TPMXBarRemoveOperation>(Document, Bar));
    // The document of the operation comes first, the bar's own second. With neither, or without a
    // bar, the list holds just the removal.
    TPMXGanttDocument *doc = ganttDocumentOf(Document) ? ganttDocumentOf(Document) : ganttDocumentOf(Bar);
    if (!doc || !Bar)
        return;
    // The removal may already take some of these with its row's PERT node:
    // each deletion acts only on a connection that is still listed.
    for (TPMXBarConnection *c : doc->connectionList())
        if (c && (c->barFrom == Bar || c->barTo == Bar))
            addOperation(newListedConnectionDelete(Document, c));
}

// ---------------------------------------------------------------------------
// TPMXBarPeriodsOperation

TPMXBarPeriodsOperation::TPMXBarPeriodsOperation(TPMXDocumentSetup *Document) : TPMXOperation(Document) {}

// Opens an entry with the old period. The caller then changes the bar and calls recordAfter before
// the next recordBefore, since recordAfter looks at the last entry only and ignores a bar that
// does not match it.
void TPMXBarPeriodsOperation::recordBefore(TPMXGanttBar *bar)
{
    if (bar)
        FChanges.push_back({bar, bar->getStartDate(), bar->getEndDate(), 0.0, 0.0});
}

void TPMXBarPeriodsOperation::recordAfter(TPMXGanttBar *bar)
{
    if (!FChanges.empty() && FChanges.back().bar == bar) {
        FChanges.back().newStart = bar->getStartDate();
        FChanges.back().newEnd = bar->getEndDate();
    }
}

bool TPMXBarPeriodsOperation::perform()
{
    if (!FChanges.empty())
        FRowOrder.note(planOf(FChanges.front().bar, FDocument));
    // Writes the recorded dates and calculates nothing, so it does no harm when the bars already
    // have them. No handler is asked here.
    for (const TChange &c : FChanges)
        c.bar->restorePeriod(c.newStart, c.newEnd);
    // One refresh for the whole list, through the first bar's table: the recorded bars are
    // expected to share that table.
    if (!FChanges.empty())
        refreshAfterBarsChange(FChanges.front().bar->table());
    return true;
}

bool TPMXBarPeriodsOperation::undo()
{
    // Backwards, because a bar may be recorded more than once. With starts 1 to 3 and then 3 to 6,
    // going back sets 3 and then 1; going forwards would end at 3.
    for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it)
        it->bar->restorePeriod(it->oldStart, it->oldEnd);
    if (!FChanges.empty())
        refreshAfterBarsChange(FChanges.front().bar->table());
    FRowOrder.restore();
    return true;
}

// ---------------------------------------------------------------------------
// The move a bar answers

namespace pmxops {

namespace {

std::unique_ptr<TPMXOperation> plainMove(TPMXGanttBar *bar, TDateTime startDate, int row,
                                         std::optional<int> rowOffset)
{
    // Such a bar has no row to leave, and the move could not be performed, so none is made.
    if (!bar->parentRow())
        return nullptr;
    auto move = std::make_unique<TPMXBarMoveOperation>(bar->document(), bar, startDate, row);
    if (rowOffset)
        move->setNewVerticalRowOffset(*rowOffset);
    return move;
}

} // namespace

// Returns an operation the caller owns and has to perform, or null when there is nothing to move
// or a handler refused. PERT nodes are tested first, then summary bars and task bars; what is left
// gets the plain move.
std::unique_ptr<TPMXOperation> moveTo(TPMXGanttBar *bar, TDateTime startDate, int row, std::optional<int> rowOffset)
{
    if (!bar)
        return nullptr;
    if (auto *node = pmxPertNodeOf(bar)) {
        const TPoint p = node->movePosition(startDate, row);
        return std::make_unique<TPMXPertBarMoveOperation>(bar->document(), node, p.X, p.Y);
    }
    if (auto *summary = dynamic_cast<TPMXSummaryBar *>(bar)) {
        if (TPMXDocumentSetup *doc = bar->document()) {
            // The question is asked while building, because the summary move itself only moves the
            // bars beneath it and asks nothing for the summary bar.
            bool Cancel = false;
            doc->events().beforeBarMove(summary, Cancel);
            if (Cancel)
                return nullptr;
        }
        return std::make_unique<TPMXSummaryBarMoveOperation>(bar->document(), summary, startDate);
    }
    if (auto *task = dynamic_cast<TPMXTaskBar *>(bar)) {
        const int ownRow = bar->parentRow() ? bar->getRow() : bar->storedRow();
        // A locked task keeps its start and row whatever was asked for; only a new row offset can
        // take effect.
        if (task->Locked())
            return plainMove(bar, bar->FstartDate, ownRow, rowOffset);
        if (startDate == bar->FstartDate && row == ownRow)
            return nullptr;
        std::unique_ptr<TPMXOperation> op = plainMove(bar, startDate, row, rowOffset);
        // Must come after plainMove: the move's constructor reads the bar's end date for its undo,
        // and that has to happen before the end is dropped.
        task->keepDurationAndDropEnd();
        return op;
    }
    return plainMove(bar, startDate, row, rowOffset);
}

} // namespace pmxops
