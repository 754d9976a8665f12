#include "pmxController.h"


#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "DateTime.h"
#include "pmxBarConnection.h"
#include "pmxBarOperations.h"
#include "pmxCanvasVC.h"
#include "pmxCommon.h"
#include "pmxControllerKeys.h"
#include "pmxControllerSupport.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxObjectEditor.h"
#include "pmxTableOperations.h"
#include "pmxTaskBar.h"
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
#include "pmxWidgetEditors.h"

using namespace tarveno;

using namespace pmxcontroller;

// ===========================================================================
// Construction

TPMXController::TPMXController(QWidget *AOwner) : QWidget(AOwner)
{
    // The cells and bars shown here edit in widgets of the widgets' kinds,
    // unless the program installed a factory of its own.
    pmxInstallWidgetEditors();
    initFSA();
    currentState = simplyMoving;
    setCreatedType(pmxBarClass<TPMXTaskBar>());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);

    docScroller = new TPMXScrollBar(Qt::Horizontal, this);
    docScroller->SetPosition(docScroller->Max() * 5 / 100);
    docScrollerLastPosition = docScroller->Position();
    docScroller->OnScroll = [this](QObject *s, TScrollCode c, int &p) {
        const TInputScope input(this);
        docScrollerChanged(s, c, p);
    };
    treeScroller = new TPMXScrollBar(Qt::Horizontal, this);
    treeScroller->SetPosition(0);
    treeScrollerLastPosition = 0;
    treeScroller->OnScroll = [this](QObject *s, TScrollCode c, int &p) {
        const TInputScope input(this);
        treeScrollerChanged(s, c, p);
    };
    verticalScroller = new TPMXScrollBar(Qt::Vertical, this);
    verticalScroller->SetPosition(0);
    verticalScroller->OnScroll = [this](QObject *s, TScrollCode c, int &p) {
        const TInputScope input(this);
        verticalScrollerChanged(s, c, p);
    };
    for (TPMXScrollBar *sb : {docScroller, treeScroller, verticalScroller}) {
        sb->OnEnter = [this] { scrollerEnter(); };
        sb->hide();
    }
    ensureBuffer();
}

TPMXController::~TPMXController()
{
    if (FDataSource)
        FDataSource->unregisterView(this);
    // The drawing context draws on FCanvas; the view may name it.
    if (view)
        view->forgetVC(visualContext.get());
    view.reset();
    visualContext.reset();
}

void TPMXController::setCreatedType(const TPMXGanttBarClass &t)
{
    FCreatedType = t;
    FCreatedKind = t.Create(0.0, 0.0, 0);
    TPMXGanttBarClass fake = FCreatedKind->getFakeClass();
    fakeBar = (fake.Create ? fake.Create : t.Create)(0.0, 0.0, 0);
    fakeBar->setPlaceholder(true);
}

