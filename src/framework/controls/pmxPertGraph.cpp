/*
 * Runs the network view of a plan: it paints the nodes and their links, scrolls rows and network
 * separately, and turns mouse gestures into operations. Paint draws through the view into a
 * buffer, and most handlers change the table or the gesture's state and then call it. Drawing a
 * link uses a provisional connection whose loose end hangs on a placeholder node; linkAdding holds
 * its operation so that it can be undone. That connection's highlight doubles as state:
 * highlighted means it has no valid target. Only at the end is a lasting connection made and
 * passed to handleOperation.
 */
#include "pmxPertGraph.h"

#include <algorithm>
#include <cmath>

#include "Conversions.h"
#include "pmxBarConnection.h"
#include "pmxBarOperations.h"
#include "pmxCanvasVC.h"
#include "pmxCommon.h"
#include "pmxControllerSupport.h"
#include "pmxGanttDocument.h"
#include "pmxGanttGraph.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxHaloEntity.h"
#include "pmxLocalization.h"
#include "pmxPertBar.h"
#include "pmxPertView.h"
#include "pmxTableOperations.h"
#include "pmxTreeGrid.h"
#include "pmxTreeOperations.h"
#include "pmxUndoRedoStack.h"
#include "pmxVisualContext.h"

using namespace tarveno;

using pmxcontroller::connectionOf;
using pmxcontroller::handleOf;
using pmxcontroller::isSplitter;

namespace {

// Width of the tree grid's own scrollbar at the left edge.
constexpr int treeGridScrollerWidth = 17;
// Margin of the insert hints from the network area's right and bottom.
constexpr int hintMargin = 30;

// Performs an operation without passing it to handleOperation, which suits the placeholder's
// moves: they are part of a gesture and not a change to the plan. A null operation is ignored.
void performAtOnce(std::unique_ptr<TPMXOperation> op)
{
    if (op)
        op->perform();
}

TPMXPertBar *asNode(TPMXGanttObject *o)
{
    // Null for an object that is no network node; the gesture handlers use this to tell nodes from
    // handles and connections.
    return pmxIsPertNode(o) ? pmxPertNodeOf(o) : nullptr;
}

// The flag is kept by the object's drawer for this view type. A null object or one without such a
// drawer is skipped, and isHighlighted then answers false.
void highlight(TPMXGanttObject *o, bool on)
{
    if (!o)
        return;
    if (TPMXDrawer *d = o->getDrawer(vtPertGraph))
        d->setHighlighted(on);
}

bool isHighlighted(TPMXGanttObject *o)
{
    TPMXDrawer *d = o ? o->getDrawer(vtPertGraph) : nullptr;
    return d && d->isHighLighted();
}

} // namespace

// ===========================================================================
// Construction

TPMXPertGraph::TPMXPertGraph(QWidget *AOwner) : TPMXController(AOwner)
{
    visualContext = std::make_unique<TPMXCanvasVC>(Canvas());
    auto pert = std::make_unique<TPMXPertView>();
    // The typed pointer is taken before ownership passes to view; it stays good only as long as
    // view holds this object.
    FPertView = pert.get();
    view = std::move(pert);
    connectView();
    FViewType = vtPertGraph;
    docScroller->SetPosition(0);
    treeGridScroller = new TPMXScrollBar(Qt::Vertical, this);
    treeGridScroller->setGeometry(0, 0, treeGridScrollerWidth, std::max(1, height()));
    treeGridScroller->OnScroll = [this](QObject *s, TScrollCode c, int &p) {
        const TInputScope input(this);
        treeGridScrollerChanged(s, c, p);
    };
    treeGridScroller->OnEnter = [this] { setFocus(); };
    treeGridScroller->hide();
    fakeBar = std::make_unique<TPMXFakePertBar>(0, 0, nullptr);
}

TPMXPertGraph::~TPMXPertGraph()
{
    // A connection still being drawn is named by the table's PERT list.
    if (linkAdding && newConnection && FDataSource) {
        // The operation was performed with the placeholder as target, so the placeholder is put
        // back before the undo, here as in setDataSource and endMakingConnection.
        newConnection->setToBar(placeholder());
        linkAdding->undo();
    }
}

