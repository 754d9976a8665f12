/*
 * An edit begins in invokeEditor or EditTreeCell, runs through runActiveEditor, and ends there if
 * the editor is modal, otherwise in FinishEditing or closeEditor. The members activeEditor,
 * editedObject and currentState carry it from call to call. The editor returns its change as an
 * operation, and the editor is retired before that operation is handled, since recording it is a
 * change that would close an open editor. The keyboard methods start from the tree's focused row
 * and cell, pass over rows and columns that do not qualify, and repaint after a move.
 */
#include "pmxController.h"

// The controller's in-place editing and the keyboard focus it moves
// between rows and cells.


#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

#include "Conversions.h"
#include "DateTime.h"
#include "pmxBarConnection.h"
#include "pmxBarOperations.h"
#include "pmxCanvasVC.h"
#include "pmxCommon.h"
#include "pmxControllerSupport.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxObjectEditor.h"
#include "pmxTableOperations.h"
#include "pmxTextBar.h"
#include "pmxTextualHalo.h"
#include "pmxTimeMode.h"
#include "pmxTreeAutoCell.h"
#include "pmxTreeCell.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeOperations.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxVisualContext.h"

using namespace tarveno;

using namespace pmxcontroller;

// ===========================================================================
// Editing

void TPMXController::invokeEditor(int, int, int)
{
    if (!pointedObject)
        return;
    TPMXTreeGrid *tree = getTree();
    // Read before the handle acts on the double click, so that the comparison afterwards shows
    // whether the handle changed the width.
    const int width = tree ? tree->width() : 0;
    if (TPMXHaloEntity *handle = handleOf(pointedObject); handle && handle->handleDoubleClick()) {
        // The tree's width is saved with the plan; the splitter leaves no
        // undo entry.
        if (tree && tree->width() != width)
            FDataSource->setModified(true);
        Paint();
        // Listeners hear of the splitter even when the width came out the same; only the modified
        // flag depends on a real change.
        if (handle->IsTreeGridResizer()) {
            if (OnSplitterMove)
                OnSplitterMove(handle);
            Q_EMIT splitterMoved(handle);
        }
        return;
    }
    editedObject = pointedObject;
    // Only tree cells are turned away here while modifying is off. Any other object still goes on
    // to the handlers below, which can veto it.
    if (treeCellOf(editedObject) && !FModifyElements) {
        editedObject = nullptr;
        return;
    }
    // The callback and then the signal work on the same flag, so the last one to write it decides.
    // The start of editing is announced only once this has passed.
    bool allow = true;
    if (OnInvokeEditor)
        OnInvokeEditor(editedObject, allow);
    Q_EMIT editorInvoked(editedObject, allow);
    if (!allow)
        return;
    if (OnObjectStartEditing)
        OnObjectStartEditing(editedObject);
    Q_EMIT objectEditingStarted(editedObject);
    // A text bar whose table has in-place editing off gets a dummy editor instead of none, so it
    // still goes through runActiveEditor and not through the branch for a missing editor.
    TPMXGanttTable *tab = getTable();
    if (as<TPMXTextBar>(editedObject) && tab && !tab->InPlaceTextBarEditing())
        activeEditor = std::make_unique<TPMXDummyEditor>();
    else
        activeEditor = editedObject->CreateEditor();
    if (!activeEditor) {
        currentState = simplyMoving;
        Paint();
        return;
    }
    runActiveEditor();
}

// Runs activeEditor on editedObject; the caller must have set both, as neither is checked at the
// start. A modal editor is opened, recorded and announced as finished within this one call. Any
// other editor stays open, with the state at editingObject, until FinishEditing or closeEditor
// ends it.
void TPMXController::runActiveEditor()
{
    activeEditor->SetController(this);
    // The returned operation is used for a modal editor only. For any other it is dropped when
    // this method returns, and the change comes from the editor's FinishEditing.
    std::unique_ptr<TPMXOperation> op = activeEditor->edit(editedObject);
    currentState = editingObject;
    // A modal editor has finished inside edit: its change is recorded now,
    // with the editor gone (no open editor is there to close first).
    if (activeEditor && activeEditor->IsModal()) {
        retireEditor();
        // Neither editingObject nor simplyMoving: if handling the operation leads to
        // dataSourceAboutToChange, closeEditor returns at once and the hover mark stays.
        currentState = ignoringSymbol;
        handleOperation(std::move(op));
        if (OnObjectFinishEditing)
            OnObjectFinishEditing(editedObject);
        Q_EMIT objectEditingFinished(editedObject);
    }
    Paint();
}

