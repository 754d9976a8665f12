#include "pmxGanttTable.h"

#include "pmxCommon.h"
#include "pmxCriticalPath.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttTableDrawer.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxMedia.h"
#include "pmxVisualContext.h"

#include "pmxBarConnection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

[[noreturn]] void pmxTableAssertionFailed(const char *unit, int line)
{
    throw EPMXTableAssertion(QStringLiteral("Assertion failure (%1, line %2)").arg(QLatin1String(unit)).arg(line));
}


TPMXUserDefinedDateLine::TPMXUserDefinedDateLine() : Date(Now()) {}

namespace {

// (width, height) of PERT settings; (0, 0) for none.
TPoint pertSettingsSize(const TPMXGanttObject *settings)
{
    const auto *s = dynamic_cast<const TPMXPertBarSettings *>(settings);
    return s ? TPoint{s->width(), s->height()} : TPoint{0, 0};
}

int nearest(double v)
{
    return int(std::nearbyint(v));
}

// The ends and the direction flag of a connection between PERT nodes.
TPMXGanttBar *fromNode(TPMXBarConnection *c) { return c->getFromBar(); }
TPMXGanttBar *toNode(TPMXBarConnection *c) { return c->getToBar(); }
bool twoWay(TPMXBarConnection *c) { return c->getConnType() != 0; }
void setTwoWay(TPMXBarConnection *c, bool on) { c->setConnType(on ? 1 : 0); }
void setEnds(TPMXBarConnection *c, TPMXGanttBar *from, TPMXGanttBar *to)
{
    c->setFromBar(from);
    c->setToBar(to);
}

TPMXGanttObject *asObject(TPMXBarConnection *c)
{
    return c;
}

} // namespace

// ---------------------------------------------------------------------------
// Row geometry: Fenwick trees over the displayed heights (visible height, 0
// for a tree-hidden row) and over the visible flags.
struct TPMXGanttTable::TGeometry {
    bool dirty = true;
    int n = 0;
    std::vector<qint64> heightTree;  // 1-based
    std::vector<int> visTree;        // 1-based
    std::vector<int> height;         // per row
    std::vector<char> vis;           // per row

    static int lowbit(int i) { return i & -i; }

    void build(const TPMXGanttTable &t)
    {
        n = t.countRows();
        height.assign(std::size_t(n), 0);
        vis.assign(std::size_t(n), 0);
        heightTree.assign(std::size_t(n) + 1, 0);
        visTree.assign(std::size_t(n) + 1, 0);
        for (int i = 0; i < n; ++i) {
            height[std::size_t(i)] = t.rowDisplayedHeight(i);
            vis[std::size_t(i)] = t.FRows[std::size_t(i)]->IsVisible() ? 1 : 0;
            heightTree[std::size_t(i) + 1] += height[std::size_t(i)];
            visTree[std::size_t(i) + 1] += vis[std::size_t(i)];
        }
        for (int i = 1; i <= n; ++i) {
            const int j = i + lowbit(i);
            if (j <= n) {
                heightTree[std::size_t(j)] += heightTree[std::size_t(i)];
                visTree[std::size_t(j)] += visTree[std::size_t(i)];
            }
        }
        dirty = false;
    }

    void update(int row, int newHeight, bool newVis)
    {
        const qint64 dh = qint64(newHeight) - height[std::size_t(row)];
        const int dv = (newVis ? 1 : 0) - vis[std::size_t(row)];
        height[std::size_t(row)] = newHeight;
        vis[std::size_t(row)] = newVis ? 1 : 0;
        for (int i = row + 1; i <= n; i += lowbit(i)) {
            heightTree[std::size_t(i)] += dh;
            visTree[std::size_t(i)] += dv;
        }
    }

    // Sum over rows 0 .. k - 1.
    qint64 heightPrefix(int k) const
    {
        k = std::clamp(k, 0, n);
        qint64 s = 0;
        for (int i = k; i > 0; i -= lowbit(i))
            s += heightTree[std::size_t(i)];
        return s;
    }
    int visPrefix(int k) const
    {
        k = std::clamp(k, 0, n);
        int s = 0;
        for (int i = k; i > 0; i -= lowbit(i))
            s += visTree[std::size_t(i)];
        return s;
    }
    int visTotal() const { return visPrefix(n); }

    // The largest k in 0 .. n with prefix(k) <= target (values are >= 0).
    template <class V>
    static int lastAtMost(const std::vector<V> &tree, int n, qint64 target)
    {
        if (target < 0)
            return -1;
        int pos = 0;
        int step = 1;
        while (step * 2 <= n)
            step *= 2;
        for (; step > 0; step /= 2) {
            const int next = pos + step;
            if (next <= n && qint64(tree[std::size_t(next)]) <= target) {
                pos = next;
                target -= tree[std::size_t(next)];
            }
        }
        return pos;
    }
    int heightLastAtMost(qint64 target) const { return lastAtMost(heightTree, n, target); }
    // The smallest k with visPrefix(k) >= m (m >= 1); n + 1 when none.
    int visFirstReaching(int m) const { return lastAtMost(visTree, n, m - 1) + 1; }
};

TPMXGanttTable::TGeometry &TPMXGanttTable::geometry() const
{
    if (FGeometry->dirty || FGeometry->n != countRows())
        FGeometry->build(*this);
    return *FGeometry;
}

int TPMXGanttTable::rowDisplayedHeight(int i) const
{
    const TPMXGanttRow *r = FRows[std::size_t(i)];
    const int h = r->GetVisibleHeight();
    if (h == 0)
        return 0;
    if (TPMXDocumentSetup *doc = document())
        if (IPMXTreeRows *tree = doc->treeRows(); tree && tree->treeRowHidden(i))
            return 0;
    return h;
}

// ---------------------------------------------------------------------------
// TPMXGanttTable