// The state table, one row a (state, event) pair; every pair not listed
// does nothing (noAction), except in ignoringSymbol, where any event goes
// back to simplyMoving (setSimplyMoving).
std::span<const TPMXController::Transition> TPMXController::transitions()
{
    using C = TPMXController;
    static constexpr Transition table[] = {
        // ---- simplyMoving: the pointer moves freely, nothing is held
        // A press on an element picks it up: a bar moves (or, pressed at an
        // end, resizes), a handle drags.
        {simplyMoving, leftButtonDownOnObject, &C::startDragging},
        // Shift+press on a bar starts drawing a connection from it.
        {simplyMoving, leftButtonDownOnObjectHoldingShift, &C::startMakingConnection},
        // Ctrl+press on a bar grabs it for a resize.
        {simplyMoving, leftButtonDownOnObjectHoldingCtrl, &C::startResizing},
        // Ctrl+press on empty chart space starts the outline of a new bar.
        {simplyMoving, leftButtonDownOnGridHoldingCtrl, &C::startNewOutline},
        // A press on empty chart space waits for a drag (trackingMouse).
        {simplyMoving, leftButtonOnGrid, &C::startTrackingMouse},
        // A press on a tree cell opens its in-place editor.
        {simplyMoving, leftButtonDownOnTreeCell, &C::invokeEditor},
        // A double click opens the pointed element's editor.
        {simplyMoving, mouseDblClick, &C::invokeEditor},
        // Entering and leaving an element lights it up and down.
        {simplyMoving, moveIntoObject, &C::startHighLighting},
        {simplyMoving, moveOutOfObject, &C::stopHighLighting},
        // Moving over a bar shows the resize cursor at its ends.
        {simplyMoving, moveInsideObject, &C::setResizingCursor},
        // Del deletes the pointed bar or connection.
        {simplyMoving, deletePressed, &C::deletePointed},
        // Ctrl+A selects every row of the tree.
        {simplyMoving, ctrlAPressed, &C::selectAll},
        // The arrow keys move the focused row and the focused cell.
        {simplyMoving, ArrowUp, &C::MoveFocusedRow},
        {simplyMoving, ArrowDown, &C::MoveFocusedRow},
        {simplyMoving, ArrowLeft, &C::MoveFocusedCell},
        {simplyMoving, ArrowRight, &C::MoveFocusedCell},
        // An editor left by Enter moves the focus a row down or up
        // (FocusNextCellOnEnter).
        {simplyMoving, treeCellExit, &C::CycleToNextTreeCell},

        // ---- draggingObject: a bar or handle moves with the pointer. Its
        // outline follows every move, also one that enters or leaves an
        // element on the way: dropped, the outline would lag a step behind
        // and a release right after would land the bar short.
        {draggingObject, Move, &C::drag},
        {draggingObject, moveInsideObject, &C::drag},
        {draggingObject, moveIntoObject, &C::drag},
        {draggingObject, moveOutOfObject, &C::drag},
        // The release drops it: one move operation.
        {draggingObject, leftButtonUp, &C::stopDragging},

        // ---- makingConnection: a connection's loose end follows the pointer
        {makingConnection, Move, &C::moveConnectionTarget},
        // Over a bar the end snaps to it ...
        {makingConnection, moveIntoObject, &C::linkToObject},
        {makingConnection, moveInsideObject, &C::linkToObject},
        // ... and comes loose again when the pointer leaves it.
        {makingConnection, moveOutOfObject, &C::disconnectLink},
        // The release adds the connection when its end sits on a bar.
        {makingConnection, leftButtonUp, &C::endMakingConnection},

        // ---- resizingObject: a bar's edge follows the pointer (as dragging)
        {resizingObject, Move, &C::doResizing},
        {resizingObject, moveInsideObject, &C::doResizing},
        {resizingObject, moveIntoObject, &C::doResizing},
        {resizingObject, moveOutOfObject, &C::doResizing},
        // The release sets the new dates: one resize operation.
        {resizingObject, leftButtonUp, &C::endResizing},

        // ---- creatingObject: a new bar's outline follows the pointer
        {creatingObject, Move, &C::resizeNewOutline},
        {creatingObject, moveInsideObject, &C::resizeNewOutline},
        {creatingObject, moveIntoObject, &C::resizeNewOutline},
        {creatingObject, moveOutOfObject, &C::resizeNewOutline},
        // The release inserts the bar of the created type.
        {creatingObject, leftButtonUp, &C::insertNewObject},

        // ---- editingObject: an in-place editor is open
        // A press elsewhere, or the editor's own Enter or Esc, ends editing
        // and records the edit.
        {editingObject, leftButtonDownOutOfObject, &C::FinishEditing},
        {editingObject, leftButtonOnGrid, &C::FinishEditing},
        {editingObject, stopEditing, &C::FinishEditing},
        // Leaving by Enter moves the focus a row down or up, as above.
        {editingObject, treeCellExit, &C::CycleToNextTreeCell},

        // ---- trackingMouse: a press on empty space waits; a drag of more
        // than 10 pixels starts a new bar's outline there and grows it
        {trackingMouse, Move, &C::trackMouse},
        {trackingMouse, moveInsideObject, &C::trackMouse},
        {trackingMouse, moveIntoObject, &C::trackMouse},
        {trackingMouse, moveOutOfObject, &C::trackMouse},
        // The release ends the wait.
        {trackingMouse, leftButtonUp, &C::endTrackingMouse},
    };
    return table;
}

