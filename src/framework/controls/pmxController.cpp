#include "pmxController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

#include "DateTime.h"
#include "pmxBarConnection.h"
#include "pmxCanvasVC.h"
#include "pmxCommon.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxImageBar.h"
#include "pmxMilestoneBar.h"
#include "pmxObjectEditor.h"
#include "pmxProgressBar.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTextBar.h"
#include "pmxTextualHalo.h"
#include "pmxTimeMode.h"
#include "pmxTreeAutoCell.h"
#include "pmxTreeCell.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxVisualContext.h"

namespace {

// The thumb of the time scrollbar never comes closer to either end.
constexpr int docScrollMargin = 5;
// Pixels at each end of a bar that start a resize.
constexpr int barEdgeZone = 5;
constexpr int scrollBarExtent = 17;

int nearest(double v) { return int(std::nearbyint(v)); }

template <class T>
T *as(TPMXGanttObject *o)
{
    return dynamic_cast<T *>(o);
}

bool exactly(const TPMXGanttBarClass &c, const TPMXClassInfo &info) { return c.ClassInfo == &info; }

} // namespace

// ===========================================================================
// TPMXScrollBar

TPMXScrollBar::TPMXScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(8);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { onAction(a); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { fire(scEndScroll); });
}

void TPMXScrollBar::focusInEvent(QFocusEvent *e)
{
    QScrollBar::focusInEvent(e);
    if (OnEnter)
        OnEnter();
}

void TPMXScrollBar::onAction(int action)
{
    switch (action) {
    case SliderSingleStepSub: fire(scLineUp); break;
    case SliderSingleStepAdd: fire(scLineDown); break;
    case SliderPageStepSub: fire(scPageUp); break;
    case SliderPageStepAdd: fire(scPageDown); break;
    case SliderToMinimum: fire(scTop); break;
    case SliderToMaximum: fire(scBottom); break;
    case SliderMove: fire(scTrack); break;
    default: break;
    }
}

void TPMXScrollBar::fire(TScrollCode code)
{
    // sliderPosition already holds the proposed position; value() the old.
    int pos = sliderPosition();
    if (OnScroll)
        OnScroll(this, code, pos);
    if (code != scEndScroll)
        setSliderPosition(pos);
    else if (pos != value())
        setValue(pos);
}

// ===========================================================================
// Construction

TPMXController::TPMXController(QWidget *AOwner) : QWidget(AOwner)
{
    initFSA();
    currentState = simplyMoving;
    setCreatedType(pmxBarClass<TPMXTaskBar>());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);

    docScroller = new TPMXScrollBar(Qt::Horizontal, this);
    docScroller->SetPosition(docScroller->Max() * 5 / 100);
    docScrollerLastPosition = docScroller->Position();
    docScroller->OnScroll = [this](QObject *s, TScrollCode c, int &p) { docScrollerChanged(s, c, p); };
    treeScroller = new TPMXScrollBar(Qt::Horizontal, this);
    treeScroller->SetPosition(0);
    treeScrollerLastPosition = 0;
    treeScroller->OnScroll = [this](QObject *s, TScrollCode c, int &p) { treeScrollerChanged(s, c, p); };
    verticalScroller = new TPMXScrollBar(Qt::Vertical, this);
    verticalScroller->SetPosition(0);
    verticalScroller->OnScroll = [this](QObject *s, TScrollCode c, int &p) { verticalScrollerChanged(s, c, p); };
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
    if (auto *gv = dynamic_cast<TPMXGanttView *>(view.get()))
        gv->forgetVC(visualContext.get());
    view.reset();
    visualContext.reset();
}

void TPMXController::setCreatedType(const TPMXGanttBarClass &t)
{
    FCreatedType = t;
    std::unique_ptr<TPMXGanttBar> probe = t.Create(0.0, 0.0, 0);
    TPMXGanttBarClass fake = probe->getFakeClass();
    fakeBar = fake.Create ? fake.Create(0.0, 0.0, 0) : std::move(probe);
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
    if (auto *gv = dynamic_cast<TPMXGanttView *>(view.get()))
        return gv->getTime(x);
    return 0.0;
}

bool TPMXController::snapToCell() const { return view ? view->getSnapToCell() : false; }
void TPMXController::setSnapToCell(bool v)
{
    if (view)
        view->setSnapToCell(v);
}

int TPMXController::docScrollerMax() const { return docScroller->Max(); }
void TPMXController::setDocScrollerMax(int v) { docScroller->SetMax(v); }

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

bool TPMXController::isHandle(TPMXGanttObject *o) const { return as<TPMXHaloEntity>(o) != nullptr; }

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
// Painting

void TPMXController::ensureBuffer()
{
    const QSize sz(std::max(1, width()), std::max(1, height()));
    if (FBuffer.size() == sz)
        return;
    // No painter may stay open on the image that is replaced.
    FCanvas.Release();
    QImage next(sz, QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!FBuffer.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, FBuffer);
    }
    FBuffer = std::move(next);
    FCanvas.SetDevice(&FBuffer);
}

void TPMXController::Paint()
{
    if (_FPaintMutex)
        return;
    _FPaintMutex = true;
    struct Guard {
        bool &flag;
        ~Guard() { flag = false; }
    } guard{_FPaintMutex};
    FRepaintPending = false;
    ensureBuffer();
    const TRect client(0, 0, width(), height());
    if (!FDataSource) {
        FCanvas.Release();
        FBuffer.fill(Qt::white);
        if (visualContext) {
            visualContext->setVisibleArea(client);
            visualContext->centerText(client, QStringLiteral("No datasource assigned"), true);
        }
        showBuffer();
        return;
    }
    if (isHandle(pointedObject))
        pointedObject = nullptr;
    if (isHandle(dragged) && !as<TPMXTreeGridResizer>(dragged))
        dragged = nullptr;
    const TRect area(0, 0, width() - verticalScrollerWidth(), height() - docScrollerHeight());
    if (TPMXGanttDocument *d = getDocument())
        d->setDocStartX(0);
    if (visualContext && view) {
        visualContext->setVisibleArea(area);
        visualContext->startBuffering();
        view->Draw(FDataSource, *visualContext, false);
        noteOwnLayout();
        visualContext->displayBuffer();
        updateScrollers();
    }
    showBuffer();
}

