#pragma once

#include "tarveno_export.h"
// Bar connections: a dependency from an origin bar to a target bar, its two
// drawers (the Gantt route between the bars, the PERT elbow between two
// nodes), its persistence, and the index that finds the connections a band
// of rows can show.
//
// Link types (connType): bit 1 set anchors the origin at its start, bit 0
// the target at its start: 0 FF, 1 FS, 2 SF, 3 SS. Between PERT nodes the
// field means 0 one-way, 1 two-way.
//
// OWNERSHIP: a connection names its bars with plain pointers and owns its
// two drawers and its persistence object. Connections are owned by an
// object store (pmxGanttEntities.h); the document's list and the table's
// PERT list name them.
//
// Drawing never raises for an incomplete plan: a connection whose bars are
// missing, have no row or live outside a plan draws nothing (and answers
// True, as a connection that is off screen does).

#include "Color.h"
#include "DateTime.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IPMXCalendar;
class TPMXBarConnection;
class TPMXConnectionSettings;
class TPMXGanttBar;
class TPMXGanttTable;

// Link types.
enum : std::int32_t { pmxConnFF = 0, pmxConnFS = 1, pmxConnSF = 2, pmxConnSS = 3 };

// Asked before a connection is drawn; DefaultPaint false skips its drawer.
using TPMXDrawConnectionEvent = std::function<void(TPMXBarConnection *Connection, bool &DefaultPaint)>;

// ---------------------------------------------------------------------------
// The normalized bounding box of one painted straight line.
struct TARVENO_EXPORT TPMXSegment {
    int Top = 0;
    int Left = 0;
    int Bottom = 0;
    int Right = 0;
    friend bool operator==(const TPMXSegment &, const TPMXSegment &) = default;
};

// ---------------------------------------------------------------------------
class TARVENO_EXPORT TPMXBarConnection : public TPMXGanttObject {
    PMX_CLASS(TPMXBarConnection)
    PMX_DRAWERS_WHEN_WANTED
    PMX_OWN_PERSISTENCE
public:
    TPMXBarConnection *asConnection() override { return this; }
    // No bars, Gantt and PERT drawers and a persistence object made;
    // distance 0, link type 1 (FS), not fixed, working days False, not drawn
    // on a single row.
    TPMXBarConnection();
    // The same with the bars and link type; `root` (the document, may be
    // none) becomes the cached document root, so that the connection finds
    // its document before it has a parent.
    TPMXBarConnection(TPMXGanttBar *origin, TPMXGanttBar *target, std::int32_t linkType, TPMXDocumentSetup *root);
    ~TPMXBarConnection() override;

    // "typeID" "Bar Connection"; "from" = origin id and the origin bar's
    // section (only when both bars are set); "to" = target id and the target
    // bar's section (when the target is set); "type", "distance",
    // "distanceFixed", "distnaceDaysWorking" (spelled so).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    std::int32_t getConnType() const { return connType; }
    void setConnType(std::int32_t t);
    // Bit 1 / bit 0 of the link type: the end is anchored at the bar's start.
    bool getOriginType() const { return (connType & 2) != 0; }
    bool getTargetType() const { return (connType & 1) != 0; }
    void setOriginType(bool start);
    void setTargetType(bool start);
    TPMXGanttBar *getFromBar() const { return barFrom; }
    void setFromBar(TPMXGanttBar *bar);
    TPMXGanttBar *getToBar() const { return barTo; }
    void setToBar(TPMXGanttBar *bar);

    // The origin's start (bit 1) or end, the target's start (bit 0) or end.
    // Asserts the bar.
    tarveno::TDateTime originAnchorDate() const;
    tarveno::TDateTime targetAnchorDate() const;
    // Target anchor - origin anchor, calendar days (signed).
    tarveno::TDateTime getDuration() const;
    // Working time between the earlier and the later anchor (the calendar's
    // diffEffective); asserts that the connection has a parent.
    tarveno::TDateTime getEffectiveDuration();
    // How far the target must move (working days) to keep the minimum
    // distance: positive later; negative (fixed distances only) earlier; 0
    // when the distance holds, a bar is not summarizable or there is no
    // parent (or no calendar).
    double findViolationOffset();

    std::int32_t minDistance() const { return FMinDistance; }
    void setMinDistance(std::int32_t v);
    bool distanceFixed() const { return FDistanceFixed; }
    void setDistanceFixed(bool v);
    bool workingDays() const { return FWorkingDays; }
    void setWorkingDays(bool v) { FWorkingDays = v; }
    bool drawOnSingleRow() const { return FDrawOnSingleRow; }
    void setDrawOnSingleRow(bool v) { FDrawOnSingleRow = v; }
    // On the critical path; a calculation that is due runs first
    // (TPMXGanttTable::invalidateCriticalPath).
    bool criticalElement() const;
    void setCriticalElement(bool v) { FCriticalElement = v; }
    TPMXGanttBar *origin() const { return barFrom; }
    TPMXGanttBar *target() const { return barTo; }