PMX_PUBLISHED(TPMXGanttTable, TPMXGanttObject,
              pmxProperty("ColumnWidth", &TPMXGanttTable::GetColumnWidth, &TPMXGanttTable::SetColumnWidth),
              pmxProperty("GridColor", &TPMXGanttTable::GetGridColor, &TPMXGanttTable::SetGridColor),
              pmxProperty("BaseColor", &TPMXGanttTable::GetBaseColor, &TPMXGanttTable::SetBaseColor),
              pmxProperty("ShowDateExceptions", &TPMXGanttTable::ShowDateExceptions,
                          &TPMXGanttTable::setShowDateExceptions),
              pmxProperty("ShowDateLines", &TPMXGanttTable::ShowDateLines, &TPMXGanttTable::setShowDateLines),
              pmxProperty("EmphasizeTaskBarsInDayMode", &TPMXGanttTable::EmphasizeTaskBarsInDayMode,
                          &TPMXGanttTable::setEmphasizeTaskBarsInDayMode),
              pmxProperty("DrawBarsSliced", &TPMXGanttTable::DrawBarsSliced, &TPMXGanttTable::setDrawBarsSliced),
              pmxProperty("HightlightRessourceLabels", &TPMXGanttTable::HightlightRessourceLabels,
                          &TPMXGanttTable::setHightlightRessourceLabels),
              pmxProperty("Draw3D", &TPMXGanttTable::Draw3D, &TPMXGanttTable::setDraw3D),
              pmxProperty("InPlaceTextBarEditing", &TPMXGanttTable::InPlaceTextBarEditing,
                          &TPMXGanttTable::setInPlaceTextBarEditing),
              pmxProperty("SummaryBarConnectable", &TPMXGanttTable::SummaryBarConnectable,
                          &TPMXGanttTable::setSummaryBarConnectable),
              pmxProperty("defaultRowheight", &TPMXGanttTable::defaultRowheight,
                          &TPMXGanttTable::setDefaultRowheight),
              pmxProperty("focusedFrameColor", &TPMXGanttTable::focusedFrameColor,
                          &TPMXGanttTable::setFocusedFrameColor),
              pmxProperty("pertGraphBackGroundColor", &TPMXGanttTable::pertGraphBackGroundColor,
                          &TPMXGanttTable::setPertGraphBackGroundColor),
              pmxProperty("gridAnchorColor", &TPMXGanttTable::gridAnchorColor, &TPMXGanttTable::setGridAnchorColor),
              pmxProperty("criticalPathColor", &TPMXGanttTable::criticalPathColor,
                          &TPMXGanttTable::setCriticalPathColor),
              pmxProperty("autoUpdateCriticalPath", &TPMXGanttTable::autoUpdateCriticalPath,
                          &TPMXGanttTable::setAutoUpdateCriticalPath),
              pmxProperty("weekendBrightenColor", &TPMXGanttTable::weekendBrightenColor,
                          &TPMXGanttTable::setWeekendBrightenColor),
              pmxProperty("focusedFrameThickness", &TPMXGanttTable::focusedFrameThickness,
                          &TPMXGanttTable::setFocusedFrameThickness),
              pmxProperty("DrawPertGrid", &TPMXGanttTable::DrawPertGrid, &TPMXGanttTable::setDrawPertGrid),
              pmxProperty("SnapBarsTogether", &TPMXGanttTable::SnapBarsTogether,
                          &TPMXGanttTable::setSnapBarsTogether))

// ---------------------------------------------------------------------------
// PERT placement: every listed row's node box in one array (a row finds its
// entry through FPertSlot), and over it the cell grid of the search: for
// each cell of shells 0 .. B - 1 the number of boxes meeting it, and for
// each shell the number of its cells met, so that the first shell with a
// free cell is found without reading the full ones. The answer does not
// depend on B (it is the first free cell in shell order), so the grid
// grows only when a search finds its square full.
struct TPMXGanttTable::TPertPlaces {
    struct Entry {
        TPMXGanttRow *row = nullptr;  // none: a free entry
        TRect box;                    // empty: meets no cell
        bool tracked = true;
    };
    // A new table lists no rows, and so mirrors them.
    bool valid = true;
    std::vector<Entry> entries;
    std::vector<std::int32_t> freeEntries;
    qint64 rows = 0;       // entries with a row
    qint64 boxes = 0;      // non-empty boxes
    qint64 untracked = 0;  // entries whose changes may miss the table

    bool gridValid = false;
    int w = 1;
    int h = 1;
    int B = 0;
    // Boxes meeting each cell, B x B, row-major; a byte a cell keeps the
    // grid small (few fresh pages), and the rare count from 255 on is kept
    // in `deepCover`.
    std::vector<std::uint8_t> cover;
    std::unordered_map<std::size_t, std::uint32_t> deepCover;
    std::vector<std::uint32_t> shellUsed;  // B

    static qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    // Adds or removes a non-empty box's cells: c with c*w < Right and
    // c*w + w > Left, likewise for the rows, within the square.
    void mark(const TRect &b, bool add)
    {
        const qint64 c0 = std::max<qint64>(0, floorDiv(b.Left, w));
        const qint64 c1 = std::min<qint64>(B - 1, floorDiv(qint64(b.Right) - 1, w));
        const qint64 r0 = std::max<qint64>(0, floorDiv(b.Top, h));
        const qint64 r1 = std::min<qint64>(B - 1, floorDiv(qint64(b.Bottom) - 1, h));
        for (qint64 r = r0; r <= r1; ++r) {
            const std::size_t line = std::size_t(r) * std::size_t(B);
            for (qint64 c = c0; c <= c1; ++c) {
                std::uint8_t &n = cover[line + std::size_t(c)];
                if (add) {
                    if (n == 0)
                        ++shellUsed[std::size_t(std::max(r, c))];
                    if (n < kDeep)
                        ++n;
                    else
                        ++deepCover[line + std::size_t(c)];
                } else if (n == kDeep) {
                    auto it = deepCover.find(line + std::size_t(c));
                    if (it == deepCover.end())
                        --n;
                    else if (--it->second == 0)
                        deepCover.erase(it);
                } else if (--n == 0) {
                    --shellUsed[std::size_t(std::max(r, c))];
                }
            }
        }
    }
    static constexpr std::uint8_t kDeep = 255;

    void buildGrid(int cw, int ch, int side)
    {
        w = cw;
        h = ch;
        B = side;
        cover.assign(std::size_t(B) * std::size_t(B), 0);
        deepCover.clear();
        shellUsed.assign(std::size_t(B), 0);
        for (const Entry &s : entries)
            if (!s.box.IsEmpty())
                mark(s.box, true);
        gridValid = true;
    }

    void setBox(Entry &s, const TRect &box, bool tracked)
    {
        if (!s.box.IsEmpty()) {
            --boxes;
            if (gridValid)
                mark(s.box, false);
        }
        if (!s.tracked)
            --untracked;
        s.box = box;
        s.tracked = tracked;
        if (!box.IsEmpty()) {
            ++boxes;
            if (gridValid)
                mark(box, true);
        }
        if (!tracked)
            ++untracked;
    }

    bool holds(const TPMXGanttRow *row, std::int32_t k) const
    {
        return k >= 0 && std::size_t(k) < entries.size() && entries[std::size_t(k)].row == row;
    }
};