TPMXFakePertBar *TPMXPertGraph::placeholder()
{
    // setCreatedType installs a task placeholder; the network needs a node.
    auto *p = dynamic_cast<TPMXFakePertBar *>(fakeBar.get());
    // The cast fails both for a placeholder of another kind and for none at all; either way a new
    // node replaces it. Pointers to the old one must not be kept across this call.
    if (!p) {
        fakeBar = std::make_unique<TPMXFakePertBar>(0, 0, nullptr);
        p = static_cast<TPMXFakePertBar *>(fakeBar.get());
    }
    return p;
}

// ===========================================================================
// Data source binding

void TPMXPertGraph::setDataSource(TPMXDataSource *Value)
{
    // A half-drawn connection belongs to the plan shown so far.
    if (linkAdding && newConnection && FDataSource) {
        // This has to happen before the base class switches over, while FDataSource still names
        // the plan that holds the link.
        newConnection->setToBar(placeholder());
        linkAdding->undo();
    }
    // Operation, connection and state are cleared together, so that no later mouse event goes on
    // with a link of the former plan.
    linkAdding.reset();
    newConnection = nullptr;
    if (currentState == makingConnection)
        currentState = simplyMoving;

    treeGridScroller->setVisible(Value != nullptr);
    TPMXController::setDataSource(Value);
    // A fresh placeholder carries over neither settings nor parent row from the former plan.
    fakeBar = std::make_unique<TPMXFakePertBar>(0, 0, nullptr);
}

// ===========================================================================
// Painting

void TPMXPertGraph::Paint()
{
    FRepaintPending = false;
    notePaintForInput();
    ensureBuffer();
    const TRect client(0, 0, width(), height());
    if (!FDataSource) {
        // Without a data source only the message is painted; the view is not asked to draw and the
        // scrollers are not updated.
        if (visualContext) {
            visualContext->setVisibleArea(client);
            visualContext->FillArea(client, clWhite, bsSolid);
            visualContext->centerText(client, QStringLiteral("No datasource assigned"), true);
        }
        showBuffer();
        return;
    }
    if (isHandle(pointedObject))
        pointedObject = nullptr;
    // A splitter being dragged is kept, so that its drag survives the repaint; other handles are
    // let go before the view draws.
    if (isHandle(dragged) && !isSplitter(dragged))
        dragged = nullptr;

    const int left = treeGridScroller->width();
    // The drawing area leaves out the tree grid's scrollbar on the left, the network's on the
    // right and the document scroller at the bottom.
    const TRect area(left, 0, width() - verticalScrollerWidth(), height() - docScrollerHeight());
    TPMXGanttDocument *doc = getDocument();
    // The document begins one pixel to the right of the tree grid's scrollbar; this must be set
    // before the view draws.
    if (doc)
        doc->setDocStartX(left + 1);
    if (visualContext && view) {
        visualContext->setVisibleArea(area);
        visualContext->startBuffering();
        view->Draw(FDataSource, *visualContext, false);
        noteOwnLayout();
        visualContext->displayBuffer();

        TPMXGanttTable *tab = getTable();
        // One row with a node is enough to suppress the insert hints, so the search stops at the
        // first. Empty entries in the row list are skipped.
        bool anyNode = false;
        if (tab)
            for (TPMXGanttRow *row : tab->rowList())
                if (row && row->pertNode()) {
                    anyNode = true;
                    break;
                }
        if (!anyNode && doc) {
            const int tw = doc->getTreeWidth();
            visualContext->setFont(QStringLiteral("Arial"), 10, clBlack, false, false, false, 0);
            visualContext->centerText(TRect(tw, 30, area.Right - hintMargin, area.Bottom - hintMargin),
                                      GetRessourceValue(QStringLiteral("insertnewpertbarmsg1")), true);
            visualContext->centerText(TRect(tw, 70, area.Right - hintMargin, area.Bottom - hintMargin),
                                      GetRessourceValue(QStringLiteral("insertnewpertbarmsg2")), true);
        }
        // A gesture's outline stays on the network drawn anew under it.
        if (view && outlineGestureRunning())
            view->showOutlineAgain();
    }
    updateScrollers();
    showBuffer();
}

void TPMXPertGraph::updateScrollers()
{
    TPMXController::updateScrollers();
    if (!FDataSource)
        return;
    // Ends above the document scroller. The height is held at 0 when the control is lower than
    // that scroller.
    treeGridScroller->setGeometry(0, 0, treeGridScrollerWidth, std::max(0, height() - docScrollerHeight()));
}

