#pragma once

#include "tarveno_export.h"
// The document: the root element of a plan. Every element finds it through
// its parent chain and asks it for the table, the tree grid, the calendar,
// the legend, the shared settings objects and the layout metrics. It holds
// the plan's bar connections and time scales, draws the whole plan (Gantt
// view: TPMXDocumentDrawer; PERT view: TPMXDocumentPertDrawer) and finds the
// element under a point. The undoable addition and deletion of bar
// connections, which mirror task connections between rows as PERT
// connections between the rows' nodes, and the repair of violated
// connection distances are operations (pmxTableOperations.h).
//
// OWNERSHIP: a document is built by TPMXDocumentPersistence (type id
// "Document") while a plan loads; its children, lists and settings belong to
// the loader's object store and are named here with plain pointers. What the
// document makes at run time (the legend of a plan stored without one, the
// PERT mirror connections of the connection operations) is adopted by the
// document's own store (runtimeObjects) and lives as long as the document.
// removeConnection never frees a connection: an undo record may bring it
// back.
//
// LEGEND: every loaded document has a legend. A stored plan without one gets
// a new empty legend, and the writer stores the legend ("legend" = its id,
// then its section), so a saved plan keeps it.
//
// DRAWING only walks what meets the visible area: the table drawer walks
// the shown rows and visible date columns, the connections come from an
// index by rows (TPMXConnectionIndex), the time scales paint only the
// periods that meet the clip.
//
// The document holds the plan's events (TPMXDocumentSetup::events), which
// the data source that loads it points at itself; the connection
// operations (pmxTableOperations) fire them. The calendar's time-scale host
// is the document.

#include "DateTime.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxBarConnection.h"
#include "pmxConnectionList.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttEntities.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TPMXConnectionSettings;
class TPMXDocumentCalendar;
class TPMXGanttBar;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXLegend;
class TPMXProgressBarSettings;
class TPMXTaskBarSettings;
class TPMXTextHaloSettings;
class TPMXTimeScale;
class TPMXTreeGrid;

using TPMXBeforeConnectionOperationEvent = std::function<void(TPMXBarConnection *Connection, bool &Cancel)>;
using TPMXAfterConnectionOperationEvent = std::function<void(TPMXBarConnection *Connection)>;

// ---------------------------------------------------------------------------
class TARVENO_EXPORT TPMXGanttDocument : public TPMXDocumentSetup {
    PMX_CLASS(TPMXGanttDocument)
public:
    TPMXGanttDocument *asGanttDocument() override { return this; }
    // The constructor's values; no lists and no children (the persistence
    // class makes them while loading).
    TPMXGanttDocument();
    ~TPMXGanttDocument() override;

    // ---- TPMXDocumentSetup ------------------------------------------------
    // Sum of the heights of the scales before Scale (of all scales when it
    // is not in the list).
    int scaleStartY(const TPMXGanttObject *Scale) override;
    // Below the last row plus the heights of the scales after Scale.
    int scaleStartUnderY(const TPMXGanttObject *Scale) override;
    bool getTimeScaleUnder() override { return FTimeScaleUnder; }
    // The tree grid's width for every row (0 without a tree).
    int getColStartX(int row) override;
    int getTreeCellWidth(int index) override;
    int getVerticalResizePaneSize() override;
    int getTreeWidth() override;
    // Taken only when start + the tree's actual width - the resize pane's
    // width > 10.
    void setTreeStartX(int start) override;
    int getTreeStartX() override { return FTreeStartX; }
    tarveno::TDateTime getStartDate() override { return FStartDate; }
    // Snapped to the calendar's time mode (unchanged without a calendar).
    void setStartDate(const tarveno::TDateTime &Value) override;
    tarveno::TDateTime getEndDate() override { return FEndDate; }
    void setEndDate(const tarveno::TDateTime &Value) override { FEndDate = Value; }
    // Sum of the heights of all time scales.
    int GetTableStartY() override;
    int getDocStartX() override { return FDocStartX; }
    void setDocStartX(const int &Value) override { FDocStartX = Value; }
    TPMXGanttObject *sharedSettings(TPMXSharedSettings kind) override { return FSharedSettings[slot(kind)]; }
    TPMXGanttObject *getImageBarSettings() override { return sharedSettings(TPMXSharedSettings::ImageBar); }
    TPMXGanttObject *getTextBarSettings() override { return sharedSettings(TPMXSharedSettings::TextBar); }
    TPMXGanttObject *getHintTextSettings() override { return sharedSettings(TPMXSharedSettings::HintText); }
    // Stored as it is (its parent unchanged).
    void setHintTextSettings(TPMXGanttObject *Value) override;
    TPMXLegend *GetLegend() override;
    TPMXGanttTable *GetTable() override;
    TPMXTreeGrid *GetTree() override;
    TPMXDocumentCalendar *getCalendar() override;
    TPMXTaskBarSettings *GetTaskBarSettings() override;
    TPMXTextHaloSettings *GetTextHaloSettings() override;
    TPMXProgressBarSettings *GetProgressBarSettings() override;
    TPMXConnectionSettings *GetConnectionSettings() override;
    const IPMXRowBlockedDays *rowBlockedDays() override;