void TPMXController::initFSA()
{
    for (int s = 0; s < mouseStateCount; ++s)
        for (int e = 0; e < mouseEventCount; ++e)
            FSA[s][e] = (s == ignoringSymbol) ? &TPMXController::setSimplyMoving : &TPMXController::noAction;
    for (const Transition &t : transitions())
        FSA[t.state][t.event] = t.handler;
}

// ===========================================================================
// The dispatcher

void TPMXController::nextState(mouseEvent event, int x, int y, int keyState)
{
    if (ExecutingAction)
        return;
    if (event < 0 || event >= mouseEventCount)
        return;
    ExecutingAction = true;
    struct Guard {
        bool &flag;
        ~Guard() { flag = false; }
    } guard{ExecutingAction};
    try {
        (this->*FSA[currentState][event])(x, y, keyState);
    } catch (const Exception &e) {
        try {
            addlog(QStringLiteral("An exception occured: ") + e.Message());
        } catch (const Exception &) {
            // The log cannot be written: the event still ends here.
        }
    }
    setCursor(QCursor(QtCursorShape(screenCursor())));
}

void TPMXController::Notify(mouseEvent event, int x, int y) { nextState(event, x, y, 0); }
void TPMXController::editorStopped() { Notify(stopEditing, 0, 0); }
void TPMXController::editorLeftCell(bool up) { Notify(treeCellExit, up ? 1 : 0, 0); }

TCursor TPMXController::screenCursor() const
{
    return view ? view->screenCursor() : FScreenCursor;
}

void TPMXController::setScreenCursor(TCursor cursor)
{
    if (view)
        view->setScreenCursor(cursor);
    else
        FScreenCursor = cursor;
}

void TPMXController::noAction(int, int, int) {}

void TPMXController::setSimplyMoving(int, int, int) { currentState = simplyMoving; }

bool TPMXController::handleOperation(std::unique_ptr<TPMXOperation> op)
{
    if (!FDataSource || !op)
        return false;
    return FDataSource->UndoRedoStack().doOperation(std::move(op));
}

// ===========================================================================
// Parts

TPMXGanttDocument *TPMXController::getDocument() const { return FDataSource ? FDataSource->root() : nullptr; }
TPMXTreeGrid *TPMXController::getTree() const { return FDataSource ? FDataSource->Tree() : nullptr; }
TPMXGanttTable *TPMXController::getTable() const { return FDataSource ? FDataSource->Table() : nullptr; }

TDateTime TPMXController::getTime(int x)
{
    return view ? view->getTime(x) : 0.0;
}

void TPMXController::setAddElements(bool v)
{
    if (std::exchange(FAddElements, v) != v)
        Q_EMIT addElementsChanged(v);
}
void TPMXController::setDeleteElements(bool v)
{
    if (std::exchange(FDeleteElements, v) != v)
        Q_EMIT deleteElementsChanged(v);
}
void TPMXController::setModifyElements(bool v)
{
    if (std::exchange(FModifyElements, v) != v)
        Q_EMIT modifyElementsChanged(v);
}
void TPMXController::setFocusNextCellOnEnter(bool v)
{
    if (std::exchange(FFocusNextCellOnEnter, v) != v)
        Q_EMIT focusNextCellOnEnterChanged(v);
}
void TPMXController::setExitAfterMouseDownOnGantt(bool v)
{
    if (std::exchange(FExitAfterMouseDownOnGantt, v) != v)
        Q_EMIT exitAfterMouseDownOnGanttChanged(v);
}

bool TPMXController::snapToCell() const { return view ? view->getSnapToCell() : false; }
void TPMXController::setSnapToCell(bool v)
{
    // The view keeps the setting; without one it stays false.
    const bool before = snapToCell();
    if (view)
        view->setSnapToCell(v);
    if (snapToCell() != before)
        Q_EMIT snapToCellChanged(snapToCell());
}