void TPMXPertGraph::KeyDown(int &Key, TShiftState Shift)
{
    TPMXController::KeyDown(Key, Shift);
    Paint();
}

// ===========================================================================
// Scrolling

void TPMXPertGraph::SetVerticalScrollerPosition(int pos)
{
    // A position outside 0 to 100 is ignored, not clamped.
    if (pos >= 0 && pos <= 100)
        treeGridScroller->SetPosition(pos);
}

void TPMXPertGraph::treeGridScrollerChanged(QObject *Sender, TScrollCode ScrollCode, int &ScrollPos)
{
    // The row scrolling compares the new position with the one before the
    // event, which it reads from the right-hand scrollbar; that one scrolls
    // the network here, so it stands in for this scrollbar meanwhile.
    const int networkPos = verticalScroller->Position();
    verticalScroller->SetPosition(treeGridScroller->Position());
    TPMXController::verticalScrollerChanged(Sender, ScrollCode, ScrollPos);
    // The network's own position comes back here, so scrolling the rows does not move the
    // right-hand scrollbar.
    verticalScroller->SetPosition(networkPos);
}

bool TPMXPertGraph::mouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    TPMXGanttDocument *doc = getDocument();
    // Up to the start of column 0 the wheel scrolls the rows; to the right of it, or without a
    // document, the base class handles it.
    if (!doc || MousePos.X > doc->getColStartX(0))
        return TPMXController::mouseWheelUp(Shift, MousePos);
    int pos = treeGridScroller->Position();
    // The position is passed by reference, and what the handler leaves in it is then given to the
    // scrollbar. A wheel step counts as a press on the line-up arrow.
    treeGridScrollerChanged(treeGridScroller, scLineUp, pos);
    treeGridScroller->SetPosition(pos);
    return true;
}

bool TPMXPertGraph::mouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    TPMXGanttDocument *doc = getDocument();
    if (!doc || MousePos.X > doc->getColStartX(0))
        return TPMXController::mouseWheelDown(Shift, MousePos);
    int pos = treeGridScroller->Position();
    treeGridScrollerChanged(treeGridScroller, scLineDown, pos);
    treeGridScroller->SetPosition(pos);
    return true;
}

void TPMXPertGraph::docScrollerChanged(QObject *, TScrollCode ScrollCode, int &ScrollPos)
{
    TPMXGanttTable *tab = getTable();
    // The end of a scroll brings no new position, so it causes neither a move nor a repaint.
    if (ScrollCode == scEndScroll || !tab)
        return;
    const int gx = tab->pertGridSize().X;
    const int mx = tab->maxPertCoords().X;
    if (ScrollCode == scLineUp || ScrollCode == scLineDown) {
        const int step = ScrollCode == scLineUp ? -gx : gx;
        // A line step moves by one grid width and is held between 0 and the largest coordinate.
        // With a grid of 40, a maximum of 800 and a start of 780, a step right gives 800.
        const int x = std::min(mx, std::max(0, tab->pertStartX() + step));
        tab->setPertStartX(x);
        // The scrollbar works in percent: a start of 200 out of 800 gives 25. An empty range gives
        // 0 and avoids a division by zero.
        ScrollPos = mx != 0 ? RoundToInt(double(x) / mx * 100.0) : 0;
    } else {
        // The reverse of the above: position 25 with a maximum of 800 starts the network at 200.
        tab->setPertStartX(RoundToInt(double(mx) * ScrollPos / 100.0));
    }
    Paint();
}

void TPMXPertGraph::verticalScrollerChanged(QObject *, TScrollCode ScrollCode, int &ScrollPos)
{
    TPMXGanttTable *tab = getTable();
    if (ScrollCode == scEndScroll || !tab)
        return;
    const int gy = tab->pertGridSize().Y;
    // The range is at least the control's height: with nodes down to 300 in a control 600 high,
    // position 50 gives a start of 300.
    const int b = std::max(height(), tab->maxPertCoords().Y);
    if (ScrollCode == scLineUp || ScrollCode == scLineDown) {
        const int step = ScrollCode == scLineUp ? -gy : gy;
        const int y = std::min(b, std::max(0, tab->pertStartY() + step));
        tab->setPertStartY(y);
        ScrollPos = b != 0 ? RoundToInt(double(y) / b * 100.0) : 0;
    } else {
        addlog(QStringLiteral("pert height = ") + QString::number(b));
        // The position the event carries: the network follows the thumb.
        tab->setPertStartY(RoundToInt(double(b) * ScrollPos / 100.0));
    }
    Paint();
}

