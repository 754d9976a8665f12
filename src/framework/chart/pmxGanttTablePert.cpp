/*
 * Places, links and paints the nodes of the table's network view. Node boxes are mirrored in
 * FPertPlaces, where a row finds its entry through FPertSlot; addPertPlace, removePertPlace and
 * pertNodeChanged keep the mirror in step, while pertNodesChanged merely drops it.
 * FindEmptyPertPlace rebuilds a dropped or doubtful mirror, then searches a grid of cells counted
 * from it. Connections sit in one list, where an opposite pair is folded into a single two-way
 * entry. The drawer paints FRowsZOrder from its end to its start and hit-testing goes the other
 * way, so index 0 is the front.
 */
#include "pmxGanttTable.h"

// The table's PERT view: node places and the search for a free one, the
// grid, the z-order, the connections between nodes, and the drawer of the
// view.

#include "Conversions.h"
#include "pmxCommon.h"
#include "pmxGanttTableSupport.h"
#include "pmxPertBar.h"
#include "pmxVisualContext.h"

using namespace tarveno;

using namespace pmxtable;

// ---- PERT view ---------------------------------------------------------------------

TPoint TPMXGanttTable::snapToGrid(int x, int y, bool relative) const
{
    // The step is held at 1 or more because it divides below. With a step of 20, 33 gives 40 and
    // -33 gives -40, which the relative form raises to 0.
    const int gx = std::max(1, FPertGridSize.X);
    const int gy = std::max(1, FPertGridSize.Y);
    int rx = gx * RoundToInt(double(x) / gx);
    int ry = gy * RoundToInt(double(y) / gy);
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
    // With a step of 20, a start of 40 and a tree 200 wide, X = 235 becomes 75 and snaps to 80. A
    // result below 0 gives 0.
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
    // The row was taken out first, so the order counts positions among the other rows: with a, b,
    // c listed, moving a to 5 clamps to 2 and gives b, c, a.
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

// Reads the node's box and tells in `tracked` whether its later changes can be expected to reach
// this table: the row must be its child, the node the row's child, and the settings must lead up
// to this table. A row without a node gives an empty box, a node without settings one of zero
// size.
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
    // Row j is prefetched in steps at i = j, j + 8, j + 16 and j + 24 and read for real at j + 32,
    // so the 32 extra rounds drain the last rows. The fetches are hints: entries are written in
    // the last step alone, in list order.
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
        // Set after the test above: a slot number left from an earlier build passes that test only
        // if this pass has already entered the same row there.
        r->FPertSlot = k;
        pp.entries.push_back(TPertPlaces::Entry{r, TRect(), true});
        pp.setBox(pp.entries.back(), box, tracked);
        ++pp.rows;
    }
    pp.valid = true;
}

// Call it once the row is in FRows and has this table as parent: readPertBox looks at the parent,
// and the search compares the number of entries with FRows.size(). A dropped mirror needs nothing
// here, as the next search reads the whole list.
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
    // The reference is taken after emplace_back, which may move the entries. A reused entry was
    // left empty and tracked by removePertPlace, so setBox finds no old box to take off.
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
    // The old box leaves the counters and the grid while the entry still knows it. The entry is
    // then freed in place, not erased, since erasing would shift the slots of other rows.
    pp.setBox(entry, TRect(), true);
    entry.row = nullptr;
    pp.freeEntries.push_back(k);
    --pp.rows;
    row->FPertSlot = -1;
}

void TPMXGanttTable::pertNodeChanged(TPMXGanttRow *row)
{
    FAnyPertNode = -1;
    TPertPlaces &pp = *FPertPlaces;
    if (!pp.valid || !row || !pp.holds(row, row->FPertSlot))
        return;
    bool tracked = true;
    const TRect box = readPertBox(row, tracked);
    pp.setBox(pp.entries[std::size_t(row->FPertSlot)], box, tracked);
}

void TPMXGanttTable::pertNodesChanged()
{
    FAnyPertNode = -1;
    TPertPlaces &pp = *FPertPlaces;
    pp.valid = false;
    pp.gridValid = false;
}

// Returns the top-left corner that centres a default-size node in the first free cell. A node of
// 100 x 50 gives cells of 140 x 105, so the first place is (20, 27) and the next in order (160,
// 27). The place is not reserved: until a node is put there, a further call returns it again.
TPoint TPMXGanttTable::FindEmptyPertPlace()
{
    const TPoint node = pertSettingsSize(FDefaultPertBarSettings);
    // The cell is a divisor below: never narrower than one pixel.
    const int w = std::max(1, node.X * 14 / 10);
    const int h = std::max(1, (node.Y + 25) * 14 / 10);

    TPertPlaces &pp = *FPertPlaces;
    // Untracked entries may have changed without notice, so a single one makes each search read
    // all rows again. The count catches a list altered behind the mirror.
    if (!pp.valid || pp.untracked > 0 || pp.rows != qint64(FRows.size()))
        rebuildPertPlaces();
    if (!pp.gridValid || pp.w != w || pp.h != h) {
        // A square of n cells and a few more holds a free one when the n
        // nodes sit one a cell, as nodes placed here do; when nodes that
        // straddle cells or large ones fill it, it doubles (the answer is
        // the same, and a small grid is quick to make and to read).
        int B = 2;
        // With 30 boxes the square needs at least 34 cells, so B becomes 6; with none, the 4 cells
        // of B = 2 are enough.
        while (qint64(B) * B < pp.boxes + 4)
            ++B;
        pp.buildGrid(w, h, B);
    }
    auto freeCell = [&](int c, int r) { return pp.cover[std::size_t(r) * std::size_t(pp.B) + std::size_t(c)] == 0; };
    for (;;) {
        // Shell i holds the cells whose larger coordinate is i: i cells of column i, then i + 1 of
        // row i, the corner last. Shell 2 thus has 5 cells, and once shellUsed reaches that number
        // it is skipped without reading them.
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

// Returns true only when c itself enters the list. On false c is not stored, yet the list may have
// changed: with A to B listed, adding B to A turns the listed one two-way. An index outside the
// list appends.
bool TPMXGanttTable::addPertConnection(TPMXBarConnection *c, int index)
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
    if (index >= 0 && index < int(FPertBarConnections.size()))
        FPertBarConnections.insert(FPertBarConnections.begin() + index, c);
    else
        FPertBarConnections.push_back(c);
    return true;
}

// Takes away the directions c stands for. From a two-way A-B, removing A to B leaves B to A,
// removing B to A leaves A to B, and removing a two-way connection erases the entry. The object
// itself is not deleted here.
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

// Not symmetric: a two-way A-B contains B to A, but B to A does not contain a two-way A-B. The
// flag of c2 is not looked at.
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
        // Dividing by one less than the step gives dots to spare at the far edge: 190 pixels at
        // step 20 give 10 dots, not 9. The bound covers a step of 1.
        const int ni = vis.Width() / std::max(1, g.X - 1);
        const int nj = vis.Height() / std::max(1, g.Y - 1);
        for (int i = 1; i <= ni; ++i)
            for (int j = 1; j <= nj; ++j)
                vc.drawPixel(x0 + i * g.X, j * g.Y, t->gridAnchorColor());
    }
    // registerPertCoords can only raise the maxima, so without this reset they would keep the
    // extent of nodes that have since moved inward.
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
    // Painted back to front. A node's connections go just before its row, so the row lies over
    // them; a connection whose two nodes are both in the z-order is painted twice, once ahead of
    // each.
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
    // Front to back, the reverse of painting, so the topmost row wins. Connections are asked only
    // when no row is hit.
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