int TPMXController::docScrollerMax() const { return docScroller->Max(); }
void TPMXController::setDocScrollerMax(int v)
{
    const int before = docScrollerMax();
    docScroller->SetMax(v);
    if (docScrollerMax() != before)
        Q_EMIT docScrollerMaxChanged(docScrollerMax());
}

TScrollEvent TPMXController::OnGraphScroll() const { return docScroller->OnScroll; }
void TPMXController::setOnGraphScroll(TScrollEvent e) { docScroller->OnScroll = std::move(e); }
TScrollEvent TPMXController::OnTreeScroll() const { return treeScroller->OnScroll; }
void TPMXController::setOnTreeScroll(TScrollEvent e) { treeScroller->OnScroll = std::move(e); }
TScrollEvent TPMXController::OnVerticalScroll() const { return verticalScroller->OnScroll; }
void TPMXController::setOnVerticalScroll(TScrollEvent e) { verticalScroller->OnScroll = std::move(e); }

void TPMXController::setOnSelectedRowsChanged(TPMXSelectedRowsChangedEvent e)
{
    FSetOnSelectedRowsChanged = std::move(e);
    if (TPMXTreeGrid *t = getTree())
        t->OnSelectedRowsChanged = FSetOnSelectedRowsChanged;
}

TPMXDrawBarEvent TPMXController::OnDrawBar() const
{
    TPMXGanttTable *t = getTable();
    return t ? t->OnDrawBar : TPMXDrawBarEvent();
}
void TPMXController::setOnDrawBar(TPMXDrawBarEvent e)
{
    if (TPMXGanttTable *t = getTable())
        t->OnDrawBar = std::move(e);
}
TPMXDrawConnectionEvent TPMXController::OnDrawConnection() const
{
    TPMXGanttDocument *d = getDocument();
    return d ? d->OnDrawConnection : TPMXDrawConnectionEvent();
}
void TPMXController::setOnDrawConnection(TPMXDrawConnectionEvent e)
{
    if (TPMXGanttDocument *d = getDocument())
        d->OnDrawConnection = std::move(e);
}

void TPMXController::BeginUpdate()
{
    if (FDataSource)
        FDataSource->SetUpdateMode(true);
}

void TPMXController::EndUpdate()
{
    if (FDataSource)
        FDataSource->SetUpdateMode(false);
    if (TPMXTreeGrid *t = getTree())
        t->updateRows();
    if (TPMXGanttTable *t = getTable()) {
        t->updateCriticalPath();
        t->UpdateSummaryBars();
    }
    Paint();
}

bool TPMXController::isHandle(TPMXGanttObject *o) const { return handleOf(o) != nullptr; }

int TPMXController::verticalScrollerWidth() const
{
    return verticalScroller->isVisible() || FDataSource ? scrollBarExtent : 0;
}

int TPMXController::docScrollerHeight() const
{
    return docScroller->isVisible() || FDataSource ? scrollBarExtent : 0;
}

// ===========================================================================
// Data source binding