void TPMXController::noteOwnLayout()
{
    if (TPMXGanttDocument *d = getDocument())
        FOwnDrawCount = d->drawCount();
}

void TPMXController::ensureOwnLayout()
{
    // Not during a gesture: a paint forgets the handle being dragged, and
    // the gesture works from the positions it started with.
    if (currentState != simplyMoving && currentState != editingObject)
        return;
    if (TPMXGanttDocument *d = getDocument(); d && d->drawCount() != FOwnDrawCount)
        Paint();
}

void TPMXController::paintEvent(QPaintEvent *)
{
    if (FRepaintPending)
        Paint();
    // The canvas ends its painter so that everything drawn is in the image.
    FCanvas.Release();
    QPainter p(this);
    p.drawImage(0, 0, FBuffer);
}

void TPMXController::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ensureBuffer();
    updateScrollers();
    Paint();
    if (OnResize)
        OnResize(this);
}

void TPMXController::updateScrollers()
{
    TPMXGanttDocument *d = getDocument();
    if (!FDataSource || !d)
        return;
    const int tw = d->getTreeWidth();
    const int vw = scrollBarExtent;
    const int hh = scrollBarExtent;
    verticalScroller->setGeometry(width() - vw, 0, vw, height());
    docScroller->setGeometry(tw, height() - hh, std::max(0, width() - tw - vw), hh);
    treeScroller->setGeometry(0, height() - hh, std::max(0, tw), hh);
    if (d->getTreeActualWidth() < tw - d->getVerticalResizePaneSize() - d->getDocStartX()) {
        treeScroller->setEnabled(false);
        d->setTreeStartX(0);
    } else {
        treeScroller->setEnabled(true);
    }
    if (TPMXGanttTable *t = getTable())
        t->setWidth(width() - tw - vw);
}

void TPMXController::scrollerEnter() { setFocus(); }

// ===========================================================================
// Scrolling

void TPMXController::docScrollerChanged(QObject *, TScrollCode, int &ScrollPos)
{
    if (!view)
        return;
    view->scroll(ScrollPos - docScrollerLastPosition);
    ScrollPos = std::max(docScroller->Min() + docScrollMargin, std::min(docScroller->Max() - docScrollMargin, ScrollPos));
    docScrollerLastPosition = ScrollPos;
    Paint();
    if (FDataSource && FDataSource->OnViewChanged)
        FDataSource->OnViewChanged(this);
}

void TPMXController::treeScrollerChanged(QObject *, TScrollCode, int &ScrollPos)
{
    TPMXGanttDocument *d = getDocument();
    TPMXTreeGrid *t = getTree();
    if (!d || !t)
        return;
    // The position the event brings (the bar still holds the old one), so
    // that the tree shows where the thumb goes, not where it was.
    const int p = ScrollPos;
    const double aw = d->getTreeActualWidth();
    const double tw = d->getTreeWidth();
    d->setTreeStartX(-nearest((aw - tw / 1.5) * p / 100.0));
    treeScrollerLastPosition = p;
    Paint();
}

void TPMXController::verticalScrollerChanged(QObject *, TScrollCode ScrollCode, int &ScrollPos)
{
    if (ScrollCode == scEndScroll)
        return;
    TPMXGanttTable *tab = getTable();
    TPMXTreeGrid *tree = getTree();
    if (!tab)
        return;
    const int n = tab->countRows();
    if (n <= 0) {
        Paint();
        return;
    }
    auto hidden = [tree](int i) {
        TPMXTreeRow *r = tree ? tree->getRow(i) : nullptr;
        return r && r->Hidden();
    };
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i)
        if (!hidden(i)) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0) {
        first = 0;
        last = n - 1;
    }
    if (ScrollCode == scLineUp || ScrollCode == scLineDown) {
        const int dir = ScrollCode == scLineUp ? -1 : 1;
        int v = std::min(last, std::max(first, tab->scrolledLines() + dir));
        while (first < v && v < last && hidden(v))
            v = std::min(last, std::max(0, v + dir));
        const int shown = std::min(n - 1, std::max(first, v));
        tab->SetScrolledLines(shown);
        ScrollPos = nearest(double(shown) / n * 100.0);
    } else {
        const int old = verticalScroller->Position();
        int v = std::max(std::min(last, nearest(double(n) * ScrollPos / 100.0)), first);
        const int treeRows = tree ? tree->rowsCount() : 0;
        if (v >= 0 && v < treeRows - 1 && hidden(v)) {
            int w = v;
            if (old > ScrollPos) {
                while (w >= 0 && hidden(w))
                    --w;
            } else {
                while (w < treeRows && hidden(w))
                    ++w;
            }
            if (w >= 0 && w < treeRows)
                v = w;
        }
        const int s = tab->scrolledLines();
        if ((old > ScrollPos && s > v) || (old < ScrollPos && s < v))
            tab->SetScrolledLines(v);
    }
    Paint();
}

void TPMXController::SetVerticalScrollerPosition(int pos)
{
    if (pos >= 0 && pos <= 100)
        verticalScroller->SetPosition(pos);
}