    // Document parts through the root (nullptr when the connection is not in
    // a plan, or the part is missing).
    TPMXDocumentSetup *document();
    TPMXGanttTable *table();
    IPMXCalendar *calendar();
    TPMXConnectionSettings *settings();

    TPMXGanttBar *barFrom = nullptr;
    TPMXGanttBar *barTo = nullptr;
    std::int32_t connType = pmxConnFS;
    std::int32_t FMinDistance = 0;
    bool FDistanceFixed = false;
    bool FWorkingDays = false;
    bool FDrawOnSingleRow = false;
    bool FCriticalElement = false;

private:
    friend class TPMXConnectionList;
    // Where the list that holds it keeps it: that list's own bookkeeping
    // (pmxConnectionList.h), so that it is found without a search.
    std::uint32_t FListSlot = 0xFFFFFFFFu;
};

// ---------------------------------------------------------------------------
// Gantt drawer: routes the connection as orthogonal lines between the bars,
// a 10-pixel stub at each end and an arrowhead at the target, dashed while
// the distance is violated. Every line painted is recorded as a segment.
class TARVENO_EXPORT TPMXBarConnectionDrawer : public TPMXDrawerOf<TPMXBarConnection> {
public:
    static constexpr int STUB = 10;
    static constexpr int HitDistance = 4;

    explicit TPMXBarConnectionDrawer(TPMXGanttObject *Target = nullptr);
    ~TPMXBarConnectionDrawer() override;

    // Always true; see the routing in the source. Pieces reaching far
    // outside the visible area are painted only as far as they can show
    // (the pixels are those of the whole line); segments keep the whole
    // route.
    bool Draw(TPMXVisualContext &vc) override;
    // The connection when the point lies within 4 pixels of a segment
    // painted last (horizontal: |y - Top| <= 4 and Left <= x <= Right;
    // vertical: |x - Left| <= 4 and Top <= y <= Bottom), else none.
    TPMXGanttObject *locateObject(int x, int y) override;
    // Also the Gantt drawers of both bars.
    void setHighlighted(bool highlighted) override;
    bool supportsHighlighting() override { return true; }

    // The origin anchor date is earlier than the target's.
    bool isLeftToRight() const;
    // Bit 1 of the link type equals a and bit 0 equals b.
    bool typeIs(bool a, bool b) const;
    // Records the bounding box of a painted line.
    void addSegment(int x1, int y1, int x2, int y2);
    void clearSegments() { segments.clear(); }
    // clearSegments.
    void forgetPainting() override { clearSegments(); }

    std::vector<TPMXSegment> segments;
    std::int32_t fromX = 0;
    std::int32_t toX = 0;

protected:
    // Paints the line (see paintLine) and records it.
    void line(TPMXVisualContext &vc, int x1, int y1, int x2, int y2);
    // vc.drawLine, leaving out what lies far outside the visible area.
    void paintLine(TPMXVisualContext &vc, int x1, int y1, int x2, int y2);

    // The pen of the current Draw is dashed.
    bool FDashed = false;
};

// PERT drawer: an elbow between the facing sides of two PERT nodes (the
// rectangles of the nodes' PERT drawers), with the tip outside the target's
// border; arrowheads at both nodes for a two-way connection.
class TARVENO_EXPORT TPMXBarConnectionPertDrawer : public TPMXBarConnectionDrawer {
public:
    explicit TPMXBarConnectionPertDrawer(TPMXGanttObject *Target = nullptr);
    // False (nothing drawn) when origin and target are the same node or a
    // node is missing.
    bool Draw(TPMXVisualContext &vc) override;
};

// ---------------------------------------------------------------------------
// Builds a connection (the plain constructor) and reads "from" and "to" as
// children, "type" [0], "distance" [0], "distanceFixed" [True],
// "distnaceDaysWorking" [True]. A link that names no bar leaves the end
// empty.
class TARVENO_EXPORT TPMXBarConnectionPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Bar Connection")
};

