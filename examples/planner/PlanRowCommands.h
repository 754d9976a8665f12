#pragma once
// The planner's row commands on the focused row (or the selected rows), each
// one operation of the data source and so one undo step. Each answers
// whether the plan changed; the tree focuses the row the command made or
// moved.
//
//   appendRow       a top-level row after the last one (RowAppend)
//   insertRow       a row before the focused one, with its parent
//                   (RowInsert); without a focused row, appendRow
//   insertChildRow  a last child of the focused row (RowChildInsert)
//   groupRows       a new row above the selected rows, or above the focused
//                   row, that holds them (RowsGroup)
//   indentRow       the focused row becomes the last child of the row
//                   before it on its level (RowsChangeParent)
//   outdentRow      the focused row, the last of its parent's, becomes the
//                   next row of its parent's level (RowsChangeParent)
//
// Indent and outdent move a row without children only: the data source
// hangs a range under a row flattened to one level, and keeps the rows'
// order, so these are the moves it has an operation for.

class TPMXDataSource;

namespace planrows {

bool appendRow(TPMXDataSource &ds);
bool insertRow(TPMXDataSource &ds);
bool insertChildRow(TPMXDataSource &ds);
bool groupRows(TPMXDataSource &ds);
bool indentRow(TPMXDataSource &ds);
bool outdentRow(TPMXDataSource &ds);
// Whether insertChildRow / indentRow / outdentRow would act now.
bool canInsertChildRow(TPMXDataSource &ds);
bool canIndentRow(TPMXDataSource &ds);
bool canOutdentRow(TPMXDataSource &ds);

} // namespace planrows
