/*
 * Keeps one plan together with the storage it was read from, and is the point through which a
 * program loads, edits, saves and watches it. A load runs from setStorage through loadStorage to
 * buildDocument, which swaps in a new object store and wires the document to this object. The
 * change methods wrap an edit in an operation for the undo/redo stack, whose callbacks drive the
 * registered views, the undo, redo and modified flags and the signals. The plan reports its own
 * events back here, where they go to an optional handler and, apart from the drawing hooks, on to
 * a signal. FRoot points into the current store, so operations, root and stores have to be let go
 * in that order.
 */
#include "pmxDataSource.h"

#include "ComponentPalette.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "IniFile.h"
#include "pmxBarConnection.h"
#include "pmxBarOperations.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLocalization.h"
#include "pmxMilestoneBar.h"
#include "pmxPlanKinds.h"
#include "pmxTableOperations.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeOperations.h"
#include "pmxTreeRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <exception>
#include <utility>

using namespace tarveno;

IPMXDataSourceView::~IPMXDataSourceView() = default;

namespace {

#ifdef __GLIBC__
// The plan memory (small blocks) above which closing a plan hands the
// general heap's freed pages back to the system: some thousand rows.
constexpr std::size_t kTrimAfterBytes = std::size_t(16) << 20;
#endif

// The library's own Exception carries its text as a QString; for other exceptions what() is read
// in the local 8-bit encoding.
QString errorText(const std::exception &e)
{
    if (auto *pe = dynamic_cast<const Exception *>(&e))
        return pe->Message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// The stack's callbacks are set before the first load, because setStorage already works through
// the stack and the views. They capture this, which is why the destructor takes them off again.
// Signals sent while the constructor runs reach nobody, as nothing can be connected yet.
TPMXDataSource::TPMXDataSource(QObject *AOwner)
    : QObject(AOwner),
      FStore(std::make_unique<TPMXObjectStore>()),
      FUndoRedoStack(std::make_unique<TPMXUndoRedoStack>()),
      factory(std::make_unique<TPMXEntityFactory>(pmxPlanKinds()))
{
    // Views hear of a change before the flag signals go out, so a slot on canUndoChanged or
    // modifiedChanged finds them up to date.
    FUndoRedoStack->AfterChange = [this] {
        viewsChanged();
        historyChanged();
    };
    FUndoRedoStack->AfterEvent = [this](TPMXStackEvent event, TPMXOperation *op) {
        switch (event) {
        case TPMXStackEvent::Change: Q_EMIT changed(op); break;
        case TPMXStackEvent::Undo: Q_EMIT aboutToUndo(op); break;
        case TPMXStackEvent::Redo: Q_EMIT aboutToRedo(op); break;
        }
    };
    // Discarding recorded operations leaves the plan as it is, so only the flags are looked at
    // again and the views are not told.
    FUndoRedoStack->AfterDiscard = [this] { historyChanged(); };
    FUndoRedoStack->BeforeChange = [this] { viewsAboutToChange(); };
    CreateDefaultRessources_GER();
    // Loads the same default plan that setStorage falls back to when a named storage fails.
    setStorage(QString());
}

TPMXDataSource::~TPMXDataSource()
{
    // The views let go while the plan still stands.
    const std::vector<IPMXDataSourceView *> views = std::move(FViews);
    // The loop below walks the local list, so a view that unregisters itself while it is told only
    // searches an empty FViews.
    FViews.clear();
    for (IPMXDataSourceView *v : views)
        v->dataSourceDestroyed(this);
    // The callbacks are cut before the stack is destroyed, so its teardown cannot reach views or
    // send signals from a half-destroyed object.
    FUndoRedoStack->AfterChange = nullptr;
    FUndoRedoStack->AfterEvent = nullptr;
    FUndoRedoStack->AfterDiscard = nullptr;
    FUndoRedoStack->BeforeChange = nullptr;
    // Recorded operations name elements of the stores: they go first.
    FUndoRedoStack.reset();
    FRoot = nullptr;
    // The plans' small blocks go back with their stores' pools; their
    // strings and arrays go to the general heap, which keeps freed pages.
#ifdef __GLIBC__
    std::size_t planBytes = 0;
    // The sizes must be read while the stores still exist. Both count together: 10 MiB in the
    // current store and 7 MiB in the retired one make 17 MiB, which passes the 16 MiB threshold.
    for (const TPMXObjectStore *s : {FStore.get(), FRetiredStore.get()})
        if (s)
            planBytes += s->pool().heldBytes();
#endif
    factory.reset();
    FStore.reset();
    FRetiredStore.reset();
#ifdef __GLIBC__
    // Worth a walk of the heap only after a large plan.
    if (planBytes >= kTrimAfterBytes)
        malloc_trim(0);
#endif
}

// ---------------------------------------------------------------------------
// Storage

void TPMXDataSource::setStorage(const QString &S)
{
    // An open editor closes while its cell is still there.
    viewsAboutToChange();
    // loadStorage overwrites storageName even when it fails, so the old name is kept for the
    // comparison at the end. Going from a loaded a.ini to a missing b.ini, the name becomes b.ini
    // and then, through the fallback, empty: storageChanged reports the empty name, not b.ini.
    const QString before = storageName;
    TPMXLoadResult result;
    result.storage = S;
    // The fallback fills a result of its own that is dropped, so FLastLoad keeps the error and
    // counts of the storage that was asked for. The test for an empty name keeps a failing default
    // load from being tried a second time.
    if (!loadStorage(S, result) && !S.isEmpty()) {
        result.loaded = false;
        TPMXLoadResult fallback;
        loadStorage(QString(), fallback);
    }
    FLastLoad = std::move(result);
    // The plan is the one of its storage (or the default plan).
    FModified = false;
    FUndoRedoStack->setClean();
    // Comes after both halves of the modified state are reset, so that modifiedChanged(false) goes
    // out if the former plan had changes.
    historyChanged();
    repaintViews();
    // Both signals follow repaintViews, so slots run when the views have already been handed the
    // new plan.
    if (storageName != before)
        Q_EMIT storageChanged(storageName);
    Q_EMIT loaded();
}

void TPMXDataSource::setLeftScrollLimit(TDateTime v)
{
    // std::exchange stores the new value and returns the old one, so the signal is sent only on a
    // real change and a slot that reads the property sees the new value. The setters below work
    // the same way; none of them is recorded for undo or marks the plan as modified.
    if (std::exchange(FLeftScrollLimit, v) != v)
        Q_EMIT leftScrollLimitChanged(v);
}

void TPMXDataSource::setRightScrollLimit(TDateTime v)
{
    if (std::exchange(FRightScrollLimit, v) != v)
        Q_EMIT rightScrollLimitChanged(v);
}

void TPMXDataSource::setUseLeftScrollLimit(bool v)
{
    if (std::exchange(FUseLeftScrollLimit, v) != v)
        Q_EMIT useLeftScrollLimitChanged(v);
}

void TPMXDataSource::setUseRightScrollLimit(bool v)
{
    if (std::exchange(FUseRightScrollLimit, v) != v)
        Q_EMIT useRightScrollLimitChanged(v);
}

void TPMXDataSource::setAutoCreatePertbars(bool v)
{
    if (std::exchange(FAutoCreatePertBars, v) != v)
        Q_EMIT autoCreatePertbarsChanged(v);
}

void TPMXDataSource::setCanCreateBarsOnSummaryRows(bool v)
{
    if (std::exchange(FCanCreateBarsOnSummaryRows, v) != v)
        Q_EMIT canCreateBarsOnSummaryRowsChanged(v);
}

bool TPMXDataSource::undo() { return FUndoRedoStack->undo(); }
bool TPMXDataSource::redo() { return FUndoRedoStack->redo(); }

// Returns whether a plan was built from S, and fills the result in either case. It does not fall
// back by itself; that is left to setStorage.
bool TPMXDataSource::loadStorage(const QString &S, TPMXLoadResult &result)
{
    storageName = S;
    bool loaded = false;
    try {
        // First, so that what the result reads of the factory is this load's.
        factory->Flush();
        media = TPMXMediaFactory::CreateMedia(S);
        // Null for a storage that is not an INI file; such a storage skips the read-error and
        // file-exists checks below.
        auto *ini = dynamic_cast<TPMXINIFIle *>(media.get());
        const QString path = TPMXMediaFactory::GetPath(S);
        if (ini && !ini->loadError().isEmpty()) {
            // Not a plan file at all (a FIFO, a device, unreadable): the
            // loader would only report a missing root.
            result.error = QStringLiteral("The plan \"%1\" cannot be read: %2").arg(path, ini->loadError());
            ShowMessage(result.error);
        } else {
            // Read before the load frees the storage's content.
            const QString rootType = media->readStr(QStringLiteral("root"), QStringLiteral("typeID"), QString());
            loaded = buildDocument();
            // The first cause that fits is reported, so the order counts: a file that does not
            // exist has no typeID either and must be tested before the missing root. An existing
            // file whose root names the type "Foo" gets as far as the last message, which quotes
            // "Foo".
            if (!loaded) {
                if (!TPMXMediaFactory::NamesKnownKind(S))
                    result.error = QStringLiteral("The storage \"%1\" names no kind of storage this library has "
                                                  "(file://<path>.ini or default://)").arg(S);
                else if (ini && !QFileInfo::exists(path))
                    result.error = QStringLiteral("The plan \"%1\" does not exist").arg(path);
                else if (rootType.isEmpty()) // an empty file, say
                    result.error = QStringLiteral("The plan \"%1\" has no root: no [root] section with a typeID")
                                       .arg(ini ? path : S);
                else
                    result.error = QStringLiteral("The plan \"%1\" has no loadable root: [root] typeID \"%2\"")
                                       .arg(ini ? path : S, rootType);
            }
        }
        // buildDocument clears the stack only when it succeeds; this call also covers an
        // unreadable file and a root that could not be loaded.
        FUndoRedoStack->clear();
    } catch (const std::exception &e) {
        ShowMessage(errorText(e));
        result.error = errorText(e);
        // The stored error names the place as "location: message", while the message shown above
        // carries the text alone.
        if (media && !media->location().isEmpty())
            result.error = media->location() + QStringLiteral(": ") + result.error;
        // An exception from clearing the stack comes after loaded was set to true, so it is taken
        // back here.
        loaded = false;
    }
    if (media) {
        // Warnings are gathered after a failed load as well, since they may tell why it failed.
        result.warnings += media->warnings();
        result.warningCount += media->warningCount();
    }
    // Copied out now because the next load begins with Flush, and after a failure that next load
    // is the fallback, which follows at once.
    result.missingReferences = factory->missingReferenceCount();
    result.firstMissingObject = factory->firstMissingObject();
    result.lostObjects = factory->lostObjectCount();
    result.firstLostObject = factory->firstLostObject();
    result.unpairedRows = factory->unpairedRowCount();
    result.firstUnpairedRow = factory->firstUnpairedRow();
    return loaded;
}

// Reads the root object from the storage and makes it the current plan. FRoot and the stores are
// left alone until the root has proved to be a document, so a return of false leaves the former
// plan standing.
bool TPMXDataSource::buildDocument()
{
    if (!media)
        return false;
    factory->reserve(media->objectCountHint());
    TPMXGanttObject *obj = factory->loadObject(QStringLiteral("root"), *media, nullptr);
    // The storage stays held until the next load, but its parsed content is
    // not needed once the plan is built; for a large plan it is the bigger
    // part of the memory.
    if (auto *ini = dynamic_cast<TPMXINIFIle *>(media.get())) {
        ini->ini().Discard();
#ifdef __GLIBC__
        // Hand the freed pages back to the system, or the process stays as
        // large as it was while the file and the plan were both in memory.
        malloc_trim(0);
#endif
    }
    // Null both when nothing was loaded and when the root is an object of another type, so one
    // test covers both.
    auto *doc = dynamic_cast<TPMXGanttDocument *>(obj);
    if (!doc)
        return false;
    // The document is wired up before it becomes FRoot. setEvents is what brings the plan's events
    // to beforeBarAdd and the other event methods further down.
    doc->setDataSource(this);
    doc->setEvents(this);
    doc->setUndoRedoStack(FUndoRedoStack.get());
    // The operations that name the old plan go before its elements do.
    FUndoRedoStack->clear();
    // The plan replaced two loads ago is named by nothing any more.
    FRetiredStore = std::move(FStore);
    // The plan just replaced stays alive in FRetiredStore until the next successful load. After
    // loading A, B and C in turn, C is current, B is retired, and A was freed when B moved over.
    FStore = factory->releaseObjects();
    // Has to be set before the loop below, because Tree() goes through FRoot.
    FRoot = doc;
    // What the automatic cells show of the plan as it was read: a save
    // writes their stored texts again while they show the same.
    if (TPMXTreeGrid *tree = Tree())
        for (int r = 0; r < tree->rowsCount(); ++r)
            if (TPMXTreeRow *row = tree->getRow(r))
                for (int c = 0; c < row->cellsCount(); ++c)
                    if (TPMXTreeCell *cell = row->getCell(c))
                        cell->noteLoaded();
    return true;
}

// The data source does not own its views. Null and a view already listed are ignored, so a view is
// told once per change however often it registers.
void TPMXDataSource::registerView(IPMXDataSourceView *view)
{
    if (view && std::find(FViews.begin(), FViews.end(), view) == FViews.end())
        FViews.push_back(view);
}

// Does nothing for a view that is not listed. It may be called in the middle of a notification,
// because the notifying loops walk a copy and look each view up again before telling it.
void TPMXDataSource::unregisterView(IPMXDataSourceView *view)
{
    FViews.erase(std::remove(FViews.begin(), FViews.end(), view), FViews.end());
}

void TPMXDataSource::repaintViews()
{
    // A view may leave (or join) while it is told: walk a copy, and tell
    // only those still registered.
    const std::vector<IPMXDataSourceView *> views = FViews;
    for (IPMXDataSourceView *v : views)
        if (std::find(FViews.begin(), FViews.end(), v) != FViews.end())
            v->dataSourceLoaded(this);
    // If the parent is a widget, its direct children that are not views are repainted too, since
    // dataSourceLoaded does not reach them. Grandchildren are left out.
    auto *window = qobject_cast<QWidget *>(parent());
    if (!window)
        return;
    const QList<QWidget *> children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        if (!dynamic_cast<IPMXDataSourceView *>(w))
            w->update();
}

bool TPMXDataSource::canUndo() const { return FUndoRedoStack->UndoOperationCount() > 0; }
bool TPMXDataSource::canRedo() const { return FUndoRedoStack->RedoOperationCount() > 0; }

// Compares the present state with what was last reported and sends a signal only for a difference,
// so it may be called after any step. The first edit of a freshly loaded plan sends
// canUndoChanged(true) and modifiedChanged(true); a second edit sends neither.
void TPMXDataSource::historyChanged()
{
    const bool undo = canUndo(), redo = canRedo();
    if (undo != FCouldUndo) {
        // Stored before the signal is sent: a slot that edits the plan comes back into this method
        // and must not find the old state, or the same change would be reported twice.
        FCouldUndo = undo;
        Q_EMIT canUndoChanged(undo);
    }
    if (redo != FCouldRedo) {
        FCouldRedo = redo;
        Q_EMIT canRedoChanged(redo);
    }
    // Read only after the signals above, so it includes whatever their slots did to the plan.
    const bool modified = isModified();
    if (modified != FWasModified) {
        FWasModified = modified;
        Q_EMIT modifiedChanged(modified);
    }
}

// Two sources count: FModified for changes that no undo entry records, such as the milestone
// transparency, and the stack's clean mark for recorded ones. Undoing everything therefore does
// not clear a state set through FModified.
bool TPMXDataSource::isModified() const
{
    return FModified || !FUndoRedoStack->isClean();
}

// Passing true sets only the flag and leaves the stack's clean mark where it is. Passing false
// resets both, as after a save.
void TPMXDataSource::setModified(bool modified)
{
    FModified = modified;
    if (!modified)
        FUndoRedoStack->setClean();
    historyChanged();
}

// The handler is called before the signal is sent, an order the event methods below keep as well.
void TPMXDataSource::notifyViewChanged(QObject *Sender)
{
    if (OnViewChanged)
        OnViewChanged(Sender);
    Q_EMIT viewChanged(Sender);
}

void TPMXDataSource::viewsChanged()
{
    const std::vector<IPMXDataSourceView *> views = FViews;
    for (IPMXDataSourceView *v : views)
        if (std::find(FViews.begin(), FViews.end(), v) != FViews.end())
            v->dataSourceChanged(this);
}

// Gives views the chance to finish with the old state, such as closing an open editor, while its
// elements still exist. Code that changes the plan without the stack's doOperation has to call
// this itself, as setStorage and deleteSelected do.
void TPMXDataSource::viewsAboutToChange()
{
    const std::vector<IPMXDataSourceView *> views = FViews;
    for (IPMXDataSourceView *v : views)
        if (std::find(FViews.begin(), FViews.end(), v) != FViews.end())
            v->dataSourceAboutToChange(this);
}

// Returns false in every case, so that a caller can report and leave in one statement.
// FLastSaveError keeps the bare reason; the name appears only in the message shown.
bool TPMXDataSource::saveFailed(const QString &name, const QString &reason)
{
    FLastSaveError = reason;
    ShowMessage(QStringLiteral("The plan could not be saved to \"%1\": %2").arg(name, reason));
    return false;
}

bool TPMXDataSource::SaveToMedia(const QString &name)
{
    // Emptied first, so that after a successful save no reason from an earlier attempt remains.
    FLastSaveError.clear();
    // Only the INI row of the protocol table keeps what is written; any other
    // storage would take the plan and drop it silently.
    const int row = TPMXMediaFactory::ProtocolRow(name);
    const TPMXMediaProtocolEntry &entry = PMXMediaProtocols[row];
    if (QLatin1String(entry.Protocol) != QLatin1String("file") ||
        QLatin1String(entry.MediaType) != QLatin1String("ini"))
        return saveFailed(name, QStringLiteral("this storage does not keep plans (use file://<path>.ini)"));
    if (TPMXMediaFactory::GetPath(name).isEmpty())
        return saveFailed(name, QStringLiteral("no file name"));
    // Made absolute once, so the checks, the write and the error text all mean the same file. With
    // /work as the current folder, plans/a.ini becomes /work/plans/a.ini.
    const QString target = QFileInfo(TPMXMediaFactory::GetPath(name)).absoluteFilePath();
    if (!FRoot)
        return saveFailed(name, QStringLiteral("no plan is loaded"));
    if (QFileInfo(target).isDir())
        return saveFailed(name, QStringLiteral("the name is a folder"));

    // The content streams to a scratch file and is written in one step
    // (TAtomicFile, through the storage's flush): an error half way leaves
    // the previous file alone.
    // The plan is saved as its refreshes leave it.
    if (TPMXGanttTable *t = Table())
        t->settleCriticalPath();
    // The catch blocks only note the error. Reporting waits until the storage has been discarded
    // and its warnings shown, which has to happen on success and failure alike.
    QString error;
    auto out = std::make_shared<TPMXINIFIle>(target, false);
    try {
        out->beginSave();
        factory->saveObject(QStringLiteral("root"), *out, FRoot);
        out->flush();
    } catch (const std::exception &e) {
        error = errorText(e);
    } catch (...) {
        error = QStringLiteral("an unexpected error while writing \"%1\"").arg(target);
    }
    // Neither a failed save nor the storage's destructor writes again.
    out->discard();
    // Warnings are shown but do not make the save fail; only an error does that.
    if (!out->warnings().isEmpty()) {
        QString text = out->warnings().first();
        // Only the first warning is shown in full. With a warningCount of 3 the text ends in "and
        // 2 more problems".
        if (out->warningCount() > 1)
            text += QStringLiteral(" (and %1 more problems, see the log)").arg(out->warningCount() - 1);
        ShowMessage(text);
    }
    if (!error.isEmpty())
        return saveFailed(name, error);
    // What is shown is what was saved.
    setModified(false);
    return true;
}

// ---------------------------------------------------------------------------
// Plan parts

TPMXTreeGrid *TPMXDataSource::Tree() const
{
    // Null while no plan is loaded; the three getters below do the same, so callers have to test
    // the result.
    return FRoot ? FRoot->tree() : nullptr;
}

TPMXGanttTable *TPMXDataSource::Table() const
{
    return FRoot ? FRoot->table() : nullptr;
}

TPMXDocumentCalendar *TPMXDataSource::Calendar() const
{
    return FRoot ? FRoot->calendar() : nullptr;
}

TPMXLegend *TPMXDataSource::Legend() const
{
    return FRoot ? FRoot->legend() : nullptr;
}

// ---------------------------------------------------------------------------
// Change methods

bool TPMXDataSource::BarAssignTime(TPMXGanttBar *Bar, TDateTime StartTime, TDateTime EndTime)
{
    // The pattern of the change methods that follow: an operation is built on the current root and
    // handed over to the stack, which carries it out and records it. The returned value is the
    // stack's answer, and the views learn of the edit through the callbacks set in the
    // constructor.
    return FUndoRedoStack->doOperation(std::make_unique<TPMXBarAssignTimeOperation>(FRoot, Bar, StartTime, EndTime));
}

bool TPMXDataSource::BarResize(TPMXGanttBar *Bar, int DeltaX, int DeltaY, bool RightSide)
{
    return FUndoRedoStack->doOperation(
        std::make_unique<TPMXBarResizeOperation>(FRoot, Bar, double(DeltaX), DeltaY, RightSide));
}

bool TPMXDataSource::ConnectionDelete(TPMXBarConnection *Connection)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXConnectionDeleteOperation>(FRoot, Connection));
}