TPMXGanttTable::TPMXGanttTable()
    : FDateLine(std::make_unique<TPMXUserDefinedDateLine>()),
      FDateLine2(std::make_unique<TPMXUserDefinedDateLine>()),
      FCurrentDateLine(std::make_unique<TPMXCurrentDateLine>()),
      FRessourceLabelSelector(std::make_unique<TPMXRessourceLabelSelector>()),
      FGeometry(std::make_unique<TGeometry>()), FPertPlaces(std::make_unique<TPertPlaces>())
{
    FRessourceLabelSelector->setParent(this);
    setDrawerPert(std::make_unique<TPMXGanttTablePertDrawer>(this));
    setDrawer(std::make_unique<TPMXGanttTableDrawer>(this));
}

TPMXGanttTable::~TPMXGanttTable() = default;

TPMXDocumentSetup *TPMXGanttTable::document() const
{
    if (FRoot)
        return FRoot;
    return pmxTopDocument(this);
}

int TPMXGanttTable::tableStartY() const
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->GetTableStartY() : 0;
}

// ---- persistence -------------------------------------------------------------

namespace {

// The look of a table as stored; the same reads give the storage defaults.
void readLook(TPMXGanttTable &t, const QString &id, IPMXMedia &ds)
{
    t.SetColumnWidth(ds.readBoundedInt(id, QStringLiteral("column width"), 50, 1, 32767));
    t.setPertGridSize(TPoint{ds.readInt(id, QStringLiteral("pert grid size x"), 20),
                             ds.readInt(id, QStringLiteral("pert grid size y"), 20)});
    t.SetGridColor(ds.readColorText(id, QStringLiteral("grid color"), QStringLiteral("clGray")));
    t.SetBaseColor(ds.readColorText(id, QStringLiteral("base color"), QStringLiteral("$02F7EAD4")));
    t.setGridAnchorColor(ds.readColor(id, QStringLiteral("grid anchor color"), TColor(0xFF0000)));
    t.setDefaultRowheight(ds.readBoundedInt(id, QStringLiteral("default row height"), 35, 0, 32767));
    t.setFocusedFrameThickness(ds.readInt(id, QStringLiteral("focused bar frame thickness"), 4));
    t.setPertGraphBackGroundColor(ds.readColor(id, QStringLiteral("pert graph background color"), TColor(0xEEEEEE)));
    t.setCriticalPathColor(ds.readColor(id, QStringLiteral("critical path color"), TColor(0xFF00FF)));
    t.setWeekendBrightenColor(ds.readColor(id, QStringLiteral("weekend brighten color"), TColor(0x404040)));
}

} // namespace

void TPMXGanttTable::loadDefaults()
{
    TPMXDummyMedia empty(QString{});
    readLook(*this, QStringLiteral("table"), empty);
}

void TPMXGanttTable::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    const QString id = getUID();
    ds.setStrProperty(objID, QStringLiteral("table"), id);
    ds.setStrProperty(id, QStringLiteral("TypeID"), QStringLiteral("Gantt Table"));
    ds.setIntProperty(id, QStringLiteral("column width"), FColWidth);
    ds.setIntProperty(id, QStringLiteral("pert grid size x"), FPertGridSize.X);
    ds.setIntProperty(id, QStringLiteral("pert grid size y"), FPertGridSize.Y);
    ds.setStrProperty(id, QStringLiteral("grid color"), ColorToString(FGridColor));
    ds.setStrProperty(id, QStringLiteral("base color"), ColorToString(FBaseColor));
    ds.setColorProperty(id, QStringLiteral("grid anchor color"), FGridAnchorColor);
    ds.setIntProperty(id, QStringLiteral("default row height"), FDefaultRowHeight);
    ds.setIntProperty(id, QStringLiteral("focused bar frame thickness"), FFocusedFrameThickness);
    ds.setColorProperty(id, QStringLiteral("pert graph background color"), FPertGraphBackGroundColor);
    ds.setColorProperty(id, QStringLiteral("critical path color"), FCriticalPathColor);
    ds.setColorProperty(id, QStringLiteral("weekend brighten color"), FWeekendBrightenColor);
    factory.saveObjectList(id, QStringLiteral("rows"), ds, FRows);
    factory.saveObjectList(id, QStringLiteral("rowszorder"), ds, FRowsZOrder);
    TPMXObjectList conns;
    conns.reserve(FPertBarConnections.size());
    for (TPMXBarConnection *c : FPertBarConnections)
        conns.push_back(asObject(c));
    factory.saveObjectList(id, QStringLiteral("pertconnections"), ds, conns);
    if (FDefaultPertBarSettings) {
        const QString sid = FDefaultPertBarSettings->getUID();
        ds.setStrProperty(id, QStringLiteral("default pert settings"), sid);
        FDefaultPertBarSettings->doSave(sid, ds, factory);
    }
}

PMX_DEFINE_PERSISTENCE(TPMXGanttTablePersistence)

std::unique_ptr<TPMXGanttObject> TPMXGanttTablePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                   TPMXEntityFactory &factory)
{
    auto table = std::make_unique<TPMXGanttTable>();
    TPMXGanttTable &t = *table;
    // Row i goes with tree row i: a row that does not load leaves an empty
    // row in its place, so that the rows below it stay beside their tasks.
    std::vector<TPMXGanttRow *> blanks;
    for (TPMXGanttRow *r : factory.loadOwnedObjectListAs<TPMXGanttRow>(objID, QStringLiteral("rows"), ds, table.get())) {
        if (!r) {
            r = t.MakeBlankRow();
            blanks.push_back(r);
        }
        r->setParent(table.get());
        t.FRows.push_back(r);
    }
    t.renumberRows();
    t.pertNodesChanged();
    readLook(t, objID, ds);
    for (TPMXGanttRow *r : blanks)
        r->setHeight(t.FDefaultRowHeight);
    for (TPMXGanttRow *r :
         factory.loadObjectListAs<TPMXGanttRow>(objID, QStringLiteral("rowszorder"), ds, table.get()))
        if (r && std::find(t.FRowsZOrder.begin(), t.FRowsZOrder.end(), r) == t.FRowsZOrder.end())
            t.FRowsZOrder.push_back(r);
    for (TPMXBarConnection *c :
         factory.loadObjectListAs<TPMXBarConnection>(objID, QStringLiteral("pertconnections"), ds, table.get()))
        if (c)
            t.FPertBarConnections.push_back(c);
    t.FDefaultPertBarSettings = loadChild(QStringLiteral("default pert settings"), ds, factory, table.get());
    t.linkPertBars();
    t.rowsChanged();
    return table;
}

// ---- rows ------------------------------------------------------------------

TPMXGanttRow *TPMXGanttTable::getRow(int I) const
{
    if (I >= countRows()) {
        addlog(QStringLiteral("stop. List index %1 out of bounds (%2) in TPMXGanttTable.getRow")
                   .arg(I)
                   .arg(countRows()));
        return nullptr;
    }
    if (I < 0)
        return nullptr;
    return FRows[std::size_t(I)];
}