// Ends an open edit from outside the editor. Asking to keep it counts only while modifying is on;
// otherwise the edit is dropped. The state test also stops a loop: FinishEditing leaves
// editingObject before it records, so a call that comes back here during the recording does
// nothing.
void TPMXController::closeEditor(bool keep)
{
    if (!activeEditor || currentState != editingObject)
        return;
    if (keep && FModifyElements) {
        FinishEditing(0, 0, 0);
        return;
    }
    // The editor hides its control and puts the cell back as it was; its
    // edit is dropped.
    activeEditor->FinishEditing();
    // Unlike FinishEditing, this path announces no finish and does not itself move the keyboard
    // focus.
    retireEditor();
    editedObject = nullptr;
    currentState = simplyMoving;
}

void TPMXController::dataSourceAboutToChange(TPMXDataSource *ds)
{
    // The edit is recorded on its cell while the cell is still in the tree:
    // an undo or a deletion would leave the editor over another row, and
    // its edit on a cell of no row.
    if (!ds || ds != FDataSource)
        return;
    // Has to come before the hover check below, which requires simplyMoving: closing an edit, kept
    // or dropped, sets that state.
    closeEditor(true);
    // A change from outside this control's handlers (an undo, another
    // control, the application) may take the element under the pointer
    // away or bring another there: its hover mark goes, and the next move
    // finds what is under the pointer then.
    if (!ExecutingAction && currentState == simplyMoving && pointedObject) {
        // The order matters: stopHighLighting returns at once when pointedObject is null, which
        // would leave the mark on the element.
        stopHighLighting(0, 0, 0);
        pointedObject = nullptr;
    }
}

void TPMXController::retireEditor()
{
    // The editor may be the caller (it reports its end through Notify):
    // free it once its call has returned.
    if (!activeEditor)
        return;
    // activeEditor is empty from here on, while the object lives on inside the queued call and is
    // freed with it. The shared pointer keeps the lambda copyable. If the controller is destroyed
    // first, Qt discards the pending call and the editor goes with it.
    std::shared_ptr<TPMXObjectEditorIntf> gone(activeEditor.release());
    QMetaObject::invokeMethod(this, [gone] {}, Qt::QueuedConnection);
}

// Prefers the focused cell and otherwise takes the first column from the left that can be opened.
// With the focus on a read-only column 2, an auto cell in column 0 and an editable column 1, the
// result is column 1. Null means that no cell of the row can be edited.
TPMXTreeCell *TPMXController::cellToEdit(TPMXTreeRow &row) const
{
    TPMXTreeGrid *tree = getTree();
    TPMXTreeHeader *header = tree ? tree->header() : nullptr;
    if (!header)
        return nullptr;
    // A null cell yields a null type and so false before the cell is used again, which is why the
    // second loop may pass cells untested.
    auto opens = [header](TPMXTreeCell *cell, int c) {
        TPMXTreeHeaderCell *hc = header->getHeaderCell(c);
        TPMXTreeCellType *type = cell ? cell->DataType() : nullptr;
        return hc && hc->visible() && type && !type->ReadOnly() && !cell->isAutoCell() && type->editorControl();
    };
    const int cols = tree->colsCount();
    for (int c = 0; c < cols; ++c)
        if (TPMXTreeCell *cell = row.getCell(c); cell && cell->Focused() && opens(cell, c))
            return cell;
    for (int c = 0; c < cols; ++c)
        if (TPMXTreeCell *cell = row.getCell(c); opens(cell, c))
            return cell;
    return nullptr;
}

