/*
 * Draws the chart into an off-screen image, copies that image to the widget, and turns scrollbar,
 * wheel and scroll-into-view requests into offsets of the table, the tree and the time axis. Paint
 * does the drawing into FBuffer through FCanvas; paintEvent calls it only for a pending repaint or
 * a new pixel ratio and otherwise just copies the image. Positions live in the document, which
 * other draws can change, so the draw count noted after each own paint tells whether they still
 * fit this control. The export borrows the same document, table and tree, and puts their rows,
 * dates and width back before it repaints.
 */
#include "pmxController.h"

// The controller's scrollbars, its painting and export, and scrolling.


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
// TPMXScrollBar

TPMXScrollBar::TPMXScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    // The vertical and the tree handler read positions as percentages of this range, whatever the
    // number of rows or the tree's width.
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

// Qt emits actionTriggered after the slider position has moved but before the value follows, so a
// handler called from here can compare the old position with the new one and still correct the
// latter.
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
    // The handler may have changed pos, so it is written back. During an action setting the slider
    // position is enough, as Qt takes the value from it when the signal returns; at scEndScroll no
    // action is under way, so the value itself has to be set.
    if (code != scEndScroll)
        setSliderPosition(pos);
    else if (pos != value())
        setValue(pos);
}

// ===========================================================================
// Painting

void TPMXController::ensureBuffer()
{
    // At least one pixel each way: an empty size would give a null image, on which nothing can be
    // painted.
    const QSize sz(std::max(1, width()), std::max(1, height()));
    // At the screen's pixel ratio: on a scaled screen the chart is drawn at
    // the screen's pixels, not enlarged from the widget's.
    const qreal ratio = devicePixelRatioF();
    if (FBuffer.deviceIndependentSize().toSize() == sz && FBuffer.devicePixelRatio() == ratio)
        return;
    // No painter may stay open on the image that is replaced.
    FCanvas.Release();
    // A widget of 300 by 200 at ratio 1.5 gets an image of 450 by 300 pixels. The ratio set on the
    // image lets the drawing go on in widget coordinates.
    QImage next(sz * ratio, QImage::Format_RGB32);
    next.setDevicePixelRatio(ratio);
    next.fill(Qt::white);
    // The old picture is carried over so that the widget does not turn white until the next Paint.
    // The block ends the painter before the image is moved into FBuffer.
    if (!FBuffer.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, FBuffer);
    }
    FBuffer = std::move(next);
    FCanvas.SetDevice(&FBuffer);
}

void TPMXController::Paint()
{
    // A paint asked for while this one runs is dropped, not postponed.
    if (_FPaintMutex)
        return;
    _FPaintMutex = true;
    // Clears the flag on every way out, the early return without a data source included; left set,
    // it would stop all later paints.
    struct Guard {
        bool &flag;
        ~Guard() { flag = false; }
    } guard{_FPaintMutex};
    FRepaintPending = false;
    notePaintForInput();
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
    // Handles are let go before the view is drawn anew. A splitter being dragged is the exception,
    // so its drag goes on across paints.
    if (isHandle(pointedObject))
        pointedObject = nullptr;
    if (isHandle(dragged) && !isSplitter(dragged))
        dragged = nullptr;
    const TRect area(0, 0, width() - verticalScrollerWidth(), height() - docScrollerHeight());
    if (TPMXGanttDocument *d = getDocument())
        d->setDocStartX(0);
    if (visualContext && view) {
        visualContext->setVisibleArea(area);
        visualContext->startBuffering();
        view->Draw(FDataSource, *visualContext, false);
        // Has to follow Draw, so that the drawing just made is not taken for someone else's by
        // ensureOwnLayout.
        noteOwnLayout();
        visualContext->displayBuffer();
        // A gesture's outline stays on the chart drawn anew under it.
        if (outlineGestureRunning())
            view->showOutlineAgain();
        updateScrollers();
    }
    showBuffer();
}

