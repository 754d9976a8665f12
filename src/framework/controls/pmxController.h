#pragma once

#include "tarveno_export.h"
// TPMXController: the base of the Gantt and PERT chart controls. A QWidget
// that shows one data source through one view, turns mouse, key, wheel and
// scrollbar input into changes of the plan and paints the chart.
//
// INPUT. Qt's events are translated at the widget into the handlers
// MouseDown / MouseMove / MouseUp / DblClick / KeyDown (x, y in client
// pixels, shift states, virtual-key codes). Most input becomes one of the 21
// controller events (mouseEvent) and goes through nextState into a fixed
// table of 8 states x 21 events (FSA). Each handler does its work and sets
// the next state. Handlers take (x, y, keyState): for mouse events the
// pointer and 1 for Ctrl plus 2 for Shift (at a release only 1 for Ctrl);
// for key events x = y = 0 and keyState is the key code. The virtual handlers
// are called through the object, so a subclass (the PERT control) replaces
// them in the table by overriding.
//
// RE-ENTRY. nextState drops an event that arrives while a handler runs
// (ExecutingAction). An Exception raised inside a handler is caught and
// logged as "An exception occured: " + message. Paint drops a nested paint
// (_FPaintMutex).
//
// PAINTING. The control paints into its own buffer image (Canvas(), the
// canvas a concrete control hands to its TPMXCanvasVC); paintEvent only
// shows that image. Drawing done outside a paint (drag outlines, date
// boxes) therefore lands in the buffer; the control updates the parts it
// changed (the view reports the outline's: the area put back and the area
// drawn over), so that they reach the screen at the next paint event.
//
// SCROLLBARS are child TPMXScrollBar widgets while a data source is set.
// Their OnScroll handlers (std::function) play the VCL's: they run before
// the bar's value changes, with the code and the proposed position, which
// the handler may change. Setting a position from code never scrolls.
//
// OWNERSHIP. The data source is not owned (the control forgets it when the
// data source is destroyed). The view and the drawing context are owned
// (set by the concrete control). The placeholder bar and a connection being
// drawn belong to the control; bars and connections that the user creates
// are adopted by the data source's object store when they are recorded.
//
// CURSORS. The handlers and the view's outline set the control's own cursor
// (screenCursor, kept by its view); after each event the control shows it
// as its widget cursor, so a cursor of one control never shows in another.
// An export shows the application-wide busy cursor (pmxView.h) while it
// draws, and takes it back also when drawing fails.

#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <span>

#include "Canvas.h"
#include "Cursors.h"
#include "Geometry.h"
#include "Graphics.h"
#include "Keys.h"
#include "pmxDataSource.h"
#include "pmxGanttBar.h"
#include "pmxGanttEntities.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxTreeGrid.h"
#include "pmxView.h"

class TPMXBarConnection;
class TPMXGanttDocument;
class TPMXGanttTable;
class TPMXOperation;
class TPMXTreeGrid;
class TPMXTreeRow;
class TPMXVisualContext;
class TPMXController;

// The controller's states, in order.
enum mouseState {
    simplyMoving = 0,
    draggingObject,
    makingConnection,
    resizingObject,
    creatingObject,
    editingObject,
    ignoringSymbol,
    trackingMouse,
};
constexpr int mouseStateCount = 8;

// Scrollbar event codes (the VCL's order).
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Events of the control. Elements are the sender where the element is
// meant; the widget where the control itself is.
using TPMXControlNotifyEvent = std::function<void(TPMXGanttObject *Sender)>;
using TInvokeEditorEvent = std::function<void(TPMXGanttObject *Sender, bool &Allow)>;
using TPMXMouseEvent
    = std::function<void(TPMXGanttObject *Sender, TMouseButton Button, tarveno::TShiftState Shift, int X, int Y)>;
using TPMXMouseMoveEvent = std::function<void(TPMXGanttObject *Sender, tarveno::TShiftState Shift, int X, int Y)>;
using TPMXWidgetMouseEvent
    = std::function<void(QWidget *Sender, TMouseButton Button, tarveno::TShiftState Shift, int X, int Y)>;