bool TPMXDataSource::ConnectionAdd(TPMXBarConnection *Connection)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXConnectionAddOperation>(FRoot, Connection));
}

bool TPMXDataSource::ResolveDistanceViolations(TPMXGanttBar *fixed)
{
    // Tested here because the repair works on the plan directly, before any operation reaches the
    // stack.
    if (!FRoot)
        return false;
    std::unique_ptr<TPMXMultipleOperations> group = pmxops::resolveDistanceViolations(FRoot, fixed);
    // Without a group from the repair an empty one takes its place, so the stack is never handed a
    // null operation here.
    if (!group)
        group = std::make_unique<TPMXMultipleOperations>(FRoot);
    // The repair made its moves already: recorded as they were made (done
    // again, each move would note the list it left as the one to give back).
    return FUndoRedoStack->addOperation(std::move(group));
}

// Bars, row clearing and the PERT chart
bool TPMXDataSource::BarDelete(TPMXGanttBar *Bar)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXBarDeleteOperation>(FRoot, Bar));
}

bool TPMXDataSource::BarMove(TPMXGanttBar *Bar, TDateTime StartDate, int Row)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXBarMoveOperation>(FRoot, Bar, StartDate, Row));
}

bool TPMXDataSource::BarAdd(TPMXGanttBar *Bar, int Row)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXBarInsertOperation>(FRoot, Bar, Row));
}

