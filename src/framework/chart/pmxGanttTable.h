#pragma once

#include "tarveno_export.h"
// The Gantt table: the chart half of a plan. It holds the chart rows in tree
// order (row i is the chart row of tree row i), the table-wide look of the
// Gantt chart, the scroll position in rows, the focused bar, the summary and
// critical-path refreshes, and what the PERT view needs at table level: the
// grid, the origin, the z-order of the nodes and the PERT connections.
//
// OWNERSHIP: the rows, the z-order and the PERT connections are plain
// pointers (the object store owns loaded elements). Rows made by
// MakeBlankRow are held by the table for its life. The table owns its date
// lines, its resource-label selector and its drawers.
//
// GEOMETRY: row positions come from cumulative offsets (a Fenwick tree over
// the rows' visible heights, tree-hidden rows counting 0, and over the
// visible flags), so getRowStartY, rowAtY and the visible-row lookups are
// logarithmic. A row's setHeight / setVisible / setCollapsed update it; any
// other change that moves rows (the row list itself, the tree's hidden
// flags) must call rowsChanged(), which also bumps rowsRevision() (indexes
// kept by other units, such as the connections by row, compare against it).
//
// PERSISTENCE: type id "Gantt Table" (see TPMXGanttTable::doSave). A column
// width or PERT grid size below 1 is taken as 1, when set and when loaded
// (they are divisors).
//
// The tree rows that pair the table's rows are asked through the
// document's IPMXTreeRows (pmxGanttRow.h).
//
// UNITS: the table itself, its look and persistence, bars and refreshes
// (pmxGanttTable.cpp); its rows and scrolling (pmxGanttTableRows.cpp); its
// PERT view and drawer (pmxGanttTablePert.cpp); the Gantt drawer
// (pmxGanttTableDrawer.cpp).

#include "Canvas.h"
#include "Color.h"
#include "DateTime.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxCalendar.h"
#include "pmxChangeLog.h"
#include "pmxChartGrid.h"
#include "pmxGanttEntities.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TPMXBarConnection;
class TPMXCriticalPathCalculator;
class TPMXGanttBar;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXPertBarSettings;
class TPMXRessourceLabelSelector;

// Asked before each bar is drawn; DefaultPaint false skips the bar's drawer.
using TPMXDrawBarEvent = std::function<void(TPMXGanttBar *Bar, bool &DefaultPaint)>;

// A user date line of the chart (drawn by the table drawer).
struct TARVENO_EXPORT TPMXUserDefinedDateLine {
    TPMXUserDefinedDateLine();
    tarveno::TDateTime Date = 0.0;  // Now at creation
    bool Visible = false;
    tarveno::TPenStyle PenStyle = tarveno::psSolid;
    int PenWidth = 1;
    tarveno::TColor Color = 0;
    QString Caption;
};

// The line at the current date and time.
struct TARVENO_EXPORT TPMXCurrentDateLine {
    bool Visible = false;
    tarveno::TPenStyle PenStyle = tarveno::psSolid;
    int PenWidth = 1;
    tarveno::TColor Color = 0;
    QString Caption;
};

// Programming errors of the table and row units raise this, naming the unit
// and line: "Assertion failure (pmxGanttTable, line 42)".
class TARVENO_EXPORT EPMXTableAssertion : public tarveno::Exception {
    using tarveno::Exception::Exception;
};
[[noreturn]] TARVENO_EXPORT void pmxTableAssertionFailed(const char *unit, int line);
#define PMX_TABLE_ASSERT(cond, unit)                                                     \
    do {                                                                                 \
        if (!(cond))                                                                     \
            pmxTableAssertionFailed(unit, __LINE__);                                     \
    } while (false)

// ---------------------------------------------------------------------------
class TARVENO_EXPORT TPMXGanttTable : public TPMXGanttObject, public IPMXRowBlockedDays {
    PMX_CLASS(TPMXGanttTable)
public:
    TPMXGanttTable *asGanttTable() override { return this; }
    // The field defaults below; the storage defaults (column width 50, ...)
    // apply only when a table is loaded: Create leaves them at zero (the
    // divisors at 1).
    TPMXGanttTable();
    ~TPMXGanttTable() override;

