#include "pmxController.h"

// The controller's gestures: dragging, resizing, creating bars, making
// connections, highlighting, hints and cursors, deleting and selecting.


#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <optional>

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
#include "pmxSummaryBar.h"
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

using namespace tarveno;

using namespace pmxcontroller;

namespace {

// Which end of a bar a link drawn at x takes: its start when x lies no
// farther from the left of the bar's last painting than from its right.
// None while the bar has no drawer.
std::optional<bool> linkEndAt(TPMXGanttBar &bar, int x)
{
    TPMXDrawer *d = bar.getDrawer(vtGanttGraph);
    if (!d)
        return std::nullopt;
    const TRect r = d->getRect();
    return std::abs(x - r.Left) <= std::abs(x - r.Right);
}

// Whether the link points forward in time: both bars there, the origin's
// anchor before the target's.
bool pointsForward(const TPMXBarConnection &c)
{
    return c.barFrom && c.barTo && c.originAnchorDate() < c.targetAnchorDate();
}

} // namespace

// ===========================================================================
// Dragging

void TPMXController::placeholderStep(std::unique_ptr<TPMXOperation> op)
{
    if (!op)
        return;
    TPMXGanttDocument *d = getDocument();
    TPMXQuietEvents quiet(d ? &d->events() : nullptr, qkAllChanges);
    op->perform();
}

void TPMXController::removePlaceholder()
{
    if (TPMXGanttRow *row = fakeBar->parentRow(); row && row->indexOf(fakeBar.get()) >= 0)
        placeholderStep(std::make_unique<TPMXBarRemoveOperation>(getDocument(), fakeBar.get()));
}

void TPMXController::startDragging(int x, int y, int keyState)
{
    stopHighLighting(x, y, keyState);
    if (!FModifyElements && !isSplitter(dragged))
        return;
    // Which end a press takes comes from the press and the pressed bar as it
    // was painted, not from the moves before it: the pointer may land on a
    // bar's end without a move inside the bar, or after hovering another
    // bar (whose moves set the side last).
    bool resize = false;
    if (auto *bar = barOf(dragged)) {
        TPMXDrawer *dr = bar->getDrawer(FViewType);
        // A bar that was not painted (the placeholder) has no ends.
        const TRect r = dr ? dr->getRect() : TRect(-1, -1, -1, -1);
        if (r.Left < r.Right) {
            resize = r.Right - x < barEdgeZone || x - r.Left < barEdgeZone;
            resizingSideRight = r.Right - x < barEdgeZone;
        }
    }
    firstDraggingPos = lastDraggingPos = TPoint{x, y};
    if (view) {
        view->showOutline(dragged);
        firstOutline = view->getOutline();
    }
    currentState = resize ? resizingObject : draggingObject;
    if (auto *h = handleOf(dragged); h && h->changeCursorDragging())
        setScreenCursor(h->cursorDragging());
    if (auto *b = barOf(dragged)) {
        if (TPMXGanttTable *t = getTable(); t && b->parentRow())
            t->setFocusedBar(b);
        if (OnDragBar)
            OnDragBar(b);
        Q_EMIT barDragStarted(b);
    }
    if (autoCellOf(dragged) && view) {
        view->drawRowDragTargetLine(0, 0, 1, true);
        setScreenCursor(crDrag);
    }
}