bool TPMXDataSource::RowClear(int Index)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXGanttRowClearOperation>(FRoot, Index));
}

bool TPMXDataSource::PertBarAdd(int Row, int X, int Y)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXPertBarInsertOperation>(FRoot, Row, X, Y));
}

bool TPMXDataSource::PertBarDelete(TPMXGanttBar *PertBar)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXPertBarDeleteOperation>(FRoot, PertBar));
}

bool TPMXDataSource::PertConnectionAdd(TPMXBarConnection *PertConnection)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXPertConnectionAddOperation>(FRoot, PertConnection));
}

bool TPMXDataSource::PertConnectionDelete(TPMXBarConnection *PertConnection)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXPertConnectionDeleteOperation>(FRoot, PertConnection));
}

// Rows and columns

bool TPMXDataSource::ColumnDelete(int Index)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXColumnDeleteOperation>(FRoot, Index));
}

bool TPMXDataSource::ColumnAdd(int Index, TPMXTreeCellType *DataType)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXColumnInsertOperation>(FRoot, Index, DataType));
}

bool TPMXDataSource::ColumnAppend(TPMXTreeCellType *DataType)
{
    TPMXTreeGrid *tree = Tree();
    // The number of header cells is also the index just behind the last column: with three columns
    // the new one goes to index 3. Without a tree or header the index is 0, and the operation is
    // still attempted.
    const int count = (tree && tree->header()) ? tree->header()->countCells() : 0;
    return ColumnAdd(count, DataType);
}