void TPMXController::setDataSource(TPMXDataSource *Value)
{
    if (FDataSource) {
        // An open editor goes with the plan it edits, its edit dropped: it
        // must not stay over the next plan (that plan is still alive here).
        closeEditor(false);
        // A gesture in progress leaves the plan it was made in as it found
        // it (that plan is still alive here).
        if (currentState == makingConnection && linkAdding) {
            TPMXGanttDocument *d = getDocument();
            TPMXQuietEvents quiet(d ? &d->events() : nullptr, qkAllChanges);
            linkAdding->undo();
            linkAdding.reset();
        }
        if (currentState == makingConnection || currentState == creatingObject)
            if (TPMXGanttRow *row = fakeBar->parentRow(); row && row->indexOf(fakeBar.get()) >= 0)
                row->RemoveBar(fakeBar.get());
        if (view)
            view->hideOutline();
    }
    if (FDataSource)
        FDataSource->unregisterView(this);
    FDataSource = Value;
    // The data source tells the control of loads and changes, and lets go
    // of it before it goes.
    if (Value)
        Value->registerView(this);
    pointedObject = nullptr;
    dragged = nullptr;
    editedObject = nullptr;
    currentState = simplyMoving;
    // Nothing of the previous plan may stay named.
    linkAdding.reset();
    newConnection = nullptr;
    // A bar remembers the first document it found: a new plan gets a new
    // placeholder.
    setCreatedType(FCreatedType);
    if (activeEditor)
        retireEditor();
    if (view)
        view->setDataSource(Value);
    if (FSetOnSelectedRowsChanged)
        if (TPMXTreeGrid *t = getTree())
            t->OnSelectedRowsChanged = FSetOnSelectedRowsChanged;
    for (TPMXScrollBar *sb : {docScroller, treeScroller, verticalScroller})
        sb->setVisible(Value != nullptr);
    if (Value)
        updateScrollers();
    Paint();
}

void TPMXController::dataSourceLoaded(TPMXDataSource *ds)
{
    // Bound again: the new plan's tree gets the selection handler and a new
    // placeholder is made (through the control's own setDataSource).
    if (ds && ds == FDataSource) {
        setDataSource(ds);
    }
}

void TPMXController::dataSourceChanged(TPMXDataSource *ds)
{
    // Drawn at the next paint event, not now: the change may come in the
    // middle of another control's gesture.
    if (ds && ds == FDataSource) {
        FRepaintPending = true;
        update();
    }
}

void TPMXController::dataSourceDestroyed(TPMXDataSource *ds)
{
    if (ds && ds == FDataSource)
        setDataSource(nullptr);
}

// ===========================================================================
// Input

namespace {

TMouseButton buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

} // namespace

int TPMXController::focusedRowIndex() const
{
    TPMXTreeGrid *tree = getTree();
    TPMXTreeRow *r = tree ? tree->focusedRow() : nullptr;
    return r ? r->rowIndex() : -1;
}

void TPMXController::fireRowFocus(int row)
{
    TPMXTreeGrid *tree = getTree();
    TPMXGanttObject *sender = tree && row >= 0 ? tree->getRow(row) : nullptr;
    if (OnRowFocus)
        OnRowFocus(sender);
    Q_EMIT rowFocused(sender);
}