using TPMXWidgetMouseMoveEvent = std::function<void(QWidget *Sender, tarveno::TShiftState Shift, int X, int Y)>;
using TPMXWidgetNotifyEvent = std::function<void(QWidget *Sender)>;
using TPMXKeyEvent = std::function<void(QWidget *Sender, int &Key, tarveno::TShiftState Shift)>;
using TPMXKeyPressEvent = std::function<void(QWidget *Sender, QChar &Key)>;
// Sender is the scrollbar; ScrollPos may be changed by the handler.
using TScrollEvent = std::function<void(QObject *Sender, TScrollCode ScrollCode, int &ScrollPos)>;

// The controller's events, in order of value (their meaning is the
// controller's).
enum mouseEvent {
    Move = 0,
    leftButtonDownOnObject = 1,
    leftButtonDownOutOfObject = 2,
    leftButtonDownOnObjectHoldingShift = 3,
    leftButtonUp = 4,
    moveIntoObject = 5,
    moveOutOfObject = 6,
    moveInsideObject = 7,
    leftButtonDownOnObjectHoldingCtrl = 8,
    leftButtonDownOnGridHoldingCtrl = 9,
    deletePressed = 10,
    mouseDblClick = 11,
    leftButtonOnGrid = 12,
    stopEditing = 13,
    leftButtonDownOnTreeCell = 14,
    ctrlAPressed = 15,
    ArrowUp = 16,
    ArrowDown = 17,
    ArrowLeft = 18,
    ArrowRight = 19,
    treeCellExit = 20,
};
constexpr int mouseEventCount = 21;

// ---------------------------------------------------------------------------
// A scrollbar with the VCL's scroll event. Qt's actions become OnScroll
// calls made before the value changes (Position() is still the old value);
// the position the handler leaves becomes the new value. The release of the
// thumb sends scEndScroll. SetPosition from code fires nothing.
class TARVENO_EXPORT TPMXScrollBar : public QScrollBar {
    Q_OBJECT
public:
    TPMXScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    int Position() const { return value(); }
    void SetPosition(int p) { setValue(p); }
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    void SetMax(int m) { setMaximum(m); }
    int LargeChange() const { return pageStep(); }
    void SetLargeChange(int v) { setPageStep(v); }

    TScrollEvent OnScroll;
    // Fired when the scrollbar takes the focus.
    std::function<void()> OnEnter;

protected:
    void focusInEvent(QFocusEvent *e) override;

private:
    void onAction(int action);
    void fire(TScrollCode code);
};

// ---------------------------------------------------------------------------
class TARVENO_EXPORT TPMXController : public QWidget, public TPMXControllerIntf, public IPMXDataSourceView {
    Q_OBJECT

    // The published properties (Qt Designer shows and stores them, under
    // TPMXController, the class that declares them); the data source and
    // createdType are set in code. Each emits its signal when it takes a new
    // value, not on a set to the value it holds.

    // The user may draw new bars and connections (true).
    Q_PROPERTY(bool addElements READ addElements WRITE setAddElements NOTIFY addElementsChanged)
    // The user may delete bars, connections and rows (true).
    Q_PROPERTY(bool deleteElements READ deleteElements WRITE setDeleteElements NOTIFY deleteElementsChanged)
    // The user may move, resize and edit elements (true).
    Q_PROPERTY(bool modifyElements READ modifyElements WRITE setModifyElements NOTIFY modifyElementsChanged)
    // The view's snapToCell: a drop puts a bar's start on the column under
    // the outline's corner (false).
    Q_PROPERTY(bool snapToCell READ snapToCell WRITE setSnapToCell NOTIFY snapToCellChanged)
    // The Max of the time scrollbar (100).
    Q_PROPERTY(int docScrollerMax READ docScrollerMax WRITE setDocScrollerMax NOTIFY docScrollerMaxChanged)
    // Leaving a cell editor with Enter moves to the next row (false).
    Q_PROPERTY(bool FocusNextCellOnEnter READ FocusNextCellOnEnter WRITE setFocusNextCellOnEnter
                   NOTIFY focusNextCellOnEnterChanged)
    // A press on empty space ends after OnEmptySpaceMouseDown (false).
    Q_PROPERTY(bool ExitAfterMouseDownOnGantt READ ExitAfterMouseDownOnGantt WRITE setExitAfterMouseDownOnGantt
                   NOTIFY exitAfterMouseDownOnGanttChanged)
public:
    // Under this name in the signatures of the signals and properties.
    using TShiftState = tarveno::TShiftState;
    using mouseHandler = void (TPMXController::*)(int x, int y, int keyState);
    // One row of the state table (FSA): in `state`, `event` runs `handler`.
    struct Transition {
        mouseState state;
        mouseEvent event;
        mouseHandler handler;
    };
    // The rows of the state table, grouped by state, each (state, event)
    // pair at most once; initFSA fills FSA from them. A pair not listed does
    // nothing, and in ignoringSymbol returns to simplyMoving.
    static std::span<const Transition> transitions();

