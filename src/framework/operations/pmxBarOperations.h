#pragma once
// The bar family's operations: assigning a period, resizing, inserting,
// removing, moving and deleting bars, moving and dissolving a summary
// bar's group, and inserting, deleting and moving PERT nodes. The classes
// are declared with the elements they change (pmxGanttBar.h,
// pmxGanttRow.h, pmxSummaryBar.h, pmxPertBar.h, pmxGanttTable.h); this
// unit holds their implementations.
//
// Every operation fires the plan's events through the document of the
// element it changes (pmxDocumentEvents.h) and refreshes the critical path,
// the summary bars and the tree rows after a change.

#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPertBar.h"
#include "pmxSummaryBar.h"

#include <vector>

// Bars that a step put on new periods itself, kept as one undoable step:
// the left alignment of a row's bars when the table snaps bars together.
// Made after the change (record each bar before and after it); perform
// puts the new periods back, undo the old ones, each followed by the
// refreshes of a bar change. No events fire: the alignment fires none.
class TPMXBarPeriodsOperation : public TPMXOperation {
public:
    explicit TPMXBarPeriodsOperation(TPMXDataSource *DataSource);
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
        TDateTime oldStart, oldEnd, newStart, newEnd;
    };
    std::vector<TChange> FChanges;
};