void TPMXController::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
    if (!view || !FDataSource)
        return;
    if (isVisible() && isEnabled())
        setFocus(Qt::MouseFocusReason);
    ensureOwnLayout();
    // The press acts on what is under it, though no move came since a key,
    // an editor or a command changed what the control took the pointer to
    // be over (Return edits the focused row wherever the pointer rests).
    if (currentState == simplyMoving || currentState == editingObject)
        if (TPMXGanttObject *obj = objectAt(X, Y); obj != pointedObject)
            pointAt(obj, X, Y);
    dragged = view->locateDraggingObject(X, Y);
    if (auto *b = barOf(dragged); b && !b->Visible())
        dragged = nullptr;
    if (!dragged || as<TPMXRessourceLabelSelector>(dragged)) {
        const bool handled = bool(OnEmptySpaceMouseDown);
        if (handled)
            OnEmptySpaceMouseDown(this, Button, Shift, X, Y);
        Q_EMIT emptySpaceMousePressed(this, Button, Shift, X, Y);
        if (handled && FExitAfterMouseDownOnGantt)
            return;
    }
    if (barOf(dragged)) {
        if (OnBarMouseDown)
            OnBarMouseDown(dragged, Button, Shift, X, Y);
        Q_EMIT barMousePressed(dragged, Button, Shift, X, Y);
    } else if (connectionOf(dragged)) {
        if (OnConnectionMouseDown)
            OnConnectionMouseDown(dragged, Button, Shift, X, Y);
        Q_EMIT connectionMousePressed(dragged, Button, Shift, X, Y);
    } else if (treeCellOf(dragged)) {
        if (OnTreeCellMouseDown)
            OnTreeCellMouseDown(dragged, Button, Shift, X, Y);
        Q_EMIT treeCellMousePressed(dragged, Button, Shift, X, Y);
    }
    if (Button == mbRight)
        return;
    TPMXTreeGrid *tree = getTree();
    const bool ctrl = Shift.contains(ssCtrl);
    const bool shift = Shift.contains(ssShift);
    if (ctrl) {
        TPMXHaloEntity *handle = handleOf(pointedObject);
        if (pointedObject && !pmxIsPertNode(pointedObject) && !(handle && handle->takesCtrlPress())) {
            if (tree) {
                for (int i = 0; i < tree->rowsCount(); ++i)
                    if (TPMXTreeRow *r = tree->getRow(i))
                        r->focus(false);
                tree->unFocus();
                int row = -1;
                if (auto *b = barOf(pointedObject))
                    row = b->getRow();
                else if (auto *r = treeRowOf(pointedObject->getParent()))
                    row = r->rowIndex();
                if (TPMXTreeRow *r = row >= 0 ? tree->getRow(row) : nullptr)
                    tree->select(row, !r->selected());
            }
            Paint();
            return;
        }
    } else {
        if (shift && treeCellOf(pointedObject) && tree) {
            auto *cellRow = treeRowOf(pointedObject->getParent());
            const int to = cellRow ? cellRow->rowIndex() : -1;
            const int from = std::max(0, focusedRowIndex());
            const int lo = std::min(from, to), hi = std::max(from, to);
            for (int i = 0; i < tree->rowsCount(); ++i) {
                TPMXTreeRow *r = tree->getRow(i);
                const bool in = i >= lo && i <= hi;
                if (r && r->selected() != in)
                    tree->select(i, in);
            }
            Paint();
            return;
        }
        const int before = focusedRowIndex();
        TPMXGanttDocument *d = getDocument();
        if (tree && (FViewType != vtPertGraph || (d && X < d->getTreeWidth())))
            tree->focusAt(X, Y);
        if (focusedRowIndex() != before) {
            fireRowFocus(before);
            // The paint forgets handles; the press goes on with the one it
            // was made on (a collapse box of the row it just focused).
            TPMXGanttObject *pressed = dragged;
            TPMXGanttObject *pointed = pointedObject;
            Paint();
            dragged = pressed;
            pointedObject = pointed;
        }
    }
    const int keyState = (ctrl ? 1 : 0) + (shift ? 2 : 0);
    if (editedObject && editedObject != pointedObject)
        nextState(leftButtonDownOutOfObject, X, Y, keyState);
    if (treeCellOf(pointedObject)) {
        nextState(leftButtonDownOnTreeCell, X, Y, keyState);
        if (autoCellOf(pointedObject))
            nextState(leftButtonDownOutOfObject, X, Y, keyState);
    } else if (as<TPMXTreeHeaderFilterArea>(pointedObject)) {
        nextState(leftButtonDownOnTreeCell, X, Y, keyState);
    }
    mouseEvent ev;
    if (!dragged)
        ev = ctrl ? leftButtonDownOnGridHoldingCtrl : leftButtonOnGrid;
    else if (shift)
        ev = leftButtonDownOnObjectHoldingShift;
    else if (ctrl)
        ev = leftButtonDownOnObjectHoldingCtrl;
    else
        ev = leftButtonDownOnObject;
    nextState(ev, X, Y, keyState);
}

void TPMXController::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
    TPMXGanttDocument *d = getDocument();
    if (!view || !FDataSource || !d)
        return;
    ensureOwnLayout();
    TPMXGanttObject *obj = objectAt(X, Y);
    if (barOf(obj)) {
        if (OnBarMouseMove)
            OnBarMouseMove(obj, Shift, X, Y);
        Q_EMIT barMouseMoved(obj, Shift, X, Y);
    } else if (connectionOf(obj)) {
        if (OnConnectionMouseMove)
            OnConnectionMouseMove(obj, Shift, X, Y);
        Q_EMIT connectionMouseMoved(obj, Shift, X, Y);
    }
    pointAt(obj, X, Y);
}

