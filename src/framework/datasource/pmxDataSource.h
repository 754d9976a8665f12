#pragma once

#include "tarveno_export.h"
// TPMXDataSource: the non-visual component through which an application
// holds, loads, saves and changes one plan. It owns the entity factory, the
// undo/redo stack and the object store of the loaded document. Every change
// method builds its operation, hands it to UndoRedoStack().doOperation and
// answers whether it was performed and recorded. The operations, and the
// editing in the chart controls, fire the events below: every document the
// data source loads reports to it through IPMXDocumentEvents (each event
// once, whichever path made the change), so an application watches and
// refuses changes there.
//
// LOADING (setStorage): the storage string is remembered, the media factory
// answers the storage, the entity factory is flushed, "root" is loaded and
// becomes the document (its DataSource is this object) and the undo history
// is cleared. An error raised while loading is shown with its message
// through the message seam (Dialogs.h); an error or a load that yields no
// document (a file without "root", a storage that keeps nothing) loads the
// built-in default plan instead, and storage() then reads "". A plan file
// that is not a regular file, or cannot be read, is not loaded: a message
// names the file and the reason, and the default plan is loaded. The
// process's current directory is left as it is (picture names resolve
// against the plan's folder).
//
// LOAD RESULT (lastLoad): what the last setStorage did, for the application
// to act on: whether the plan asked for was loaded (a fallback to the
// default plan is not), why not (naming the file, section and key where
// there is one), the problems with stored values that were worked around
// (each also on the log), the objects the plan refers to that its storage
// does not hold, and the objects it holds that the load left out with what
// they hold.
//
// VIEWS: the chart controls register with the data source they show
// (IPMXDataSourceView) and are told after every load, before and after
// every change made through the undo/redo stack, and before the data
// source goes, so that every control on one plan shows the same plan, and
// an editor open in one of them is closed before the plan changes under it. After every load,
// when the parent QObject is a QWidget, each other widget placed directly
// on it is also refreshed (update()).
//
// UNSAVED CHANGES (isModified): the plan differs from what was last loaded
// or saved when its undo history does not stand where it stood then (the
// stack's clean position, TPMXUndoRedoStack::isClean: undoing back to a
// save is unmodified again, and so is redoing forth to one), or when a
// change that leaves no undo entry was made since (setModified(true): the
// working days switched with Ctrl+B, a group collapsed or expanded with the
// keys, the tree's splitter moved). Loading, and a save that wrote the
// plan, make it unmodified; modifiedChanged tells when the answer changes.
//
// SAVING (SaveToMedia) answers whether the plan was written. Only INI file
// storages ("file://<path>.ini") keep a plan; any other storage string, an
// empty path or an error while writing shows a message naming the target
// and the system's reason (the last message of the save, after any of the
// texts it had to cut) and answers false; lastSaveError() keeps the reason. The plan is written to a
// temporary file beside the target (unnamed where the file system can make
// one, else created exclusively under a unique name), which then replaces
// it (TAtomicFile), so a failed save leaves the previous file as it was, a
// save killed half way leaves no file behind (or one that a later save
// removes), two saves at once each report their own outcome (the last
// one wins), and no link planted beside the target redirects the write. The
// target keeps its permissions; a read-only target is refused; a target
// that is a symbolic link is written through to the file it names.
//
// OWNERSHIP: the document and everything loaded with it belong to the store
// taken from the factory after the load (objects()); elements made at run
// time go there too. A load clears the undo history (the operations that
// name the old plan's elements) and tells the views placed on the owner
// window; the store of the document it replaces is kept until the next
// load, so a view or an application still holding an element of it across
// this load does not name freed memory, and is freed then. Destruction
// frees the undo history first, then the stores.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "DateTime.h"
#include "Geometry.h"
#include "pmxGanttDocument.h"
#include "pmxGanttEntities.h"
#include "pmxMedia.h"
#include "pmxUndoRedoStack.h"

namespace tarveno { class TCanvas; }
class TPMXBarConnection;
class TPMXDocumentCalendar;
class TPMXGanttBar;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXLegend;
class TPMXOperation;
class TPMXSummaryBar;
class TPMXTreeCell;
class TPMXTreeGrid;
class TPMXTreeHeaderCell;
class TPMXVisualContext;
namespace tarveno { class TGraphic; }