bool TPMXController::mouseWheelUp(TShiftState, TPoint)
{
    if (activeEditor)
        FinishEditing(0, 0, 0);
    int pos = verticalScroller->Position();
    verticalScrollerChanged(verticalScroller, scLineUp, pos);
    verticalScroller->SetPosition(pos);
    return true;
}

bool TPMXController::mouseWheelDown(TShiftState, TPoint)
{
    if (activeEditor)
        FinishEditing(0, 0, 0);
    int pos = verticalScroller->Position();
    verticalScrollerChanged(verticalScroller, scLineDown, pos);
    verticalScroller->SetPosition(pos);
    return true;
}

void TPMXController::ScrollInViewZeile(int row)
{
    TPMXGanttTable *tab = getTable();
    TPMXTreeGrid *tree = getTree();
    if (!tab || !tree || tree->rowsCount() == 0)
        return;
    const int n = tab->countRows();
    const int lastRow = n - 1;
    const int h = tree->header() ? tree->header()->height() : 0;
    auto fits = [&](int s) {
        if (s >= lastRow)
            return false;
        int sum = h;
        for (int r = s; r <= lastRow; ++r) {
            TPMXGanttRow *gr = tab->getRow(r);
            if (gr && gr->visible())
                sum += gr->Height() + 1;
            if (r == row)
                return sum < height();
        }
        return false;
    };
    if (fits(tab->scrolledLines()))
        return;
    for (int s = 0; s <= lastRow; ++s)
        if (fits(s)) {
            tab->SetScrolledLines(s);
            return;
        }
}

void TPMXController::ScrollInViewColumn(int col)
{
    TPMXGanttDocument *d = getDocument();
    TPMXTreeGrid *tree = getTree();
    if (!d || !tree || !tree->header())
        return;
    int sum = 0;
    for (int i = 0; i < col && i < tree->colsCount(); ++i) {
        TPMXTreeHeaderCell *hc = tree->header()->getHeaderCell(i);
        if (hc && hc->visible())
            sum += tree->getCellWidth(i);
    }
    const int a = std::abs(d->getTreeStartX()) - 15;
    if (a < sum && sum < a + d->getTreeWidth())
        return;
    d->setTreeStartX(col <= 0 ? -sum : -(sum - 15));
}

void TPMXController::ScrollTreeInViewColumn(int col)
{
    TPMXGanttDocument *d = getDocument();
    if (!d)
        return;
    ScrollInViewColumn(col);
    const double range = d->getTreeActualWidth() - d->getTreeWidth() / 1.5;
    const int pos = range != 0.0 ? nearest(std::abs(d->getTreeStartX()) * 100.0 / range) : 0;
    treeScroller->SetPosition(pos);
    treeScrollerLastPosition = pos;
    Paint();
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
    if (!OnRowFocus)
        return;
    TPMXTreeGrid *tree = getTree();
    OnRowFocus(tree && row >= 0 ? tree->getRow(row) : nullptr);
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
    if (auto *b = as<TPMXGanttBar>(dragged); b && !b->Visible())
        dragged = nullptr;
    if ((!dragged || as<TPMXRessourceLabelSelector>(dragged)) && OnEmptySpaceMouseDown) {
        OnEmptySpaceMouseDown(this, Button, Shift, X, Y);
        if (FExitAfterMouseDownOnGantt)
            return;
    }
    if (as<TPMXGanttBar>(dragged) && OnBarMouseDown)
        OnBarMouseDown(dragged, Button, Shift, X, Y);
    else if (as<TPMXBarConnection>(dragged) && OnConnectionMouseDown)
        OnConnectionMouseDown(dragged, Button, Shift, X, Y);
    else if (as<TPMXTreeCell>(dragged) && OnTreeCellMouseDown)
        OnTreeCellMouseDown(dragged, Button, Shift, X, Y);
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
                if (auto *b = as<TPMXGanttBar>(pointedObject))
                    row = b->getRow();
                else if (auto *r = as<TPMXTreeRow>(pointedObject->getParent()))
                    row = r->rowIndex();
                if (TPMXTreeRow *r = row >= 0 ? tree->getRow(row) : nullptr)
                    tree->select(row, !r->selected());
            }
            Paint();
            return;
        }
    } else {
        if (shift && as<TPMXTreeCell>(pointedObject) && tree) {
            auto *cellRow = as<TPMXTreeRow>(pointedObject->getParent());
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
            Paint();
        }
    }
    const int keyState = (ctrl ? 1 : 0) + (shift ? 2 : 0);
    if (editedObject && editedObject != pointedObject)
        nextState(leftButtonDownOutOfObject, X, Y, keyState);
    if (as<TPMXTreeCell>(pointedObject)) {
        nextState(leftButtonDownOnTreeCell, X, Y, keyState);
        if (as<TPMXTreeAutoCell>(pointedObject))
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
    if (auto *b = as<TPMXGanttBar>(obj); b && (!b->Visible() || X < d->getTreeWidth()))
        obj = nullptr;
    if (as<TPMXGanttBar>(obj) && OnBarMouseMove)
        OnBarMouseMove(obj, Shift, X, Y);
    else if (as<TPMXBarConnection>(obj) && OnConnectionMouseMove)
        OnConnectionMouseMove(obj, Shift, X, Y);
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
    if (as<TPMXGanttBar>(dragged) && OnBarMouseUp)
        OnBarMouseUp(dragged, Button, Shift, X, Y);
    else if (as<TPMXBarConnection>(dragged) && OnConnectionMouseUp)
        OnConnectionMouseUp(dragged, Button, Shift, X, Y);
    if (view && FDataSource)
        nextState(leftButtonUp, X, Y, Shift.contains(ssCtrl) ? 1 : 0);
}