bool TPMXDataSource::RowAppend()
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXRowAppendOperation>(FRoot));
}

bool TPMXDataSource::BranchDelete(int Index)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXBranchDeleteOperation>(FRoot, Index));
}

bool TPMXDataSource::RowDelete(int Index)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXRowDeleteOperation>(FRoot, Index));
}

bool TPMXDataSource::RowChildInsert(int Index)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXRowChildInsertOperation>(FRoot, Index));
}

bool TPMXDataSource::RowInsert(int Index, int ParentIndex)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXRowInsertOperation>(FRoot, Index, ParentIndex));
}

bool TPMXDataSource::RowsGroup(int StartIndex, int EndIndex)
{
    return FUndoRedoStack->doOperation(std::make_unique<TPMXRowsGroupOperation>(FRoot, StartIndex, EndIndex));
}

bool TPMXDataSource::RowsChangeParent(int StartIndex, int EndIndex, int ParentIndex)
{
    return FUndoRedoStack->doOperation(
        std::make_unique<TPMXRowsChangeParentOperation>(FRoot, StartIndex, EndIndex, ParentIndex));
}

// Deletes the selected rows as one group, so that they form a single entry on the undo stack.
void TPMXDataSource::deleteSelected()
{
    TPMXTreeGrid *tree = Tree();
    // Leaves before the views are told and before a group exists, so a call without a selection
    // has no effect at all.
    if (!tree || tree->getSelectedRowsCount() == 0)
        return;
    // The rows go one by one outside the stack's doOperation: the views
    // hear of it first as of any change.
    viewsAboutToChange();
    // Done before any row goes, because the focus may lie in one of the rows to be deleted.
    tree->unFocus();
    auto group = std::make_unique<TPMXMultipleOperations>(FRoot);
    // Last first, so the indexes still to come stay valid; row 0 stays.
    for (int i = tree->rowsCount() - 1; i >= 1; --i) {
        // With rows 2 and 4 selected, 4 goes first and 2 keeps its index. Going upwards, deleting
        // 2 would move the other one to index 3.
        TPMXTreeRow *row = tree->getRow(i);
        if (!row || !row->selected())
            continue;
        auto op = std::make_unique<TPMXRowDeleteOperation>(FRoot, i);
        // Only a deletion that happened may be taken back by the entry.
        if (op->perform())
            group->addOperation(std::move(op));
    }
    // addOperation records without performing; the rows are gone already, and doOperation would
    // delete a second time.
    FUndoRedoStack->addOperation(std::move(group));
}