using TPMXCustomDrawBarEvent = std::function<void(TPMXGanttBar *Bar, tarveno::TCanvas *Canvas, tarveno::TRect &ARect)>;
using TPMXRowExpandCollapseEvent = std::function<void(TPMXSummaryBar *SummaryBar)>;
using TPMXGanttBarMoveEvent =
    std::function<void(TPMXGanttBar *Bar, int NewRow, tarveno::TDateTime NewStartDate, bool &Allowed)>;
using TPMXBarResizeEvent =
    std::function<void(TPMXGanttBar *Bar, double changeX, int changeY, bool Right, bool &Allowed)>;
using TPMXNotifyEvent = std::function<void(TPMXGanttObject *Sender)>;
using TPMXBeforeBarOperationEvent = std::function<void(TPMXGanttBar *Bar, bool &Cancel)>;
using TPMXAfterBarOperationEvent = std::function<void(TPMXGanttBar *Bar)>;
using TPMXDragBarEvent = std::function<void(TPMXGanttBar *Bar)>;
// TPMXBeforeConnectionOperationEvent and TPMXAfterConnectionOperationEvent
// come from pmxGanttDocument.h.
using TPMXRowOperationEvent = std::function<void(TPMXGanttRow *Row)>;
using TPMXTreeColumnResizeOperation = std::function<void(TPMXTreeHeaderCell *column, int index)>;
using TPMXTreeColumnMoveOperation = std::function<void(TPMXTreeHeaderCell *column, int width)>;
using TPMXDrawCellEvent = std::function<void(int rowIndex, int cellIndex, tarveno::TRect cellRect, TPMXTreeCell *Cell,
                                             TPMXVisualContext &vc, bool &UserDraw)>;
using TPMXViewNotifyEvent = std::function<void(QObject *Sender)>;

class TPMXDataSource;

// Implemented by what shows a data source (the chart controls). A view
// registers with the data source it shows (registerView) and leaves when it
// stops showing it or goes (unregisterView); the data source then tells it:
class TARVENO_EXPORT IPMXDataSourceView {
public:
    virtual ~IPMXDataSourceView();
    // A plan was loaded (the document is new).
    virtual void dataSourceLoaded(TPMXDataSource *ds) = 0;
    // A change was performed, undone or redone through the data source's
    // undo/redo stack, by whichever control, editor or change method.
    virtual void dataSourceChanged(TPMXDataSource *ds) = 0;
    // A change is about to be performed, undone or redone (or the selected
    // rows deleted, or a plan loaded): the plan is still as it was. A view may record a
    // change of its own first (an open editor's edit); nothing by default.
    virtual void dataSourceAboutToChange(TPMXDataSource *ds) {}
    // The data source is being destroyed; it and its plan still stand
    // during the call. The view is unregistered already.
    virtual void dataSourceDestroyed(TPMXDataSource *ds) = 0;
};

// What the last load did (TPMXDataSource::lastLoad).
struct TARVENO_EXPORT TPMXLoadResult {
    // The storage string that was asked for.
    QString storage;
    // False when that plan could not be loaded and the default plan was
    // loaded instead (also for a storage string naming no storage kind).
    bool loaded = true;
    // Why not, naming the file (and section and key where there is one).
    QString error;
    // Stored values that were not taken as they stand, as
    // "<file>: [section] key: problem" (see IPMXMedia::warn).
    QStringList warnings;
    int warningCount = 0;
    // References the plan makes to objects its storage does not hold (a
    // cut or damaged file; see TPMXEntityFactory::missingReferenceCount):
    // how many, and the first id among them ("" when each was a link
    // without an id). They were left empty, so a plan that has any loaded
    // (loaded stays true) but is not the whole plan the file meant: written
    // back, it would replace that plan with what was left of it.
    int missingReferences = 0;
    QString firstMissingObject;
    // Objects the storage holds that the load left out together with what
    // they hold (TPMXEntityFactory::lostObjectCount: nested too deep, a tree
    // node that did not load with rows under it): how many, and the first.
    // Such a plan is not whole either.
    int lostObjects = 0;
    QString firstLostObject;
    // Rows of the tree and the chart that are not paired with their own
    // (TPMXEntityFactory::unpairedRowCount: a chart row listed in another
    // row's place, a chart that lists more or fewer rows than the tree
    // holds): how many, and the index of the first (-1 when none).
    int unpairedRows = 0;
    int firstUnpairedRow = -1;
    // Neither a missing reference nor a lost object nor an unpaired row: the
    // plan is the whole plan of its storage.
    bool whole() const { return missingReferences == 0 && lostObjects == 0 && unpairedRows == 0; }
};