    // The state table filled, simplyMoving, createdType TPMXTaskBar (with its
    // placeholder), the three scrollbars made (not shown until a data source
    // is set), mouse tracking and strong focus on. The concrete control sets
    // view and visualContext.
    explicit TPMXController(QWidget *AOwner = nullptr);
    ~TPMXController() override;

    // ---- TPMXControllerIntf ---------------------------------------------------------
    QWidget *getControl() override { return this; }
    // nextState(event, x, y, 0).
    void Notify(mouseEvent event, int x, int y);
    // Notify(stopEditing, 0, 0).
    void editorStopped() override;
    // Notify(treeCellExit, 1 when up, else 0, 0).
    void editorLeftCell(bool up) override;
    TPMXDataSource *getDataSource() override { return FDataSource; }
    TPMXDocumentSetup *shownDocument() override { return getDocument(); }
    // ---- IPMXDataSourceView -----------------------------------------------------------
    // When ds is the data source shown: setDataSource(ds) again (the new
    // plan is bound and painted, gestures in progress are dropped).
    void dataSourceLoaded(TPMXDataSource *ds) override;
    // The plan changed (through any control or method), or another control
    // changed what both show of it (rows, collapse state, focus, selection,
    // scrolling): the buffer is drawn anew at the next paint event.
    void dataSourceChanged(TPMXDataSource *ds) override;
    // The control lets go of it (setDataSource(nullptr)).
    void dataSourceDestroyed(TPMXDataSource *ds) override;
    // The plan is about to change (through any control or method): an open
    // in-place editor is closed first and its edit recorded on its cell
    // (dropped with modifyElements off), so that no editor outlives its row;
    // unless the change comes from one of this control's handlers, the
    // element under the pointer loses its hover mark and is forgotten.
    void dataSourceAboutToChange(TPMXDataSource *ds) override;

    // ---- the state machine ---------------------------------------------------------------
    // The only way into the table (see RE-ENTRY).
    void nextState(mouseEvent event, int x, int y, int keyState);
    mouseState state() const { return currentState; }

    // ---- entry points of the input (called by the Qt event handlers; public
    // so that a host can feed input without Qt events) -------------------------------------
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DblClick();
    virtual void Click();
    // Key is a virtual-key code. OnKeyDown first (it may change the key);
    // then, with a view and a data source, the action the key table gives
    // the key (pmxControllerKeys.h), if any.
    virtual void KeyDown(int &Key, TShiftState Shift);