TPMXGanttObject *TPMXController::objectAt(int X, int Y) const
{
    TPMXGanttDocument *d = getDocument();
    TPMXDrawer *dr = d ? d->getDrawer(FViewType) : nullptr;
    TPMXGanttObject *obj = dr ? dr->locateObject(X, Y) : nullptr;
    if (auto *b = barOf(obj); b && (!b->Visible() || X < d->getTreeWidth()))
        return nullptr;
    return obj;
}

void TPMXController::pointAt(TPMXGanttObject *obj, int X, int Y)
{
    if (obj == pointedObject) {
        nextState(obj ? moveInsideObject : Move, X, Y, 0);
        return;
    }
    if (pointedObject)
        nextState(moveOutOfObject, X, Y, 0);
    pointedObject = obj;
    if (obj)
        nextState(moveIntoObject, X, Y, 0);
}

void TPMXController::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
    if (barOf(dragged)) {
        if (OnBarMouseUp)
            OnBarMouseUp(dragged, Button, Shift, X, Y);
        Q_EMIT barMouseReleased(dragged, Button, Shift, X, Y);
    } else if (connectionOf(dragged)) {
        if (OnConnectionMouseUp)
            OnConnectionMouseUp(dragged, Button, Shift, X, Y);
        Q_EMIT connectionMouseReleased(dragged, Button, Shift, X, Y);
    }
    if (view && FDataSource)
        nextState(leftButtonUp, X, Y, Shift.contains(ssCtrl) ? 1 : 0);
}

void TPMXController::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
    if (auto *b = barOf(pointedObject)) {
        if (OnBarDblClick)
            OnBarDblClick(b);
        Q_EMIT barDoubleClicked(b);
    } else if (auto *c = connectionOf(pointedObject)) {
        if (OnConnectionDblClick)
            OnConnectionDblClick(c);
        Q_EMIT connectionDoubleClicked(c);
    }
    if (view && FDataSource)
        nextState(mouseDblClick, 0, 0, 0);
}

void TPMXController::Click()
{
    if (OnClick)
        OnClick(this);
    if (auto *b = barOf(pointedObject)) {
        if (OnBarClick)
            OnBarClick(b);
        Q_EMIT barClicked(b);
    } else if (auto *c = connectionOf(pointedObject)) {
        if (OnConnectionClick)
            OnConnectionClick(c);
        Q_EMIT connectionClicked(c);
    }
}

void TPMXController::KeyDown(int &Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (!view || !FDataSource)
        return;
    // Editors open over the cells where this control drew them.
    ensureOwnLayout();
    const TPMXKeyBinding *binding = pmxControllerKey(Key, Shift);
    if (!binding)
        return;
    const bool shift = Shift.contains(ssShift);
    switch (binding->Action) {
    case kaEditFocusedCell: editFocusedCell(); break;
    case kaDelete: nextState(deletePressed, 0, 0, 0); break;
    case kaUp: nextState(ArrowUp, 0, 0, shift ? 50 : 38); break;
    case kaPageUp: nextState(ArrowUp, 0, 0, 33); break;
    case kaDown: nextState(ArrowDown, 0, 0, shift ? 52 : 40); break;
    case kaPageDown: nextState(ArrowDown, 0, 0, 34); break;
    case kaSideways: nextState(ArrowLeft, 0, 0, Key); break;
    case kaStopEditing: nextState(stopEditing, 0, 0, 0); break;
    case kaSelectAll: nextState(ctrlAPressed, 0, 0, 0); break;
    case kaUndo:
        FDataSource->UndoRedoStack().undo();
        Paint();
        break;
    case kaRedo:
        FDataSource->UndoRedoStack().redo();
        Paint();
        break;
    case kaToggleWorkingDay: {
        TPMXDocumentCalendar *cal = FDataSource->Calendar();
        if (IPMXDateCategory *cat = cal ? cal->getDateCategory(0) : nullptr) {
            cat->setWorking(!cat->getWorking());
            // Saved with the plan, without an undo entry.
            FDataSource->setModified(true);
        }
        if (TPMXGanttTable *t = getTable())
            t->RecalculateEffective();
        Paint();
        break;
    }
    }
}