void TPMXController::drag(int x, int y, int)
{
    TPMXHaloEntity *handle = handleOf(dragged);
    if (handle && !handle->outlineFollowsDrag())
        return;
    if ((!handle || handle->dragScrollsChart()) && !autoCellOf(dragged))
        scrollWithOutline();
    if (!view)
        return;
    if (autoCellOf(dragged) && treeRowOf(dragged->getParent())) {
        TPMXGanttDocument *d = getDocument();
        TPMXTreeGrid *tree = getTree();
        TPMXGanttTable *tab = getTable();
        if (d && tree && tab && tree->RootNode())
            if (TPMXTreeRow *r = tree->RootNode()->findRow(y - d->GetTableStartY())) {
                const int y0 = tab->getRowStartY(r->rowIndex());
                view->drawRowDragTargetLine(y0, d->getDocStartX() + d->getTreeStartX() + r->nestingOffset(),
                                            width() - 19, false);
            }
    }
    auto *bar = barOf(dragged);
    const int dx = x - lastDraggingPos.X;
    const int dy = (bar && !bar->canMoveVertically()) ? 0 : y - lastDraggingPos.Y;
    view->moveOutline(dx, dy, true);
    lastDraggingPos = TPoint{x, y};
}

void TPMXController::scrollWithOutline()
{
    TPMXGanttTable *tab = getTable();
    TPMXGanttDocument *d = getDocument();
    if (!tab || !d || !view)
        return;
    const int colW = gridOf(view.get(), d).columnWidth();
    const int areaRight = width() - verticalScrollerWidth();
    const int tw = d->getTreeWidth();
    const TRect o = view->getOutline();
    // The chart scrolls once the pointer reaches an edge of the chart area
    // (the vertical scrollbar, the tree): while it is over a column shown,
    // the chart stays, and the gesture lands on the date under the pointer.
    if (lastDraggingPos.X >= areaRight && (resizingSideRight || o.Right >= areaRight)) {
        firstDraggingPos.X -= colW;
        lastDraggingPos.X -= colW;
        firstOutline.Left -= colW;
        firstOutline.Right -= colW;
        view->scroll(1);
    } else if (lastDraggingPos.X <= tw) {
        if (resizingSideRight && o.Left > tw)
            return;
        if (FDataSource && d->getStartDate() > FDataSource->LeftScrollLimit()) {
            firstDraggingPos.X += colW;
            lastDraggingPos.X += colW;
            firstOutline.Left += colW;
            firstOutline.Right += colW;
            view->scroll(-1);
        }
    }
}