    // ---- virtual operations (the PERT control replaces them) ---------------------------
    // Draws the chart into the buffer and schedules its display.
    virtual void Paint();
    // Binds the data source (not owned; forgotten when it is destroyed),
    // shows or hides the scrollbars, drops what named the previous plan
    // (pointed, dragged and edited objects, a gesture in progress, the
    // placeholder: a new one is made) and paints.
    virtual void setDataSource(TPMXDataSource *Value);
    // Answer whether the wheel message was handled (always true).
    virtual bool mouseWheelUp(TShiftState Shift, tarveno::TPoint MousePos);
    virtual bool mouseWheelDown(TShiftState Shift, tarveno::TPoint MousePos);
    virtual void docScrollerChanged(QObject *Sender, TScrollCode ScrollCode, int &ScrollPos);
    virtual void verticalScrollerChanged(QObject *Sender, TScrollCode ScrollCode, int &ScrollPos);
    virtual void updateScrollers();
    virtual void stopDragging(int x, int y, int keyState);
    virtual void drag(int x, int y, int keyState);
    virtual void startMakingConnection(int x, int y, int keyState);
    virtual void endMakingConnection(int x, int y, int keyState);
    virtual void moveConnectionTarget(int x, int y, int keyState);
    virtual void linkToObject(int x, int y, int keyState);
    virtual void disconnectLink(int x, int y, int keyState);
    virtual void startResizing(int x, int y, int keyState);
    virtual void doResizing(int x, int y, int keyState);
    virtual void startNewOutline(int x, int y, int keyState);
    virtual void deletePointed(int x, int y, int keyState);
    virtual void setResizingCursor(int x, int y, int keyState);
    // 0 <= pos <= 100: the vertical scrollbar's position, without scrolling.
    virtual void SetVerticalScrollerPosition(int pos);

    // ---- the other handlers ----------------------------------------------------------------
    void noAction(int x, int y, int keyState);
    void setSimplyMoving(int x, int y, int keyState);
    void startDragging(int x, int y, int keyState);
    void endResizing(int x, int y, int keyState);
    void startTrackingMouse(int x, int y, int keyState);
    void trackMouse(int x, int y, int keyState);
    void endTrackingMouse(int x, int y, int keyState);
    void resizeNewOutline(int x, int y, int keyState);
    void insertNewObject(int x, int y, int keyState);
    void startHighLighting(int x, int y, int keyState);
    void stopHighLighting(int x, int y, int keyState);
    void invokeEditor(int x, int y, int keyState);
    void FinishEditing(int x, int y, int keyState);
    void selectAll(int x, int y, int keyState);
    void MoveFocusedRow(int x, int y, int code);
    void MoveFocusedCell(int x, int y, int code);
    void ChangeCollapsingState(int x, int y, int code);
    void CycleToNextTreeCell(int x, int y, int keyState);
    // Automatic scrolling while dragging, resizing or creating: one column
    // a step while the pointer is at or past the right edge of the chart
    // area (over the vertical scrollbar) or at or left of its left edge
    // (over the tree).
    void scrollWithOutline();
    void treeScrollerChanged(QObject *Sender, TScrollCode ScrollCode, int &ScrollPos);

    // ---- public operations ----------------------------------------------------------------
    // Performs op through the data source's undo stack; false when refused
    // or without a data source.
    bool handleOperation(std::unique_ptr<TPMXOperation> op);
    void PostActiveEditor() { FinishEditing(0, 0, 0); }
    void EditTreeCell(int ARow, int ACell);
    void BeginUpdate();
    void EndUpdate();
    TPMXGanttDocument *getDocument() const;
    TPMXTreeGrid *getTree() const;
    TPMXGanttTable *getTable() const;
    // The view's date at x; 0.0 without a view.
    tarveno::TDateTime getTime(int x);
    bool snapToCell() const;
    void setSnapToCell(bool v);
    void ScrollInViewZeile(int row);
    void ScrollInViewColumn(int col);
    void ScrollTreeInViewColumn(int col);
    // Draws rows AFromRow..AToRow and dates AFromDate..AToDate into ABitmap
    // (sized here). The tree loses its focused row; the first row shown, the
    // dates and the tree width are put back, then the control repaints.
    // Without a bitmap nothing is drawn.
    void PaintToBitmap(tarveno::TBitmap *ABitmap, int AFromRow, int AToRow, tarveno::TDateTime AFromDate,
                       tarveno::TDateTime AToDate);
    // Answer whether the file was written.
    bool SaveToBitmap(const QString &AFileName, tarveno::TPixelFormat APixelFormat, int AFromRow, int AToRow,
                      tarveno::TDateTime AFromDate, tarveno::TDateTime AToDate);
    bool SaveToJpeg(const QString &AFileName, tarveno::TPixelFormat APixelFormat, int ACompressionQuality, int AFromRow,
                    int AToRow, tarveno::TDateTime AFromDate, tarveno::TDateTime AToDate);
    // The date box of a bar hint, drawn into the buffer.
    void drawHint(TPMXGanttBar *bar, int x, int y);