void TPMXController::connectView()
{
    // The outline is drawn into the buffer outside a paint: the parts it
    // changes are shown at the next paint event.
    if (view)
        view->OnOutlineArea = [this](const TRect &r) { update(TRectToQRect(r)); };
}

// The states in which paintEvent puts off a repaint and Paint has to bring the outline back on top
// of the new chart.
bool TPMXController::outlineGestureRunning() const
{
    return currentState == draggingObject || currentState == resizingObject || currentState == creatingObject;
}

void TPMXController::noteOwnLayout()
{
    if (TPMXGanttDocument *d = getDocument())
        FOwnDrawCount = d->drawCount();
}

// Paints again when the document has been drawn since this control's last Paint, because its
// positions then belong to that other drawing. With 7 noted and 8 found, for example, the chart is
// laid out anew before the positions are used.
void TPMXController::ensureOwnLayout()
{
    // Not during a gesture: a paint forgets the handle being dragged, and
    // the gesture works from the positions it started with.
    if (currentState != simplyMoving && currentState != editingObject)
        return;
    if (TPMXGanttDocument *d = getDocument(); d && d->drawCount() != FOwnDrawCount) {
        // Keeps notePaintForInput from recording this paint as a change; otherwise merely
        // restoring the layout would make the other views repaint too.
        FLayoutOnlyPaint = true;
        struct Reset {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{FLayoutOnlyPaint};
        Paint();
    }
}

void TPMXController::notePaintForInput()
{
    if (FInputDepth > 0 && !FLayoutOnlyPaint)
        FShownChangePending = true;
}

// Scopes may nest, and only the end of the outermost one informs the other views. Several paints
// during one input therefore lead to a single round of dataSourceChanged calls.
TPMXController::TInputScope::TInputScope(TPMXController *c) : FControl(c) { ++FControl->FInputDepth; }

TPMXController::TInputScope::~TInputScope()
{
    TPMXController *c = FControl;
    // When a gesture state makes the next check return as well, the pending flag stays set, and
    // the end of a later scope passes the change on.
    if (--c->FInputDepth > 0 || !c->FShownChangePending || !c->FDataSource)
        return;
    // During a gesture the others wait for its end: their paint would move
    // the positions the gesture works from (the tree's place, the rows').
    if (c->currentState != simplyMoving && c->currentState != editingObject && c->currentState != ignoringSymbol)
        return;
    c->FShownChangePending = false;
    // The loop runs over its own copy of the list, so a view that registers or unregisters during
    // the calls does not change the list being walked.
    const std::vector<IPMXDataSourceView *> views = c->FDataSource->views();
    for (IPMXDataSourceView *v : views)
        if (v != c)
            v->dataSourceChanged(c->FDataSource);
}

void TPMXController::paintEvent(QPaintEvent *)
{
    // A change made elsewhere while a gesture runs is drawn when the gesture
    // ends (which paints): drawn now, it would take the handle being dragged
    // and the area saved under the outline.
    if (FRepaintPending && !outlineGestureRunning())
        Paint();
    // Moved to a screen of another pixel ratio: drawn anew at its pixels.
    else if (FBuffer.devicePixelRatio() != devicePixelRatioF() && !outlineGestureRunning())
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

// Puts the vertical bar along the right edge and divides the bottom edge at the tree's width. With
// a widget 800 wide, a tree of 200 and an extent of 16, the time scrollbar and the table each get
// 800 - 200 - 16 = 584.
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
    // The whole tree fits beside its resize pane, so there is nothing to scroll, and an offset
    // left from a narrower tree is taken back.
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
    // The view moves by the difference: from 50 to 53 it scrolls by 3. This comes before the
    // clamping, so the view gets the full step even when the thumb is then held docScrollMargin
    // away from the end. The clamped position is the one remembered, as the next step is measured
    // from where the thumb rests.
    view->scroll(ScrollPos - docScrollerLastPosition);
    ScrollPos = std::max(docScroller->Min() + docScrollMargin, std::min(docScroller->Max() - docScrollMargin, ScrollPos));
    docScrollerLastPosition = ScrollPos;
    Paint();
    if (FDataSource)
        FDataSource->notifyViewChanged(this);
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
    // At 100 two thirds of the tree's width still show columns. With an actual width of 600 and a
    // tree width of 300 the range is 600 - 200 = 400, so position 50 gives a start of -200.
    d->setTreeStartX(-RoundToInt((aw - tw / 1.5) * p / 100.0));
    treeScrollerLastPosition = p;
    Paint();
}

void TPMXController::verticalScrollerChanged(QObject *, TScrollCode ScrollCode, int &ScrollPos)
{
    // The release of the thumb brings no new position; the tracking before it has already scrolled
    // the rows.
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
    // The first and last rows that are not hidden bound all scrolling below; if every row is
    // hidden, the whole table does.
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
    // Line steps count rows, not percent, and pass over hidden rows in their direction. The thumb
    // is then placed from the row reached: row 30 of 120 gives 25.
    if (ScrollCode == scLineUp || ScrollCode == scLineDown) {
        const int dir = ScrollCode == scLineUp ? -1 : 1;
        int v = std::min(last, std::max(first, tab->scrolledLines() + dir));
        while (first < v && v < last && hidden(v))
            v = std::min(last, std::max(0, v + dir));
        const int shown = std::min(n - 1, std::max(first, v));
        tab->SetScrolledLines(shown);
        ScrollPos = RoundToInt(double(shown) / n * 100.0);
    } else {
        // The bar still holds the old position here, which tells the direction of the movement.
        // The new position is turned into a row, 50 of 100 with 120 rows giving row 60, and a
        // hidden row is left in the same direction.
        const int old = verticalScroller->Position();
        int v = std::max(std::min(last, RoundToInt(double(n) * ScrollPos / 100.0)), first);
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
        // The table moves only the way the thumb went. If it is already further on, say at row 40
        // while the thumb goes from 10 to 20 in 100 rows, it stays; ScrollInViewZeile can cause
        // this, as it does not move the thumb.
        if ((old > ScrollPos && s > v) || (old < ScrollPos && s < v))
            tab->SetScrolledLines(v);
    }
    Paint();
}

// A position outside 0 to 100 is ignored, not clamped.
void TPMXController::SetVerticalScrollerPosition(int pos)
{
    if (pos >= 0 && pos <= 100)
        verticalScroller->SetPosition(pos);
}

bool TPMXController::mouseWheelUp(TShiftState, TPoint)
{
    // Editing ends before the rows move away under the editor.
    if (activeEditor)
        FinishEditing(0, 0, 0);
    int pos = verticalScroller->Position();
    // This call does not pass through the bar's fire, so the position handed back in pos has to be
    // set on the bar here.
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

// Sets only the table's first row; it neither paints nor moves the thumb, so the change shows with
// the next Paint.
void TPMXController::ScrollInViewZeile(int row)
{
    TPMXGanttTable *tab = getTable();
    TPMXTreeGrid *tree = getTree();
    TPMXGanttDocument *d = getDocument();
    if (!tab || !tree || !d || tree->rowsCount() == 0 || row < 0 || row >= tab->countRows())
        return;
    // The height a row takes once the rows are scrolled to it: the rows
    // above the first one shown are marked invisible, so their visible
    // height says nothing here.
    auto shownHeight = [&](int r) {
        TPMXGanttRow *gr = tab->getRow(r);
        TPMXTreeRow *tr = tree->getRow(r);
        return gr && !gr->Collapsed() && !(tr && tr->Hidden()) ? gr->Height() : 0;
    };
    // The rows lie one height apart from the table's start y (below the time
    // scales, whatever the header's height), a row's bottom grid line one
    // pixel below its height, and the time scrollbar covers the bottom.
    const int room = height() - docScrollerHeight() - d->GetTableStartY();
    int needed = shownHeight(row) + 1;
    // The lowest first row that shows `row` whole; `row` itself when it is
    // taller than the room, so that at least its top shows.
    int first = row;
    // With a room of 100 and rows of 20, row 10 needs 21; rows 9, 8 and 7 bring that to 81, and
    // row 6 would make it 101, so first is 7. Hidden and collapsed rows add nothing and are passed
    // over.
    while (first > 0 && needed + shownHeight(first - 1) <= room)
        needed += shownHeight(--first);
    const int current = tab->scrolledLines();
    // Every first row from `first` to `row` already shows the wanted row, so the table is left as
    // it is.
    if (current >= first && current <= row)
        return;
    tab->SetScrolledLines(first);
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
    // Only the column's left edge is tested. With a start of -100 and a tree width of 200, a
    // column beginning at 150 lies between 85 and 285 and nothing moves; one beginning at 300 sets
    // the start to -285, which leaves 15 pixels of the column before it in sight.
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
    // The reverse of the formula in treeScrollerChanged, so that the thumb agrees with the new
    // offset: a start of -200 with a range of 400 gives 50. A range of zero would divide by zero
    // and gives position 0 instead.
    const double range = d->getTreeActualWidth() - d->getTreeWidth() / 1.5;
    const int pos = range != 0.0 ? RoundToInt(std::abs(d->getTreeStartX()) * 100.0 / range) : 0;
    treeScroller->SetPosition(pos);
    treeScrollerLastPosition = pos;
    Paint();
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
    // The export draws with the controller's own objects, so what it changes here is saved first
    // and put back at the end.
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
    // The start is negative when the tree is scrolled: columns of 400 pixels and a start of -100
    // leave 300 for the bitmap.
    const int treePart = visibleCols + d->getTreeStartX();
    const TPMXTimeMode mode = cal->getTimeMode();
    const int days = TruncToInt(std::trunc(AToDate) - std::trunc(StartOfPeriod(AFromDate, mode)));
    int columns = days;
    // In week mode 7 days give 1 column and 20 days give 20 / 7 + 1 = 3. Months count as 30 days
    // and years as 365, so the number of columns is an approximation.
    if (mode == tmWeek)
        columns = days <= 7 ? 1 : days / 7 + 1;
    else if (mode == tmMonth)
        columns = days <= 30 ? 1 : days / 30 + 1;
    else if (mode == tmYear)
        columns = days <= 365 ? 1 : days / 365 + 1;
    const int chartPart = gridOf(view.get(), d).pixelsOf(columns);
    int h = d->GetTableStartY();
    // Both ends are cut to the table's rows, so a last row past the end exports up to the final
    // one.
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
        // The context ends with this block, so the view has to drop it first.
        view->forgetVC(&vc);
    }

    tab->SetScrolledLines(savedLines);
    d->setStartDate(savedStart);
    d->setEndDate(savedEnd);
    tree->setWidth(savedTreeWidth);
    // The export's drawing has left its own positions in the document; painting with the restored
    // values brings back those of the screen.
    Paint();
}

bool TPMXController::SaveToBitmap(const QString &AFileName, TPixelFormat APixelFormat, int AFromRow, int AToRow,
                                  TDateTime AFromDate, TDateTime AToDate)
{
    TBitmap bmp;
    bmp.SetPixelFormat(APixelFormat);
    {
        // The busy cursor covers the drawing only; its block ends before the file is written.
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
    // The chart is drawn into a bitmap as in SaveToBitmap and only then handed to the JPEG image,
    // whose quality is set before saving.
    TJPEGImage jpg;
    jpg.Assign(bmp);
    jpg.CompressionQuality = ACompressionQuality;
    return jpg.SaveToFile(AFileName);
}