int TPMXGanttTable::getRowHeight(int row) const
{
    if (row < 0 || row >= countRows())
        return 0;
    return FRows[std::size_t(row)]->Height();
}

int TPMXGanttTable::getRowStartY(int row) const
{
    const int start = tableStartY();
    if (row <= FScrolledLines || countRows() == 0)
        return start;
    const TGeometry &g = geometry();
    const int first = std::max(FScrolledLines, 0);
    return start + int(g.heightPrefix(row) - g.heightPrefix(first));
}

int TPMXGanttTable::getVisibleRowStartY(int n) const
{
    const int start = tableStartY();
    if (n <= 0 || countRows() == 0)
        return start;
    const TGeometry &g = geometry();
    const int k = std::min(g.visFirstReaching(n), g.n);
    return start + int(g.heightPrefix(k));
}

int TPMXGanttTable::getVisibleRowHeight(int n) const
{
    if (n < 0 || countRows() == 0)
        return 0;
    const TGeometry &g = geometry();
    if (n >= g.visTotal())
        return 0;
    const int r = g.visFirstReaching(n + 1) - 1;
    return FRows[std::size_t(r)]->GetVisibleHeight();
}

int TPMXGanttTable::GetFirstVisibleRowIndex() const
{
    if (countRows() == 0)
        return -1;
    const TGeometry &g = geometry();
    return g.visTotal() == 0 ? -1 : g.visFirstReaching(1) - 1;
}

int TPMXGanttTable::GetLastVisibleRowIndex() const
{
    if (countRows() == 0)
        return -1;
    const TGeometry &g = geometry();
    const int total = g.visTotal();
    return total == 0 ? -1 : g.visFirstReaching(total) - 1;
}

int TPMXGanttTable::rowAtY(int y) const
{
    if (countRows() == 0)
        return -1;
    const TGeometry &g = geometry();
    const qint64 offset = qint64(y) - tableStartY();
    if (offset < 0)
        return -1;
    const int first = std::max(FScrolledLines, 0);
    const int k = g.heightLastAtMost(offset + g.heightPrefix(first));
    return (k >= 0 && k < g.n) ? k : -1;
}

int TPMXGanttTable::firstRowStartingAtOrBelow(int y) const
{
    const int n = countRows();
    if (n == 0)
        return -1;
    const int start = tableStartY();
    if (start >= y)
        return 0;
    // Rows after the first shown row start at start + prefix(r) - base.
    const TGeometry &g = geometry();
    const int first = std::max(FScrolledLines, 0);
    const qint64 need = qint64(y) - start + g.heightPrefix(first);
    const int r = g.heightLastAtMost(need - 1) + 1;
    return std::min(std::max(r, first + 1), n - 1);
}

int TPMXGanttTable::firstRowReaching(int y) const
{
    const int n = countRows();
    const qint64 offset = qint64(y) - tableStartY();
    if (n == 0 || offset < 0)
        return 0;
    const TGeometry &g = geometry();
    const int first = std::max(FScrolledLines, 0);
    // The last k whose start is at or above y: row k holds y (its height is
    // positive), or k is countRows().
    return std::min(g.heightLastAtMost(offset + g.heightPrefix(first)), n);
}

int TPMXGanttTable::visibleRowsBefore(int row) const
{
    if (countRows() == 0 || row <= 0)
        return 0;
    return geometry().visPrefix(row);
}

TPMXChartGrid TPMXGanttTable::chartGrid(TPMXDocumentSetup &doc, const TPMXTimeModeObjectIntf &calendar) const
{
    return TPMXChartGrid(doc.getColStartX(0), FColWidth, doc.getStartDate(), &calendar);
}

TPMXChartGrid pmxChartGridOf(TPMXDocumentSetup *doc)
{
    if (!doc)
        return TPMXChartGrid();
    const TPMXGanttTable *table = doc->GetTable();
    const TPMXTimeModeObjectIntf *calendar = doc->getCalendar();
    return TPMXChartGrid(doc->getColStartX(0), table ? table->GetColumnWidth() : 0, doc->getStartDate(), calendar);
}

void TPMXGanttTable::SetColumnWidth(int Value)
{
    // A divisor of the date arithmetic: never below 1.
    FColWidth = std::max(1, Value);
}

void TPMXGanttTable::setPertGridSize(TPoint v)
{
    FPertGridSize = TPoint{std::max(1, v.X), std::max(1, v.Y)};
}

std::vector<TPMXGanttBar *> TPMXGanttTable::allBarsIn(int startRow, int endRow) const
{
    std::vector<TPMXGanttBar *> out;
    const int last = std::min(endRow, countRows() - 1);
    for (int i = std::max(startRow, 0); i <= last; ++i)
        for (TPMXGanttBar *b : FRows[std::size_t(i)]->BarList())
            out.push_back(b);
    return out;
}

TPMXGanttRow *TPMXGanttTable::MakeBlankRow()
{
    auto row = std::make_unique<TPMXGanttRow>();
    row->setParent(this);
    row->setHeight(FDefaultRowHeight);
    FMadeRows.push_back(std::move(row));
    return FMadeRows.back().get();
}

int TPMXGanttTable::findEmptyRow() const
{
    for (int i = 0; i < countRows(); ++i)
        if (!FRows[std::size_t(i)]->pertNode())
            return i;
    return -1;
}

void TPMXGanttTable::swapRows(int i, int j)
{
    if (i < 0 || j < 0 || i >= countRows() || j >= countRows())
        return;
    std::swap(FRows[std::size_t(i)], FRows[std::size_t(j)]);
    rowsChanged();
}

int TPMXGanttTable::swapSequences(int s1, int e1, int s2, int e2)
{
    if (s1 > s2) {
        std::swap(s1, s2);
        std::swap(e1, e2);
    }
    // An empty range (e = s - 1) stands for a position: the other range
    // moves there. A block moved to its own place stays where it is.
    const bool empty1 = e1 == s1 - 1;
    const bool empty2 = e2 == s2 - 1;
    if (empty1 || empty2) {
        const int n = countRows();
        PMX_TABLE_ASSERT(s1 >= 0 && e1 < n && s2 >= 0 && e2 < n && (empty1 || s1 <= e1) && (empty2 || s2 <= e2),
                         "pmxGanttTable");
        if (empty1 && empty2)
            return s1 + e2 - e1;
        if (empty2 && s2 <= e1 + 1)
            return s1;
    } else {
        PMX_TABLE_ASSERT(s1 >= 0 && s1 <= e1 && e1 < s2 && s2 <= e2 && e2 < countRows(), "pmxGanttTable");
    }
    std::vector<TPMXGanttRow *> out;
    out.reserve(FRows.size());
    auto append = [&](int a, int b) {
        for (int i = a; i <= b; ++i)
            out.push_back(FRows[std::size_t(i)]);
    };
    append(0, s1 - 1);
    append(s2, e2);
    append(e1 + 1, s2 - 1);
    append(s1, e1);
    append(e2 + 1, countRows() - 1);
    FRows = std::move(out);
    renumberRows();
    rowsChanged();
    return s1 + e2 - e1;
}

