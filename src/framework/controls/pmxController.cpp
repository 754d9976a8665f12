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
    if (auto *gv = ganttView(view.get()))
        gv->forgetVC(visualContext.get());
    view.reset();
    visualContext.reset();
}

void TPMXController::setCreatedType(const TPMXGanttBarClass &t)
{
    FCreatedType = t;
    FCreatedKind = t.Create(0.0, 0.0, 0);
    TPMXGanttBarClass fake = FCreatedKind->getFakeClass();
    fakeBar = (fake.Create ? fake.Create : t.Create)(0.0, 0.0, 0);
}

void TPMXController::initFSA()
{
    for (int s = 0; s < mouseStateCount; ++s)
        for (int e = 0; e < mouseEventCount; ++e)
            FSA[s][e] = (s == ignoringSymbol) ? &TPMXController::setSimplyMoving : &TPMXController::noAction;
    auto set = [this](mouseState s, mouseEvent e, mouseHandler h) { FSA[s][e] = h; };
    set(simplyMoving, leftButtonDownOnObject, &TPMXController::startDragging);
    set(simplyMoving, leftButtonDownOnObjectHoldingShift, &TPMXController::startMakingConnection);
    set(simplyMoving, moveIntoObject, &TPMXController::startHighLighting);
    set(simplyMoving, moveOutOfObject, &TPMXController::stopHighLighting);
    set(simplyMoving, moveInsideObject, &TPMXController::setResizingCursor);
    set(simplyMoving, leftButtonDownOnObjectHoldingCtrl, &TPMXController::startResizing);
    set(simplyMoving, leftButtonDownOnGridHoldingCtrl, &TPMXController::startNewOutline);
    set(simplyMoving, deletePressed, &TPMXController::deletePointed);
    set(simplyMoving, mouseDblClick, &TPMXController::invokeEditor);
    set(simplyMoving, leftButtonOnGrid, &TPMXController::startTrackingMouse);
    set(simplyMoving, leftButtonDownOnTreeCell, &TPMXController::invokeEditor);
    set(simplyMoving, ctrlAPressed, &TPMXController::selectAll);
    set(simplyMoving, ArrowUp, &TPMXController::MoveFocusedRow);
    set(simplyMoving, ArrowDown, &TPMXController::MoveFocusedRow);
    set(simplyMoving, ArrowLeft, &TPMXController::MoveFocusedCell);
    set(simplyMoving, ArrowRight, &TPMXController::MoveFocusedCell);
    set(simplyMoving, treeCellExit, &TPMXController::CycleToNextTreeCell);
    set(draggingObject, Move, &TPMXController::drag);
    set(draggingObject, moveInsideObject, &TPMXController::drag);
    set(draggingObject, leftButtonUp, &TPMXController::stopDragging);
    set(makingConnection, Move, &TPMXController::moveConnectionTarget);
    set(makingConnection, leftButtonUp, &TPMXController::endMakingConnection);
    set(makingConnection, moveIntoObject, &TPMXController::linkToObject);
    set(makingConnection, moveInsideObject, &TPMXController::linkToObject);
    set(makingConnection, moveOutOfObject, &TPMXController::disconnectLink);
    set(resizingObject, Move, &TPMXController::doResizing);
    set(resizingObject, moveInsideObject, &TPMXController::doResizing);
    set(resizingObject, leftButtonUp, &TPMXController::endResizing);
    set(creatingObject, Move, &TPMXController::resizeNewOutline);
    set(creatingObject, moveInsideObject, &TPMXController::resizeNewOutline);
    set(creatingObject, leftButtonUp, &TPMXController::insertNewObject);
    set(editingObject, leftButtonDownOutOfObject, &TPMXController::FinishEditing);
    set(editingObject, leftButtonOnGrid, &TPMXController::FinishEditing);
    set(editingObject, stopEditing, &TPMXController::FinishEditing);
    set(editingObject, treeCellExit, &TPMXController::CycleToNextTreeCell);
    set(trackingMouse, Move, &TPMXController::trackMouse);
    set(trackingMouse, moveInsideObject, &TPMXController::trackMouse);
    set(trackingMouse, leftButtonUp, &TPMXController::endTrackingMouse);
    // A gesture's outline follows every move, also the one that enters or
    // leaves an element on the way: dropped, it would leave the outline a
    // step behind the pointer, and a release right after it would drop the
    // bar short of where the pointer let go.
    for (mouseEvent e : {moveIntoObject, moveOutOfObject}) {
        set(draggingObject, e, &TPMXController::drag);
        set(resizingObject, e, &TPMXController::doResizing);
        set(creatingObject, e, &TPMXController::resizeNewOutline);
        set(trackingMouse, e, &TPMXController::trackMouse);
    }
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
    if (auto *gv = ganttView(view.get()))
        return gv->getTime(x);
    return 0.0;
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
        if (pointedObject && !pmxIsPertNode(pointedObject) && !as<TPMXRowSelector>(pointedObject)
            && !as<TPMXHeaderHalo>(pointedObject)) {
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
    TPMXGanttObject *obj = nullptr;
    if (TPMXDrawer *dr = d->getDrawer(FViewType))
        obj = dr->locateObject(X, Y);
    if (auto *b = barOf(obj); b && (!b->Visible() || X < d->getTreeWidth()))
        obj = nullptr;
    if (barOf(obj)) {
        if (OnBarMouseMove)
            OnBarMouseMove(obj, Shift, X, Y);
        Q_EMIT barMouseMoved(obj, Shift, X, Y);
    } else if (connectionOf(obj)) {
        if (OnConnectionMouseMove)
            OnConnectionMouseMove(obj, Shift, X, Y);
        Q_EMIT connectionMouseMoved(obj, Shift, X, Y);
    }
    if (obj == pointedObject) {
        nextState(obj ? moveInsideObject : Move, X, Y, 0);
    } else {
        if (pointedObject)
            nextState(moveOutOfObject, X, Y, 0);
        pointedObject = obj;
        if (obj)
            nextState(moveIntoObject, X, Y, 0);
    }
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
    case kaEditFocusedCell:
        if (TPMXTreeGrid *tree = getTree())
            for (int r = 0; r < tree->rowsCount(); ++r)
                for (int c = 0; c < tree->colsCount(); ++c)
                    if (TPMXTreeCell *cell = tree->getCell(r, c); cell && cell->Focused()) {
                        pointedObject = cell;
                        invokeEditor(-1, -1, -1);
                    }
        break;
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