// ---------------------------------------------------------------------------
// TPMXConnectionIndex: which connections of a list can show in a band of
// rows, so that painting one screen routes only those. A connection spans
// the rows from the upper to the lower of its two bars' rows; it can show
// when that span meets the band (a line may cross the band from above to
// below). Queries are O(k log n) for k answers. After the list or the
// table's rows or bar lists changed (rowsRevision, which a connection whose
// bars change also bumps through the table's barsChanged) the index is
// made again: from what it knew when only bars moved between rows and the
// list kept its order but for connections taken out or appended (a bar's
// move), reading only the connections of the moved bars and the appended
// ones, which are then asked one by one beside the spans sorted before
// (one pass over the list's places, no sort), until they are many; from
// every connection's bars otherwise, sorted anew, O(n).
// The owner of the list calls invalidate() after changing it (a change that
// keeps its size is not seen otherwise).
class TARVENO_EXPORT TPMXConnectionIndex {
public:
    TPMXConnectionIndex();
    ~TPMXConnectionIndex();
    TPMXConnectionIndex(const TPMXConnectionIndex &) = delete;
    TPMXConnectionIndex &operator=(const TPMXConnectionIndex &) = delete;

    // The list indexed (not owned; list order is drawing order) and the
    // table whose rows it refers to. Handing over the same pair again
    // changes nothing (the index is kept).
    void setConnections(const std::vector<TPMXBarConnection *> *list, const TPMXGanttTable *table);
    void invalidate() { FListChanged = true; }
    // Builds the index now where it is due (the first query would build it
    // otherwise): for a plan just read whole, whose first paint then finds
    // it built.
    void prepare() { rebuildIfStale(); }
    // Whether the next query builds the index first.
    bool due() const;

    // Indices into the list, ascending, of the connections whose row span
    // meets [firstRow, lastRow]. Connections without two bars in rows are
    // never answered.
    std::vector<int> query(int firstRow, int lastRow);

    // The band of rows the visible area of vc shows: from the table's first
    // shown row, or from three rows above the one at the area's top when
    // that lies further down (a printed page), to the first row starting at or
    // below the area's bottom.
    static void visibleRows(TPMXVisualContext &vc, const TPMXGanttTable &table, int &firstRow, int &lastRow);

    // Draws, in list order, the Gantt drawer of every connection that can
    // show in the visible rows, asking onDraw first (may be empty). The
    // connections painted by the previous call and not now have their
    // segments emptied, so that what is off screen cannot be hit. Answers
    // the number of connections routed.
    int drawVisible(TPMXVisualContext &vc, const TPMXDrawConnectionEvent &onDraw = {});
    // The first connection, in list order, among those painted by the last
    // drawVisible whose drawer reports a hit; none otherwise.
    TPMXBarConnection *locate(int x, int y);

private:
    // A connection's bars and row span as the index read them; lo -1 for
    // one that is not indexed.
    struct TSpan {
        const TPMXGanttBar *from = nullptr;
        const TPMXGanttBar *to = nullptr;
        int lo = -1;
        int hi = -1;
    };
    static TSpan spanOf(const TPMXBarConnection *c);
    void rebuildIfStale();
    // The spans from those of the last build where the changes since allow
    // it (see above); false otherwise.
    bool followChanges(quint64 rowsRevision);
    void sortSpans();
    // The places, in the list the spans were sorted for, of those meeting
    // [firstRow, lastRow].
    void sortedQuery(int firstRow, int lastRow, std::vector<int> &out) const;

    const std::vector<TPMXBarConnection *> *FList = nullptr;
    const TPMXGanttTable *FTable = nullptr;
    bool FStale = true;        // every connection is read again
    bool FListChanged = false; // the list changed since the last build
    std::size_t FBuiltSize = 0;
    quint64 FBuiltRowsRevision = 0;
    // The list and its spans, by place, as of the last build.
    std::vector<TPMXBarConnection *> FBuiltList;
    std::vector<TSpan> FSpans;
    // Spans sorted by their upper row; FMaxHi is a max tree over the lower
    // rows in that order (leaves from FLeaves).
    std::vector<int> FLo;
    std::vector<int> FHi;
    std::vector<int> FIdx;
    std::vector<int> FMaxHi;
    std::size_t FLeaves = 0;
    // Since the spans were sorted (for a list of FSortedSize), the list
    // changed a little: the sorted places whose connections were taken out,
    // ascending (the others stayed in their order, before every connection
    // that came since), and the places now whose spans came or changed.
    std::vector<std::size_t> FSortedGone;
    std::size_t FSortedSize = 0;
    std::vector<int> FUnsorted;
    bool FSinceSorted = false;
    // The number of sorted places taken out before the stayed-th (0-based)
    // sorted place that stayed.
    std::size_t sortedGoneUpTo(std::size_t stayed) const;
    // The place now of a sorted place; -1 when its connection was taken out.
    int sortedPlaceNow(std::size_t sorted) const;
    std::vector<TPMXBarConnection *> FPainted;
};