void TPMXGanttTable::saveOrder()
{
    if (!FSavedOrder)
        FSavedOrder = std::make_unique<std::vector<TPMXGanttRow *>>();
    *FSavedOrder = FRows;
}

void TPMXGanttTable::restoreOrder()
{
    if (!FSavedOrder || FSavedOrder->size() != FRows.size())
        return;
    std::vector<TPMXGanttRow *> a = *FSavedOrder;
    std::vector<TPMXGanttRow *> b = FRows;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b)
        return;
    FRows = *FSavedOrder;
    renumberRows();
    rowsChanged();
}

void TPMXGanttTable::applyOrder(const std::vector<TPMXGanttRow *> &order)
{
    PMX_TABLE_ASSERT(order.size() == FRows.size(), "pmxGanttTable");
    FRows = order;
    renumberRows();
    rowsChanged();
    // The order may name other rows than the list did.
    pertNodesChanged();
}

std::vector<TPMXGanttRow *> TPMXGanttTable::getOrder()
{
    for (int i = 0; i < countRows(); ++i)
        FRows[std::size_t(i)]->PMXTag = i;
    return FRows;
}

bool TPMXGanttTable::InsertRow(int Index, TPMXGanttRow *row)
{
    if (!row || Index < 0 || Index > countRows())
        return false;
    row->setParent(this);
    FRows.insert(FRows.begin() + Index, row);
    for (int i = Index; i < countRows(); ++i)
        FRows[std::size_t(i)]->setOrder(i);
    rowsChanged();
    addPertPlace(row);
    return true;
}

TPMXGanttRow *TPMXGanttTable::takeRow(int Index)
{
    if (Index < 0 || Index >= countRows())
        return nullptr;
    TPMXGanttRow *row = FRows[std::size_t(Index)];
    FRows.erase(FRows.begin() + Index);
    for (int i = Index; i < countRows(); ++i)
        FRows[std::size_t(i)]->setOrder(i);
    rowsChanged();
    removePertPlace(row);
    return row;
}

void TPMXGanttTable::addRow(TPMXGanttRow *row)
{
    InsertRow(countRows(), row);
}

void TPMXGanttTable::renumberRows()
{
    for (int i = 0; i < countRows(); ++i)
        FRows[std::size_t(i)]->setOrder(i);
}

void TPMXGanttTable::rowsChanged()
{
    FGeometry->dirty = true;
    ++FRowsRevision;
}

void TPMXGanttTable::rowGeometryChanged(TPMXGanttRow *row)
{
    TGeometry &g = *FGeometry;
    if (g.dirty)
        return;
    const int i = row ? row->order() : -1;
    if (i < 0 || i >= g.n || i >= countRows() || FRows[std::size_t(i)] != row) {
        g.dirty = true;
        return;
    }
    g.update(i, rowDisplayedHeight(i), row->IsVisible());
}

// ---- scrolling ---------------------------------------------------------------

void TPMXGanttTable::SetScrolledLines(int Value)
{
    const int n = countRows();
    if (FScrolledLines >= n)
        FScrolledLines = n - 1;
    if (n == 0)
        return;
    if (Value == FScrolledLines)
        return;
    auto collapsed = [&](int i) { return FRows[std::size_t(i)]->Collapsed(); };
    auto firstFree = [&]() {
        for (int i = 0; i < n; ++i)
            if (!collapsed(i))
                return i;
        return 0;
    };
    auto lastFree = [&]() {
        for (int i = n - 1; i >= 0; --i)
            if (!collapsed(i))
                return i;
        return n - 1;
    };
    const int dir = Value > FScrolledLines ? 1 : -1;
    while (Value >= 0 && Value < n && collapsed(Value))
        Value += dir;
    if (Value < 0)
        Value = firstFree();
    else if (Value >= n)
        Value = lastFree();

    if (Value > FScrolledLines) {
        for (int i = std::max(FScrolledLines, 0); i < Value; ++i)
            if (!collapsed(i))
                FRows[std::size_t(i)]->setVisible(false);
    } else {
        for (int i = std::min(FScrolledLines, n - 1); i >= Value; --i)
            if (!collapsed(i))
                FRows[std::size_t(i)]->setVisible(true);
    }
    FScrolledLines = Value;
    lastScrolledLines = -1;
}

// ---- bars and refreshes --------------------------------------------------------

TPMXGanttBar *TPMXGanttTable::barInRange(TDateTime startDate, TDateTime endDate, int row, TPMXGanttBar *exclude,
                                         bool AFromAcceptOutline)
{
    (void)AFromAcceptOutline;
    for (TPMXGanttRow *r : FRows)
        for (TPMXGanttBar *b : r->BarList()) {
            if (b == exclude || pmxIsShadowBar(b))
                continue;
            if (b->overlap(startDate, endDate, row, exclude))
                return b;
        }
    return nullptr;
}

void TPMXGanttTable::UpdateSummaryBars()
{
    for (int i = countRows() - 1; i >= 0; --i) {
        TPMXGanttRow *r = FRows[std::size_t(i)];
        // UpdateRange does not change any bar list.
        for (TPMXGanttBar *b : r->BarList())
            b->UpdateRange();
        if (auto *node = pmxPertNodeOf(r->pertNode()))
            node->UpdateRange();
    }
}

void TPMXGanttTable::UpdateSummaryBarsOf(int row)
{
    TPMXDocumentSetup *doc = document();
    IPMXTreeRows *tree = doc ? doc->treeRows() : nullptr;
    if (!tree || row < 0 || row >= countRows() || tree->treeRowDescendants(row) < 0) {
        UpdateSummaryBars();
        return;
    }
    // Nearest first, as the whole refresh goes from the last row up: each
    // group's range then counts the groups inside it already refreshed.
    for (int r = row; r >= 0 && r < countRows(); r = tree->treeRowParent(r)) {
        TPMXGanttRow *gr = FRows[std::size_t(r)];
        for (TPMXGanttBar *b : gr->BarList())
            b->UpdateRange();
        if (auto *node = pmxPertNodeOf(gr->pertNode()))
            node->UpdateRange();
    }
}