// ===========================================================================
// Dragging nodes

void TPMXPertGraph::drag(int x, int y, int)
{
    TPMXGanttTable *tab = getTable();
    if (!view || !tab)
        return;
    // The outline moves by the snapped distance, not by the pointer's. If 27 pixels snap to 20,
    // lastDraggingPos advances by 20 and the remaining 7 are kept.
    const TPoint d = tab->snapToGrid(x - lastDraggingPos.X, y - lastDraggingPos.Y, false);
    view->moveOutline(d.X, d.Y, true);
    // What is left below one grid step counts towards the next move.
    lastDraggingPos.X += d.X;
    lastDraggingPos.Y += d.Y;
}

void TPMXPertGraph::stopDragging(int x, int y, int keyState)
{
    // The drag may have been of something other than a node, such as a splitter; the base class
    // finishes those.
    TPMXPertBar *node = asNode(dragged);
    if (!node) {
        TPMXController::stopDragging(x, y, keyState);
        return;
    }
    currentState = simplyMoving;
    if (view)
        view->hideOutlineAndMove();
    // The row is focused after the move has been carried out, and only for a node that belongs to
    // a row.
    if (TPMXTreeGrid *tree = getTree(); tree && node->parentRow())
        tree->focus(node->getRow());
    Paint();
}

// Overrides the base class with nothing, as does setResizingCursor: nodes in the network have no
// resizing gesture.
void TPMXPertGraph::startResizing(int, int, int) {}

void TPMXPertGraph::doResizing(int, int, int)
{
    // The press showed the node's outline; nothing is resized in the network.
    if (view)
        view->hideOutline();
    currentState = simplyMoving;
}

void TPMXPertGraph::setResizingCursor(int, int, int) {}

// ===========================================================================
// Connections

void TPMXPertGraph::startMakingConnection(int x, int y, int keyState)
{
    if (!FAddElements)
        return;
    TPMXPertBar *origin = asNode(pointedObject);
    // A press that hits no node starts no link; if it hit a handle, it is passed on as a click.
    if (!origin) {
        if (auto *h = handleOf(pointedObject))
            pmxops::handleClick(h, x, y, keyState);
        Paint();
        return;
    }
    TPMXGanttDocument *doc = getDocument();
    TPMXGanttTable *tab = getTable();
    if (!doc || !tab || !FDataSource)
        return;
    setScreenCursor(crDefault);
    TPMXFakePertBar *fake = placeholder();
    fake->applySettings(tab->defaultPertSettingsObject());
    // The placeholder gets the table's default node settings and the origin's row, so it has both
    // before the view draws it as the link's far end.
    fake->setParent(origin->parentRow());
    // The pointer's x becomes a network coordinate by taking off the start of column 0: with the
    // column at 200, a pointer at 350 gives 150. y is passed on unchanged.
    performAtOnce(pmxops::moveTo(fake, x - doc->getColStartX(0), y));

    newConnection = FDataSource->objects().make<TPMXBarConnection>(origin, fake, 0, doc);
    // Highlighted from the start, because the loose end does not yet hang on a valid target.
    highlight(newConnection, true);
    // Performed directly and kept in linkAdding, not given to handleOperation, since this link
    // only lasts as long as the gesture.
    linkAdding = std::make_unique<TPMXPertConnectionAddOperation>(getDocument(), newConnection);
    linkAdding->perform();
    Paint();
    if (view)
        lastConnColRow = view->getColRow(x, y);
    currentState = makingConnection;
}

void TPMXPertGraph::moveConnectionTarget(int x, int y, int)
{
    TPMXGanttDocument *doc = getDocument();
    if (!doc)
        return;
    // Only the placeholder moves. While the link is attached to a real node, that node stays where
    // it is.
    performAtOnce(pmxops::moveTo(placeholder(), x - doc->getColStartX(0), y));
    Paint();
}

void TPMXPertGraph::linkToObject(int, int, int)
{
    TPMXPertBar *node = asNode(pointedObject);
    if (!node || !newConnection)
        return;
    auto *origin = pmxPertNodeOf(newConnection->getFromBar());
    // A node cannot be linked to itself, and a node that is already the target needs no second
    // pass.
    if (node == origin || node == newConnection->getToBar())
        return;
    // Asked before the target changes: the provisional link is in the
    // table's list and would answer for itself afterwards.
    if (origin && !origin->connectionTo(node))
        highlight(newConnection, false);
    // The link attaches even when the origin already has a connection to this node; it then keeps
    // its highlight, which endMakingConnection reads as invalid.
    newConnection->setToBar(node);
    highlight(node, true);
    Paint();
}