void TPMXController::stopDragging(int x, int y, int keyState)
{
    TPMXTreeGrid *tree = getTree();
    auto endSteps = [this] {
        Paint();
        dragged = nullptr;
        pointedObject = nullptr;
        currentState = simplyMoving;
        setScreenCursor(crDefault);
    };
    if (!autoCellOf(dragged) && tree)
        tree->focusAt(x, y);
    setScreenCursor(crDefault);
    const int changeX = lastDraggingPos.X - firstDraggingPos.X;
    const int changeY = lastDraggingPos.Y - firstDraggingPos.Y;
    if (auto *h = handleOf(dragged)) {
        if (h->processMouseClick() && x == firstDraggingPos.X && y == firstDraggingPos.Y) {
            // The outline the press showed goes first: the paint would draw
            // it again while the state is still a drag.
            if (view)
                view->hideOutline();
            currentState = simplyMoving;
            if (!h->clickNeedsCtrl() || keyState == 1)
                handleOperation(pmxops::handleClick(h, x, y, keyState));
            Paint();
            dragged = nullptr;
            pointedObject = nullptr;
            currentState = simplyMoving;
            return;
        }
        const int treeWidth = tree ? tree->width() : 0;
        handleOperation(pmxops::handleMove(h, changeX, changeY, keyState, x, y));
        if (h->IsTreeGridResizer()) {
            // The tree's width is saved with the plan; the splitter leaves
            // no undo entry.
            if (tree && tree->width() != treeWidth)
                FDataSource->setModified(true);
            if (OnSplitterMove)
                OnSplitterMove(h);
            Q_EMIT splitterMoved(h);
        }
        if (view)
            view->hideOutline();
        endSteps();
        return;
    }
    if (auto *cell = autoCellOf(dragged)) {
        auto *row = treeRowOf(cell->getParent());
        TPMXRowSelector *sel = (row && tree && tree->rowsResizePane())
                                   ? tree->rowsResizePane()->GetRowSelector(row->rowIndex())
                                   : nullptr;
        if (sel && tree->rowsCount() > 1) {
            handleOperation(pmxops::handleMove(sel, changeX, changeY, keyState, x, y));
            if (view)
                view->hideOutline();
            tree->deselectAll();
            tree->focusAt(x, y);
            endSteps();
            return;
        }
    }
    currentState = simplyMoving;
    if (lastDraggingPos.X == firstDraggingPos.X && lastDraggingPos.Y == firstDraggingPos.Y) {
        // A click: the outline the press showed goes at once (it is on the
        // screen, and a paint would draw a registered outline again).
        if (view)
            view->hideOutline();
        return;
    }
    // A refused drop that the table snaps into its row is recorded like any
    // other move (with the chaining of the rows), so that undo takes it back.
    std::unique_ptr<TPMXOperation> op;
    if (view && view->IsGantt() && barOf(dragged))
        if ((op = view->refusedSnapMove()))
            view->hideOutline();
    if (!op && view)
        op = view->hideOutlineAndMove();
    if (op && FDataSource) {
        auto *bar = barOf(dragged);
        const int oldRow = bar ? bar->getRow() : -1;
        if (op->perform()) {
            TPMXGanttTable *tab = getTable();
            // One entry for the gesture: the move, the alignment of the rows
            // it left and joined, the repairs of violated distances.
            auto group = std::make_unique<TPMXMultipleOperations>(getDocument());
            group->addOperation(std::move(op));
            if (tab && tab->SnapBarsTogether() && view && bar) {
                if (oldRow >= 0)
                    group->addOperation(view->leftAlignAllBarsRecorded(oldRow, getDocument()));
                group->addOperation(view->leftAlignAllBarsRecorded(bar->getRow(), getDocument()));
            }
            if (bar && getDocument())
                group->addOperation(pmxops::resolveDistanceViolations(getDocument(), bar));
            FDataSource->UndoRedoStack().addOperation(std::move(group));
        }
    }
    if (OnStopDragging)
        OnStopDragging(dragged);
    Q_EMIT draggingStopped(dragged);
    Paint();
}

// ===========================================================================
// Resizing

void TPMXController::startResizing(int x, int y, int keyState)
{
    startDragging(x, y, keyState);
    if (barOf(dragged) && currentState != simplyMoving)
        currentState = resizingObject;
}

void TPMXController::doResizing(int x, int y, int)
{
    scrollWithOutline();
    if (view) {
        auto *bar = barOf(dragged);
        const int sy = (bar && bar->canResizeVertically()) ? y - firstDraggingPos.Y : 0;
        view->setOutline(x - firstDraggingPos.X, sy, resizingSideRight);
    }
    lastDraggingPos = TPoint{x, y};
}

void TPMXController::endResizing(int, int, int)
{
    auto *bar = barOf(dragged);
    if (view && view->acceptOutline() && bar && FDataSource) {
        const TRect o = view->getOutline();
        TPMXColRow c1, c0;
        if (resizingSideRight) {
            c1 = view->getColRow(o.Right, o.Bottom);
            c0 = view->getColRow(firstOutline.Right, firstOutline.Bottom);
            if (c1.y == -1 || c0.y == -1) {
                c1 = view->getColRowExtended(o.Right, o.Bottom);
                c0 = view->getColRowExtended(firstOutline.Right, firstOutline.Bottom);
            }
        } else {
            c1 = view->getColRow(o.Left, o.Bottom);
            c0 = view->getColRow(firstOutline.Left, firstOutline.Bottom);
        }
        double columns = c1.x - c0.x;
        // Without snapping the end moves by the columns the pointer took it,
        // whole ones for a kind that lands on columns: the pixel where the
        // pointer let go does not become time.
        if (!view->getSnapToCell())
            columns = view->columnsMoved(resizingSideRight ? o.Right - firstOutline.Right : o.Left - firstOutline.Left,
                                         bar);
        handleOperation(std::make_unique<TPMXBarResizeOperation>(getDocument(), bar, columns,
                                                                 o.Bottom - firstOutline.Bottom, resizingSideRight));
        if (TPMXGanttDocument *d = getDocument()) {
            std::unique_ptr<TPMXMultipleOperations> repairs = pmxops::resolveDistanceViolations(d, bar);
            if (repairs && !repairs->empty())
                FDataSource->UndoRedoStack().addOperation(std::move(repairs));
        }
    }
    if (view)
        view->hideOutline();
    Paint();
    currentState = simplyMoving;
}