void TPMXController::editFocusedCell()
{
    TPMXTreeGrid *tree = getTree();
    TPMXTreeRow *row = tree ? tree->focusedRow() : nullptr;
    TPMXTreeCell *cell = row ? cellToEdit(*row) : nullptr;
    if (!cell)
        return;
    ScrollInViewZeile(row->rowIndex());
    // Paints: the editor is laid over the cell where it is drawn now.
    ScrollTreeInViewColumn(cell->GetColumnIndex());
    // invokeEditor takes its object from pointedObject; its three parameters are unnamed, so the
    // -1 values carry no meaning.
    pointedObject = cell;
    invokeEditor(-1, -1, -1);
}

// Opens the editor on a cell given by row and column without passing through invokeEditor: no veto
// is asked for and pointedObject stays as it is. Where the tree yields no such row or cell, the
// call ends before anything is announced.
void TPMXController::EditTreeCell(int ARow, int ACell)
{
    TPMXTreeGrid *tree = getTree();
    TPMXGanttDocument *d = getDocument();
    if (!tree || !d || tree->rowsCount() == 0)
        return;
    TPMXTreeRow *row = tree->getRow(ARow);
    TPMXTreeCell *cell = row ? row->getCell(ACell) : nullptr;
    if (!cell)
        return;
    ScrollInViewColumn(ACell);
    // Turns the tree's horizontal offset into a percentage for the scroller. With an actual width
    // of 500, a tree width of 300 and an offset of -150, the range is 500 - 200 = 300 and the
    // position 50. A zero range would divide by zero, so it gives 0.
    const double range = d->getTreeActualWidth() - d->getTreeWidth() / 1.5;
    const int pos = range != 0.0 ? RoundToInt(std::abs(d->getTreeStartX()) * 100.0 / range) : 0;
    treeScroller->SetPosition(pos);
    treeScrollerLastPosition = pos;
    editedObject = cell;
    if (OnObjectStartEditing)
        OnObjectStartEditing(editedObject);
    Q_EMIT objectEditingStarted(editedObject);
    activeEditor = editedObject->CreateEditor();
    if (!activeEditor) {
        Paint();
        return;
    }
    runActiveEditor();
}

void TPMXController::FinishEditing(int, int, int)
{
    currentState = simplyMoving;
    if (activeEditor && FModifyElements) {
        std::unique_ptr<TPMXOperation> op = activeEditor->FinishEditing();
        // Gone before its edit is recorded: the recording is a change that
        // closes an open editor first.
        retireEditor();
        // The edit's operation applies the tree's sort itself, and again
        // at a redo (TPMXEditObjectOperation).
        handleOperation(std::move(op));
        // Both notifications still pass editedObject on, so it is cleared only after them.
        if (OnObjectFinishEditing)
            OnObjectFinishEditing(editedObject);
        Q_EMIT objectEditingFinished(editedObject);
        editedObject = nullptr;
        Paint();
    }
    // Reached even when there was no edit to record, so the keyboard focus comes back to this
    // control either way.
    setFocus(Qt::OtherFocusReason);
}

// ===========================================================================
// Keyboard navigation

bool TPMXController::rowVisible(int i) const
{
    // A row counts as visible only if its tree row and the chart row at the same index both show.
    // An index outside the table leaves gr null and gives false.
    TPMXTreeGrid *tree = getTree();
    TPMXGanttTable *tab = getTable();
    TPMXTreeRow *tr = tree ? tree->getRow(i) : nullptr;
    TPMXGanttRow *gr = tab && i >= 0 && i < tab->countRows() ? tab->getRow(i) : nullptr;
    return tr && gr && !tr->Hidden() && gr->visible();
}

// The search includes its starting row, so callers pass the row above the current one. From row 4
// they pass 3; with rows 2 and 3 hidden, the result is 1. No visible row gives -1.
int TPMXController::nearestVisibleRowUp(int from) const
{
    for (int i = from; i >= 0; --i)
        if (rowVisible(i))
            return i;
    return -1;
}

int TPMXController::nearestVisibleRowDown(int from) const
{
    TPMXTreeGrid *tree = getTree();
    const int n = tree ? tree->rowsCount() : 0;
    for (int i = std::max(0, from); i < n; ++i)
        if (rowVisible(i))
            return i;
    return -1;
}