    // ---- properties ----------------------------------------------------------------------
    TPMXDataSource *DataSource() const { return FDataSource; }
    bool addElements() const { return FAddElements; }
    void setAddElements(bool v);
    bool deleteElements() const { return FDeleteElements; }
    void setDeleteElements(bool v);
    bool modifyElements() const { return FModifyElements; }
    void setModifyElements(bool v);
    TPMXGanttBarClass createdType() const { return FCreatedType; }
    void setCreatedType(const TPMXGanttBarClass &t);
    int docScrollerMax() const;
    void setDocScrollerMax(int v);
    bool FocusNextCellOnEnter() const { return FFocusNextCellOnEnter; }
    void setFocusNextCellOnEnter(bool v);
    bool ExitAfterMouseDownOnGantt() const { return FExitAfterMouseDownOnGantt; }
    void setExitAfterMouseDownOnGantt(bool v);
    TPMXGanttDocument *document() const { return getDocument(); }
    TPMXGanttTable *table() const { return getTable(); }
    TPMXTreeGrid *tree() const { return getTree(); }
    // The scrollbars' own OnScroll handlers; assigning one replaces the
    // control's handling of that scrollbar.
    TScrollEvent OnGraphScroll() const;
    void setOnGraphScroll(TScrollEvent e);
    TScrollEvent OnTreeScroll() const;
    void setOnTreeScroll(TScrollEvent e);
    TScrollEvent OnVerticalScroll() const;
    void setOnVerticalScroll(TScrollEvent e);
    TPMXSelectedRowsChangedEvent OnSelectedRowsChanged() const { return FSetOnSelectedRowsChanged; }
    void setOnSelectedRowsChanged(TPMXSelectedRowsChangedEvent e);
    // The current table's / document's draw events (nothing without a data
    // source).
    TPMXDrawBarEvent OnDrawBar() const;
    void setOnDrawBar(TPMXDrawBarEvent e);
    TPMXDrawConnectionEvent OnDrawConnection() const;
    void setOnDrawConnection(TPMXDrawConnectionEvent e);
    TPMXViewType viewType() const { return FViewType; }

    // ---- parts, for the concrete controls and tests ------------------------------------
    // The buffer's canvas (stable for the control's life).
    tarveno::TCanvas *Canvas() { return &FCanvas; }
    const QImage &bufferImage() const { return FBuffer; }
    TPMXView *View() const { return view.get(); }
    // This control's cursor (see CURSORS): its view's, or crDefault and
    // kept here while it has none.
    tarveno::TCursor screenCursor() const;
    void setScreenCursor(tarveno::TCursor cursor);
    TPMXVisualContext *VisualContext() const { return visualContext.get(); }
    TPMXScrollBar *DocScroller() const { return docScroller; }
    TPMXScrollBar *TreeScroller() const { return treeScroller; }
    TPMXScrollBar *VerticalScroller() const { return verticalScroller; }
    TPMXGanttObject *PointedObject() const { return pointedObject; }
    TPMXGanttObject *Dragged() const { return dragged; }
    TPMXGanttObject *EditedObject() const { return editedObject; }
    TPMXGanttBar *FakeBar() const { return fakeBar.get(); }
    TPMXBarConnection *NewConnection() const { return newConnection; }
    TPMXObjectEditorIntf *ActiveEditor() const { return activeEditor.get(); }
    int DocScrollerLastPosition() const { return docScrollerLastPosition; }
    int TreeScrollerLastPosition() const { return treeScrollerLastPosition; }
    // The hint text shown last (empty when the hint window is hidden).
    QString shownHint() const { return FShownHint; }