// Empties the plan from the last row to the first, leaving row 0 in place with its bars cleared.
// Unlike deleteSelected it sends each step to the stack as an operation of its own.
void TPMXDataSource::Clear()
{
    TPMXTreeGrid *tree = Tree();
    if (!tree)
        return;
    if (TPMXGanttTable *table = Table())
        table->SetScrolledLines(0);
    // Takes a function that makes the operation instead of the finished operation, so that an
    // exception from its constructor is caught here as well.
    auto step = [this](auto makeOperation) {
        try {
            FUndoRedoStack->doOperation(makeOperation());
        } catch (const std::exception &) {
            // A step that fails is left out; the next row is taken.
        }
    };
    for (int index = tree->rowsCount() - 1; index >= 0; --index) {
        // The count is read anew on each pass, because a failed deletion leaves its row behind.
        // Three rows with no failure give: clear and delete 2, clear and delete 1, then only clear
        // 0. Had one deletion failed, row 0 would not be the only one left and would be deleted
        // too.
        if (tree->rowsCount() == 1) {
            step([&] { return std::make_unique<TPMXGanttRowClearOperation>(FRoot, 0); });
        } else {
            step([&] { return std::make_unique<TPMXGanttRowClearOperation>(FRoot, index); });
            step([&] { return std::make_unique<TPMXRowDeleteOperation>(FRoot, index); });
        }
    }
}

