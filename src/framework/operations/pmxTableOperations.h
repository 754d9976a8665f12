#pragma once
// The table family's operations: inserting, removing, clearing and
// deleting chart rows, adding and deleting bar connections (with their
// mirrors between PERT nodes) and PERT connections. The classes are
// declared with the elements they change (pmxGanttTable.h,
// pmxGanttDocument.h); this unit holds their implementations.
//
// Every operation fires the plan's events through the document of the
// element it changes (pmxDocumentEvents.h).

#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