class TARVENO_EXPORT TPMXDataSource : public QObject, private IPMXDocumentEvents {
    Q_OBJECT

    // The published scalar properties (dates as TDateTime, days since
    // 1899-12-30); the document and its parts are reached in code. Each
    // emits its signal when it takes a new value, not on a set to the value
    // it holds.

    // The earliest start date the Gantt view scrolls to, while
    // UseLeftScrollLimit is on (0.0).
    Q_PROPERTY(TDateTime LeftScrollLimit READ LeftScrollLimit WRITE setLeftScrollLimit NOTIFY leftScrollLimitChanged)
    // The latest, while UseRightScrollLimit is on (0.0).
    Q_PROPERTY(TDateTime RightScrollLimit READ RightScrollLimit WRITE setRightScrollLimit
                   NOTIFY rightScrollLimitChanged)
    // The switches of the two limits (false).
    Q_PROPERTY(bool UseLeftScrollLimit READ UseLeftScrollLimit WRITE setUseLeftScrollLimit
                   NOTIFY useLeftScrollLimitChanged)
    Q_PROPERTY(bool UseRightScrollLimit READ UseRightScrollLimit WRITE setUseRightScrollLimit
                   NOTIFY useRightScrollLimitChanged)
    // A row gets a PERT node with its first summarizable bar (true).
    Q_PROPERTY(bool AutoCreatePertbars READ AutoCreatePertbars WRITE setAutoCreatePertbars
                   NOTIFY autoCreatePertbarsChanged)
    // Bars may be placed in rows that hold a summary bar (false).
    Q_PROPERTY(bool CanCreateBarsOnSummaryRows READ CanCreateBarsOnSummaryRows WRITE setCanCreateBarsOnSummaryRows
                   NOTIFY canCreateBarsOnSummaryRowsChanged)
    // The storage string; setting it loads the plan (see LOADING). Its
    // signal tells a new string, also "" after a fallback to the default
    // plan; loaded() tells every load.
    Q_PROPERTY(QString storage READ storage WRITE setStorage NOTIFY storageChanged)
public:
    // Under this name in the signatures of the signals and properties.
    using TDateTime = tarveno::TDateTime;
    // Resets the localization table to the German texts, then loads the
    // built-in default plan (storage "").
    explicit TPMXDataSource(QObject *AOwner = nullptr);
    ~TPMXDataSource() override;
    TPMXDataSource(const TPMXDataSource &) = delete;
    TPMXDataSource &operator=(const TPMXDataSource &) = delete;

    // ---- storage -----------------------------------------------------------------------
    // The storage string last set ("" after a fallback to the default plan).
    QString storage() const { return storageName; }
    // Loads the plan of `S` (see LOADING at the top).
    void setStorage(const QString &S);
    // What the last setStorage did (see LOAD RESULT at the top).
    const TPMXLoadResult &lastLoad() const { return FLastLoad; }
    // Saves the plan to storage string `name` (see SAVING at the top); true
    // when written; the plan is then unmodified. The storage string, the
    // loaded storage and the factory's table of loaded objects stay as they
    // were.
    bool SaveToMedia(const QString &name);
    // Why the last SaveToMedia answered false, without the target its
    // message names ("" after a save that wrote the plan): for a program
    // that reports a failed save in a line of its own.
    const QString &lastSaveError() const { return FLastSaveError; }

    // ---- unsaved changes (see UNSAVED CHANGES at the top) --------------------------------
    bool isModified() const;
    // true: a change that no undo entry records was made to the plan (the
    // mark stays until the plan is saved or loaded). false: the plan counts
    // as saved as it is now (the history's position becomes the clean one).
    void setModified(bool modified);