void TPMXPertGraph::disconnectLink(int, int, int)
{
    // Acts only when the object pointed at is the link's present target.
    if (!newConnection || !pointedObject || newConnection->getToBar() != pointedObject)
        return;
    TPMXGanttBar *target = newConnection->getToBar();
    // No highlight means the target was valid, so the entries between the two nodes are removed at
    // both ends. With an invalid target they belong to a connection that existed before and must
    // stay.
    if (!isHighlighted(newConnection)) {
        auto *origin = pmxPertNodeOf(newConnection->getFromBar());
        if (auto *t = pmxPertNodeOf(target); t && origin) {
            t->removeConnectionFrom(origin);
            origin->removeConnectionTo(t);
        }
        highlight(newConnection, true);
    }
    // The node left behind is no candidate any more, valid link or not.
    highlight(target, false);
    newConnection->setToBar(placeholder());
    Paint();
}

void TPMXPertGraph::endMakingConnection(int, int, int)
{
    TPMXGanttDocument *doc = getDocument();
    if (newConnection && linkAdding) {
        TPMXGanttBar *origin = newConnection->getFromBar();
        // Read before the placeholder is put back below, as that overwrites the target.
        TPMXGanttBar *target = newConnection->getToBar();
        TPMXFakePertBar *fake = placeholder();
        newConnection->setToBar(fake);
        linkAdding->undo();
        highlight(origin, false);
        if (target && target != fake) {
            // The verdict reached by linkToObject, read from the highlight of the provisional
            // link.
            const bool valid = !isHighlighted(newConnection);
            highlight(target, false);
            // Besides a valid target, the two rows must not be connected yet; this is asked after
            // the undo, so the provisional link is no longer in the way.
            if (valid && doc && FDataSource && !doc->findRowsConnection(origin->parentRow(), target->parentRow())) {
                // The lasting link is a new object from origin to target; the provisional one,
                // with its placeholder end, is not used again.
                TPMXBarConnection *link = FDataSource->objects().make<TPMXBarConnection>(origin, target, 0, doc);
                handleOperation(std::make_unique<TPMXPertConnectionAddOperation>(getDocument(), link));
            }
        }
    }
    // Also runs when no target was hit, so that each gesture ends with no operation, no
    // provisional link and the plain moving state.
    linkAdding.reset();
    newConnection = nullptr;
    currentState = simplyMoving;
    Paint();
}

// ===========================================================================
// Creating and deleting

void TPMXPertGraph::startNewOutline(int x, int y, int)
{
    if (FAddElements) {
        TPMXGanttTable *tab = getTable();
        // -1 stands for a missing table as well as for a table without an empty row; nothing is
        // inserted in either case.
        const int row = tab ? tab->findEmptyRow() : -1;
        if (row < 0)
            return;
        handleOperation(std::make_unique<TPMXPertBarInsertOperation>(getDocument(), row, x, y));
        Paint();
    }
    currentState = simplyMoving;
}

void TPMXPertGraph::deletePointed(int, int, int)
{
    if (!pointedObject || !FDeleteElements || !FDataSource)
        return;
    // A node is tried first, then a connection. Any other object is left in the plan, though the
    // pointer to it is still dropped.
    if (TPMXPertBar *node = asNode(pointedObject))
        handleOperation(std::make_unique<TPMXPertBarDeleteOperation>(getDocument(), node));
    else if (auto *c = connectionOf(pointedObject))
        handleOperation(std::make_unique<TPMXPertConnectionDeleteOperation>(getDocument(), c));
    // The object may just have been deleted, so the pointer is cleared before Paint looks at it.
    pointedObject = nullptr;
    Paint();
}

// ===========================================================================

namespace pmxPertGraph {

// Makes the class known to the component registry by name, together with the header that declares
// it.
void Register()
{
    pmxRegisterComponent<TPMXPertGraph>(QStringLiteral("Tarveno"), QStringLiteral("TPMXPertGraph"), QStringLiteral("pmxPertGraph.h"));
}

} // namespace pmxPertGraph