    // Every scale to the calendar's current mode.
    void UpdateTimeScales() override;

    // Writes "root"'s keys in the order of the reader's counterpart (see the
    // source); the legend last.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // ---- layout ---------------------------------------------------------------
    // The table's height, plus all scales when they are drawn under it.
    int legendStartY();
    // legendStartY, plus the legend's height when PrintLegend and
    // PrintLegendUnder are both set (and there is a legend).
    int GetHeight();
    int Height() { return GetHeight(); }
    int getTreeActualWidth();
    int treeActualWidth() { return getTreeActualWidth(); }

    // ---- rows and connections --------------------------------------------------
    int countRows();
    int countConnections() const { return int(connections.size()); }
    // nullptr outside the list.
    TPMXBarConnection *getConnection(int index) const;
    // -1 when absent.
    int getConnectionIndex(const TPMXBarConnection *connection) const;
    // Parent becomes the document; appended; the critical path becomes due
    // (TPMXGanttTable::invalidateCriticalPath).
    void addConnection(TPMXBarConnection *connection);
    // The same at `index` of the list (at its end when past it): an undo
    // puts a removed connection back where it stood, since the first of
    // two connections between one pair of bars is the one that counts.
    void insertConnection(int index, TPMXBarConnection *connection);
    // Lists the connections in `order` when it names exactly the ones
    // listed now (an undo that deleted and added connections gives back the
    // order its change found); false, with nothing changed, otherwise.
    bool reorderConnections(const std::vector<TPMXBarConnection *> &order);
    // When listed: parent cleared, removed (not freed), critical path due,
    // and the index it had answered; otherwise nothing, and -1.
    int removeConnection(TPMXBarConnection *connection);
    // connType -1: either direction, any type; 4: bar1 -> bar2, any type;
    // otherwise bar1 -> bar2 of that type. The first in list order.
    TPMXBarConnection *findConnection(TPMXGanttBar *bar1, TPMXGanttBar *bar2, int connType) const;
    // The first connection between summarizable bars from rowStart to rowEnd.
    TPMXBarConnection *findRowsConnection(TPMXGanttRow *rowStart, TPMXGanttRow *rowEnd) const;
    // The repair of the minimum distances of connections is an operation
    // (pmxops::resolveDistanceViolations, pmxTableOperations.h).
    const std::vector<TPMXBarConnection *> &connectionList() const;
    // Changes whenever the connection list changes (an added, removed or
    // replaced entry), so that a walk over the list sees when to start over.
    std::uint64_t connectionsRevision() const { return FConnectionsRevision; }
    // Whether the last listed connections are `tail`, in that order (no
    // read of the whole list).
    bool connectionsEndWith(std::span<TPMXBarConnection *const> tail) const;
    const std::vector<TPMXBarConnection *> *barConnections() const override { return &connectionList(); }
    // The listed connections of `bar` (as origin or target; one from the bar
    // to itself once), in list order: those a walk over connectionList would
    // meet, without the walk. Empty for none. Kept as the list changes;
    // worked out anew on first use after a listed connection was given
    // other bars. Valid until the list changes.
    std::span<TPMXBarConnection *const> connectionsOf(const TPMXGanttBar *bar) const;
    void connectionEndsChanged(TPMXBarConnection *connection) override;
    // What the repair of link distances last found on looking at every
    // connection (pmxops::resolveDistanceViolations): that each kept its
    // distance, as of the revision `changes` of the table's change log
    // (pmxChangeLog.h), under `calendar` at its revision `calendarRevision`.
    // The next repair then looks only at what the log names after it.
    struct TDistancesKept {
        bool known = false;
        quint64 changes = 0;
        const void *calendar = nullptr;
        quint64 calendarRevision = 0;
    };
    TDistancesKept &distancesKept() { return FDistancesKept; }

