#pragma once
// The tree family's operations: appending, inserting, deleting, grouping
// and re-parenting rows (each pairs the tree side with the chart row),
// inserting and deleting columns, moving cells and header cells, resizing
// rows and columns, moving, sorting, collapsing and expanding tree nodes.
// The classes are declared with the elements they change (pmxTreeRow.h,
// pmxTreeNode.h, pmxTreeHeader.h, pmxTreeRowsResizePane.h); this unit holds
// their implementations.
//
// Every operation fires the plan's events through the document of the
// element it changes (pmxDocumentEvents.h).

#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