void TPMXGanttTable::updateCriticalPath()
{
    if (!FUpdateCriticalPath)
        return;
    FCriticalPathPending = false;
    criticalPathCalculator().refreshCriticalPath();
}

TPMXCriticalPathCalculator &TPMXGanttTable::criticalPathCalculator()
{
    if (!FCriticalPath)
        FCriticalPath = std::make_unique<TPMXCriticalPathCalculator>(this);
    return *FCriticalPath;
}

void TPMXGanttTable::invalidateCriticalPath()
{
    if (FUpdateCriticalPath)
        FCriticalPathPending = true;
}

void TPMXGanttTable::invalidateCriticalPath(TPMXGanttBar *changed)
{
    if (!FUpdateCriticalPath)
        return;
    FCriticalPathPending = true;
    if (changed) {
        if (auto *tb = dynamic_cast<TPMXTaskBar *>(changed); tb && tb->parentRow())
            tb->getEffectiveDuration();
        return;
    }
    for (TPMXGanttRow *r : FRows)
        for (TPMXGanttBar *b : r->BarList())
            if (auto *tb = dynamic_cast<TPMXTaskBar *>(b))
                tb->getEffectiveDuration();
}

void TPMXGanttTable::settleCriticalPath()
{
    if (!FCriticalPathPending)
        return;
    // Cleared first: the calculation reads the results it writes.
    FCriticalPathPending = false;
    criticalPathCalculator().refreshAfterChanges();
    // PERT nodes show their task bars' times: from the last row up, as
    // UpdateSummaryBars after a calculation.
    for (int i = countRows() - 1; i >= 0; --i)
        if (auto *node = pmxPertNodeOf(FRows[std::size_t(i)]->pertNode()))
            node->UpdateRange();
}

void TPMXGanttTable::RecalculateEffective()
{
    for (TPMXGanttRow *r : FRows)
        r->RecalculateEffective();
}

TDateTime TPMXGanttTable::CalculateStartDate() const
{
    TDateTime res = 0.0;
    for (TPMXGanttRow *r : FRows) {
        const TDateTime d = r->FindFirstStartDate();
        if (d > 0.0 && (res == 0.0 || d < res))
            res = d;
    }
    return res;
}

TDateTime TPMXGanttTable::CalculateEndDate() const
{
    TDateTime res = 0.0;
    for (TPMXGanttRow *r : FRows) {
        const TDateTime d = r->FindLastEndDate();
        if (d != 0.0 && (res == 0.0 || d > res))
            res = d;
    }
    return res;
}

// ---- focused bar ---------------------------------------------------------------

TPMXGanttBar *TPMXGanttTable::getFocusedBar()
{
    if (FFocusedBarRow >= 0 && FFocusedBarRow < countRows()) {
        TPMXGanttRow *r = FRows[std::size_t(FFocusedBarRow)];
        if (FFocusedBar >= 0 && FFocusedBar < r->GetBarCount())
            return r->GetBarInRow(FFocusedBar);
    }
    FFocusedBarRow = -1;
    FFocusedBar = -1;
    return nullptr;
}

void TPMXGanttTable::setFocusedBar(TPMXGanttBar *bar)
{
    unFocusBar();
    if (!bar)
        return;
    TPMXGanttRow *r = bar->parentRow();
    PMX_TABLE_ASSERT(r != nullptr, "pmxGanttTable");
    int idx = r->order();
    if (idx < 0 || idx >= countRows() || FRows[std::size_t(idx)] != r) {
        auto it = std::find(FRows.begin(), FRows.end(), r);
        idx = it == FRows.end() ? -1 : int(it - FRows.begin());
    }
    FFocusedBarRow = idx;
    FFocusedBar = r->indexOf(bar);
    bar->setFocused(true);
}

void TPMXGanttTable::unFocusBar()
{
    if (TPMXGanttBar *b = getFocusedBar())
        b->setFocused(false);
    for (TPMXGanttRow *r : FRows)
        for (TPMXGanttBar *b : r->BarList())
            b->setFocused(false);
    FFocusedBarRow = -1;
    FFocusedBar = -1;
}

// ---- PERT view ---------------------------------------------------------------------

TPoint TPMXGanttTable::snapToGrid(int x, int y, bool relative) const
{
    const int gx = std::max(1, FPertGridSize.X);
    const int gy = std::max(1, FPertGridSize.Y);
    int rx = gx * nearest(double(x) / gx);
    int ry = gy * nearest(double(y) / gy);
    if (relative) {
        rx = std::max(rx, 0);
        ry = std::max(ry, 0);
    }
    return TPoint{rx, ry};
}

void TPMXGanttTable::setPertStartX(int v)
{
    FPertStartX = snapToGrid(v, 0, true).X;
}

void TPMXGanttTable::setPertStartY(int v)
{
    FPertStartY = snapToGrid(0, v, true).Y;
}

int TPMXGanttTable::PertAbsToRelX(int X)
{
    TPMXDocumentSetup *doc = document();
    const int treeWidth = doc ? doc->getTreeWidth() : 0;
    return snapToGrid(X + FPertStartX - treeWidth, 0, true).X;
}

int TPMXGanttTable::PertAbsToRelY(int Y) const
{
    return snapToGrid(0, Y + FPertStartY, true).Y;
}

TPoint TPMXGanttTable::PertAbsToRel(int X, int Y)
{
    return TPoint{PertAbsToRelX(X), PertAbsToRelY(Y)};
}

void TPMXGanttTable::registerPertCoords(int x, int y)
{
    const TPoint size = pertSettingsSize(FDefaultPertBarSettings);
    FMaxPertCoords.X = std::max(FMaxPertCoords.X, x + FPertStartX + size.X);
    FMaxPertCoords.Y = std::max(FMaxPertCoords.Y, y + FPertStartY + size.Y);
}

void TPMXGanttTable::setZOrder(TPMXGanttRow *row, int order)
{
    auto it = std::find(FRowsZOrder.begin(), FRowsZOrder.end(), row);
    if (it != FRowsZOrder.end())
        FRowsZOrder.erase(it);
    order = std::clamp(order, 0, int(FRowsZOrder.size()));
    FRowsZOrder.insert(FRowsZOrder.begin() + order, row);
}

void TPMXGanttTable::removeZOrder(const TPMXGanttRow *row)
{
    auto it = std::find(FRowsZOrder.begin(), FRowsZOrder.end(), row);
    if (it != FRowsZOrder.end())
        FRowsZOrder.erase(it);
}

int TPMXGanttTable::getZOrder(const TPMXGanttRow *row) const
{
    auto it = std::find(FRowsZOrder.begin(), FRowsZOrder.end(), row);
    return it == FRowsZOrder.end() ? -1 : int(it - FRowsZOrder.begin());
}