void TPMXDataSource::SetMileStoneTransparency(bool ATransparency)
{
    TPMXTreeGrid *tree = Tree();
    TPMXGanttTable *table = Table();
    if (!tree || !table)
        return;
    // Tree and table each keep their own rows; the smaller count keeps the index within the table
    // if the two differ.
    const int rows = std::min(tree->rowsCount(), table->countRows());
    bool changed = false;
    for (int i = 0; i < rows; ++i) {
        TPMXGanttRow *row = table->getRow(i);
        if (!row)
            continue;
        for (int b = 0; b < row->GetBarCount(); ++b) {
            auto *milestone = dynamic_cast<TPMXMilestoneBar *>(row->GetBarInRow(b));
            TGraphic *picture = milestone ? milestone->picture() : nullptr;
            // Pictures that already have the wanted setting are passed over, so repeating the call
            // does not mark the plan as modified.
            if (picture && picture->Transparent() != ATransparency) {
                picture->SetTransparent(ATransparency);
                changed = true;
            }
        }
    }
    // The flag is saved with each milestone, and no undo entry records it.
    if (changed)
        setModified(true);
}

// ---------------------------------------------------------------------------
// The plan's events

void TPMXDataSource::beforeBarAdd(TPMXGanttBar *Bar, bool &Cancel)
{
    // Handler and signal share one Cancel by reference: a slot sees what the handler decided and
    // may overrule it, and the signal is sent even if the handler has cancelled. Slots must be
    // connected directly, since a queued connection cannot carry the reference back. This holds
    // for the other events with a Cancel or Allowed flag too.
    if (OnBeforeBarAdd)
        OnBeforeBarAdd(Bar, Cancel);
    Q_EMIT barAboutToBeAdded(Bar, Cancel);
}