void TPMXController::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
    if (auto *b = as<TPMXGanttBar>(pointedObject); b && OnBarDblClick)
        OnBarDblClick(b);
    else if (auto *c = as<TPMXBarConnection>(pointedObject); c && OnConnectionDblClick)
        OnConnectionDblClick(c);
    if (view && FDataSource)
        nextState(mouseDblClick, 0, 0, 0);
}

void TPMXController::Click()
{
    if (OnClick)
        OnClick(this);
    if (auto *b = as<TPMXGanttBar>(pointedObject); b && OnBarClick)
        OnBarClick(b);
    else if (auto *c = as<TPMXBarConnection>(pointedObject); c && OnConnectionClick)
        OnConnectionClick(c);
}

void TPMXController::KeyDown(int &Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (!view || !FDataSource)
        return;
    // Editors open over the cells where this control drew them.
    ensureOwnLayout();
    const bool ctrl = Shift.contains(ssCtrl);
    const bool shift = Shift.contains(ssShift);
    switch (Key) {
    case VK_RETURN:
        if (TPMXTreeGrid *tree = getTree())
            for (int r = 0; r < tree->rowsCount(); ++r)
                for (int c = 0; c < tree->colsCount(); ++c)
                    if (TPMXTreeCell *cell = tree->getCell(r, c); cell && cell->Focused()) {
                        pointedObject = cell;
                        invokeEditor(-1, -1, -1);
                    }
        break;
    case VK_DELETE: nextState(deletePressed, 0, 0, 0); return;
    case VK_UP: nextState(ArrowUp, 0, 0, shift ? 50 : 38); break;
    case VK_PRIOR: nextState(ArrowUp, 0, 0, 33); break;
    case VK_DOWN: nextState(ArrowDown, 0, 0, shift ? 52 : 40); break;
    case VK_NEXT: nextState(ArrowDown, 0, 0, 34); break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END: nextState(ArrowLeft, 0, 0, Key); break;
    case VK_ESCAPE: nextState(stopEditing, 0, 0, 0); break;
    default: break;
    }
    if (!ctrl)
        return;
    if (Key == 'A') {
        nextState(ctrlAPressed, 0, 0, 0);
    } else if (Key == 'Z') {
        FDataSource->UndoRedoStack().undo();
        Paint();
    } else if (Key == 'Y') {
        FDataSource->UndoRedoStack().redo();
        Paint();
    } else if (Key == 'B') {
        TPMXDocumentCalendar *cal = FDataSource->Calendar();
        if (IPMXDateCategory *cat = cal ? cal->getDateCategory(0) : nullptr)
            cat->setWorking(!cat->getWorking());
        if (TPMXGanttTable *t = getTable())
            t->RecalculateEffective();
        Paint();
    }
}

// ---- Qt events --------------------------------------------------------------

bool TPMXController::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const TVirtualKey vk = TranslateQtKey(ke->key(), ke->modifiers());
        switch (vk.Key) {
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_DELETE: e->accept(); return true;
        default: break;
        }
        if (vk.Shift.contains(ssCtrl) && (vk.Key == 'A' || vk.Key == 'Z' || vk.Key == 'Y' || vk.Key == 'B')) {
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
    const QPoint p = e->position().toPoint();
    FLastMousePos = TPoint{p.x(), p.y()};
    FLastShift = ShiftStateFromQt(e->modifiers(), e->buttons());
    MouseDown(buttonOf(e->button()), FLastShift, p.x(), p.y());
    e->accept();
}

void TPMXController::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    FLastMousePos = TPoint{p.x(), p.y()};
    FLastShift = ShiftStateFromQt(e->modifiers(), e->buttons());
    MouseMove(FLastShift, p.x(), p.y());
    e->accept();
}