    // ---- the plan ----------------------------------------------------------------------
    TPMXGanttDocument *root() const { return FRoot; }
    // None while there is no document.
    TPMXTreeGrid *Tree() const;
    TPMXGanttTable *Table() const;
    TPMXDocumentCalendar *Calendar() const;
    TPMXLegend *Legend() const;
    TPMXUndoRedoStack &UndoRedoStack() { return *FUndoRedoStack; }
    TPMXEntityFactory &entityFactory() { return *factory; }
    // The store that owns the current document's elements (run-time
    // elements of the plan are adopted here).
    TPMXObjectStore &objects() { return *FStore; }
    // The storage the plan was loaded from.
    const IPMXMediaPtr &loadedMedia() const { return media; }

    // ---- change methods (undoable; false when refused, nothing recorded) ----------------
    bool BarAssignTime(TPMXGanttBar *Bar, TDateTime StartTime, TDateTime EndTime);
    bool BarResize(TPMXGanttBar *Bar, int DeltaX, int DeltaY, bool RightSide);
    bool ConnectionDelete(TPMXBarConnection *Connection);
    bool ConnectionAdd(TPMXBarConnection *Connection);
    // The document's repair moves around `fixed`, made once and recorded as
    // one entry (an empty group is recorded too and answers true). False
    // without a document.
    bool ResolveDistanceViolations(TPMXGanttBar *fixed);

    // Bars, row clearing and the PERT chart.

    // The bar with its connections (OnBeforeBarDelete / OnAfterBarDelete,
    // then the connection events).
    bool BarDelete(TPMXGanttBar *Bar);
    // OnBeforeBarMove, OnGanttBarMove (Row is the new row), the connection
    // events, OnAfterBarMove.
    bool BarMove(TPMXGanttBar *Bar, TDateTime StartDate, int Row);
    // OnBeforeBarAdd / OnAfterBarAdd; with AutoCreatePertbars the row's first
    // summarizable bar brings a PERT node.
    bool BarAdd(TPMXGanttBar *Bar, int Row);
    // Deletes every bar of the row (with its connections); a row holding a
    // summary bar is left as it is (true, an empty entry); false for an
    // Index outside the rows.
    bool RowClear(int Index);
    // A new PERT node for row Row at view point (X, Y) (a negative value: at
    // a free place), with a one-period task bar when the row has none.
    bool PertBarAdd(int Row, int X, int Y);
    // The node with its PERT connections and its row's summarizable bars.
    // Takes a TPMXPertBar.
    bool PertBarDelete(TPMXGanttBar *PertBar);
    // A PERT connection, mirrored by a task connection between the rows
    // (with its connection events). Always true.
    bool PertConnectionAdd(TPMXBarConnection *PertConnection);
    bool PertConnectionDelete(TPMXBarConnection *PertConnection);

    // Rows and columns.

    // Tree structure changes (pmxTreeRow.h). Tree row i and chart row i
    // stay paired; OnRowInsert / OnRowDelete fire for each chart row put in
    // or taken out, the bar events for the summary bars that groups gain
    // and lose. DataType is not owned: it must outlive the plan's use.
    bool ColumnDelete(int Index);
    bool ColumnAdd(int Index, class TPMXTreeCellType *DataType);
    bool ColumnAppend(class TPMXTreeCellType *DataType);
    bool BranchDelete(int Index);
    bool RowDelete(int Index);
    bool RowChildInsert(int Index);
    bool RowInsert(int Index, int ParentIndex);
    bool RowsGroup(int StartIndex, int EndIndex);
    bool RowsChangeParent(int StartIndex, int EndIndex, int ParentIndex);
    // Sets Transparent of every milestone bar's picture; no undo entry, no
    // repaint. The plan is marked modified when a picture's flag changed.
    void SetMileStoneTransparency(bool ATransparency);

    // The views told of loads and changes (not owned; each is told once,
    // in the order registered). Registering twice registers once.
    void registerView(IPMXDataSourceView *view);
    void unregisterView(IPMXDataSourceView *view);
    const std::vector<IPMXDataSourceView *> &views() const { return FViews; }

    void SetUpdateMode(bool AUpdateMode) { FUpdateMode = AUpdateMode; }
    bool IsInUpdateMode() const { return FUpdateMode; }