    // Into section objID (the document's) "table" = own id; then its own
    // section: "TypeID" "Gantt Table", "column width", "pert grid size x",
    // "pert grid size y", "grid color", "base color", "grid anchor color",
    // "default row height", "focused bar frame thickness", "pert graph
    // background color", "critical path color", "weekend brighten color",
    // the lists "rows", "rowszorder", "pertconnections", and, when present,
    // "default pert settings" with the settings' own keys.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // The values that a stored table without any keys loads (column width
    // 50, PERT grid 20 x 20, default row height 35, the colours, ...).
    void loadDefaults();

    // ---- rows ---------------------------------------------------------------
    int countRows() const { return int(FRows.size()); }
    int getNextRow(int row) const { return row + 1; }
    // The row at I; for I >= countRows the log line "stop. List index I out
    // of bounds (count) in TPMXGanttTable.getRow" and nullptr. Negative I:
    // nullptr.
    TPMXGanttRow *getRow(int I) const;
    // FHeight of the row; 0 outside the rows.
    int getRowHeight(int row) const;
    // Table start Y plus the displayed heights of rows FScrolledLines ..
    // row - 1 (rows above the first shown row start at the table start Y).
    int getRowStartY(int row) const;
    // Works out the rows' places now where they are due (the first lookup,
    // the first paint, would otherwise): for a plan just read whole.
    void prepareRowGeometry() const;
    // Whether the next lookup works the rows' places out first.
    bool rowGeometryDue() const;
    // Table start Y plus the heights of the first n visible rows.
    int getVisibleRowStartY(int n) const;
    // Height of the n-th visible row (0-based); 0 when there is none.
    int getVisibleRowHeight(int n) const;
    int GetFirstVisibleRowIndex() const;
    int GetLastVisibleRowIndex() const;
    int getTableHeight() const { return getRowStartY(countRows()); }
    int GetRowsTotalHeight() const { return getRowStartY(countRows()) - getRowStartY(0); }
    // The displayed row (from FScrolledLines on, with a height) whose band
    // [getRowStartY, + height) holds y; -1 when none.
    int rowAtY(int y) const;
    // The first row, counted from 0, whose getRowStartY is at or below y
    // (>= y); the last row when none is; -1 without rows. With y the bottom
    // of the visible area this is the table drawer's last row to consider.
    int firstRowStartingAtOrBelow(int y) const;
    // The first row whose band reaches below y: the displayed row that holds
    // y, or the first one below it; 0 when y lies above the rows, countRows()
    // when every row ends at or above y. A drawer starts here to skip the
    // rows above its visible area (a printed page's).
    int firstRowReaching(int y) const;
    // The number of visible rows (IsVisible) among rows 0 .. row - 1.
    int visibleRowsBefore(int row) const;

    void SetColumnWidth(int Value);
    int GetColumnWidth() const { return FColWidth; }
    // The chart grid of this table's columns in plan `doc` as it stands: the
    // document's getColStartX(0) and start date, this column width and
    // `calendar` (see pmxChartGridOf for a plan whose parts are not found
    // yet).
    TPMXChartGrid chartGrid(TPMXDocumentSetup &doc, const TPMXTimeModeObjectIntf &calendar) const;
    void SetBaseColor(tarveno::TColor Value) { FBaseColor = Value; }
    tarveno::TColor GetBaseColor() const { return FBaseColor; }
    void SetGridColor(tarveno::TColor Value) { FGridColor = Value; }
    tarveno::TColor GetGridColor() const { return FGridColor; }

    // The bars of rows startRow .. min(endRow, last row), row by row.
    std::vector<TPMXGanttBar *> allBarsIn(int startRow, int endRow) const;
    // A new empty row (parent: the table, height: the default row height),
    // held by the table, not added to the rows.
    TPMXGanttRow *MakeBlankRow();
    // The first row without a PERT node; -1 when none.
    int findEmptyRow() const;
    void swapRows(int i, int j);
    // Exchanges two disjoint row ranges; answers the new index of the first
    // range's first row.
    int swapSequences(int s1, int e1, int s2, int e2);
    void saveOrder();
    void restoreOrder();
    // Asserts order.size() == countRows.
    void applyOrder(const std::vector<TPMXGanttRow *> &order);
    // The current order; every row's PMXTag becomes its index.
    std::vector<TPMXGanttRow *> getOrder();

