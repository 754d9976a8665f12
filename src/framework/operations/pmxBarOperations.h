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