    // ---- published properties ------------------------------------------------------------
    TDateTime LeftScrollLimit() const { return FLeftScrollLimit; }
    void setLeftScrollLimit(TDateTime v);
    TDateTime RightScrollLimit() const { return FRightScrollLimit; }
    void setRightScrollLimit(TDateTime v);
    bool UseLeftScrollLimit() const { return FUseLeftScrollLimit; }
    void setUseLeftScrollLimit(bool v);
    bool UseRightScrollLimit() const { return FUseRightScrollLimit; }
    void setUseRightScrollLimit(bool v);
    bool AutoCreatePertbars() const { return FAutoCreatePertBars; }
    void setAutoCreatePertbars(bool v);
    bool CanCreateBarsOnSummaryRows() const { return FCanCreateBarsOnSummaryRows; }
    void setCanCreateBarsOnSummaryRows(bool v);

    // Straight through to the undo/redo stack's events.
    TPMXOperationEvent OnChange() const { return FUndoRedoStack->OnChange; }
    void setOnChange(TPMXOperationEvent e) { FUndoRedoStack->OnChange = std::move(e); }
    TPMXOperationEvent OnUndo() const { return FUndoRedoStack->OnUndo; }
    void setOnUndo(TPMXOperationEvent e) { FUndoRedoStack->OnUndo = std::move(e); }
    TPMXOperationEvent OnRedo() const { return FUndoRedoStack->OnRedo; }
    void setOnRedo(TPMXOperationEvent e) { FUndoRedoStack->OnRedo = std::move(e); }

    // ---- events (see the operations for when each fires) --------------------------------
    TPMXAfterBarOperationEvent OnAfterBarDelete;
    TPMXAfterBarOperationEvent OnAfterBarAdd;
    TPMXAfterBarOperationEvent OnAfterBarMove;
    TPMXAfterBarOperationEvent OnAfterBarResize;
    TPMXAfterConnectionOperationEvent OnAfterConnectionAdd;
    TPMXAfterConnectionOperationEvent OnAfterConnectionDelete;
    TPMXBarResizeEvent OnBarResize;
    TPMXBeforeBarOperationEvent OnBeforeBarAdd;
    TPMXBeforeBarOperationEvent OnBeforeBarResize;
    TPMXBeforeBarOperationEvent OnBeforeBarMove;
    TPMXBeforeBarOperationEvent OnBeforeBarDelete;
    TPMXBeforeConnectionOperationEvent OnBeforeConnectionAdd;
    TPMXBeforeConnectionOperationEvent OnBeforeConnectionDelete;
    TPMXGanttBarMoveEvent OnGanttBarMove;
    TPMXRowExpandCollapseEvent OnRowCollapse;
    TPMXRowExpandCollapseEvent OnRowExpand;
    TPMXRowOperationEvent OnRowInsert;
    TPMXRowOperationEvent OnRowDelete;
    TPMXTreeColumnResizeOperation onTreeColumnResize;
    // Never fired by the library.
    TPMXTreeColumnMoveOperation onTreeColumnMove;
    TPMXNotifyEvent onTreeCellButtonClicked;
    // When assigned, paints the bar instead of its drawer.
    TPMXCustomDrawBarEvent OnCustomDrawBar;
    TPMXDrawCellEvent OnDrawCell;
    TPMXViewNotifyEvent OnViewChanged;
    // OnViewChanged(Sender) when assigned, then viewChanged(Sender): what a
    // view or a control calls when its visible time range scrolled.
    void notifyViewChanged(QObject *Sender);

    // Whether UndoRedoStack() has something to undo (to redo); see
    // canUndoChanged.
    bool canUndo() const;
    bool canRedo() const;

public Q_SLOTS:
    // The actions an application puts on buttons and menus, as slots
    // (connected, or invoked by name through QMetaObject::invokeMethod).