// ===========================================================================
// Creating bars

void TPMXController::startTrackingMouse(int x, int y, int)
{
    mouseInitialX = x;
    mouseInitialY = y;
    currentState = trackingMouse;
}

void TPMXController::trackMouse(int x, int y, int keyState)
{
    if (std::abs(x - mouseInitialX) <= 10 && std::abs(y - mouseInitialY) <= 10)
        return;
    startNewOutline(mouseInitialX, mouseInitialY, keyState);
    // Only an outline that was started grows with the pointer: where no
    // outline began (no row there, addElements off) or the element was made
    // at once (a PERT node), there is nothing to resize, and resizing would
    // scroll the chart by stale pointer positions.
    if (currentState == creatingObject)
        resizeNewOutline(x, y, keyState);
}

void TPMXController::endTrackingMouse(int, int, int) { currentState = simplyMoving; }

void TPMXController::startNewOutline(int x, int y, int keyState)
{
    TPMXGanttTable *tab = getTable();
    TPMXGanttDocument *d = getDocument();
    TPMXDocumentCalendar *cal = FDataSource ? FDataSource->Calendar() : nullptr;
    if (!FAddElements || !view || !tab || !d || !cal)
        return;
    const TPMXColRow c = view->getColRow(x, y, true);
    if (c.x < 0 || c.y < 0)
        return;
    TPMXGanttRow *row = tab->getRow(c.y);
    if (!row)
        return;
    if (const std::int32_t tag = FCreatedKind->drawingTag())
        fakeBar->PMXTag = tag;
    fakeBar->setParent(row);
    const TPMXChartGrid g = gridOf(view.get(), d);
    if (landsOnColumns()) {
        // Without snapping, a kind that lands on whole columns starts as the
        // column pressed: the outline shows the cell the new bar begins in,
        // and the pixel pressed does not become time.
        const TDateTime start = g.startOfColumn(TruncToInt(std::floor(c.x)));
        placeholderStep(pmxops::moveTo(fakeBar.get(), start, c.y));
        fakeBar->setEndDate(cal->Add(start, 1));
    } else {
        fakeBar->setEndDate(fakeBar->getStartDate() + (cal->getTimeMode() == tmHour ? 0.01 : 1.0));
        placeholderStep(pmxops::moveTo(fakeBar.get(), g.dateOfColumn(c.x), c.y));
    }
    dragged = fakeBar.get();
    startDragging(x, y, keyState);
    Paint();
    currentState = creatingObject;
}

bool TPMXController::landsOnColumns() const
{
    return !snapToCell() && FCreatedKind && FCreatedKind->snapsToCell();
}

void TPMXController::resizeNewOutline(int x, int y, int)
{
    if (!view)
        return;
    const int firstX = firstDraggingPos.X;
    const int lastX = lastDraggingPos.X;
    if (lastX == firstX) {
        resizingSideRight = firstX < x;
    } else if ((lastX < firstX && x > firstX) || (lastX > firstX && x < firstX)) {
        view->restoreOutline();
        resizingSideRight = !resizingSideRight;
        lastDraggingPos = firstDraggingPos;
    }
    const int dy = FCreatedKind->drawnWithHeight() ? y - lastDraggingPos.Y : 0;
    view->resizeOutline(x - lastDraggingPos.X, dy, resizingSideRight);
    lastDraggingPos = TPoint{x, y};
    scrollWithOutline();
}