    // Row list primitives for the row operations: no events, no checks
    // beyond the index. InsertRow: 0 <= Index <= countRows, else false; the
    // row's parent becomes the table and the rows are renumbered.
    // takeRow: the row at Index out of the list (not freed), renumbered;
    // nullptr for an index outside.
    bool InsertRow(int Index, TPMXGanttRow *row);
    TPMXGanttRow *takeRow(int Index);
    // Appends a row (parent: the table, order: its index).
    void addRow(TPMXGanttRow *row);
    // Every row's order becomes its index.
    void renumberRows();
    // The places of the loaded row list whose entries the load left out (a
    // row listed again, an entry without an id): for each, the number of
    // rows placed before it, ascending. Kept until taken, once the tree is
    // loaded, to pair the rows with the tree's (pmxGanttDocument).
    std::vector<int> takeLeftOutRows() { return std::exchange(FLeftOutRows, {}); }
    // A blank row (MakeBlankRow) at each of `places` (as takeLeftOutRows
    // gives them), the rows renumbered.
    void insertBlankRows(const std::vector<int> &places);
    // Row positions must be computed anew (the row list or the tree's
    // hidden flags changed).
    void rowsChanged();
    // A row's height or visibility changed (called by the row).
    void rowGeometryChanged(TPMXGanttRow *row);
    // A row was given another order (called by the row).
    void rowOrderChanged() { FClaimingKnown = false; }
    // A row's bar list changed (called by the row, with the bar that came or
    // went; none when that is not known): bumps rowsRevision only.
    void barsChanged(const TPMXGanttBar *bar = nullptr);
    quint64 rowsRevision() const { return FRowsRevision; }
    // The bars that came into rows or went out of them since rowsRevision
    // was `since`, appended to `bars` (a bar may repeat): true when those
    // were all the changes since, false when the row list changed too (or a
    // change named no bar, or more changed than the table keeps): a reader
    // must look at every row then.
    bool barsMovedSince(quint64 since, std::vector<const TPMXGanttBar *> &bars) const;
    // What the plan's bars and connections told of their changes
    // (pmxChangeLog.h): the critical path and the repair of link distances
    // look again only at those.
    TPMXChangeLog &changes() { return FChanges; }
    const TPMXChangeLog &changes() const { return FChanges; }

    // ---- scrolling ------------------------------------------------------------
    void SetScrolledLines(int Value);
    int scrolledLines() const { return FScrolledLines; }
    int ScrolledLines() const { return FScrolledLines; }
    std::int32_t lastScrolledLines = 0;