    // ---- time scales ---------------------------------------------------------------
    // nullptr outside the list.
    TPMXTimeScale *getTimeScale(int I) const;
    int getScalesCount() const { return int(FScales.size()); }
    int ScalesCount() const { return getScalesCount(); }
    // Index is clamped into 0 .. count; then UpdateTimeScales.
    void InsertScale(int Index, TPMXTimeScale *TimeScale);
    // Removes (no refresh); an index outside does nothing.
    void DeleteScale(int Index);

    // ---- typed parts ---------------------------------------------------------------
    TPMXGanttTable *table() const { return Ftable; }
    TPMXDocumentCalendar *calendar() const { return Fcalendar; }
    TPMXTreeGrid *tree() const { return FTree; }
    TPMXLegend *legend() const { return FLegend; }
    TPMXTaskBarSettings *taskBarSettings() { return GetTaskBarSettings(); }
    TPMXTextHaloSettings *textHaloSettings() { return GetTextHaloSettings(); }
    TPMXProgressBarSettings *progressBarSettings() { return GetProgressBarSettings(); }
    TPMXConnectionSettings *connectionSettings() { return GetConnectionSettings(); }
    // Setters for plans built in code; parents become the document. The
    // elements stay owned by whoever made them (a store).
    void setTable(TPMXGanttTable *t);
    void setCalendar(TPMXDocumentCalendar *c);
    void setTree(TPMXTreeGrid *t);
    void setLegend(TPMXLegend *l);
    // The plan-wide settings of a kind, which must be of the kind's class
    // where the document checks it (see sharedSettings).
    void setSharedSettings(TPMXSharedSettings kind, TPMXGanttObject *s);
    void setTaskBarSettings(TPMXTaskBarSettings *s);
    void setTextHaloSettings(TPMXTextHaloSettings *s);
    void setProgressBarSettings(TPMXProgressBarSettings *s);
    void setConnectionSettings(TPMXConnectionSettings *s);
    void setImageBarSettings(TPMXGanttObject *s) { setSharedSettings(TPMXSharedSettings::ImageBar, s); }
    void setTextBarSettings(TPMXGanttObject *s) { setSharedSettings(TPMXSharedSettings::TextBar, s); }

    // Owns what the document makes at run time (see OWNERSHIP).
    TPMXObjectStore &runtimeObjects() { return *FRuntime; }
    // Connections that a view can show, by rows (the Gantt drawer uses it).
    TPMXConnectionIndex &connectionIndex();
    // Counts the drawings of the plan by either drawer, whatever the view or
    // drawing context. The positions the hit tests answer from (header and
    // row handles, cells, expanders, connection pieces) and docStartX are
    // those of the last drawing, so a control that shares the plan with
    // another compares this with the count after its own paint.
    std::uint64_t drawCount() const { return FDrawCount; }

    // ---- properties -------------------------------------------------------------------
    tarveno::TDateTime StartDate() { return getStartDate(); }
    tarveno::TDateTime EndDate() { return getEndDate(); }
    tarveno::TDateTime dateRangeStart() const { return FDateRangeStart; }
    void setDateRangeStart(tarveno::TDateTime v) { FDateRangeStart = v; }
    tarveno::TDateTime dateRangeEnd() const { return FDateRangeEnd; }
    void setDateRangeEnd(tarveno::TDateTime v) { FDateRangeEnd = v; }
    bool TimeScaleUnder() const { return FTimeScaleUnder; }
    void setTimeScaleUnder(bool v) { FTimeScaleUnder = v; }
    bool DrawConnections() const { return FDrawConnections; }
    void setDrawConnections(bool v) { FDrawConnections = v; }
    bool DrawFixedLabels() const { return FDrawFixedLabels; }
    void setDrawFixedLabels(bool v) { FDrawFixedLabels = v; }
    bool PrintLegend() const { return FPrintLegend; }
    void setPrintLegend(bool v) { FPrintLegend = v; }
    bool PrintLegendUnder() const { return FPrintLegendUnder; }
    void setPrintLegendUnder(bool v) { FPrintLegendUnder = v; }
    int TableStartY() { return GetTableStartY(); }
    TPMXDataSource *DataSource() const { return FDataSource; }
    void setDataSource(TPMXDataSource *ds) { FDataSource = ds; }
    TPMXDataSource *getDataSource() override { return FDataSource; }
    // The tree grid.
    IPMXTreeRows *treeRows() override;
    // The tree grid's (TPMXTreeGrid::rowOrder, updateRows).
    std::unique_ptr<TPMXRowOrder> rowOrder() override;
    void updateTreeRows() override;
    bool getDrawFixedLabels() override { return FDrawFixedLabels; }