int TPMXController::focusedCellColumn() const
{
    TPMXTreeGrid *tree = getTree();
    return tree ? tree->focusedCellColumn() : -1;
}

// Each case leaves in reached the row it arrived at, or -1, and the end of the method carries the
// focused cell's column over to that row. The Shift cases extend the selection instead of calling
// tree->focus.
void TPMXController::MoveFocusedRow(int, int, int code)
{
    TPMXTreeGrid *tree = getTree();
    TPMXGanttTable *tab = getTable();
    if (!tree || !tab)
        return;
    const int n = tree->rowsCount();
    const int lastRow = n - 1;
    const int i = focusedRowIndex();
    int reached = -1;
    // Accepts its ends in either order. Hidden rows that were jumped over are selected too: going
    // up from row 5 with 4 and 3 hidden selects 4, 3 and 2, so the selection has no gaps.
    auto selectRange = [tree](int a, int b) {
        for (int k = std::min(a, b); k <= std::max(a, b); ++k)
            if (TPMXTreeRow *r = tree->getRow(k); r && !r->selected())
                tree->select(k, true);
    };
    switch (code) {
    case VK_UP:
        if (i > 0) {
            int a = nearestVisibleRowUp(i - 1);
            if (a < 0)
                a = i - 1;
            tree->focus(a);
            if (a < tab->scrolledLines()) {
                // The scrollbar position is a percentage of all rows: 5 scrolled lines out of 20
                // give 25.
                tab->SetScrolledLines(a);
                // Through the virtual setter: the PERT chart's rows have a
                // scrollbar of their own.
                SetVerticalScrollerPosition(RoundToInt(double(tab->scrolledLines()) / tab->countRows() * 100.0));
            }
            fireRowFocus(a);
            reached = a;
        }
        break;
    case VK_DOWN:
        if (i >= 0) {
            int a = nearestVisibleRowDown(i + 1);
            if (a < 0)
                a = i + 1;
            if (i != lastRow)
                tree->focus(a);
            ScrollInViewZeile(a);
            fireRowFocus(a);
            // On the last row a is one past the end (10 for ten rows), and no cell may be focused
            // there.
            reached = a < n ? a : -1;
        }
        break;
    case 50: { // Shift+Up
        // Here -1 means nothing is selected, and n that the selected row is still to be found. The
        // loop stops at the first hit, the topmost selected row. If it finds none, s stays n and
        // the test s < n below rules it out.
        int s = tree->getSelectedRowsCount() > 0 ? n : -1;
        for (int k = 0; k < n && s == n; ++k)
            if (TPMXTreeRow *r = tree->getRow(k); r && r->selected())
                s = k;
        // Without a selection one key press does two things: the focused row is selected, then the
        // selection grows by a row. From row 3 both 3 and 2 end up selected; from row 0 only row
        // 0.
        if (s < 0 && i >= 0) {
            s = i;
            tree->select(s, true);
            fireRowFocus(s);
        }
        if (s > 0 && s < n) {
            int a = nearestVisibleRowUp(s - 1);
            if (a < 0)
                a = s - 1;
            selectRange(s - 1, a);
            if (a < tab->scrolledLines())
                tab->SetScrolledLines(a);
            fireRowFocus(a);
            reached = a;
        }
        break;
    }
    case 52: { // Shift+Down
        // This loop has no early stop, so the last hit wins: the selection grows from its
        // bottommost row. Neither Shift case deselects anything.
        int s = -1;
        for (int k = 0; k < n; ++k)
            if (TPMXTreeRow *r = tree->getRow(k); r && r->selected())
                s = k;
        if (s < 0 && i >= 0) {
            s = i;
            tree->select(s, true);
            fireRowFocus(s);
        }
        if (s >= 0 && s < lastRow) {
            int a = nearestVisibleRowDown(s + 1);
            if (a < 0)
                a = s + 1;
            selectRange(s + 1, a);
            ScrollInViewZeile(a);
            fireRowFocus(a);
            reached = a;
        }
        break;
    }
    // Goes to the very first row, not one page up, just as VK_NEXT goes to the last; neither asks
    // rowVisible.
    case VK_PRIOR:
        if (n > 0) {
            tree->focus(0);
            ScrollInViewZeile(0);
            fireRowFocus(0);
            reached = 0;
        }
        break;
    case VK_NEXT:
        if (n > 0) {
            tree->focus(lastRow);
            ScrollInViewZeile(lastRow);
            fireRowFocus(lastRow);
            reached = lastRow;
        }
        break;
    default: break;
    }
    const int col = focusedCellColumn();
    if (col >= 0 && reached >= 0)
        tree->FocusCell(reached, col);
    Paint();
}