    // ---- bars and refreshes -----------------------------------------------------
    // The first bar other than exclude (shadow bars skipped) whose overlap
    // answers true, in row order and each row's bar order; nullptr when
    // none. Only the bars that can answer true are asked: those of `row`
    // and those that may claim other rows (whose overlap may, see
    // overlapsOwnRowOnly, or whose row's order is not its place), which the
    // table keeps in a list made again after their rows changed.
    TPMXGanttBar *barInRange(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row, TPMXGanttBar *exclude,
                             bool AFromAcceptOutline = false);
    // From the last row up: the row's summary bars, then its PERT node.
    void UpdateSummaryBars();
    // The same for the branch of one row after its bars changed: the row
    // and each row above it in the tree, nearest first (the rows below keep
    // their ranges). Without a tree, or for a row the tree does not know,
    // the whole table.
    void UpdateSummaryBarsOf(int row);
    // When autoUpdateCriticalPath: the whole calculation, now.
    void updateCriticalPath();
    // When autoUpdateCriticalPath: the critical path is due after a change,
    // and is calculated (as updateCriticalPath would) when one of its
    // results is next read (the bars' and connections' critical flags and
    // times) or settleCriticalPath is called. Many changes in a row cost one
    // calculation; once settled, the results are those of updateCriticalPath.
    void invalidateCriticalPath();
    // The same after bars changed: `changed`, or any bar of the table when
    // null. The changed task bars derive their effective duration now (a
    // calculation would, and that can move their stored end), so that
    // summary bars and other readers see the periods it would leave.
    void invalidateCriticalPath(TPMXGanttBar *changed);
    // The task bars that may wait to derive their effective duration: those
    // that joined a row or lost their duration since
    // invalidateCriticalPath(nullptr) last derived every one, moved into
    // `bars` (repeats possible; some may have derived it or left since).
    // False when the table cannot name them (a new or loaded table, one
    // whose calculation was just switched on, or too many): any bar may
    // wait then. While none waits, a refresh of the branch a change touched
    // is the whole refresh.
    bool takeWaitingTaskBars(std::vector<TPMXGanttBar *> &bars);
    // A task bar of the table was left without a derived duration (called by
    // the bar).
    void taskBarUnderived(TPMXGanttBar *bar);
    // Calculates a critical path that is due, and then the PERT nodes'
    // times; nothing otherwise. The table's calculator works out again only
    // what changed since its last run (the results are those of the whole
    // calculation, TPMXCriticalPathCalculator::refreshAfterChanges).
    void settleCriticalPath();
    bool criticalPathPending() const { return FCriticalPathPending; }
    // The table's calculator (made on first use), whose lists are those of
    // the last calculation, settled or not.
    TPMXCriticalPathCalculator &criticalPathCalculator();
    // Whether `calc` is that calculator (made or not).
    bool ownsCalculator(const TPMXCriticalPathCalculator *calc) const { return calc && FCriticalPath.get() == calc; }
    void RecalculateEffective();
    // The earliest first start and the latest last end over the rows'
    // bars (TPMXGanttRow::barsRange); false, both left alone, when no row
    // holds a bar with dates. Dates before 30 December 1899 count.
    bool barsRange(tarveno::TDateTime &start, tarveno::TDateTime &end) const;
    // The same one at a time; 0 when none.
    tarveno::TDateTime CalculateStartDate() const;
    tarveno::TDateTime CalculateEndDate() const;

    // ---- focused bar ------------------------------------------------------------
    TPMXGanttBar *getFocusedBar();
    // Asserts a parent row.
    void setFocusedBar(TPMXGanttBar *bar);
    void unFocusBar();
    int focusedBarRow() const { return FFocusedBarRow; }
    int focusedBarIndex() const { return FFocusedBar; }

    // ---- PERT view ----------------------------------------------------------------
    tarveno::TPoint snapToGrid(int x, int y, bool relative) const;
    void setPertStartX(int v);
    void setPertStartY(int v);
    int pertStartX() const { return FPertStartX; }
    int pertStartY() const { return FPertStartY; }
    int PertAbsToRelX(int X);
    int PertAbsToRelY(int Y) const;
    tarveno::TPoint PertAbsToRel(int X, int Y);
    tarveno::TPoint PertAbsToRel(tarveno::TPoint P) { return PertAbsToRel(P.X, P.Y); }
    void registerPertCoords(int x, int y);
    tarveno::TPoint maxPertCoords() const { return FMaxPertCoords; }
    void resetMaxPertCoords() { FMaxPertCoords = tarveno::TPoint{0, 0}; }
    void setZOrder(TPMXGanttRow *row, int order);
    int getZOrder(const TPMXGanttRow *row) const;
    // Takes the row out of the z-order list (nothing when absent).
    void removeZOrder(const TPMXGanttRow *row);
    const std::vector<TPMXGanttRow *> &rowsZOrder() const { return FRowsZOrder; }
    TPMXGanttBar *findFirstSummarizable(TPMXGanttRow *row) const;
    TPMXGanttBar *findLastSummarizable(TPMXGanttRow *row) const;
    // Top-left corner for a new node, centred in the first free grid cell:
    // cells of 1.4 x the default settings' width and 1.4 x (their height +
    // 25) from the origin, searched in square shells (shell i: column i from
    // the top, then row i from the left), a cell being free when no node's
    // box (X, Y, its settings' width and height) meets it.
    //
    // The table keeps every row's node box in one array and the cell grid
    // built from it, so that a search reads neither the rows nor the nodes:
    // after a change of one node it costs about the side of the searched
    // square. The rows, nodes and settings report their changes
    // (pertNodeChanged, pertNodesChanged), routed through their parents:
    // a node must have the row that names it as its parent (as setPertNode
    // and createPertBar make it), settings reach the table through their
    // parent chain. A box whose changes cannot reach the table that way
    // makes every search read all rows again, as does a row list the table
    // did not change itself (a load).
    tarveno::TPoint FindEmptyPertPlace();
    // The node of `row` changed: another node, none, a new position or
    // other settings (called by the row and the node). Nothing for a row
    // that is not in the table.
    void pertNodeChanged(TPMXGanttRow *row);
    // Any node's box may have changed (settings that several nodes can
    // share, rows put in the list directly): the next search reads every
    // row again.
    void pertNodesChanged();
    // Adds a PERT connection (at `index` of the list; appended for -1 or an
    // index outside it): false when the list joins the two nodes already,
    // a connection the other way then becoming two-way.
    bool addPertConnection(TPMXBarConnection *c, int index = -1);
    void removePertConnection(TPMXBarConnection *c);
    bool contains(TPMXBarConnection *c1, TPMXBarConnection *c2) const;
    TPMXBarConnection *findPertBarsConnection(TPMXGanttRow *rowFrom, TPMXGanttRow *rowTo) const;
    int GetPertConnectionsCount() const { return int(FPertBarConnections.size()); }
    int PertConnectionsCount() const { return GetPertConnectionsCount(); }
    // Asserts a valid index.
    TPMXBarConnection *GetPertConnection(int I) const;
    TPMXBarConnection *PertConnections(int I) const { return GetPertConnection(I); }
    const std::vector<TPMXBarConnection *> &pertConnectionList() const { return FPertBarConnections; }
    void linkPertBars();