void TPMXController::insertNewObject(int, int, int)
{
    TPMXGanttTable *tab = getTable();
    TPMXGanttDocument *d = getDocument();
    TPMXDocumentCalendar *cal = FDataSource ? FDataSource->Calendar() : nullptr;
    TPMXGanttBar *made = nullptr;
    if (view && tab && d && cal && view->acceptOutline()) {
        const TRect o = view->getOutline();
        const TPMXColRow c1 = view->getColRow(o.Left, o.Top);
        const TPMXColRow c2 = view->getColRow(o.Right, o.Bottom);
        TPMXGanttRow *row = tab->getRow(c1.y);
        if (row && c1.x >= 0) {
            const TPMXChartGrid g = gridOf(view.get(), d);
            double first = c1.x, last = c2.x;
            // Without snapping, a kind that lands on whole columns spans the
            // column pressed and the whole columns the pointer went from
            // there, rounded as a move and a resize round them (halves to
            // the even one).
            if (landsOnColumns()) {
                const double from = view->getColRow(firstOutline.Left, firstOutline.Top).x;
                const double to = view->getColRow(firstOutline.Right, firstOutline.Top).x;
                first = std::nearbyint(from) + std::nearbyint(c1.x - from);
                last = std::nearbyint(to) + std::nearbyint(c2.x - to);
            }
            const TDateTime start = g.dateOfColumn(first);
            const TDateTime end = FCreatedKind->drawnEnd(start, g.dateOfColumn(last));
            TPMXGanttBar *bar = FDataSource->objects().adopt(FCreatedType.Create(start, end, c1.y));
            bar->setParent(row);
            TPMXUndoRedoStack &stack = FDataSource->UndoRedoStack();
            // The insertion and the alignment it brings are one entry.
            stack.startGrouping();
            const bool inserted =
                handleOperation(std::make_unique<TPMXBarInsertOperation>(getDocument(), bar, c1.y));
            if (tab->SnapBarsTogether())
                if (auto aligned = view->leftAlignAllBarsRecorded(c1.y, getDocument()))
                    stack.addOperation(std::move(aligned));
            stack.endGrouping();
            bar->takeDrawnHeight(std::max(std::abs(o.Bottom - o.Top), 10));
            if (inserted)
                made = bar;
        }
    }
    // Without modifyElements no outline was shown, so hiding it would not
    // put the cursor back.
    if (!FModifyElements)
        setScreenCursor(crDefault);
    if (view)
        view->hideOutline();
    removePlaceholder();
    // Focused only now: the placeholder leaving the row moves the bar
    // indices that the focus is kept by. A refused bar is in no row and
    // cannot be focused at all.
    if (made && tab)
        tab->setFocusedBar(made);
    pointedObject = nullptr;
    dragged = nullptr;
    fakeBar->PMXTag = 'U';
    Paint();
    currentState = simplyMoving;
}

// ===========================================================================
// Connections

void TPMXController::startMakingConnection(int x, int y, int keyState)
{
    if (!FAddElements)
        return;
    auto *bar = barOf(pointedObject);
    TPMXGanttDocument *d = getDocument();
    if (!bar || !bar->acceptConnections() || !d || !FDataSource) {
        if (auto *h = handleOf(pointedObject))
            pmxops::handleClick(h, x, y, keyState);
        Paint();
        return;
    }
    setScreenCursor(crDefault);
    fakeBar->setParent(bar->parentRow());
    placeholderStep(pmxops::moveTo(fakeBar.get(), bar->getStartDate(), bar->getRow()));
    // The data source's store keeps every connection the user drew, also
    // one dropped again, so nothing that saw it is left dangling.
    newConnection = FDataSource->objects().make<TPMXBarConnection>(bar, fakeBar.get(), 0, d);
    if (const std::optional<bool> start = linkEndAt(*bar, x))
        newConnection->setOriginType(*start);
    if (TPMXDrawer *cd = newConnection->getDrawer(vtGanttGraph))
        cd->setHighlighted(true);
    linkAdding = std::make_unique<TPMXConnectionAddOperation>(getDocument(), newConnection);
    {
        TPMXQuietEvents quiet(&d->events(), qkAllChanges);
        linkAdding->perform();
    }
    Paint();
    if (view)
        lastConnColRow = view->getColRow(x, y);
    currentState = makingConnection;
}