TPMXGanttBar *TPMXGanttTable::findFirstSummarizable(TPMXGanttRow *row) const
{
    return row ? row->findFirstSummarizable() : nullptr;
}

TPMXGanttBar *TPMXGanttTable::findLastSummarizable(TPMXGanttRow *row) const
{
    return row ? row->findLastSummarizable() : nullptr;
}

TRect TPMXGanttTable::readPertBox(const TPMXGanttRow *row, bool &tracked) const
{
    tracked = row->getParent() == this;
    auto *n = pmxPertNodeOf(row->pertNode());
    if (!n)
        return TRect();
    const TPMXPertBarSettings *ns = n->Settings();
    tracked = tracked && n->getParent() == row;
    if (ns && tracked && ns->getParent() != n && ns->getParent() != this) {
        // Settings of another owner: their changes go to the first table
        // up their parent chain.
        TPMXGanttObject *p = ns->getParent();
        while (p && !p->asGanttTable())
            p = p->getParent();
        tracked = p == this;
    }
    return TRect(n->X(), n->Y(), n->X() + (ns ? ns->width() : 0), n->Y() + (ns ? ns->height() : 0));
}

void TPMXGanttTable::rebuildPertPlaces()
{
    TPertPlaces &pp = *FPertPlaces;
    pp.entries.clear();
    pp.freeEntries.clear();
    pp.entries.reserve(FRows.size());
    pp.rows = pp.boxes = pp.untracked = 0;
    pp.gridValid = false;
    // Each row, its node and the node's settings are separate allocations,
    // and each is found through the one before. Reading them one row at a
    // time waits for three cache misses a row in turn; prefetching each
    // level some rows ahead, from the level already fetched, lets the misses
    // of many rows overlap.
    constexpr std::size_t A = 8;
    const std::size_t n = FRows.size();
    std::vector<const TPMXPertBar *> ring(4 * A);
    auto fetch = [](const void *p) { __builtin_prefetch(p); };
    for (std::size_t i = 0; i < n + 4 * A; ++i) {
        if (i < n)
            fetch(&FRows[i]->FPertBar);
        if (i >= A && i - A < n) {
            const TPMXGanttRow *r = FRows[i - A];
            fetch(r);
            if (r->FPertBar)
                fetch(r->FPertBar);
        }
        if (i >= 2 * A && i - 2 * A < n) {
            const auto *node = pmxPertNodeOf(FRows[i - 2 * A]->FPertBar);
            ring[(i - 2 * A) % ring.size()] = node;
            if (node)
                fetch(&node->FSettings);
        }
        if (i >= 3 * A && i - 3 * A < n)
            if (const TPMXPertBar *node = ring[(i - 3 * A) % ring.size()]; node && node->FSettings) {
                fetch(node->FSettings);
                fetch(&node->FSettings->FWidth);
            }
        if (i < 4 * A)
            continue;
        TPMXGanttRow *r = FRows[i - 4 * A];
        const auto k = std::int32_t(pp.entries.size());
        bool tracked = true;
        const TRect box = readPertBox(r, tracked);
        // A row listed twice has two entries but tells only one of them.
        if (pp.holds(r, r->FPertSlot))
            tracked = false;
        r->FPertSlot = k;
        pp.entries.push_back(TPertPlaces::Entry{r, TRect(), true});
        pp.setBox(pp.entries.back(), box, tracked);
        ++pp.rows;
    }
    pp.valid = true;
}

void TPMXGanttTable::addPertPlace(TPMXGanttRow *row)
{
    TPertPlaces &pp = *FPertPlaces;
    if (!pp.valid)
        return;
    if (pp.holds(row, row->FPertSlot)) {
        pertNodesChanged();  // the row is listed twice
        return;
    }
    std::int32_t k;
    if (!pp.freeEntries.empty()) {
        k = pp.freeEntries.back();
        pp.freeEntries.pop_back();
    } else {
        k = std::int32_t(pp.entries.size());
        pp.entries.emplace_back();
    }
    TPertPlaces::Entry &entry = pp.entries[std::size_t(k)];
    entry.row = row;
    row->FPertSlot = k;
    ++pp.rows;
    bool tracked = true;
    const TRect box = readPertBox(row, tracked);
    pp.setBox(entry, box, tracked);
}

void TPMXGanttTable::removePertPlace(TPMXGanttRow *row)
{
    TPertPlaces &pp = *FPertPlaces;
    if (!pp.valid)
        return;
    const std::int32_t k = row->FPertSlot;
    if (!pp.holds(row, k)) {
        pertNodesChanged();
        return;
    }
    TPertPlaces::Entry &entry = pp.entries[std::size_t(k)];
    pp.setBox(entry, TRect(), true);
    entry.row = nullptr;
    pp.freeEntries.push_back(k);
    --pp.rows;
    row->FPertSlot = -1;
}

void TPMXGanttTable::pertNodeChanged(TPMXGanttRow *row)
{
    TPertPlaces &pp = *FPertPlaces;
    if (!pp.valid || !row || !pp.holds(row, row->FPertSlot))
        return;
    bool tracked = true;
    const TRect box = readPertBox(row, tracked);
    pp.setBox(pp.entries[std::size_t(row->FPertSlot)], box, tracked);
}

void TPMXGanttTable::pertNodesChanged()
{
    TPertPlaces &pp = *FPertPlaces;
    pp.valid = false;
    pp.gridValid = false;
}

TPoint TPMXGanttTable::FindEmptyPertPlace()
{
    const TPoint node = pertSettingsSize(FDefaultPertBarSettings);
    // The cell is a divisor below: never narrower than one pixel.
    const int w = std::max(1, node.X * 14 / 10);
    const int h = std::max(1, (node.Y + 25) * 14 / 10);

    TPertPlaces &pp = *FPertPlaces;
    if (!pp.valid || pp.untracked > 0 || pp.rows != qint64(FRows.size()))
        rebuildPertPlaces();
    if (!pp.gridValid || pp.w != w || pp.h != h) {
        // A square of n cells and a few more holds a free one when the n
        // nodes sit one a cell, as nodes placed here do; when nodes that
        // straddle cells or large ones fill it, it doubles (the answer is
        // the same, and a small grid is quick to make and to read).
        int B = 2;
        while (qint64(B) * B < pp.boxes + 4)
            ++B;
        pp.buildGrid(w, h, B);
    }
    auto freeCell = [&](int c, int r) { return pp.cover[std::size_t(r) * std::size_t(pp.B) + std::size_t(c)] == 0; };
    for (;;) {
        for (int i = 0; i < pp.B; ++i) {
            if (pp.shellUsed[std::size_t(i)] == std::uint32_t(2 * i + 1))
                continue;
            for (int r = 0; r < i; ++r)
                if (freeCell(i, r))
                    return TPoint{i * w + (w - node.X) / 2, r * h + (h - node.Y) / 2};
            for (int c = 0; c <= i; ++c)
                if (freeCell(c, i))
                    return TPoint{c * w + (w - node.X) / 2, i * h + (h - node.Y) / 2};
        }
        pp.buildGrid(w, h, pp.B * 2);
    }
}