    // Default PERT node settings (none possible; the loader's store owns
    // loaded ones). defaultPertBarSettings<>() answers them as
    // TPMXPertBarSettings where that class is complete.
    TPMXGanttObject *defaultPertSettingsObject() const { return FDefaultPertBarSettings; }
    void setDefaultPertBarSettings(TPMXGanttObject *value) { FDefaultPertBarSettings = value; }
    template <class S = TPMXPertBarSettings>
    S *defaultPertBarSettings() const { return static_cast<S *>(FDefaultPertBarSettings); }

    // ---- IPMXRowBlockedDays -------------------------------------------------------
    bool isRowBlocked(int row, tarveno::TDateTime date) const override;
    bool rowHasBlockedDays(int row) const override;

    // ---- properties -----------------------------------------------------------------
    TPMXGanttRow *Rows(int i) const { return getRow(i); }
    const std::vector<TPMXGanttRow *> &rowList() const { return FRows; }
    int RowCount() const { return countRows(); }
    int RowsTotalHeight() const { return GetRowsTotalHeight(); }
    int TableHeight() const { return getTableHeight(); }
    int ColumnWidth() const { return FColWidth; }
    tarveno::TColor GridColor() const { return FGridColor; }
    tarveno::TColor BaseColor() const { return FBaseColor; }
    bool ShowDateExceptions() const { return FShowDateExceptions; }
    void setShowDateExceptions(bool v) { FShowDateExceptions = v; }
    bool ShowDateLines() const { return FShowDateLines; }
    void setShowDateLines(bool v) { FShowDateLines = v; }
    bool EmphasizeTaskBarsInDayMode() const { return FEmphasizeTaskBarsInDayMode; }
    void setEmphasizeTaskBarsInDayMode(bool v) { FEmphasizeTaskBarsInDayMode = v; }
    bool DrawBarsSliced() const { return FDrawBarsSliced; }
    void setDrawBarsSliced(bool v) { FDrawBarsSliced = v; }
    bool HightlightRessourceLabels() const { return FHightlightRessourceLabels; }
    void setHightlightRessourceLabels(bool v) { FHightlightRessourceLabels = v; }
    bool Draw3D() const { return FDraw3D; }
    void setDraw3D(bool v) { FDraw3D = v; }
    bool InPlaceTextBarEditing() const { return FInPlaceTextBarEditing; }
    void setInPlaceTextBarEditing(bool v) { FInPlaceTextBarEditing = v; }
    bool SummaryBarConnectable() const { return FSummaryBarConnectable; }
    void setSummaryBarConnectable(bool v) { FSummaryBarConnectable = v; }
    int width() const { return FWidth; }
    void setWidth(int v) { FWidth = v; }
    int defaultRowheight() const { return FDefaultRowHeight; }
    void setDefaultRowheight(int v) { FDefaultRowHeight = v; }
    tarveno::TColor focusedFrameColor() const { return FfocusedFrameColor; }
    void setFocusedFrameColor(tarveno::TColor v) { FfocusedFrameColor = v; }
    TPMXUserDefinedDateLine *DateLine() const { return FDateLine.get(); }
    TPMXUserDefinedDateLine *DateLine2() const { return FDateLine2.get(); }
    TPMXCurrentDateLine *CurrentDateLine() const { return FCurrentDateLine.get(); }
    TPMXDrawBarEvent OnDrawBar;
    tarveno::TPoint pertGridSize() const { return FPertGridSize; }
    // Each coordinate taken as at least 1.
    void setPertGridSize(tarveno::TPoint v);
    tarveno::TColor pertGraphBackGroundColor() const { return FPertGraphBackGroundColor; }
    void setPertGraphBackGroundColor(tarveno::TColor v) { FPertGraphBackGroundColor = v; }
    tarveno::TColor gridAnchorColor() const { return FGridAnchorColor; }
    void setGridAnchorColor(tarveno::TColor v) { FGridAnchorColor = v; }
    tarveno::TColor criticalPathColor() const { return FCriticalPathColor; }
    void setCriticalPathColor(tarveno::TColor v) { FCriticalPathColor = v; }
    bool autoUpdateCriticalPath() const { return FUpdateCriticalPath; }
    void setAutoUpdateCriticalPath(bool v)
    {
        // While it was off no change derived durations.
        if (v && !FUpdateCriticalPath)
            FAllMayWait = true;
        FUpdateCriticalPath = v;
    }
    tarveno::TColor weekendBrightenColor() const { return FWeekendBrightenColor; }
    void setWeekendBrightenColor(tarveno::TColor v) { FWeekendBrightenColor = v; }
    tarveno::TDateTime StartDate() const { return CalculateStartDate(); }
    tarveno::TDateTime EndDate() const { return CalculateEndDate(); }
    int focusedFrameThickness() const { return FFocusedFrameThickness; }
    void setFocusedFrameThickness(int v) { FFocusedFrameThickness = v; }
    TPMXGanttBar *focusedBar() { return getFocusedBar(); }
    bool DrawPertGrid() const { return FDrawPertGrid; }
    void setDrawPertGrid(bool v) { FDrawPertGrid = v; }
    bool SnapBarsTogether() const { return FSnapBarsTogether; }
    void setSnapBarsTogether(bool v) { FSnapBarsTogether = v; }
    TPMXRessourceLabelSelector *RessourceLabelSelector() const { return FRessourceLabelSelector.get(); }