bool TPMXController::movePlaceholderTo(int x, int y, TPMXColRow &cell)
{
    TPMXGanttDocument *d = getDocument();
    TPMXDocumentCalendar *cal = FDataSource ? FDataSource->Calendar() : nullptr;
    if (!view || !d || !cal || !newConnection)
        return false;
    cell = view->getColRow(x, y);
    if (cell.x == -1.0 || cell.y == -1)
        return false;
    placeholderStep(pmxops::moveTo(fakeBar.get(), gridOf(view.get(), d).dateOfColumn(cell.x), cell.y));
    return true;
}

void TPMXController::moveConnectionTarget(int x, int y, int)
{
    TPMXColRow c;
    if (!movePlaceholderTo(x, y, c))
        return;
    TPMXGanttDocument *d = getDocument();
    if (c.x != lastConnColRow.x)
        newConnection->setTargetType(pointsForward(*newConnection));
    if (x >= width() - 20)
        docScroller->SetPosition(docScroller->Position() + 1);
    else if (x <= d->getTreeWidth() + 20)
        docScroller->SetPosition(docScroller->Position() - 1);
    else
        Paint();
    lastConnColRow = c;
}

void TPMXController::linkToObject(int x, int y, int keyState)
{
    auto *bar = barOf(pointedObject);
    TPMXGanttDocument *d = getDocument();
    if (newConnection && d && bar && bar->acceptConnections() && bar != newConnection->origin()) {
        if (TPMXDrawer *bd = bar->getDrawer(vtGanttGraph))
            bd->setHighlighted(true);
        newConnection->setToBar(bar);
        if (const std::optional<bool> start = linkEndAt(*bar, x))
            newConnection->setTargetType(*start);
        if (newConnection->origin() != bar && d->findConnection(newConnection->origin(), bar, -1) == newConnection)
            if (TPMXDrawer *cd = newConnection->getDrawer(vtGanttGraph)) {
                // The connection's drawer takes its bars along: the target
                // under the pointer stays marked.
                cd->setHighlighted(false);
                if (TPMXDrawer *bd = bar->getDrawer(vtGanttGraph))
                    bd->setHighlighted(true);
            }
        Paint();
        return;
    }
    moveConnectionTarget(x, y, keyState);
}

void TPMXController::disconnectLink(int x, int y, int)
{
    TPMXColRow c;
    if (!movePlaceholderTo(x, y, c))
        return;
    if (TPMXGanttBar *old = newConnection->target(); old && old != fakeBar.get())
        if (TPMXDrawer *od = old->getDrawer(vtGanttGraph))
            od->setHighlighted(false);
    newConnection->setToBar(fakeBar.get());
    if (TPMXDrawer *cd = newConnection->getDrawer(vtGanttGraph))
        cd->setHighlighted(true);
    Paint();
}