bool TPMXGanttTable::addPertConnection(TPMXBarConnection *c)
{
    if (!c)
        return false;
    for (TPMXBarConnection *e : FPertBarConnections)
        if (fromNode(e) == fromNode(c) && toNode(e) == toNode(c))
            return false;
    for (TPMXBarConnection *e : FPertBarConnections)
        if (fromNode(e) == toNode(c) && toNode(e) == fromNode(c)) {
            setTwoWay(e, true);
            return false;
        }
    FPertBarConnections.push_back(c);
    return true;
}

void TPMXGanttTable::removePertConnection(TPMXBarConnection *c)
{
    if (!c)
        return;
    auto it = std::find_if(FPertBarConnections.begin(), FPertBarConnections.end(),
                           [&](TPMXBarConnection *c2) { return contains(c2, c); });
    if (it == FPertBarConnections.end())
        return;
    TPMXBarConnection *c2 = *it;
    const bool sameWay = fromNode(c2) == fromNode(c) && toNode(c2) == toNode(c);
    if (sameWay) {
        if (!twoWay(c2) || twoWay(c)) {
            FPertBarConnections.erase(it);
        } else {
            // Two-way, one direction taken away: the other one stays.
            setEnds(c2, toNode(c), fromNode(c));
            setTwoWay(c2, false);
        }
    } else if (twoWay(c)) {
        FPertBarConnections.erase(it);
    } else {
        setTwoWay(c2, false);
    }
}

bool TPMXGanttTable::contains(TPMXBarConnection *c1, TPMXBarConnection *c2) const
{
    if (!c1 || !c2)
        return false;
    if (fromNode(c1) == fromNode(c2) && toNode(c1) == toNode(c2))
        return true;
    return twoWay(c1) && fromNode(c1) == toNode(c2) && toNode(c1) == fromNode(c2);
}

TPMXBarConnection *TPMXGanttTable::findPertBarsConnection(TPMXGanttRow *rowFrom, TPMXGanttRow *rowTo) const
{
    if (!rowFrom || !rowTo || !rowFrom->pertNode() || !rowTo->pertNode())
        return nullptr;
    TPMXGanttBar *a = rowFrom->pertNode();
    TPMXGanttBar *b = rowTo->pertNode();
    for (TPMXBarConnection *c : FPertBarConnections)
        if ((fromNode(c) == a && toNode(c) == b) || (twoWay(c) && fromNode(c) == b && toNode(c) == a))
            return c;
    return nullptr;
}

TPMXBarConnection *TPMXGanttTable::GetPertConnection(int I) const
{
    if (I < 0 || I >= GetPertConnectionsCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(I));
    return FPertBarConnections[std::size_t(I)];
}

void TPMXGanttTable::linkPertBars()
{
    for (TPMXBarConnection *c : FPertBarConnections)
        if (fromNode(c) && toNode(c)) {
            if (auto *f = pmxPertNodeOf(fromNode(c)))
                f->newConnectionTo(toNode(c));
            if (auto *t = pmxPertNodeOf(toNode(c)))
                t->newConnectionFrom(fromNode(c));
        }
}

// ---- IPMXRowBlockedDays ---------------------------------------------------------------

bool TPMXGanttTable::isRowBlocked(int row, TDateTime date) const
{
    if (row < 0 || row >= countRows())
        return false;
    return FRows[std::size_t(row)]->IsBlocked(date);
}

bool TPMXGanttTable::rowHasBlockedDays(int row) const
{
    if (row < 0 || row >= countRows())
        return false;
    return FRows[std::size_t(row)]->hasBlockedDates();
}

// ---------------------------------------------------------------------------
// TPMXGanttTablePertDrawer

TPMXGanttTablePertDrawer::TPMXGanttTablePertDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXGanttTablePertDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXGanttTable *t = element();
    if (!t)
        return true;
    const TRect vis = vc.getVisibleArea();
    vc.FillArea(vis, t->pertGraphBackGroundColor(), bsSolid);
    if (t->DrawPertGrid()) {
        const TPoint g = t->pertGridSize();
        TPMXDocumentSetup *doc = t->document();
        const int x0 = doc ? doc->getColStartX(0) : 0;
        const int ni = vis.Width() / std::max(1, g.X - 1);
        const int nj = vis.Height() / std::max(1, g.Y - 1);
        for (int i = 1; i <= ni; ++i)
            for (int j = 1; j <= nj; ++j)
                vc.drawPixel(x0 + i * g.X, j * g.Y, t->gridAnchorColor());
    }
    t->resetMaxPertCoords();

    // The connections of each node, in list order, found once per draw.
    std::unordered_map<const TPMXGanttBar *, std::vector<TPMXBarConnection *>> byNode;
    for (TPMXBarConnection *c : t->pertConnectionList()) {
        if (TPMXGanttBar *f = fromNode(c))
            byNode[f].push_back(c);
        if (TPMXGanttBar *to = toNode(c); to && to != fromNode(c))
            byNode[to].push_back(c);
    }
    const std::vector<TPMXGanttRow *> &z = t->rowsZOrder();
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        TPMXGanttRow *r = *it;
        if (!r)
            continue;
        if (TPMXGanttBar *node = r->pertNode()) {
            auto found = byNode.find(node);
            if (found != byNode.end())
                for (TPMXBarConnection *c : found->second)
                    if (TPMXGanttObject *o = asObject(c))
                        if (TPMXDrawer *d = o->getDrawer(vtPertGraph))
                            d->Draw(vc);
        }
        if (TPMXDrawer *d = r->getDrawer(vtPertGraph))
            d->Draw(vc);
    }
    return true;
}

TPMXGanttObject *TPMXGanttTablePertDrawer::locateObject(int x, int y)
{
    TPMXGanttTable *t = element();
    if (!t)
        return nullptr;
    for (TPMXGanttRow *r : t->rowsZOrder())
        if (TPMXDrawer *d = r ? r->getDrawer(vtPertGraph) : nullptr)
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    for (TPMXBarConnection *c : t->pertConnectionList())
        if (TPMXGanttObject *o = asObject(c))
            if (TPMXDrawer *d = o->getDrawer(vtPertGraph))
                if (TPMXGanttObject *hit = d->locateObject(x, y))
                    return hit;
    return nullptr;
}