    // The document at the top of the parent chain; nullptr when none.
    TPMXDocumentSetup *document() const;
    // The document's table start Y; 0 without a document.
    int tableStartY() const;

private:
    friend class TPMXGanttTablePersistence;
    struct TGeometry;
    TGeometry &geometry() const;
    struct TPertPlaces;
    // The box of the row's node (empty without a node); `tracked` false when
    // a change of it could miss this table (see FindEmptyPertPlace).
    tarveno::TRect readPertBox(const TPMXGanttRow *row, bool &tracked) const;
    void rebuildPertPlaces();
    void addPertPlace(TPMXGanttRow *row);
    void removePertPlace(TPMXGanttRow *row);
    int rowDisplayedHeight(int i) const;

    bool FDrawPertGrid = true;
    std::unique_ptr<TPMXUserDefinedDateLine> FDateLine;
    std::unique_ptr<TPMXUserDefinedDateLine> FDateLine2;
    std::unique_ptr<TPMXCurrentDateLine> FCurrentDateLine;
    bool FHightlightRessourceLabels = false;
    tarveno::TColor FGridColor = 0;
    tarveno::TColor FBaseColor = 0;
    std::int32_t FColWidth = 1;
    bool FDraw3D = false;
    bool FInPlaceTextBarEditing = true;
    std::int32_t FScrolledLines = 0;
    std::int32_t FWidth = 0;
    std::int32_t FDefaultRowHeight = 0;
    tarveno::TPoint FPertGridSize{1, 1};
    tarveno::TColor FPertGraphBackGroundColor = 0;
    std::vector<TPMXGanttRow *> FRowsZOrder;
    std::vector<TPMXBarConnection *> FPertBarConnections;
    TPMXGanttObject *FDefaultPertBarSettings = nullptr;
    std::int32_t FPertStartY = 0;
    std::int32_t FPertStartX = 0;
    tarveno::TPoint FMaxPertCoords{0, 0};
    tarveno::TColor FGridAnchorColor = 0;
    bool FSummaryBarConnectable = false;
    bool FShowDateExceptions = true;
    bool FShowDateLines = true;
    tarveno::TColor FCriticalPathColor = 0;
    bool FUpdateCriticalPath = true;
    bool FCriticalPathPending = false;
    // The bars that may claim other rows than the one at their row's place,
    // with that place, in walk order (barInRange); made again when
    // !FClaimingKnown.
    std::vector<std::pair<int, TPMXGanttBar *>> FClaimingBars;
    bool FClaimingKnown = false;
    // takeWaitingTaskBars: the bars, or every bar.
    std::vector<TPMXGanttBar *> FWaitingTaskBars;
    bool FAllMayWait = true;
    // Keeps what its last run found, for the next to start from.
    std::unique_ptr<TPMXCriticalPathCalculator> FCriticalPath;
    tarveno::TColor FWeekendBrightenColor = 0;
    std::unique_ptr<std::vector<TPMXGanttRow *>> FSavedOrder;
    std::int32_t FFocusedBarRow = -1;
    std::int32_t FFocusedBar = -1;
    std::int32_t FFocusedFrameThickness = 0;
    bool FSnapBarsTogether = false;
    bool FEmphasizeTaskBarsInDayMode = true;
    bool FDrawBarsSliced = false;
    tarveno::TColor FfocusedFrameColor = 0;
    std::vector<TPMXGanttRow *> FRows;
    std::unique_ptr<TPMXRessourceLabelSelector> FRessourceLabelSelector;