    // ---- events ------------------------------------------------------------------------
    TPMXControlNotifyEvent OnObjectFinishEditing;
    TPMXControlNotifyEvent OnObjectStartEditing;
    TPMXControlNotifyEvent OnSplitterMove;
    TPMXControlNotifyEvent OnStopDragging;
    // Sender: a tree row (or none).
    TPMXControlNotifyEvent OnRowFocus;
    TInvokeEditorEvent OnInvokeEditor;
    // Declared; never fired by the control.
    TPMXNotifyEvent OnChange;
    TPMXMouseEvent OnTreeCellMouseDown;
    TPMXAfterBarOperationEvent OnBarClick;
    TPMXAfterBarOperationEvent OnBarDblClick;
    TPMXAfterConnectionOperationEvent OnConnectionClick;
    TPMXAfterConnectionOperationEvent OnConnectionDblClick;
    TPMXDragBarEvent OnDragBar;
    TPMXMouseEvent OnBarMouseUp;
    TPMXMouseEvent OnBarMouseDown;
    TPMXWidgetMouseEvent OnEmptySpaceMouseDown;
    TPMXMouseMoveEvent OnBarMouseMove;
    TPMXMouseEvent OnConnectionMouseUp;
    TPMXMouseEvent OnConnectionMouseDown;
    TPMXMouseMoveEvent OnConnectionMouseMove;
    // The plain control events.
    TPMXWidgetMouseEvent OnMouseDown;
    TPMXWidgetMouseEvent OnMouseUp;
    TPMXWidgetMouseMoveEvent OnMouseMove;
    TPMXWidgetNotifyEvent OnClick;
    TPMXWidgetNotifyEvent OnDblClick;
    TPMXWidgetNotifyEvent OnResize;
    TPMXKeyEvent OnKeyDown;
    // Never fired (the control's key-up does nothing).
    TPMXKeyEvent OnKeyUp;
    TPMXKeyPressEvent OnKeyPress;

Q_SIGNALS:
    // SIGNALS. The element events above also as signals, emitted right after
    // the event has fired (assigned or not), with its arguments (Allow: the
    // value OnInvokeEditor left; false, no editor opened). A signal cannot
    // refuse. Emitted on the user-interface thread, connected directly (the
    // elements are the plan's, valid during the call). The plain widget
    // events (OnClick, OnMouseDown, OnKeyDown, ...) are QWidget's own events,
    // the scrollbars' handlers the scrollbars' signals, and the tree's
    // selection and the draw events stay handlers of the tree and the table.
    void barClicked(TPMXGanttBar *Bar);                                // OnBarClick
    void barDoubleClicked(TPMXGanttBar *Bar);                          // OnBarDblClick
    void connectionClicked(TPMXBarConnection *Connection);             // OnConnectionClick
    void connectionDoubleClicked(TPMXBarConnection *Connection);       // OnConnectionDblClick
    void barDragStarted(TPMXGanttBar *Bar);                            // OnDragBar
    void draggingStopped(TPMXGanttObject *Sender);                     // OnStopDragging
    void barMousePressed(TPMXGanttObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);  // OnBarMouseDown
    void barMouseReleased(TPMXGanttObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y); // OnBarMouseUp
    void barMouseMoved(TPMXGanttObject *Sender, TShiftState Shift, int X, int Y);                         // OnBarMouseMove
    void connectionMousePressed(TPMXGanttObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void connectionMouseReleased(TPMXGanttObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void connectionMouseMoved(TPMXGanttObject *Sender, TShiftState Shift, int X, int Y);
    void emptySpaceMousePressed(QWidget *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void treeCellMousePressed(TPMXGanttObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void objectEditingStarted(TPMXGanttObject *Sender);                // OnObjectStartEditing
    void objectEditingFinished(TPMXGanttObject *Sender);               // OnObjectFinishEditing
    void editorInvoked(TPMXGanttObject *Sender, bool Allow);           // OnInvokeEditor
    void splitterMoved(TPMXGanttObject *Sender);                       // OnSplitterMove
    void rowFocused(TPMXGanttObject *Sender);                          // OnRowFocus

    // The published properties took a new value.
    void addElementsChanged(bool add);
    void deleteElementsChanged(bool del);
    void modifyElementsChanged(bool modify);
    void snapToCellChanged(bool snap);
    void docScrollerMaxChanged(int max);
    void focusNextCellOnEnterChanged(bool next);
    void exitAfterMouseDownOnGanttChanged(bool exit);

protected:
    // ---- Qt ---------------------------------------------------------------------------------
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    // The pointer left the control (in one jump, too): outside a gesture the
    // element it was over is left (moveOutOfObject) and forgotten.
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

    void initFSA();
    // The buffer follows the widget's size (white where new).
    void ensureBuffer();
    // After this control's view drew the plan: the plan's positions are
    // this control's now.
    void noteOwnLayout();
    // Between gestures, when another control (or a printout) drew the plan
    // since this control's last paint: Paint, so that the hit tests of the
    // input that follows answer from this control's positions.
    void ensureOwnLayout();
    // Shows the buffer on the screen at the next paint event.
    void showBuffer() { update(); }
    // Called by Paint: a paint made by the input this control is handling
    // (not one that only takes the positions back, ensureOwnLayout) shows a
    // changed plan or tree, which the other controls of the data source then
    // show too (see TInputScope).
    void notePaintForInput();
    // Held by every entry of input (mouse, wheel, keys, scrollbars): when the
    // outermost one ends after a paint of notePaintForInput and no gesture
    // runs, the other controls of the data source are told, so that both
    // trees show the same rows, and a click hits the row drawn under it.
    class TInputScope {
    public:
        explicit TInputScope(TPMXController *c);
        ~TInputScope();
        TInputScope(const TInputScope &) = delete;
        TInputScope &operator=(const TInputScope &) = delete;

    private:
        TPMXController *FControl;
    };
    // The view tells the control the parts of the buffer its outline
    // changes, and the control shows them (the concrete controls call it
    // once they made their view).
    void connectView();
    // A drag, a resize or a new bar's outline is running.
    bool outlineGestureRunning() const;
    void scrollerEnter();
    // Drops the active editor; it is freed after the current event.
    void retireEditor();
    // Closes an open non-modal editor: with `keep` (and modifyElements on)
    // as FinishEditing does, recording its edit; otherwise its control is
    // hidden and the edit dropped. Nothing without one.
    void closeEditor(bool keep);
    // Starts activeEditor (not none) on editedObject; a modal one finishes
    // inside the call and its operation is recorded.
    void runActiveEditor();
    // A step of the placeholder bar (its moves and its removal): performed
    // at once, not recorded, with the plan's events silent. The application
    // hears of what a gesture makes, never of the placeholder; the
    // provisional connection of a connection drawing is kept silent alike.
    void placeholderStep(std::unique_ptr<TPMXOperation> op);
    // The placeholder bar leaves the row that lists it, as a placeholder
    // step; nothing when no row lists it.
    void removePlaceholder();
    // The element under (x, y) as a move finds it: a bar only where it is
    // visible and right of the tree; nullptr over nothing.
    TPMXGanttObject *objectAt(int x, int y) const;
    // The pointer is over `obj` (a move, or a press after none): the element
    // it was over is left and `obj` entered (moveOutOfObject,
    // moveIntoObject), or it moves inside the same one.
    void pointAt(TPMXGanttObject *obj, int x, int y);
    // Moves the link's placeholder bar to the cell under (x, y), given in
    // `cell`; false (nothing moved) without a link being made or a cell there.
    bool movePlaceholderTo(int x, int y, TPMXColRow &cell);
    // The hint window for a bar's halo hint text; hidden with "".
    void showHintWindow(const QString &text);
    bool isHandle(TPMXGanttObject *o) const;
    // A bar drawn now lands on whole columns: the view does not snap (which
    // takes the columns under the outline's corners as they are) and the
    // kind created lands on columns (a picture lands where it is drawn).
    bool landsOnColumns() const;
    // Nearest row at or above / below `from` that is visible (tree row not
    // hidden, chart row visible); -1 when none.
    int nearestVisibleRowUp(int from) const;
    int nearestVisibleRowDown(int from) const;
    bool rowVisible(int i) const;
    int focusedRowIndex() const;
    // The tree grid's focusedCellColumn; -1 without a tree.
    int focusedCellColumn() const;
    // The cell Enter edits in `row`: its focused cell, else its first cell
    // that opens an editor (a visible column of a writable kind with an
    // editing control); none when it has no such cell.
    TPMXTreeCell *cellToEdit(TPMXTreeRow &row) const;
    // Enter: the editor of cellToEdit of the row drawn as focused opens,
    // with the row and the column scrolled into view first, so that it
    // opens over the cell as shown; nothing without a focused row.
    void editFocusedCell();
    void fireRowFocus(int row);
    int verticalScrollerWidth() const;
    int docScrollerHeight() const;

    // ---- fields ------------------------------------------------------------------------------
    bool _FPaintMutex = false;
    // The plan's drawCount after this control's last paint.
    std::uint64_t FOwnDrawCount = 0;
    // The plan changed since the buffer was drawn.
    bool FRepaintPending = false;
    // Input being handled (nesting depth), a paint made for it that the
    // other controls have not been told of, and a paint that only takes the
    // positions back (ensureOwnLayout).
    int FInputDepth = 0;
    bool FShownChangePending = false;
    bool FLayoutOnlyPaint = false;
    TPMXSelectedRowsChangedEvent FSetOnSelectedRowsChanged;
    QPointer<TPMXDataSource> FDataSource;
    // The view the concrete control makes: a Gantt view, or the PERT view
    // (a kind of it).
    std::unique_ptr<TPMXGanttView> view;
    tarveno::TCursor FScreenCursor = tarveno::crDefault;
    std::unique_ptr<TPMXVisualContext> visualContext;
    TPMXScrollBar *docScroller = nullptr;
    TPMXScrollBar *treeScroller = nullptr;
    TPMXScrollBar *verticalScroller = nullptr;
    std::unique_ptr<TPMXObjectEditorIntf> activeEditor;
    bool FAddElements = true;
    bool FDeleteElements = true;
    bool FModifyElements = true;
    bool FExitAfterMouseDownOnGantt = false;
    bool FFocusNextCellOnEnter = false;
    std::int32_t docScrollerLastPosition = 5;
    std::int32_t treeScrollerLastPosition = 0;
    TPMXGanttObject *dragged = nullptr;
    tarveno::TPoint firstDraggingPos;
    tarveno::TPoint lastDraggingPos;
    TPMXGanttObject *pointedObject = nullptr;
    tarveno::TRect pointedObjectRect{-1, -1, -1, -1};
    TPMXGanttObject *editedObject = nullptr;
    mouseState currentState = simplyMoving;
    TPMXBarConnection *newConnection = nullptr;
    std::unique_ptr<TPMXGanttBar> fakeBar;
    std::unique_ptr<TPMXOperation> linkAdding;
    tarveno::TRect firstOutline;
    TPMXGanttBarClass FCreatedType;
    // A bar of the created kind, in no plan, asked how a drawn bar is made.
    std::unique_ptr<TPMXGanttBar> FCreatedKind;
    TPMXColRow lastConnColRow{0.0, 0, 0};
    bool resizingSideRight = true;
    TPMXViewType FViewType = vtGanttGraph;
    std::int32_t mouseInitialX = 0;
    std::int32_t mouseInitialY = 0;
    bool ExecutingAction = false;
    std::array<std::array<mouseHandler, mouseEventCount>, mouseStateCount> FSA{};

private:
    QImage FBuffer;
    tarveno::TCanvas FCanvas;
    QString FShownHint;
    // Last pointer position and buttons seen (the offscreen platform has no
    // reliable QCursor::pos).
    tarveno::TPoint FLastMousePos;
    TShiftState FLastShift;
};