void TPMXController::endMakingConnection(int, int, int)
{
    TPMXGanttDocument *d = getDocument();
    if (newConnection && d && FDataSource) {
        TPMXGanttBar *target = newConnection->target();
        TPMXGanttBar *origin = newConnection->origin();
        newConnection->setToBar(fakeBar.get());
        if (linkAdding) {
            TPMXQuietEvents quiet(&d->events(), qkAllChanges);
            linkAdding->undo();
        }
        // Out of its row before the repairs: there it would block the bar
        // the link moves (the pointer's path left it in the target's row or
        // elsewhere), so that the repair depended on the path.
        removePlaceholder();
        if (target && target != fakeBar.get() && target != origin && !d->findConnection(origin, target, -1)) {
            newConnection->setToBar(target);
            if (TPMXDrawer *cd = newConnection->getDrawer(vtGanttGraph))
                cd->setHighlighted(false);
            TPMXUndoRedoStack &stack = FDataSource->UndoRedoStack();
            stack.startGrouping();
            if (stack.doOperation(std::make_unique<TPMXConnectionAddOperation>(getDocument(), newConnection))) {
                // The bar the link was drawn from stays: the target and what
                // follows it move.
                std::unique_ptr<TPMXMultipleOperations> repairs = pmxops::resolveDistanceViolations(d, origin);
                if (repairs && !repairs->empty())
                    stack.addOperation(std::move(repairs));
            }
            stack.endGrouping();
        }
    }
    // The gesture's marks go with it, whether a link was made or not; the
    // bar under the pointer keeps the mark of the hover.
    if (newConnection)
        for (TPMXGanttBar *b : {newConnection->origin(), newConnection->target()})
            if (TPMXDrawer *bd = b && b != pointedObject ? b->getDrawer(vtGanttGraph) : nullptr)
                bd->setHighlighted(false);
    linkAdding.reset();
    newConnection = nullptr;
    removePlaceholder();
    Paint();
    currentState = simplyMoving;
}

// ===========================================================================
// Highlighting, hints and cursors

void TPMXController::showHintWindow(const QString &text)
{
    FShownHint = text;
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    const QPoint at = mapToGlobal(QPoint(FLastMousePos.X + 5, FLastMousePos.Y + 5));
    QToolTip::showText(at, text, this);
}

void TPMXController::startHighLighting(int x, int y, int)
{
    if (!pointedObject)
        return;
    if (!FModifyElements && !as<TPMXTaskBar>(pointedObject))
        return;
    if (as<TPMXTreeHeaderFilterArea>(pointedObject))
        Paint();
    if (TPMXDrawer *dr = pointedObject->getDrawer(FViewType); dr && dr->supportsHighlighting()) {
        dr->setHighlighted(true);
        Paint();
    }
    if (auto *h = handleOf(pointedObject))
        setScreenCursor(h->cursorOver());
    if (auto *bar = barOf(pointedObject)) {
        TPMXDrawer *dr = bar->getDrawer(FViewType);
        pointedObjectRect = dr ? dr->getRect() : TRect(-1, -1, -1, -1);
        if (TPMXTextHalo *halo = bar->textHalo(); halo && !halo->Hint().isEmpty()) {
            if (halo->Hint() == QStringLiteral("Date"))
                drawHint(bar, x, y);
            else
                showHintWindow(halo->Hint());
        }
    } else {
        pointedObjectRect = TRect(-1, -1, -1, -1);
    }
    currentState = simplyMoving;
}

void TPMXController::stopHighLighting(int, int, int)
{
    if (!pointedObject)
        return;
    showHintWindow(QString());
    if (TPMXDrawer *dr = pointedObject->getDrawer(FViewType); dr && dr->supportsHighlighting()) {
        dr->setHighlighted(false);
        Paint();
    }
    setScreenCursor(crDefault);
    currentState = simplyMoving;
}

void TPMXController::setResizingCursor(int x, int, int)
{
    auto *bar = barOf(pointedObject);
    if (!FModifyElements || !bar)
        return;
    if (auto *tb = as<TPMXTaskBar>(bar); tb && tb->Locked()) {
        setScreenCursor(crNoDrop);
        return;
    }
    resizingSideRight = pointedObjectRect.Right - x < barEdgeZone;
    if (pointedObjectRect.Right - x < barEdgeZone || x - pointedObjectRect.Left < barEdgeZone) {
        if (pmxIsSummaryBar(bar))
            return;
        setScreenCursor(bar->canResizeVertically() ? crSizeNWSE : crSizeWE);
    } else {
        setScreenCursor(crSizeAll);
    }
}