void TPMXController::MoveFocusedCell(int x, int y, int code)
{
    TPMXTreeGrid *tree = getTree();
    if (!tree || !tree->focusedRow())
        return;
    // Without cell focusing, left and right fold and unfold the focused group instead; Home and
    // End then only repaint.
    if (!tree->CellFocusing()) {
        ChangeCollapsingState(x, y, code);
        return;
    }
    const int cols = tree->colsCount();
    // Judges a column by its header alone, and one without a data type qualifies. cellToEdit is
    // stricter, as it looks at the cell's own type and editor.
    auto editable = [tree](int c) {
        TPMXTreeHeaderCell *hc = tree->header() ? tree->header()->getHeaderCell(c) : nullptr;
        return hc && hc->visible() && !(hc->DataType() && hc->DataType()->ReadOnly());
    };
    const int cur = focusedCellColumn();
    // Keeps the current column unless a case finds another. Left from column 4 with 2 and 3
    // read-only gives 1; with no candidate the same cell is focused again.
    int target = cur;
    switch (code) {
    case VK_LEFT:
        if (cur > 0 && cur < cols)
            for (int c = cur - 1; c >= 0; --c)
                if (editable(c)) {
                    target = c;
                    break;
                }
        break;
    case VK_HOME:
        for (int c = 0; c < cols; ++c)
            if (editable(c)) {
                target = c;
                break;
            }
        break;
    case VK_END:
        for (int c = cols - 1; c >= 0; --c)
            if (editable(c)) {
                target = c;
                break;
            }
        break;
    case VK_RIGHT:
        if (cur >= 0)
            for (int c = cur + 1; c < cols; ++c)
                if (editable(c)) {
                    target = c;
                    break;
                }
        break;
    default: break;
    }
    const int row = tree->focusedRow()->rowIndex();
    if (code == VK_RIGHT) {
        ScrollInViewColumn(target);
        tree->FocusCell(row, target);
    } else {
        tree->FocusCell(row, target);
        ScrollInViewColumn(target);
    }
    Paint();
}

void TPMXController::ChangeCollapsingState(int, int, int code)
{
    TPMXTreeGrid *tree = getTree();
    TPMXGanttTable *tab = getTable();
    if (tree && tab && tree->focusedRow() && (code == VK_LEFT || code == VK_RIGHT)) {
        const int i = tree->focusedRow()->rowIndex();
        // The chart row tells whether this is a group, and the tree supplies the node at the same
        // index; without both, nothing is folded.
        TPMXGanttRow *gr = tab->getRow(i);
        if (gr && gr->IsGroup())
            if (TPMXTreeNode *node = tree->findNodeByIndex(i)) {
                performAtOnce(std::make_unique<TPMXNodeCollapseOperation>(getDocument(), node, code == VK_LEFT));
                // The collapsed state is saved with the plan; the keys
                // leave no undo entry.
                FDataSource->setModified(true);
            }
    }
    Paint();
}

// Here x is a direction, not a coordinate: 0 moves down a row, 1 moves up, and other values do
// nothing. The column stays the same, because MoveFocusedRow takes the focused cell along.
void TPMXController::CycleToNextTreeCell(int x, int, int)
{
    if (!FFocusNextCellOnEnter)
        return;
    if (x == 0)
        MoveFocusedRow(0, 0, VK_DOWN);
    else if (x == 1)
        MoveFocusedRow(0, 0, VK_UP);
}