// ---- Qt events --------------------------------------------------------------

bool TPMXController::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // The keys this control handles are its own, not the window's.
        auto *ke = static_cast<QKeyEvent *>(e);
        const TVirtualKey vk = TranslateQtKey(ke->key(), ke->modifiers());
        // The control has no key with Alt: those stay the application's.
        if (!vk.Shift.contains(ssAlt) && pmxControllerKey(vk.Key, vk.Shift)) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        // Tab and arrows must reach keyPressEvent, not focus navigation.
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QWidget::event(e);
}

void TPMXController::mousePressEvent(QMouseEvent *e)
{
    const TInputScope input(this);
    const QPoint p = e->position().toPoint();
    FLastMousePos = TPoint{p.x(), p.y()};
    FLastShift = ShiftStateFromQt(e->modifiers(), e->buttons());
    MouseDown(buttonOf(e->button()), FLastShift, p.x(), p.y());
    e->accept();
}

void TPMXController::mouseMoveEvent(QMouseEvent *e)
{
    const TInputScope input(this);
    const QPoint p = e->position().toPoint();
    FLastMousePos = TPoint{p.x(), p.y()};
    FLastShift = ShiftStateFromQt(e->modifiers(), e->buttons());
    MouseMove(FLastShift, p.x(), p.y());
    e->accept();
}

void TPMXController::mouseReleaseEvent(QMouseEvent *e)
{
    const TInputScope input(this);
    const QPoint p = e->position().toPoint();
    FLastMousePos = TPoint{p.x(), p.y()};
    FLastShift = ShiftStateFromQt(e->modifiers(), e->buttons());
    MouseUp(buttonOf(e->button()), FLastShift, p.x(), p.y());
    // There is no click event: a release inside the control is one.
    if (rect().contains(p) && e->button() == Qt::LeftButton)
        Click();
    e->accept();
}

void TPMXController::mouseDoubleClickEvent(QMouseEvent *e)
{
    const TInputScope input(this);
    // Qt sends no second press with a double click: the press follows the
    // double-click handling, as on the original platform.
    DblClick();
    const QPoint p = e->position().toPoint();
    FLastMousePos = TPoint{p.x(), p.y()};
    FLastShift = ShiftStateFromQt(e->modifiers(), e->buttons()) + TShiftState(ssDouble);
    MouseDown(buttonOf(e->button()), FLastShift, p.x(), p.y());
    e->accept();
}

void TPMXController::wheelEvent(QWheelEvent *e)
{
    const TInputScope input(this);
    const QPoint p = e->position().toPoint();
    const TShiftState s = ShiftStateFromQt(e->modifiers(), e->buttons());
    const int dy = e->angleDelta().y();
    if (dy > 0)
        mouseWheelUp(s, TPoint{p.x(), p.y()});
    else if (dy < 0)
        mouseWheelDown(s, TPoint{p.x(), p.y()});
    e->accept();
}

void TPMXController::leaveEvent(QEvent *e)
{
    const TInputScope input(this);
    if (pointedObject && currentState == simplyMoving) {
        nextState(moveOutOfObject, FLastMousePos.X, FLastMousePos.Y, 0);
        pointedObject = nullptr;
    }
    QWidget::leaveEvent(e);
}

void TPMXController::keyPressEvent(QKeyEvent *e)
{
    const TInputScope input(this);
    TVirtualKey vk = TranslateQtKey(e->key(), e->modifiers());
    if (vk.Key != 0)
        KeyDown(vk.Key, vk.Shift);
    if (OnKeyPress && !e->text().isEmpty()) {
        QChar c = e->text().at(0);
        OnKeyPress(this, c);
    }
    e->accept();
}

void TPMXController::keyReleaseEvent(QKeyEvent *e) { e->accept(); }