void TPMXDataSource::afterBarAdd(TPMXGanttBar *Bar)
{
    if (OnAfterBarAdd)
        OnAfterBarAdd(Bar);
    Q_EMIT barAdded(Bar);
}

void TPMXDataSource::beforeBarDelete(TPMXGanttBar *Bar, bool &Cancel)
{
    if (OnBeforeBarDelete)
        OnBeforeBarDelete(Bar, Cancel);
    Q_EMIT barAboutToBeDeleted(Bar, Cancel);
}

void TPMXDataSource::afterBarDelete(TPMXGanttBar *Bar)
{
    if (OnAfterBarDelete)
        OnAfterBarDelete(Bar);
    Q_EMIT barDeleted(Bar);
}

void TPMXDataSource::beforeBarMove(TPMXGanttBar *Bar, bool &Cancel)
{
    if (OnBeforeBarMove)
        OnBeforeBarMove(Bar, Cancel);
    Q_EMIT barAboutToBeMoved(Bar, Cancel);
}

void TPMXDataSource::ganttBarMove(TPMXGanttBar *Bar, int NewRow, TDateTime NewStartDate, bool &Allowed)
{
    // The new row and date arrive by value, so of what a handler does to the arguments only
    // Allowed gets back to the caller.
    if (OnGanttBarMove)
        OnGanttBarMove(Bar, NewRow, NewStartDate, Allowed);
    Q_EMIT barMoving(Bar, NewRow, NewStartDate, Allowed);
}