void TPMXController::mouseReleaseEvent(QMouseEvent *e)
{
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

// ===========================================================================
// Dragging

namespace {

TPMXGanttView *ganttView(TPMXView *v) { return dynamic_cast<TPMXGanttView *>(v); }

// The grid the view draws with; for any other view the plan's own.
TPMXChartGrid gridOf(TPMXView *v, TPMXGanttDocument *d)
{
    if (TPMXGanttView *gv = ganttView(v))
        return gv->grid();
    return TPMXChartGrid::of(d);
}

void performAtOnce(std::unique_ptr<TPMXOperation> op)
{
    if (op)
        op->perform();
}

} // namespace

void TPMXController::placeholderStep(std::unique_ptr<TPMXOperation> op)
{
    if (!op)
        return;
    TPMXGanttDocument *d = getDocument();
    TPMXQuietEvents quiet(d ? &d->events() : nullptr, qkAllChanges);
    op->perform();
}

void TPMXController::startDragging(int x, int y, int keyState)
{
    stopHighLighting(x, y, keyState);
    if (!FModifyElements && !as<TPMXTreeGridResizer>(dragged))
        return;
    bool resize = false;
    if (as<TPMXGanttBar>(pointedObject))
        resize = pointedObjectRect.Right - x < barEdgeZone || x - pointedObjectRect.Left < barEdgeZone;
    firstDraggingPos = lastDraggingPos = TPoint{x, y};
    if (view) {
        view->showOutline(dragged);
        firstOutline = view->getOutline();
    }
    currentState = resize ? resizingObject : draggingObject;
    if (auto *h = as<TPMXHaloEntity>(dragged); h && h->changeCursorDragging())
        setScreenCursor(h->cursorDragging());
    if (auto *b = as<TPMXGanttBar>(dragged)) {
        if (TPMXGanttTable *t = getTable(); t && b->parentRow())
            t->setFocusedBar(b);
        if (OnDragBar)
            OnDragBar(b);
    }
    if (as<TPMXTreeAutoCell>(dragged) && view) {
        view->drawRowDragTargetLine(0, 0, 1, true);
        setScreenCursor(crDrag);
    }
}

void TPMXController::drag(int x, int y, int)
{
    if (as<TPMXHeaderHalo>(dragged))
        return;
    if (!as<TPMXTreeGridResizer>(dragged) && !as<TPMXTreeHeaderCellResizer>(dragged) && !as<TPMXRowResizer>(dragged)
        && !as<TPMXRowSelector>(dragged) && !as<TPMXTreeAutoCell>(dragged))
        scrollWithOutline();
    if (!view)
        return;
    if (as<TPMXTreeAutoCell>(dragged) && as<TPMXTreeRow>(dragged->getParent())) {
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
    auto *bar = as<TPMXGanttBar>(dragged);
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
    if (areaRight - lastDraggingPos.X < colW && (resizingSideRight || o.Right >= areaRight)) {
        firstDraggingPos.X -= colW;
        lastDraggingPos.X -= colW;
        firstOutline.Left -= colW;
        firstOutline.Right -= colW;
        view->scroll(1);
    } else if (lastDraggingPos.X - tw < colW) {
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
    if (!as<TPMXTreeAutoCell>(dragged) && tree)
        tree->focusAt(x, y);
    setScreenCursor(crDefault);
    const int changeX = lastDraggingPos.X - firstDraggingPos.X;
    const int changeY = lastDraggingPos.Y - firstDraggingPos.Y;
    if (auto *h = as<TPMXHaloEntity>(dragged)) {
        if (h->processMouseClick() && x == firstDraggingPos.X && y == firstDraggingPos.Y) {
            if (!as<TPMXHeaderHalo>(h) || keyState == 1)
                handleOperation(h->handleClick(x, y, keyState));
            Paint();
            dragged = nullptr;
            pointedObject = nullptr;
            currentState = simplyMoving;
            return;
        }
        handleOperation(h->handleMove(changeX, changeY, keyState, x, y));
        if (h->IsTreeGridResizer() && OnSplitterMove)
            OnSplitterMove(h);
        if (view)
            view->hideOutline();
        endSteps();
        return;
    }
    if (auto *cell = as<TPMXTreeAutoCell>(dragged)) {
        auto *row = as<TPMXTreeRow>(cell->getParent());
        TPMXRowSelector *sel = (row && tree && tree->rowsResizePane())
                                   ? tree->rowsResizePane()->GetRowSelector(row->rowIndex())
                                   : nullptr;
        if (sel && tree->rowsCount() > 1) {
            handleOperation(sel->handleMove(changeX, changeY, keyState, x, y));
            if (view)
                view->hideOutline();
            tree->deselectAll();
            tree->focusAt(x, y);
            endSteps();
            return;
        }
    }
    currentState = simplyMoving;
    if (lastDraggingPos.X == firstDraggingPos.X && lastDraggingPos.Y == firstDraggingPos.Y)
        return;
    std::unique_ptr<TPMXOperation> op = view ? view->hideOutlineAndMove() : nullptr;
    if (op && FDataSource) {
        auto *bar = as<TPMXGanttBar>(dragged);
        const int oldRow = bar ? bar->getRow() : -1;
        if (op->perform()) {
            TPMXGanttTable *tab = getTable();
            TPMXGanttView *gv = ganttView(view.get());
            // One entry for the gesture: the move, the alignment of the rows
            // it left and joined, the repairs of violated distances.
            auto group = std::make_unique<TPMXMultipleOperations>(FDataSource);
            group->addOperation(std::move(op));
            if (tab && tab->SnapBarsTogether() && gv && bar) {
                if (oldRow >= 0)
                    group->addOperation(gv->leftAlignAllBarsRecorded(oldRow, FDataSource));
                group->addOperation(gv->leftAlignAllBarsRecorded(bar->getRow(), FDataSource));
            }
            if (bar && getDocument())
                group->addOperation(getDocument()->resolveDistanceViolations(bar));
            FDataSource->UndoRedoStack().addOperation(std::move(group));
        }
    }
    if (OnStopDragging)
        OnStopDragging(dragged);
    Paint();
}

// ===========================================================================
// Resizing

void TPMXController::startResizing(int x, int y, int keyState)
{
    startDragging(x, y, keyState);
    if (as<TPMXGanttBar>(dragged) && currentState != simplyMoving)
        currentState = resizingObject;
}

void TPMXController::doResizing(int x, int y, int)
{
    scrollWithOutline();
    if (view) {
        auto *bar = as<TPMXGanttBar>(dragged);
        const int sy = (bar && bar->canResizeVertically()) ? y - firstDraggingPos.Y : 0;
        view->setOutline(x - firstDraggingPos.X, sy, resizingSideRight);
    }
    lastDraggingPos = TPoint{x, y};
}

void TPMXController::endResizing(int, int, int)
{
    TPMXGanttView *gv = ganttView(view.get());
    auto *bar = as<TPMXGanttBar>(dragged);
    if (view && view->acceptOutline() && bar && FDataSource) {
        const TRect o = view->getOutline();
        TPMXColRow c1, c0;
        if (resizingSideRight) {
            c1 = view->getColRow(o.Right, o.Bottom);
            c0 = view->getColRow(firstOutline.Right, firstOutline.Bottom);
            if ((c1.y == -1 || c0.y == -1) && gv) {
                c1 = gv->getColRowExtended(o.Right, o.Bottom);
                c0 = gv->getColRowExtended(firstOutline.Right, firstOutline.Bottom);
            }
        } else {
            c1 = view->getColRow(o.Left, o.Bottom);
            c0 = view->getColRow(firstOutline.Left, firstOutline.Bottom);
        }
        handleOperation(std::make_unique<TPMXBarResizeOperation>(FDataSource, bar, c1.x - c0.x,
                                                                 o.Bottom - firstOutline.Bottom, resizingSideRight));
        if (TPMXGanttDocument *d = getDocument()) {
            std::unique_ptr<TPMXMultipleOperations> repairs = d->resolveDistanceViolations(bar);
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
    std::int32_t tag = 0;
    if (exactly(FCreatedType, TPMXProgressBar::staticClassInfo()))
        tag = 'P';
    else if (exactly(FCreatedType, TPMXTaskBar::staticClassInfo()))
        tag = 'T';
    else if (exactly(FCreatedType, TPMXMilestoneBar::staticClassInfo()))
        tag = 'M';
    else if (exactly(FCreatedType, TPMXImageBar::staticClassInfo()))
        tag = 'I';
    else if (exactly(FCreatedType, TPMXTextBar::staticClassInfo()))
        tag = 'X';
    if (tag)
        fakeBar->PMXTag = tag;
    fakeBar->setParent(row);
    fakeBar->setEndDate(fakeBar->getStartDate() + (cal->getTimeMode() == tmHour ? 0.01 : 1.0));
    placeholderStep(fakeBar->moveTo(gridOf(view.get(), d).dateOfColumn(c.x), c.y));
    dragged = fakeBar.get();
    startDragging(x, y, keyState);
    Paint();
    currentState = creatingObject;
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
    const int dy = (fakeBar->PMXTag == 'I' || fakeBar->PMXTag == 'X') ? y - lastDraggingPos.Y : 0;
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
            const TDateTime start = g.dateOfColumn(c1.x);
            const TDateTime end = exactly(FCreatedType, TPMXMilestoneBar::staticClassInfo())
                                      ? start + 1.0
                                      : g.dateOfColumn(c2.x);
            TPMXGanttBar *bar = FDataSource->objects().adopt(FCreatedType.Create(start, end, c1.y));
            bar->setParent(row);
            TPMXUndoRedoStack &stack = FDataSource->UndoRedoStack();
            // The insertion and the alignment it brings are one entry.
            stack.startGrouping();
            const bool inserted =
                handleOperation(std::make_unique<TPMXBarInsertOperation>(FDataSource, bar, c1.y));
            TPMXGanttView *gv = ganttView(view.get());
            if (tab->SnapBarsTogether() && gv)
                if (auto aligned = gv->leftAlignAllBarsRecorded(c1.y, FDataSource))
                    stack.addOperation(std::move(aligned));
            stack.endGrouping();
            if (auto *tb = as<TPMXTextBar>(bar))
                tb->setHeight(std::max(std::abs(o.Bottom - o.Top), 10));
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
    if (fakeBar->parentRow())
        placeholderStep(std::make_unique<TPMXBarRemoveOperation>(nullptr, fakeBar.get()));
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
    auto *bar = as<TPMXGanttBar>(pointedObject);
    TPMXGanttDocument *d = getDocument();
    if (!bar || !bar->acceptConnections() || !d || !FDataSource) {
        if (auto *h = as<TPMXHaloEntity>(pointedObject))
            h->handleClick(x, y, keyState);
        Paint();
        return;
    }
    setScreenCursor(crDefault);
    fakeBar->setParent(bar->parentRow());
    placeholderStep(fakeBar->moveTo(bar->getStartDate(), bar->getRow()));
    // The data source's store keeps every connection the user drew, also
    // one dropped again, so nothing that saw it is left dangling.
    newConnection = FDataSource->objects().make<TPMXBarConnection>(bar, fakeBar.get(), 0, d);
    if (auto *bd = dynamic_cast<TPMXGanttBarDrawer *>(bar->getDrawer(vtGanttGraph)))
        newConnection->setOriginType(bd->closerToStart(x, y));
    if (TPMXDrawer *cd = newConnection->getDrawer(vtGanttGraph))
        cd->setHighlighted(true);
    linkAdding = std::make_unique<TPMXConnectionAddOperation>(FDataSource, newConnection);
    {
        TPMXQuietEvents quiet(&d->events(), qkAllChanges);
        linkAdding->perform();
    }
    Paint();
    if (view)
        lastConnColRow = view->getColRow(x, y);
    currentState = makingConnection;
}

void TPMXController::moveConnectionTarget(int x, int y, int)
{
    TPMXGanttDocument *d = getDocument();
    TPMXDocumentCalendar *cal = FDataSource ? FDataSource->Calendar() : nullptr;
    if (!view || !d || !cal || !newConnection)
        return;
    const TPMXColRow c = view->getColRow(x, y);
    if (c.x == -1.0 || c.y == -1)
        return;
    placeholderStep(fakeBar->moveTo(gridOf(view.get(), d).dateOfColumn(c.x), c.y));
    if (c.x != lastConnColRow.x)
        if (auto *cd = dynamic_cast<TPMXBarConnectionDrawer *>(newConnection->getDrawer(vtGanttGraph)))
            newConnection->setTargetType(cd->isLeftToRight());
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
    auto *bar = as<TPMXGanttBar>(pointedObject);
    TPMXGanttDocument *d = getDocument();
    if (newConnection && d && bar && bar->acceptConnections() && bar != newConnection->origin()) {
        if (TPMXDrawer *bd = bar->getDrawer(vtGanttGraph))
            bd->setHighlighted(true);
        newConnection->setToBar(bar);
        if (auto *bd = dynamic_cast<TPMXGanttBarDrawer *>(bar->getDrawer(vtGanttGraph)))
            newConnection->setTargetType(bd->closerToStart(x, y));
        if (newConnection->origin() != bar && d->findConnection(newConnection->origin(), bar, -1) == newConnection)
            if (TPMXDrawer *cd = newConnection->getDrawer(vtGanttGraph))
                cd->setHighlighted(false);
        Paint();
        return;
    }
    moveConnectionTarget(x, y, keyState);
}

void TPMXController::disconnectLink(int x, int y, int)
{
    TPMXGanttDocument *d = getDocument();
    TPMXDocumentCalendar *cal = FDataSource ? FDataSource->Calendar() : nullptr;
    if (!view || !d || !cal || !newConnection)
        return;
    const TPMXColRow c = view->getColRow(x, y);
    if (c.x == -1.0 || c.y == -1)
        return;
    placeholderStep(fakeBar->moveTo(gridOf(view.get(), d).dateOfColumn(c.x), c.y));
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
        if (target && target != fakeBar.get() && target != origin && !d->findConnection(origin, target, -1)) {
            newConnection->setToBar(target);
            if (TPMXDrawer *cd = newConnection->getDrawer(vtGanttGraph))
                cd->setHighlighted(false);
            TPMXUndoRedoStack &stack = FDataSource->UndoRedoStack();
            stack.startGrouping();
            if (stack.doOperation(std::make_unique<TPMXConnectionAddOperation>(FDataSource, newConnection))) {
                std::unique_ptr<TPMXMultipleOperations> repairs = d->resolveDistanceViolations(nullptr);
                if (repairs && !repairs->empty())
                    stack.addOperation(std::move(repairs));
            }
            stack.endGrouping();
        }
    }
    linkAdding.reset();
    newConnection = nullptr;
    if (fakeBar->parentRow())
        placeholderStep(std::make_unique<TPMXBarRemoveOperation>(nullptr, fakeBar.get()));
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
    if (auto *h = as<TPMXHaloEntity>(pointedObject))
        setScreenCursor(h->cursorOver());
    if (auto *bar = as<TPMXGanttBar>(pointedObject)) {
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
    auto *bar = as<TPMXGanttBar>(pointedObject);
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
// Editing

void TPMXController::invokeEditor(int, int, int)
{
    if (!pointedObject)
        return;
    if (auto *splitter = as<TPMXTreeGridResizer>(pointedObject)) {
        splitter->ResizerhandleClick();
        Paint();
        if (OnSplitterMove)
            OnSplitterMove(splitter);
        return;
    }
    editedObject = pointedObject;
    if (as<TPMXTreeCell>(editedObject) && !FModifyElements) {
        editedObject = nullptr;
        return;
    }
    bool allow = true;
    if (OnInvokeEditor)
        OnInvokeEditor(editedObject, allow);
    if (!allow)
        return;
    if (OnObjectStartEditing)
        OnObjectStartEditing(editedObject);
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

void TPMXController::runActiveEditor()
{
    activeEditor->SetController(this);
    std::unique_ptr<TPMXOperation> op = activeEditor->edit(editedObject);
    currentState = editingObject;
    // A modal editor has finished inside edit: its change is recorded now.
    if (activeEditor && activeEditor->IsModal()) {
        handleOperation(std::move(op));
        if (OnObjectFinishEditing)
            OnObjectFinishEditing(editedObject);
        retireEditor();
        currentState = ignoringSymbol;
    }
    Paint();
}

void TPMXController::retireEditor()
{
    // The editor may be the caller (it reports its end through Notify):
    // free it once its call has returned.
    if (!activeEditor)
        return;
    std::shared_ptr<TPMXObjectEditorIntf> gone(activeEditor.release());
    QMetaObject::invokeMethod(this, [gone] {}, Qt::QueuedConnection);
}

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
    const double range = d->getTreeActualWidth() - d->getTreeWidth() / 1.5;
    const int pos = range != 0.0 ? nearest(std::abs(d->getTreeStartX()) * 100.0 / range) : 0;
    treeScroller->SetPosition(pos);
    treeScrollerLastPosition = pos;
    editedObject = cell;
    if (OnObjectStartEditing)
        OnObjectStartEditing(editedObject);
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
        handleOperation(activeEditor->FinishEditing());
        if (TPMXTreeGrid *tree = getTree())
            tree->updateRows();
        if (OnObjectFinishEditing)
            OnObjectFinishEditing(editedObject);
        retireEditor();
        editedObject = nullptr;
        Paint();
    }
    setFocus(Qt::OtherFocusReason);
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
        auto *bar = as<TPMXGanttBar>(pointedObject);
        std::unique_ptr<TPMXOperation> op;
        if (auto *sb = as<TPMXSummaryBar>(pointedObject))
            op = std::make_unique<TPMXSummaryBarDeleteOperation>(FDataSource, sb);
        else if (bar)
            op = std::make_unique<TPMXBarDeleteOperation>(FDataSource, bar);
        else if (auto *c = as<TPMXBarConnection>(pointedObject))
            op = std::make_unique<TPMXConnectionDeleteOperation>(FDataSource, c);
        if (op) {
            const int row = bar && bar->parentRow() ? bar->getRow() : -1;
            TPMXUndoRedoStack &stack = FDataSource->UndoRedoStack();
            // The deletion and the alignment it brings are one entry.
            stack.startGrouping();
            const bool done = handleOperation(std::move(op));
            TPMXGanttTable *tab = getTable();
            TPMXGanttView *gv = ganttView(view.get());
            if (done && bar && tab && tab->SnapBarsTogether() && gv && row >= 0)
                if (auto aligned = gv->leftAlignAllBarsRecorded(row, FDataSource))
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

// ===========================================================================
// Keyboard navigation

bool TPMXController::rowVisible(int i) const
{
    TPMXTreeGrid *tree = getTree();
    TPMXGanttTable *tab = getTable();
    TPMXTreeRow *tr = tree ? tree->getRow(i) : nullptr;
    TPMXGanttRow *gr = tab && i >= 0 && i < tab->countRows() ? tab->getRow(i) : nullptr;
    return tr && gr && !tr->Hidden() && gr->visible();
}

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
    int col = -1;
    if (!tree)
        return col;
    for (int r = 0; r < tree->rowsCount(); ++r)
        for (int c = 0; c < tree->colsCount(); ++c)
            if (TPMXTreeCell *cell = tree->getCell(r, c); cell && cell->Focused())
                col = c;
    return col;
}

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
                tab->SetScrolledLines(a);
                // Through the virtual setter: the PERT chart's rows have a
                // scrollbar of their own.
                SetVerticalScrollerPosition(nearest(double(tab->scrolledLines()) / tab->countRows() * 100.0));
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
            reached = a < n ? a : -1;
        }
        break;
    case 50: { // Shift+Up
        int s = tree->getSelectedRowsCount() > 0 ? n : -1;
        for (int k = 0; k < n && s == n; ++k)
            if (TPMXTreeRow *r = tree->getRow(k); r && r->selected())
                s = k;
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
    if (!tree->CellFocusing()) {
        ChangeCollapsingState(x, y, code);
        return;
    }
    const int cols = tree->colsCount();
    auto editable = [tree](int c) {
        TPMXTreeHeaderCell *hc = tree->header() ? tree->header()->getHeaderCell(c) : nullptr;
        return hc && hc->visible() && !(hc->DataType() && hc->DataType()->ReadOnly());
    };
    const int cur = focusedCellColumn();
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
        TPMXGanttRow *gr = tab->getRow(i);
        if (gr && gr->IsGroup())
            if (TPMXTreeNode *node = tree->findNodeByIndex(i))
                performAtOnce(std::make_unique<TPMXNodeCollapseOperation>(FDataSource, node, code == VK_LEFT));
    }
    Paint();
}

void TPMXController::CycleToNextTreeCell(int x, int, int)
{
    if (!FFocusNextCellOnEnter)
        return;
    if (x == 0)
        MoveFocusedRow(0, 0, VK_DOWN);
    else if (x == 1)
        MoveFocusedRow(0, 0, VK_UP);
}

// ===========================================================================
// Export

void TPMXController::PaintToBitmap(TBitmap *ABitmap, int AFromRow, int AToRow, TDateTime AFromDate,
                                   TDateTime AToDate)
{
    TPMXGanttDocument *d = getDocument();
    TPMXGanttTable *tab = getTable();
    TPMXTreeGrid *tree = getTree();
    TPMXDocumentCalendar *cal = FDataSource ? FDataSource->Calendar() : nullptr;
    if (!d || !tab || !tree || !cal)
        return;
    const int savedLines = tab->scrolledLines();
    const TDateTime savedStart = d->getStartDate();
    const TDateTime savedEnd = d->getEndDate();
    const int savedTreeWidth = tree->width();
    tree->unFocus();
    tab->SetScrolledLines(std::max(0, AFromRow));

    int visibleCols = 0;
    for (int c = 0; c < tree->colsCount(); ++c) {
        TPMXTreeHeaderCell *hc = tree->header() ? tree->header()->getHeaderCell(c) : nullptr;
        if (hc && hc->visible())
            visibleCols += tree->getCellWidth(c);
    }
    const int treePart = visibleCols + d->getTreeStartX();
    const TPMXTimeMode mode = cal->getTimeMode();
    const int days = int(std::trunc(AToDate) - std::trunc(StartOfPeriod(AFromDate, mode)));
    int columns = days;
    if (mode == tmWeek)
        columns = days <= 7 ? 1 : days / 7 + 1;
    else if (mode == tmMonth)
        columns = days <= 30 ? 1 : days / 30 + 1;
    else if (mode == tmYear)
        columns = days <= 365 ? 1 : days / 365 + 1;
    const int chartPart = gridOf(view.get(), d).pixelsOf(columns);
    int h = d->GetTableStartY();
    for (int r = std::max(0, AFromRow); r <= std::min(AToRow, tab->countRows() - 1); ++r)
        if (TPMXGanttRow *gr = tab->getRow(r); gr && gr->visible())
            h += gr->Height();
    tree->setWidth(visibleCols + 17);

    if (ABitmap && view) {
        ABitmap->SetSize(std::max(1, treePart + chartPart), std::max(1, h));
        TPMXCanvasVC vc(&ABitmap->Canvas());
        vc.setVisibleArea(TRect(0, 0, treePart + chartPart, h));
        d->setDocStartX(0);
        d->setStartDate(AFromDate);
        d->setEndDate(AToDate);
        view->Draw(FDataSource, vc, true);
        if (TPMXGanttView *gv = ganttView(view.get()))
            gv->forgetVC(&vc);
    }

    tab->SetScrolledLines(savedLines);
    d->setStartDate(savedStart);
    d->setEndDate(savedEnd);
    tree->setWidth(savedTreeWidth);
    Paint();
}

bool TPMXController::SaveToBitmap(const QString &AFileName, TPixelFormat APixelFormat, int AFromRow, int AToRow,
                                  TDateTime AFromDate, TDateTime AToDate)
{
    TBitmap bmp;
    bmp.SetPixelFormat(APixelFormat);
    {
        TPMXBusyCursor busy;
        PaintToBitmap(&bmp, AFromRow, AToRow, AFromDate, AToDate);
    }
    return bmp.SaveToFile(AFileName);
}

bool TPMXController::SaveToJpeg(const QString &AFileName, TPixelFormat APixelFormat, int ACompressionQuality,
                                int AFromRow, int AToRow, TDateTime AFromDate, TDateTime AToDate)
{
    TBitmap bmp;
    bmp.SetPixelFormat(APixelFormat);
    {
        TPMXBusyCursor busy;
        PaintToBitmap(&bmp, AFromRow, AToRow, AFromDate, AToDate);
    }
    TJPEGImage jpg;
    jpg.Assign(bmp);
    jpg.CompressionQuality = ACompressionQuality;
    return jpg.SaveToFile(AFileName);
}