    // Undoes the latest entry of the undo history (UndoRedoStack().undo());
    // false when there was nothing to undo.
    bool undo();
    // Performs the latest undone entry again; false when there was none.
    bool redo();
    // Appends an empty row at the end of the tree (undoable).
    bool RowAppend();
    // Deletes the selected rows except row 0, last first, as one undo
    // entry (recorded also when nothing was deleted). Nothing when no row
    // is selected.
    void deleteSelected();
    // Empties the plan row by row, last first, to one empty row; each step
    // is its own undo entry and a step that raises is skipped. Nothing
    // without a tree grid. The steps are a row clear and a row delete
    // (TPMXGanttRowClearOperation, TPMXRowDeleteOperation).
    void Clear();
    // Forgets the undo and redo history.
    void clearUndoRedoStack() { FUndoRedoStack->clear(); }

Q_SIGNALS:
    // SIGNALS. Each event above is also a signal, emitted right after the
    // event has fired (assigned or not), with its arguments; a var flag
    // carries the value the event left (Cancel true, Allowed false: the
    // change was refused). A signal cannot refuse: the events still decide.
    // Emitted on the user-interface thread, connected directly (the
    // arguments are the plan's elements, valid during the call).
    // Not signals: the painting hooks OnCustomDrawBar and OnDrawCell, which
    // paint, and onTreeColumnMove, which never fires.
    void barAboutToBeAdded(TPMXGanttBar *Bar, bool Cancel);        // OnBeforeBarAdd
    void barAdded(TPMXGanttBar *Bar);                              // OnAfterBarAdd
    void barAboutToBeDeleted(TPMXGanttBar *Bar, bool Cancel);      // OnBeforeBarDelete
    void barDeleted(TPMXGanttBar *Bar);                            // OnAfterBarDelete
    void barAboutToBeMoved(TPMXGanttBar *Bar, bool Cancel);        // OnBeforeBarMove
    void barMoving(TPMXGanttBar *Bar, int NewRow, TDateTime NewStartDate, bool Allowed); // OnGanttBarMove
    void barMoved(TPMXGanttBar *Bar);                              // OnAfterBarMove
    void barAboutToBeResized(TPMXGanttBar *Bar, bool Cancel);      // OnBeforeBarResize
    void barResizing(TPMXGanttBar *Bar, double changeX, int changeY, bool Right, bool Allowed); // OnBarResize
    void barResized(TPMXGanttBar *Bar);                            // OnAfterBarResize
    void connectionAboutToBeAdded(TPMXBarConnection *Connection, bool Cancel);   // OnBeforeConnectionAdd
    void connectionAdded(TPMXBarConnection *Connection);                         // OnAfterConnectionAdd
    void connectionAboutToBeDeleted(TPMXBarConnection *Connection, bool Cancel); // OnBeforeConnectionDelete
    void connectionDeleted(TPMXBarConnection *Connection);                       // OnAfterConnectionDelete
    void rowInserted(TPMXGanttRow *Row);                           // OnRowInsert
    void rowDeleted(TPMXGanttRow *Row);                            // OnRowDelete
    void rowAboutToCollapse(TPMXSummaryBar *SummaryBar);           // OnRowCollapse
    void rowAboutToExpand(TPMXSummaryBar *SummaryBar);             // OnRowExpand
    void treeColumnResized(TPMXTreeHeaderCell *column, int width); // onTreeColumnResize
    void cellButtonClicked(TPMXGanttObject *Sender);               // onTreeCellButtonClicked
    void viewChanged(QObject *Sender);                             // OnViewChanged
    // The undo/redo stack's OnChange, OnUndo (before the entry is undone)
    // and OnRedo (before it is performed again).
    void changed(TPMXOperation *Operation);
    void aboutToUndo(TPMXOperation *Operation);
    void aboutToRedo(TPMXOperation *Operation);
    // After every setStorage, once the views were told (lastLoad says what
    // was loaded); the undo history is empty then.
    void loaded();
    // canUndo() / canRedo() became `can`: after a change, an undo or redo,
    // a load or a clear of the history (an Undo button's enabled state).
    void canUndoChanged(bool can);
    void canRedoChanged(bool can);
    // isModified() became `modified`: after a change, an undo or redo, a
    // change without an undo entry, a save or a load.
    void modifiedChanged(bool modified);
    // The published properties took a new value.
    void leftScrollLimitChanged(TDateTime limit);
    void rightScrollLimitChanged(TDateTime limit);
    void useLeftScrollLimitChanged(bool use);
    void useRightScrollLimitChanged(bool use);
    void autoCreatePertbarsChanged(bool create);
    void canCreateBarsOnSummaryRowsChanged(bool can);
    void storageChanged(const QString &storage);

private:
    // ---- IPMXDocumentEvents: each calls the event above when assigned ----------------
    void beforeBarAdd(TPMXGanttBar *Bar, bool &Cancel) override;
    void afterBarAdd(TPMXGanttBar *Bar) override;
    void beforeBarDelete(TPMXGanttBar *Bar, bool &Cancel) override;
    void afterBarDelete(TPMXGanttBar *Bar) override;
    void beforeBarMove(TPMXGanttBar *Bar, bool &Cancel) override;
    void ganttBarMove(TPMXGanttBar *Bar, int NewRow, TDateTime NewStartDate, bool &Allowed) override;
    void afterBarMove(TPMXGanttBar *Bar) override;
    void beforeBarResize(TPMXGanttBar *Bar, bool &Cancel) override;
    void barResize(TPMXGanttBar *Bar, double changeX, int changeY, bool Right, bool &Allowed) override;
    void afterBarResize(TPMXGanttBar *Bar) override;
    void beforeConnectionAdd(TPMXBarConnection *Connection, bool &Cancel) override;
    void afterConnectionAdd(TPMXBarConnection *Connection) override;
    void beforeConnectionDelete(TPMXBarConnection *Connection, bool &Cancel) override;
    void afterConnectionDelete(TPMXBarConnection *Connection) override;
    void rowInsert(TPMXGanttRow *Row) override;
    void rowDelete(TPMXGanttRow *Row) override;
    void rowCollapse(TPMXSummaryBar *SummaryBar) override;
    void rowExpand(TPMXSummaryBar *SummaryBar) override;
    void treeColumnResize(TPMXTreeHeaderCell *Column, int Width) override;
    void treeCellButtonClicked(TPMXGanttObject *Sender) override;
    bool customDrawBar(TPMXGanttBar *Bar, tarveno::TCanvas *Canvas, tarveno::TRect &Rect) override;
    bool drawCell(int Row, int Col, const tarveno::TRect &Rect, TPMXTreeCell *Cell, TPMXVisualContext &vc,
                  bool &UserDraw) override;
    bool canCreateBarsOnSummaryRows() override { return FCanCreateBarsOnSummaryRows; }
    bool autoCreatePertBars() override { return FAutoCreatePertBars; }
    bool inUpdateMode() override { return FUpdateMode; }