void TPMXDataSource::afterBarMove(TPMXGanttBar *Bar)
{
    if (OnAfterBarMove)
        OnAfterBarMove(Bar);
    Q_EMIT barMoved(Bar);
}

void TPMXDataSource::beforeBarResize(TPMXGanttBar *Bar, bool &Cancel)
{
    if (OnBeforeBarResize)
        OnBeforeBarResize(Bar, Cancel);
    Q_EMIT barAboutToBeResized(Bar, Cancel);
}

void TPMXDataSource::barResize(TPMXGanttBar *Bar, double changeX, int changeY, bool Right, bool &Allowed)
{
    if (OnBarResize)
        OnBarResize(Bar, changeX, changeY, Right, Allowed);
    Q_EMIT barResizing(Bar, changeX, changeY, Right, Allowed);
}

void TPMXDataSource::afterBarResize(TPMXGanttBar *Bar)
{
    if (OnAfterBarResize)
        OnAfterBarResize(Bar);
    Q_EMIT barResized(Bar);
}

void TPMXDataSource::beforeConnectionAdd(TPMXBarConnection *Connection, bool &Cancel)
{
    if (OnBeforeConnectionAdd)
        OnBeforeConnectionAdd(Connection, Cancel);
    Q_EMIT connectionAboutToBeAdded(Connection, Cancel);
}

void TPMXDataSource::afterConnectionAdd(TPMXBarConnection *Connection)
{
    if (OnAfterConnectionAdd)
        OnAfterConnectionAdd(Connection);
    Q_EMIT connectionAdded(Connection);
}

void TPMXDataSource::beforeConnectionDelete(TPMXBarConnection *Connection, bool &Cancel)
{
    if (OnBeforeConnectionDelete)
        OnBeforeConnectionDelete(Connection, Cancel);
    Q_EMIT connectionAboutToBeDeleted(Connection, Cancel);
}

void TPMXDataSource::afterConnectionDelete(TPMXBarConnection *Connection)
{
    if (OnAfterConnectionDelete)
        OnAfterConnectionDelete(Connection);
    Q_EMIT connectionDeleted(Connection);
}

void TPMXDataSource::rowInsert(TPMXGanttRow *Row)
{
    // There is no flag to pass back here: handlers are informed of the row but cannot refuse it.
    if (OnRowInsert)
        OnRowInsert(Row);
    Q_EMIT rowInserted(Row);
}

void TPMXDataSource::rowDelete(TPMXGanttRow *Row)
{
    if (OnRowDelete)
        OnRowDelete(Row);
    Q_EMIT rowDeleted(Row);
}

void TPMXDataSource::rowCollapse(TPMXSummaryBar *SummaryBar)
{
    if (OnRowCollapse)
        OnRowCollapse(SummaryBar);
    Q_EMIT rowAboutToCollapse(SummaryBar);
}

void TPMXDataSource::rowExpand(TPMXSummaryBar *SummaryBar)
{
    if (OnRowExpand)
        OnRowExpand(SummaryBar);
    Q_EMIT rowAboutToExpand(SummaryBar);
}

void TPMXDataSource::treeColumnResize(TPMXTreeHeaderCell *Column, int Width)
{
    if (onTreeColumnResize)
        onTreeColumnResize(Column, Width);
    Q_EMIT treeColumnResized(Column, Width);
}

void TPMXDataSource::treeCellButtonClicked(TPMXGanttObject *Sender)
{
    if (onTreeCellButtonClicked)
        onTreeCellButtonClicked(Sender);
    Q_EMIT cellButtonClicked(Sender);
}

bool TPMXDataSource::customDrawBar(TPMXGanttBar *Bar, TCanvas *Canvas, TRect &Rect)
{
    // There is no signal for this one. The result says only whether a handler is set, so once
    // OnCustomDrawBar is assigned it is true for every bar, whatever the handler drew.
    if (!OnCustomDrawBar)
        return false;
    OnCustomDrawBar(Bar, Canvas, Rect);
    return true;
}

bool TPMXDataSource::drawCell(int Row, int Col, const TRect &Rect, TPMXTreeCell *Cell, TPMXVisualContext &vc,
                              bool &UserDraw)
{
    // The result says that a handler was asked; what it decided about the cell travels separately
    // in UserDraw, which stays as the caller set it when there is no handler.
    if (!OnDrawCell)
        return false;
    OnDrawCell(Row, Col, Rect, Cell, vc, UserDraw);
    return true;
}

namespace pmxDataSource {

void Register()
{
    pmxRegisterComponent<TPMXDataSource>(QStringLiteral("Tarveno"), QStringLiteral("TPMXDataSource"), QStringLiteral("pmxDataSource.h"));
}

} // namespace pmxDataSource