    TPMXDrawConnectionEvent OnDrawConnection;

    // The document itself, set when loaded.
    TPMXDocumentSetup *DocumentSetup = nullptr;

private:
    friend class TPMXDocumentPersistence;
    friend class TPMXDocumentDrawer;
    friend class TPMXDocumentPertDrawer;
    void connectionsChanged();
    static constexpr std::size_t slot(TPMXSharedSettings kind) { return std::size_t(kind); }

    tarveno::TDateTime FStartDate = 0.0;
    tarveno::TDateTime FEndDate = 0.0;
    tarveno::TDateTime FDateRangeStart = 0.0;
    tarveno::TDateTime FDateRangeEnd = 0.0;
    bool FTimeScaleUnder = false;
    TPMXDataSource *FDataSource = nullptr;
    TPMXGanttTable *Ftable = nullptr;
    TPMXDocumentCalendar *Fcalendar = nullptr;
    std::vector<TPMXTimeScale *> FScales;
    TPMXConnectionList connections;
    TPMXTreeGrid *FTree = nullptr;
    std::int32_t FTreeStartX = 0;
    std::int32_t FDocStartX = 20;
    // By TPMXSharedSettings.
    std::array<TPMXGanttObject *, std::size_t(TPMXSharedSettings::Count)> FSharedSettings{};
    TPMXLegend *FLegend = nullptr;
    bool FDrawConnections = true;
    bool FDrawFixedLabels = true;
    bool FPrintLegend = false;
    bool FPrintLegendUnder = true;

    // Bumped by every change of the connection list.
    std::uint64_t FConnectionsRevision = 0;
    std::unique_ptr<TPMXObjectStore> FRuntime;
    std::unique_ptr<TPMXConnectionIndex> FConnectionIndex;
    // The connections by bar (connectionsOf); none while out of date.
    struct TBarConnections;
    mutable std::unique_ptr<TBarConnections> FByBar;
    TDistancesKept FDistancesKept;
    std::uint64_t FDrawCount = 0;
};

// ---------------------------------------------------------------------------
// Gantt view: the tree grid clipped to [docStartX, docStartX + tree width],
// then, clipped to the chart (when the table's width is positive), the
// table, the connections (OnDrawConnection first) and the time scales.
// Always true.
class TARVENO_EXPORT TPMXDocumentDrawer : public TPMXDrawerOf<TPMXGanttDocument> {
public:
    explicit TPMXDocumentDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    // The tree grid's answer, else the table's, else the first connection
    // painted by the last Draw that reports a hit. Time scales are not
    // hit-tested.
    TPMXGanttObject *locateObject(int x, int y) override;
};

// PERT view: the table's PERT drawer clipped to the chart, then the tree
// grid clipped to [docStartX, tree width]. Always true.
class TARVENO_EXPORT TPMXDocumentPertDrawer : public TPMXDrawerOf<TPMXGanttDocument> {
public:
    explicit TPMXDocumentPertDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    // The tree grid's answer, else the table's PERT drawer's.
    TPMXGanttObject *locateObject(int x, int y) override;
};

// Reads a document in the order told in the source; a plan without a legend
// gets a new one (adopted by the document's run-time store). The lists
// "time scales" and "connections" hold their elements (one listed again is
// left out: TPMXEntityFactory::loadOwnedObjectList). A connection one of
// whose bars did not load, or lies in no row of the table (its row did not
// load), is left out, with a warning.
class TARVENO_EXPORT TPMXDocumentPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Document")
};