    std::vector<std::unique_ptr<TPMXGanttRow>> FMadeRows;
    std::vector<int> FLeftOutRows;
    quint64 FRowsRevision = 0;
    // The bars of the bar-list changes after revision FMovedSince, one a
    // change (barsMovedSince).
    std::vector<const TPMXGanttBar *> FMovedBars;
    quint64 FMovedSince = 0;
    TPMXChangeLog FChanges;
    // Whether a row names a PERT node, as settleCriticalPath last found
    // (-1: to find; a change of the row list or of a node forgets it).
    std::int8_t FAnyPertNode = -1;
    std::unique_ptr<TGeometry> FGeometry;
    std::unique_ptr<TPertPlaces> FPertPlaces;
};

// The chart grid of plan `doc` as it stands, its columns those of the
// document's table (TPMXGanttTable::chartGrid) and its calendar the
// document's. What the document lacks stays empty (no columns without a
// table, no calendar); no document gives the empty grid.
TARVENO_EXPORT TPMXChartGrid pmxChartGridOf(TPMXDocumentSetup *doc);

// ---------------------------------------------------------------------------
// The list "rows" holds the table's rows (TPMXEntityFactory::
// loadOwnedObjectList: a row listed again keeps its first place only); a row
// that does not load leaves a blank row of the default row height in its
// place, so that row i stays beside tree row i. The places of entries left
// out are kept (takeLeftOutRows) for the document, which fills them with
// blank rows where that pairs the rows with the tree's. "pertconnections" holds the
// PERT connections the same way; "rowszorder" only names rows held by
// "rows".
class TARVENO_EXPORT TPMXGanttTablePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Gantt Table")
};

// ---------------------------------------------------------------------------
// PERT view of the table: background, grid points, then the rows of the
// z-order from the last to the first, each after the PERT connections of
// its node. locateObject: the rows of the z-order from the first, then the
// PERT connections.
class TARVENO_EXPORT TPMXGanttTablePertDrawer : public TPMXDrawerOf<TPMXGanttTable> {
public:
    explicit TPMXGanttTablePertDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};