void TPMXController::drawHint(TPMXGanttBar *bar, int x, int y)
{
    if (!bar)
        return;
    const QString text = DateToStr(bar->getStartDate()) + QStringLiteral(" - ") + DateToStr(bar->getEndDate() - 1.0);
    ensureBuffer();
    FCanvas.Release();
    QPainter p(&FBuffer);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(9);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    const QRect box(QPoint(x - w - 30, y - h - 3), QPoint(x - 10 - 1, y - 1));
    const QColor grey(128, 128, 128);
    const QColor lightBlue(205, 230, 245), slate(125, 149, 174);
    QLinearGradient vg(box.topLeft(), box.bottomLeft());
    vg.setColorAt(0, lightBlue);
    vg.setColorAt(1, Qt::white);
    p.fillRect(box.adjusted(1, 1, -1, -1), vg);
    p.setPen(grey);
    p.drawRect(box);
    const QRect icon(QPoint(box.left() + 1, box.top() + 1), QPoint(box.left() + 12, box.bottom() - 1));
    QLinearGradient hg(icon.topLeft(), icon.topRight());
    hg.setColorAt(0, lightBlue);
    hg.setColorAt(1, slate);
    p.fillRect(icon, hg);
    p.setPen(grey);
    p.drawRect(icon);
    p.setPen(Qt::white);
    p.drawText(icon.translated(0, 3), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("i"));
    p.setPen(Qt::black);
    p.drawText(box.adjusted(16, 0, 0, 0), Qt::AlignCenter, text);
    showBuffer();
}

// ===========================================================================
// Deleting and selecting

void TPMXController::deletePointed(int, int, int)
{
    if (!FModifyElements || !FDataSource)
        return;
    if (view)
        view->hideOutline();
    if (pointedObject && FDeleteElements) {
        auto *bar = barOf(pointedObject);
        std::unique_ptr<TPMXOperation> op;
        if (auto *sb = as<TPMXSummaryBar>(pointedObject))
            op = std::make_unique<TPMXSummaryBarDeleteOperation>(getDocument(), sb);
        else if (bar)
            op = std::make_unique<TPMXBarDeleteOperation>(getDocument(), bar);
        else if (auto *c = connectionOf(pointedObject))
            op = std::make_unique<TPMXConnectionDeleteOperation>(getDocument(), c);
        if (op) {
            // The hover mark goes first: a connection's takes its bars along,
            // and an undo must not bring the element back marked.
            stopHighLighting(0, 0, 0);
            const int row = bar && bar->parentRow() ? bar->getRow() : -1;
            TPMXUndoRedoStack &stack = FDataSource->UndoRedoStack();
            // The deletion and the alignment it brings are one entry.
            stack.startGrouping();
            const bool done = handleOperation(std::move(op));
            TPMXGanttTable *tab = getTable();
            if (done && bar && tab && tab->SnapBarsTogether() && view && row >= 0)
                if (auto aligned = view->leftAlignAllBarsRecorded(row, getDocument()))
                    stack.addOperation(std::move(aligned));
            stack.endGrouping();
            // The element has left the plan: a second Delete must not find it.
            if (done) {
                if (dragged == pointedObject)
                    dragged = nullptr;
                pointedObject = nullptr;
            }
        } else {
            FDataSource->deleteSelected();
        }
    } else {
        FDataSource->deleteSelected();
    }
    Paint();
}

void TPMXController::selectAll(int, int, int)
{
    if (TPMXTreeGrid *tree = getTree())
        tree->selectAll();
    Paint();
}

TPMXChartGrid pmxcontroller::gridOf(TPMXGanttView *v, TPMXGanttDocument *d)
{
    if (v)
        return v->grid();
    return pmxChartGridOf(d);
}