    // Loads "root" from `media`; true when a document was loaded.
    bool buildDocument();
    // Loads the plan of S into the data source; false with result.error
    // when no document was loaded.
    bool loadStorage(const QString &S, TPMXLoadResult &result);
    void clearDocument() {}
    void repaintViews();
    void viewsChanged();
    void viewsAboutToChange();
    bool saveFailed(const QString &name, const QString &reason);
    // Emits canUndoChanged / canRedoChanged where the history changed them.
    void historyChanged();

    bool FAutoCreatePertBars = true;
    bool FUpdateMode = false;
    std::unique_ptr<TPMXObjectStore> FStore;
    std::unique_ptr<TPMXObjectStore> FRetiredStore;
    TPMXLoadResult FLastLoad;
    QString FLastSaveError;
    std::unique_ptr<TPMXUndoRedoStack> FUndoRedoStack;
    TPMXGanttDocument *FRoot = nullptr;
    IPMXMediaPtr media;
    QString storageName;
    std::unique_ptr<TPMXEntityFactory> factory;
    TDateTime FLeftScrollLimit = 0.0;
    TDateTime FRightScrollLimit = 0.0;
    bool FUseLeftScrollLimit = false;
    bool FUseRightScrollLimit = false;
    bool FCanCreateBarsOnSummaryRows = false;
    std::vector<IPMXDataSourceView *> FViews;
    bool FCouldUndo = false;
    bool FCouldRedo = false;
    // A change without an undo entry since the last load or save.
    bool FModified = false;
    // What modifiedChanged last told.
    bool FWasModified = false;
};

namespace pmxDataSource {
// Puts TPMXDataSource on the palette page "Tarveno" (ComponentPalette.h);
// the maker answers a data source owned by the given window.
TARVENO_EXPORT void Register();
} // namespace pmxDataSource
